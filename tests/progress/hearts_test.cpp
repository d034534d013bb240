// Hearts on the real play scenes: a tap collects one, adds a coin and shows the count.

#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"
#include "progress/Unlocks.h"
#include "tests/progress/StarSceneFixture.h"

namespace hv::test {
namespace {

class Hearts : public StarScene {
 protected:
  std::string Counter() {
    GameObject* bg = world().Find("HeartBg");
    return bg->transform()->GetChild(0)->gameObject()->GetComponent<Text>()->text;
  }
  /// The hearts that a finger reaches: nothing else lies over their centre.
  std::vector<GameObject*> ReachableHearts() {
    std::vector<GameObject*> out;
    for (GameObject* heart : world().FindGameObjectsWithTag("Heart")) {
      Graphic* top = UiInput::Of(world())->Raycast(ScreenPoint(heart));
      if (top && top->gameObject() == heart) out.push_back(heart);
    }
    return out;
  }
};

TEST_F(Hearts, TwoHeartsFromAnEmptyStoreShowOneThenTwo) {
  for (const char* scene : {"4.Bedroom", "5.GardenScene", "6.Kitchen"}) {
    SCOPED_TRACE(scene);
    Open(scene);
    Wait(0.1);  // the hearts are placed 0.05 s after the scene starts
    ASSERT_FALSE(Prefs().HasKey("Coins"));
    ASSERT_EQ(world().FindGameObjectsWithTag("Heart").size(), 5u);
    std::vector<GameObject*> hearts = ReachableHearts();
    ASSERT_GE(hearts.size(), 2u);
    LogCapture log;
    Tap(hearts[0]);
    EXPECT_EQ(Prefs().GetInt("Coins", 0), 1);
    EXPECT_EQ(Counter(), "1");
    EXPECT_TRUE(log.Contains("you need To  UpdateTextBox Value"));
    Tap(hearts[1]);
    EXPECT_EQ(Prefs().GetInt("Coins", 0), 2);
    EXPECT_EQ(Counter(), "2");
    EXPECT_EQ(world().FindGameObjectsWithTag("Heart").size(), 3u) << "collected hearts stay";
    Prefs().DeleteKey("Coins");
    Quit();
  }
}

TEST_F(Hearts, CoinsAddUpAcrossScenesAndWithoutACounter) {
  Open("5.GardenScene");
  Wait(0.1);
  Tap(ReachableHearts().at(0));
  ASSERT_TRUE(engine->scenes().LoadScene("4.Bedroom"));
  Wait(0.1);
  Tap(ReachableHearts().at(0));
  EXPECT_EQ(Counter(), "2");
  // A scene that has no counter still counts the heart.
  world().Find("HeartBg")->SetActive(false);
  world().FindGameObjectsWithTag("Heart").at(0)->GetComponent<HeartClickedScript>()->HeartClicked();
  Frames(1);
  EXPECT_EQ(Prefs().GetInt("Coins", 0), 3);
  EXPECT_EQ(world().FindGameObjectsWithTag("Heart").size(), 3u);
}

}  // namespace
}  // namespace hv::test
