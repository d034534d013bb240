// Dialogs: the back key closes the topmost one first, and a press that begins on one is kept
// from the world for as long as it lasts.

#include <vector>

#include "engine/ui/Dialog.h"
#include "tests/engine/ui/UiFixture.h"

namespace hv::testing {
namespace {

// What the game's own back-key handlers do: listen in Update.
class BackListener : public Component {
 public:
  int heard = 0;
  void Update() override {
    if (Input::Of(world())->GetKeyDown(KeyCode::Escape)) ++heard;
  }
};

class UiDialogTest : public UiFixture {
 protected:
  // A panel with a picture, marked as a dialog.
  Dialog* AddDialog(const std::string& name, Vector2 pos, Vector2 size) {
    Image* panel = AddImage(name, pos, size);
    return panel->gameObject()->AddComponent<Dialog>();
  }
  void Back() {
    input.FeedKey(KeyCode::Escape);
    Frame();
  }
};

TEST_F(UiDialogTest, TheBackKeyClosesTheTopmostUpDialogBeforeAnyoneElseHearsIt) {
  auto* listener = world.CreateObject("Menu")->AddComponent<BackListener>();
  Dialog* below = AddDialog("Below", {0, 0}, {600, 400});
  Dialog* above = AddDialog("Above", {100, 0}, {300, 200});  // later sibling: in front
  int closedByCode = 0;
  above->backAction = [&] {
    ++closedByCode;
    above->gameObject()->SetActive(false);
  };
  Dialog* shrunk = AddDialog("Shrunk", {0, 0}, {300, 200});  // in front, but closed: scale 0
  shrunk->transform()->SetLocalScale({0, 0, 1});
  Frame();

  Back();
  EXPECT_EQ(closedByCode, 1) << "the front dialog's own way of closing";
  EXPECT_TRUE(below->gameObject()->activeSelf());
  EXPECT_TRUE(shrunk->gameObject()->activeSelf()) << "a dialog drawn at no size is not up";
  EXPECT_EQ(listener->heard, 0);

  Back();
  EXPECT_FALSE(below->gameObject()->activeSelf()) << "without onBack a dialog deactivates";
  EXPECT_EQ(listener->heard, 0);

  Back();
  EXPECT_EQ(listener->heard, 1) << "with no dialog up the key reaches the game";
}

TEST_F(UiDialogTest, APressThatBeginsOnADialogStaysTheDialogsUntilItEnds) {
  Dialog* dialog = AddDialog("Popup", {0, 0}, {400, 400});
  AddImage("Plain", {700, 0}, {200, 200});
  Frame();

  struct Case {
    const char* what;
    Vector2 at;
    bool shielded;
  };
  const Case cases[] = {
      {"on the dialog", {0, 0}, true},
      {"on a picture that is no dialog", {700, 0}, false},
      {"on nothing", {-700, 300}, false},
  };
  for (const Case& c : cases) {
    Press(c.at);
    EXPECT_EQ(input.PrimaryShielded(), c.shielded) << c.what;
    MoveTo({-700, -300});
    EXPECT_EQ(input.PrimaryShielded(), c.shielded) << c.what << ", moved away";
    Release({-700, -300});
    Frame();
    EXPECT_FALSE(input.PrimaryShielded()) << c.what << ", after the press";
  }

  // A press that began in the world stays the world's when it passes over the dialog.
  Press({-700, 300});
  MoveTo({0, 0});
  EXPECT_FALSE(input.PrimaryShielded());
  Release({0, 0});

  // Closed (shrunk to nothing), the dialog keeps nothing.
  dialog->transform()->SetLocalScale({0, 0, 1});
  Frame();
  Press({0, 0});
  EXPECT_FALSE(input.PrimaryShielded());
  Release({0, 0});
}

}  // namespace
}  // namespace hv::testing
