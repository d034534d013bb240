// The touch check: every touchable thing is pressed where it shows and must be the one thing that
// answers there. Small scenes on a world canvas (1 unit = 100 canvas pixels) with the drag
// controller, so all three ways a press reaches the game take part.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Registry.h"
#include "engine/input/TouchAnswers.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TempAssets.h"

namespace hv {
namespace {

// A scene of a camera, a drag controller and a canvas holding the given children.
std::string SceneWith(const std::string& children) {
  // The text of children is spliced into the JSON array right after Items, so it must hold at
  // least one object, with commas between objects but none at the end. The canvas is 1920 by 1080
  // pixels at scale 0.01, or 19.2 by 10.8 units; the orthographic size of 5.4 is half that height,
  // so positions near x = 960 lie at the right edge of the view.
  return R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "orthographicSize": 5.4}]},
    {"name": "DragController", "components": [
       {"type": "DragAndDropTarvo", "ItemParent": "Canvas/Items"}]},
    {"name": "Canvas", "scale": [0.01, 0.01, 1], "rect": {"size": [1920, 1080]},
     "components": [{"type": "Canvas"}],
     "children": [{"name": "Items", "rect": {"size": [10, 10]}}, )" +
         children + "]}]}";
}

// Covers -100 to 100 canvas pixels on both axes. It has no collider or body, so only the UI route
// can answer for it.
const char* kButton = R"({"name": "Button", "rect": {"size": [200, 200]}, "position": [0, 0],
  "components": [{"type": "Image"}, {"type": "Button"}]})";

// A draggable toy: a body with a box collider and a picture, which the UI's hit testing sees
// (blocking buttons behind it) when hit is set.
std::string Toy(const std::string& name, int x, int y, bool hit = false) {
  // The position is in whole canvas pixels: x = 50 gives a toy from 0 to 100, over part of the
  // right half of kButton. The static body keeps it from falling during the frame that runs before
  // the check. The name goes into the JSON unescaped.
  return R"({"name": ")" + name + R"(", "rect": {"size": [100, 100]}, "position": [)" +
         std::to_string(x) + ", " + std::to_string(y) + R"(],
    "components": [{"type": "Image", "raycastTarget": )" +
         (hit ? "true" : "false") + R"(}, {"type": "Rigidbody2D", "bodyType": "Static"},
                   {"type": "BoxCollider2D", "size": [100, 100]}]})";
}

class TouchCheckTest : public ::testing::Test {
 protected:
  // Loads the children as a scene in a new engine, so nothing carries over from one case to the
  // next, although each call writes to the same file name.
  TouchCheck Check(const std::string& children) {
    auto file = assets.Write("scenes/touch.json", SceneWith(children));
    Engine::Options o;
    o.assetSource = assets.dir();
    // The new engine is built before the assignment destroys the previous one, so from the second
    // call on two engines exist for a moment.
    engine = std::make_unique<Engine>(o);
    LoadErrors errors = engine->scenes().LoadNow(file.string());
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. A failed load
    // is therefore reported and the check still runs.
    EXPECT_TRUE(errors.ok()) << errors;
    engine->Frame(1.0 / 60);
    return CheckTouchables(engine->world());
  }

  // Declared before engine, so it is destroyed after it and the assets outlast the engine that was
  // given their directory.
  test::TempAssets assets;
  std::unique_ptr<Engine> engine;
};

// Each fault as "thing: problem".
std::vector<std::string> Faults(const TouchCheck& check) {
  // Keeps the order of check.faults, so the comparison in the test depends on order as well as
  // text.
  std::vector<std::string> out;
  for (const auto& f : check.faults) out.push_back(f.thing + ": " + f.problem);
  return out;
}

