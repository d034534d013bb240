// UI components read from scene data, and the checks that reject bad UI data.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiInput.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestComponents.h"

namespace hv {
namespace {

// Runs UI built from JSON through a whole Engine instead of a bare World. A test passes the canvas
// children to LoadCanvas, checks the returned errors, then drives input and frames and reads the
// results from the components or from Probe, the target of the scene's event operations.
class UiSceneTest : public ::testing::Test {
 protected:
  UiSceneTest() {
    Engine::Options o;
    o.assetSource = assets.dir();
    engine = std::make_unique<Engine>(o);
  }

  // Loads a scene whose canvas holds the given children; returns the load errors.
  LoadErrors LoadCanvas(const std::string& children) {
    // The children text is pasted between the brackets of the canvas's "children" array, so it
    // must be one or more JSON objects separated by commas, without brackets of their own. Probe
    // and Canvas exist in every scene loaded here, so event targets can name them. Each call
    // writes to the same file name.
    auto file = assets.Write("scenes/ui.json", R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera"}]},
      {"name": "Probe", "components": [{"type": "Everything", "amount": 1}]},
      {"name": "Canvas", "scale": [0.01, 0.01, 1], "rect": {"size": [1920, 1080]},
       "components": [{"type": "Canvas"}], "children": [)" +
                                                   children + "]}]}");
    return engine->scenes().LoadNow(file.string());
  }
  GameObject* Find(const std::string& path) { return engine->world().Find(path); }
  // Clicks the centre of the object's rectangle. Press and release are fed in separate frames
  // because a click needs both to be seen. The object must have a rect, and nothing in front may
  // cover its centre, or the click goes elsewhere.
  void ClickAt(GameObject* go) {
    Camera* cam = Camera::Main(engine->world());
    RectTransform* rt = go->rectTransform();
    Vector2 s = LocalToScreenPoint(rt, cam, RectCentre(rt));
    engine->input().FeedMouse(s, true);
    engine->Frame(1.0 / 60);
    engine->input().FeedMouse(s, false);
    engine->Frame(1.0 / 60);
  }

  // Declared before the engine because members are destroyed in reverse order: the engine goes
  // first, while the asset folder it was given still has its owner.
  test::TempAssets assets;
  std::unique_ptr<Engine> engine;
};

// Each widget is given values that show how loading treats them, such as a fill amount and a
// slider value beyond their ranges. The clicks then check that operations named in the data reach
// the right components.
TEST_F(UiSceneTest, WidgetsLoadFromSceneDataAndWorkThroughTheEngine) {
  auto errors = LoadCanvas(R"(
    {"name": "Star", "rect": {"size": [100, 100]},
     "components": [{"type": "Image", "fillAmount": 1.5, "fillMethod": "Radial360",
                     "fillOrigin": 2, "color": [1, 1, 1, 0.5], "raycastTarget": false}]},
    {"name": "Label", "rect": {"size": [300, 60]}, "position": [0, 300],
     "components": [{"type": "Text", "text": "Hello", "fontSize": 40,
                     "alignment": "MiddleCenter"}]},
    {"name": "Hide", "rect": {"size": [200, 100]}, "position": [-500, 0],
     "components": [{"type": "Image"},
                    {"type": "Button", "onClick": [
                       {"target": "Canvas/Star", "component": "Image", "op": "Hide"},
                       {"target": "Probe", "component": "Everything", "op": "Add", "arg": 2}]}]},
    {"name": "Age", "rect": {"size": [400, 40]}, "position": [500, 0],
     "components": [{"type": "Image"},
                    {"type": "Slider", "minValue": 1, "maxValue": 5, "wholeNumbers": true,
                     "value": 9,
                     "onValueChanged": [{"target": "Probe", "component": "Everything",
                                         "op": "Scale"},
                                        {"target": "Probe", "component": "Everything",
                                         "op": "Poke"}]}]},
    {"name": "Panel", "rect": {"size": [400, 200]}, "position": [0, -300],
     "components": [{"type": "Image"}, {"type": "RectMask2D"},
                    {"type": "ScrollRect", "content": "Canvas/Panel/Content", "vertical": false}],
     "children": [{"name": "Content", "rect": {"size": [900, 200]}}]})");
  // The streamed message is evaluated only when the assertion fails, so front() is not called on
  // an empty list.
  ASSERT_TRUE(errors.empty()) << errors.front();
  engine->Frame(1.0 / 60);
  ASSERT_NE(UiInput::Of(engine->world()), nullptr) << "the engine creates the UI module";

  // Fill origin 2 loads without an error because the method is Radial360; the test of bad data
  // below shows the same origin refused when no fill method is given.
  auto* star = Find("Canvas/Star")->GetComponent<Image>();
  EXPECT_FLOAT_EQ(star->fillAmount(), 1) << "clamped when read";
  EXPECT_EQ(star->fillMethod, FillMethod::Radial360);
  EXPECT_FLOAT_EQ(star->alpha(), 0.5f);
  EXPECT_FALSE(star->raycastTarget);
  auto* label = Find("Canvas/Label")->GetComponent<Text>();
  EXPECT_EQ(label->text, "Hello");
  EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
  auto* slider = Find("Canvas/Age")->GetComponent<Slider>();
  EXPECT_FLOAT_EQ(slider->value(), 5) << "held within the bounds read in the same component";
  auto* scroll = Find("Canvas/Panel")->GetComponent<ScrollRect>();
  EXPECT_EQ(scroll->content.get(), Find("Canvas/Panel/Content")->rectTransform());

  // One click runs both operations of the button: Hide on the star's image, and Add with 2 on the
  // probe, which brings its count to 2.
  ClickAt(Find("Canvas/Hide"));
  EXPECT_FALSE(star->shown());
  auto* probe = Find("Probe")->GetComponent<test::Everything>();
  EXPECT_EQ(probe->count, 2);

  // A press a quarter along the slider: 1 + 0.25 * 4 = 2. Scale gets the value, Poke a call.
  Camera* cam = Camera::Main(engine->world());
  RectTransform* rt = Find("Canvas/Age")->rectTransform();
  // The point is in the slider's own units. Its rectangle is 400 wide and centred, so -100 lies
  // 100 / 400 = 0.25 of the way from the left edge at -200. The pointer is not released: the value
  // must change on the press.
  engine->input().FeedMouse(LocalToScreenPoint(rt, cam, {-100, 0}), true);
  engine->Frame(1.0 / 60);
  EXPECT_FLOAT_EQ(slider->value(), 2);
  EXPECT_FLOAT_EQ(probe->amount, 2);
  // "Add 2" is left from the earlier click. Nothing stands between it and "Scale", so bringing the
  // loaded value 9 down to 5 did not raise onValueChanged. The last two follow the order of the
  // scene data.
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Add 2", "Scale", "Poke"}));
}

// A press that arrives while the same button is still running its click is skipped. Ping adds 10
// and presses Pong, Pong adds 100 and presses Ping, and that last press does nothing: 110 in all.
// Without this rule the chain would never end.
TEST_F(UiSceneTest, AButtonThatPressesItselfOrItsPartnerRunsEachClickOnce) {
  // Echo presses itself; Ping and Pong press each other. Each adds to the probe once per press.
  auto errors = LoadCanvas(R"(
    {"name": "Echo", "rect": {"size": [200, 100]}, "position": [-500, 0],
     "components": [{"type": "Image"}, {"type": "Button", "onClick": [
       {"target": "Probe", "component": "Everything", "op": "Add", "arg": 1},
       {"target": "Canvas/Echo", "component": "Button", "op": "Press"}]}]},
    {"name": "Ping", "rect": {"size": [200, 100]}, "position": [0, 0],
     "components": [{"type": "Image"}, {"type": "Button", "onClick": [
       {"target": "Probe", "component": "Everything", "op": "Add", "arg": 10},
       {"target": "Canvas/Pong", "component": "Button", "op": "Press"}]}]},
    {"name": "Pong", "rect": {"size": [200, 100]}, "position": [500, 0],
     "components": [{"type": "Image"}, {"type": "Button", "onClick": [
       {"target": "Probe", "component": "Everything", "op": "Add", "arg": 100},
       {"target": "Canvas/Ping", "component": "Button", "op": "Press"}]}]})");
  ASSERT_TRUE(errors.empty()) << errors.front();
  engine->Frame(1.0 / 60);
  auto* probe = Find("Probe")->GetComponent<test::Everything>();
  struct Case {
    const char* button;
    int added;  // one pass over the chain, then the press back to the start is skipped
  };
  // Echo comes again at the end to show that the skipping lasts only for the running click; a
  // button left marked as busy would add 0 here.
  for (const Case& c : {Case{"Canvas/Echo", 1}, Case{"Canvas/Ping", 110}, Case{"Canvas/Pong", 110},
                        Case{"Canvas/Echo", 1}}) {
    // The probe's count keeps growing across the cases, so only the difference belongs to this
    // click.
    int before = probe->count;
    ClickAt(Find(c.button));
    EXPECT_EQ(probe->count - before, c.added) << c.button;
  }
}

TEST_F(UiSceneTest, LongTextIsCutAtAWholeCharacterAndTheCutIsLoggedOnce) {
  auto errors = LoadCanvas(R"({"name": "Note", "rect": {"size": [400, 100]},
                              "components": [{"type": "Text"}]})");
  ASSERT_TRUE(errors.empty()) << errors.front();
  auto* note = Find("Canvas/Note")->GetComponent<Text>();
  // Returns the text of the draw item that came from the note, which is what would be laid out and
  // not the full string. The fallback is 11 bytes long, a length no case expects, so a note that
  // is not drawn fails the size check.
  auto drawn = [&] {
    for (const DrawItem& item : CollectDrawItems(engine->world(), Rect{-100, -100, 200, 200}))
      if (item.source == note) return item.text;
    return std::string("(not drawn)");
  };
  struct Case {
    std::string text;
    size_t drawnBytes;
    int warnings;  // over two draws
  };
  // For "a" followed by two-byte letters, 1 + 2 * 2047 = 4095 bytes fit; another letter would end
  // at 4097. Byte 4096 would be half a letter, so the cut falls one byte short of the limit.
  const size_t kLimit = 4096;        // bytes laid out at most
  const std::string e = "\xC3\xA9";  // two bytes
  std::string wide;
  for (int i = 0; i < 600000; ++i) wide += e;
  const Case cases[] = {
      {"Hello", 5, 0},
      {std::string(kLimit, 'a'), kLimit, 0},
      {std::string(1 << 20, 'a'), kLimit, 1},
      {"a" + wide, kLimit - 1, 1},  // 'a' then whole two-byte letters
      {std::string(16 << 20, 'b'), kLimit, 1},
  };
  for (const Case& c : cases) {
    // A new capture for each case starts the count at zero. The same Text is reused, so the
    // expected single warning in each long case means that a changed text is reported anew, while
    // drawing it a second time is not.
    LogCapture log;
    note->text = c.text;
    std::string first = drawn();
    std::string second = drawn();
    EXPECT_EQ(first.size(), c.drawnBytes);
    EXPECT_EQ(first, second);
    // Compares only as many bytes as were drawn, so the result must be an unaltered prefix with
    // nothing added to mark the cut.
    EXPECT_EQ(c.text.compare(0, first.size(), first), 0) << "the start of the text";
    int warnings = 0;
    // Only entries with the cut message count, so unrelated log lines do not disturb the result.
    // The comparison yields a bool, which adds 0 or 1.
    for (const auto& entry : log.Entries())
      warnings += entry.text.find("are laid out") != std::string::npos;
    EXPECT_EQ(warnings, c.warnings) << c.text.size() << " bytes";
  }
}

// The errors must name the cause closely enough to find it in the scene: the component and field,
// the index of the event element, or the missing path. Add without an "arg" is refused on a slider
// too, although the same event hands its value to Scale in the test above.
TEST_F(UiSceneTest, BadUiDataIsRejectedWithTheFieldNamed) {
  struct Case {
    const char* children;
    const char* error;  // part of the message
  };
  const Case cases[] = {
      {R"({"name": "B", "rect": {}, "components": [{"type": "Button", "onClick": [
          {"target": "Probe", "component": "Everything", "op": "Explode"}]}]})",
       "Button.onClick: element 0: no operation 'Explode' on Everything"},
      {R"({"name": "B", "rect": {}, "components": [{"type": "Button", "onClick": [
          {"target": "Canvas", "component": "Everything", "op": "Poke"}]}]})",
       "'Canvas' has no Everything"},
      {R"({"name": "B", "rect": {}, "components": [{"type": "Button", "onClick": [
          {"target": "Probe", "component": "Everything", "op": "Add", "arg": "two"}]}]})",
       "operation Add takes an int argument"},
      {R"({"name": "B", "rect": {}, "components": [{"type": "Button", "onClick": [
          {"target": "Nowhere", "component": "Everything", "op": "Poke"}]}]})",
       "dangling reference: no object at path 'Nowhere'"},
      {R"({"name": "S", "rect": {}, "components": [{"type": "Slider", "onValueChanged": [
          {"target": "Probe", "component": "Everything", "op": "Vanish"}]}]})",
       "Slider.onValueChanged: element 0: no operation 'Vanish' on Everything"},
      {R"({"name": "S", "rect": {}, "components": [{"type": "Slider", "onValueChanged": [
          {"target": "Probe", "component": "Everything", "op": "Add"}]}]})",
       "operation Add takes an int argument"},
      {R"({"name": "S", "rect": {}, "components": [
          {"type": "Slider", "minValue": 3, "maxValue": 1}]})",
       "Slider.maxValue: must not be below minValue"},
      {R"({"name": "I", "rect": {}, "components": [{"type": "Image", "fillOrigin": 2}]})",
       "Image.fillOrigin: must be 0..1 for this fill method"},
      {R"({"name": "I", "rect": {}, "components": [{"type": "Image", "fillMethod": "Spiral"}]})",
       "unknown FillMethod 'Spiral'"},
      {R"({"name": "I", "components": [{"type": "Image"}]})",
       "Image.rect: a UI element needs a \"rect\" on its object"},
      {R"({"name": "P", "rect": {}, "components": [{"type": "ScrollRect"}]})",
       "ScrollRect.content: a scroll view needs its content"},
      {R"({"name": "T", "rect": {}, "components": [{"type": "Text", "fontSize": 0}]})",
       "Text.fontSize: must be above 0"},
  };
  for (const Case& c : cases) {
    auto errors = LoadCanvas(c.children);
    // Has to be an ASSERT, since front() below needs at least one error. It also ends the test, so
    // the cases after a wrongly accepted one are not run.
    ASSERT_FALSE(errors.empty()) << "accepted: " << c.children;
    bool found = false;
    // A match in any of the errors is enough, because one piece of bad data may be reported along
    // with others. The failure message quotes only the first.
    for (const auto& e : errors) found |= e.find(c.error) != std::string::npos;
    EXPECT_TRUE(found) << "wanted \"" << c.error << "\", got \"" << errors.front() << "\"";
  }
}

}  // namespace
}  // namespace hv
