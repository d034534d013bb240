// The sprite switcher's glass filler on the real cafeteria, and in a scene without any cup.

#include <gtest/gtest.h>

#include "scenes/cafeteria/Cafeteria.h"
#include "scenes/reception/ReceptionScene.h"
#include "tests/characters/RealSceneFixture.h"

namespace hv::testing {
namespace {

// Adds a bare ChangeSpritesOnClick next to an Image under the scene's canvas and calls FillGlass
// on it, to check that it finds a cup by itself or copes with a scene that has none.
class SpriteSwitcherTest : public RealScene {
 protected:
  ChangeSpritesOnClick* AddSwitcher() {
    GameObject* go = world().CreateObject("Filler", Obj("Canvas")->transform(), true);
    go->AddComponent<Image>();
    return go->AddComponent<ChangeSpritesOnClick>();
  }
};

TEST_F(SpriteSwitcherTest, FillGlassFillsTheFirstCupOfTheScene) {
  LoadScene("9.Cafeteria");
  std::vector<CoffeeCups_WaterGlass*> cups = world().FindObjectsOfType<CoffeeCups_WaterGlass>();
  ASSERT_GE(cups.size(), 2u);
  // Puts the cups on their empty sprite, so that the first turning full and the second staying
  // empty can both be seen.
  for (CoffeeCups_WaterGlass* cup : cups) cup->ChangeSprite(2);
  AddSwitcher()->FillGlass();
  EXPECT_EQ(cups[0]->myImage->sprite, cups[0]->full);
  EXPECT_EQ(cups[1]->myImage->sprite, cups[1]->empty) << "only the first one";
}

TEST_F(SpriteSwitcherTest, FillGlassWithoutACupDoesNothing) {
  LoadScene("2.RoofTop");
  ChangeSpritesOnClick* filler = AddSwitcher();
  Frames(1);
  EXPECT_NO_THROW(filler->FillGlass());
}

}  // namespace
}  // namespace hv::testing