TEST_F(TouchCheckTest, FindsWhatAnswersInsteadOrAsWell) {
  struct Case {
    const char* what;
    std::string children;
    // The exact texts, in the order the check reports them.
    std::vector<std::string> faults;
    // Counts things whose press gave a fault too: the button under the glass is both pressed and
    // faulty.
    int pressed;
    // Touchable things with no visible spot to press. They are not counted in pressed and give no
    // fault.
    int hidden;
  };
  // Some positions worked out in canvas pixels. The toy at 960 spans 910 to 1010 and the view ends
  // at 960, so the middle of its visible half is 935, where the small button lies. The toy filled
  // to 0.3 shows from -50 to -20 and is pressed near -35, clear of the button that starts at -10;
  // its collider still reaches 50, so a press on the button at 30 also picks it up. The shelf has
  // no picture, so the toy still shows, but its collider covers the toy's middle.
  const Case cases[] = {
      {"a free button and a free toy", std::string(kButton) + "," + Toy("Toy", 400, 0), {}, 2, 0},
      {"a toy lying on a button, its picture unseen by the UI: one press on it would click and "
       "lift; the button is pressed where it shows, round the toy",
       std::string(kButton) + "," + Toy("Toy", 50, 0),
       {"Canvas/Toy: also answered by 'Canvas/Button' (button)"},
       2,
       0},
      {"a toy behind a button's edge: a press on the button does not lift it, and the toy is "
       "pressed where it shows",
       Toy("Toy", 400, 0) +
           R"(, {"name": "Button", "rect": {"size": [200, 200]}, "position": [300, 0],
               "components": [{"type": "Image"}, {"type": "Button"}]})",
       {},
       2,
       0},
      {"a toy whose picture the UI sees takes the press from the button under it, which is "
       "pressed where it shows",
       std::string(kButton) + "," + Toy("Toy", 50, 0, true),
       {},
       2,
       0},
      {"a button drawn over another's middle: the one behind is pressed round it, where it shows",
       std::string(kButton) +
           R"(, {"name": "Top", "rect": {"size": [120, 120]}, "position": [20, 0],
               "components": [{"type": "Image"}, {"type": "Button"}]})",
       {},
       2,
       0},
      {"a door drawn over the whole of a button hides it: only the door is pressed",
       std::string(kButton) +
           R"(, {"name": "Door", "rect": {"size": [240, 240]},
               "components": [{"type": "Image"}, {"type": "Button"}]})",
       {},
       1,
       1},
      {"an invisible image over a button swallows its press",
       std::string(kButton) +
           R"(, {"name": "Glass", "rect": {"size": [300, 300]},
               "components": [{"type": "Image", "color": [1, 1, 1, 0]}]})",
       {"Canvas/Button: nothing answers, the press lands on 'Canvas/Glass' (button)"},
       1,
       0},
      {"a veil drawn over a button hides it",
       std::string(kButton) + R"(, {"name": "Veil",
          "rect": {"size": [1920, 1080]}, "components": [{"type": "Image", "color": [0, 0, 0, 0.8]}]})",
       {},
       0,
       1},
      {"a toy that lies outside the camera's view is not pressed", Toy("Away", 1400, 0), {}, 0, 1},
      {"a toy half outside the view is pressed in the middle of the half that shows, where a "
       "small button lies under it (and wholly hidden by it)",
       R"({"name": "Button", "rect": {"size": [30, 30]}, "position": [935, 0],
          "components": [{"type": "Image"}, {"type": "Button"}]}, )" +
           Toy("Edge", 960, 0),
       {"Canvas/Edge: also answered by 'Canvas/Button' (button)"},
       1,
       1},
      {"a toy drawn only on its left third is pressed there, clear of the button to its right",
       R"({"name": "Button", "rect": {"size": [80, 80]}, "position": [30, 0],
          "components": [{"type": "Image"}, {"type": "Button"}]},
          {"name": "Toy", "rect": {"size": [100, 100]}, "components": [
            {"type": "Image", "raycastTarget": false, "fillMethod": "Horizontal",
             "fillAmount": 0.3},
            {"type": "Rigidbody2D", "bodyType": "Static"},
            {"type": "BoxCollider2D", "size": [100, 100]}]})",
       {"Canvas/Button: also answered by 'Canvas/Toy' (pick-up)"},
       2,
       0},
      {"a surface collider in front of a toy stops its pick-up",
       Toy("Toy", 0, 0) + R"(, {"name": "Shelf", "tag": "surface", "rect": {"size": [300, 40]},
          "components": [{"type": "BoxCollider2D", "size": [300, 40]}]})",
       {"Canvas/Toy: nothing answers, the press lands on 'Canvas/Shelf' (pick-up), 'Canvas/Shelf' "
        "(press)"},
       1,
       0},
      {"a target without a body kept from the pick-up by a guard in front is no touchable thing",
       R"({"name": "Pot", "tag": "Color", "rect": {"size": [100, 100]}, "components": [
            {"type": "Image"}, {"type": "BoxCollider2D", "size": [100, 100], "isTrigger": true}]},
          {"name": "Guard", "tag": "Finish", "rect": {"size": [120, 120]}, "components": [
            {"type": "BoxCollider2D", "size": [120, 120], "isTrigger": true}]})",
       {},
       0,
       0},
      {"a knob shows around a toy lying on its middle: it is pressed there, round the toy",
       R"({"name": "Knob", "rect": {"size": [200, 200]}, "components": [{"type": "Image"},
            {"type": "BoxCollider2D", "size": [200, 200]}, {"type": "Drag"}]}, )" +
           Toy("Toy", 0, 0),
       {},
       // The knob and the toy are each pressed once.
       2,
       0},
  };
  for (const Case& c : cases) {
    TouchCheck check = Check(c.children);
    // These are EXPECTs, so one failing case does not stop the rest, and c.what tells which scene
    // it was.
    EXPECT_EQ(Faults(check), c.faults) << c.what;
    EXPECT_EQ(check.pressed, c.pressed) << c.what;
    EXPECT_EQ(check.hidden, c.hidden) << c.what;
  }
}

// Component itself declares OnMouseDown and its kin, so every component type inherits them. The
// flag must tell types that override them from those that merely inherit, or each plain collider
// would count as something to press.
TEST(PointerHandlers, ATypeAnswersPressesOnlyWithItsOwnHandlers) {
  const Registry& r = Registry::Get();
  // Stops here if a type is not registered, since the lines below dereference the results of Find.
  ASSERT_TRUE(r.Find("Drag") && r.Find("BoxCollider2D") && r.Find("Button"));
  EXPECT_TRUE(r.Find("Drag")->handlesPointer);
  EXPECT_FALSE(r.Find("BoxCollider2D")->handlesPointer);
  // A button is answered through the UI route, listed as "(button)" in the faults above, and not
  // through pointer handlers.
  EXPECT_FALSE(r.Find("Button")->handlesPointer);
}

}  // namespace
}  // namespace hv
