// Every play scene's characters have faces: a hat or glasses carried onto a character's head
// is worn there, on town characters and player-type children alike, and never ends up as a
// shrunken picture in the hand (what a character without a face does with anything it touches).

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "characters/CobbleCharacters.h"
#include "characters/CobbleEating.h"
#include "characters/PlayerEatingController.h"
#include "characters/PlayerSittingController.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/characters/RealSceneFixture.h"

namespace hv {
namespace {

using testing::RealScene;

std::string SpriteName(const Image* image) {
  return image && image->sprite ? image->sprite->name : "";
}

// The play scenes whose character panels hold town characters or player-type children.
const char* const kScenes[] = {"3.Reception", "4.Bedroom",     "5.GardenScene", "6.Kitchen",
                               "2.RoofTop",   "8.Washroom",    "9.Cafeteria",   "10.Beach",
                               "12.Egypt",    "13.DinoPark",   "15.Eating",     "16.SnowPark",
                               "18.Nursery",  "19.UnderWater", "20.Surfing"};

class WearingTest : public RealScene, public ::testing::WithParamInterface<std::string> {
 protected:
  /// A wearable item in the scene's item layer, as the scenes' own hats and glasses are made.
  GameObject* Wearable(const std::string& name, const std::string& tag, const std::string& art) {
    GameObject* item = world().CreateObject(name, Obj("Canvas/ItemParent")->transform(), true);
    item->tag = tag;
    auto* rt = static_cast<RectTransform*>(item->transform());
    rt->sizeDelta = {120, 80};
    item->AddComponent<Image>()->sprite = Assets::Get().GetSprite(art);
    item->AddComponent<Rigidbody2D>()->gravityScale = 0;
    item->AddComponent<BoxCollider2D>()->size = {120, 80};
    Place(item, 0, 3.5f);
    return item;
  }
  /// The first character of the given kind whose middle shows in the panel.
  template <class C>
  GameObject* FirstInPanel() {
    Camera* cam = Camera::Main(world());
    float halfW = cam->orthographicSize * cam->screen().aspect();
    GameObject* found = nullptr;
    world().ForEachObject([&](GameObject* go) {
      if (found || !go->activeInHierarchy() || !go->GetComponent<C>()) return;
      if (std::abs(ColliderCentre(go).x) < halfW - 0.5f) found = go;
    });
    return found;
  }
  /// Holds an item and carries it onto a face's collider, then lets go.
  void PutOn(GameObject* item, GameObject* face) {
    Hold(item);
    Frames(1);
    Vector2 at = ColliderCentre(face);
    Carry(at.x, at.y);
    Frames(3);
    Release();
    Frames(2);
  }
};

TEST_P(WearingTest, AHatAndGlassesCarriedOntoAHeadAreWorn) {
  LoadScene(GetParam());
  GameObject* town = FirstInPanel<CobbleCharacters>();
  GameObject* child = FirstInPanel<PlayerSittingController>();
  ASSERT_TRUE(town || child) << "no character in view in the panel";

  if (town) {
    SCOPED_TRACE("town character " + town->Path());
    TakeOut(town, {-1.5f, 1.0f});
    auto* c = town->GetComponent<CobbleCharacters>();
    ASSERT_FALSE(c->inPanel);
    CobbleEating* face = nullptr;
    for (Transform* t : town->transform()->children())
      if (!face) face = t->gameObject()->GetComponent<CobbleEating>();
    ASSERT_NE(face, nullptr) << "the character has no face";

    GameObject* hat = Wearable("TestHat", "Hats", "props/hat");
    PutOn(hat, face->gameObject());
    EXPECT_TRUE(face->hatStand && face->hatStand->shown());
    EXPECT_EQ(SpriteName(face->hatStand.get()), "props/hat");
    EXPECT_EQ(world().Find("TestHat"), nullptr) << "the worn hat stays in the scene";

    GameObject* glasses = Wearable("TestGlasses", "Glasses", "props/glasses");
    PutOn(glasses, face->gameObject());
    EXPECT_TRUE(face->GlassesStand && face->GlassesStand->shown());
    EXPECT_EQ(SpriteName(face->GlassesStand.get()), "props/glasses");
    EXPECT_EQ(world().Find("TestGlasses"), nullptr);
    EXPECT_FALSE(c->itemPicker->shown())
        << "taken into the hand: " << SpriteName(c->itemPicker.get());
  }
  if (child) {
    SCOPED_TRACE("player-type child " + child->Path());
    TakeOut(child, {1.5f, 1.0f});
    PlayerEatingController* face = nullptr;
    for (Transform* t : child->transform()->children())
      if (!face) face = t->gameObject()->GetComponent<PlayerEatingController>();
    ASSERT_NE(face, nullptr) << "the child has no face";
    GameObject* hat = Wearable("TestHat", "Hats", "props/hat");
    PutOn(hat, face->gameObject());
    EXPECT_EQ(SpriteName(face->hatStand.get()), "props/hat");
    EXPECT_EQ(SpriteName(face->hatSit.get()), "props/hat");
    EXPECT_TRUE(face->hatStand->shown() && face->hatSit->shown());
    EXPECT_EQ(world().Find("TestHat"), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(PlayScenes, WearingTest,
                         ::testing::ValuesIn(std::vector<std::string>(std::begin(kScenes),
                                                                      std::end(kScenes))),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (char ch : info.param)
                             if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                           return name;
                         });

// The table above names every build-order scene that has characters to dress, so a new scene
// is not left out.
TEST(WearingScenes, EveryBuildOrderSceneWithCharactersIsTested) {
  Engine engine(Engine::Options{});
  for (const BuildEntry& e : engine.scenes().buildOrder().entries()) {
    if (e.file.empty()) continue;
    LoadErrors errors = engine.scenes().LoadNow(e.name);
    ASSERT_TRUE(errors.ok()) << e.name;
    bool characters = engine.world().FindObjectOfType<CobbleCharacters>() ||
                      engine.world().FindObjectOfType<PlayerSittingController>();
    bool listed = std::find(std::begin(kScenes), std::end(kScenes), e.name) != std::end(kScenes);
    EXPECT_EQ(characters, listed) << e.name;
  }
}

}  // namespace
}  // namespace hv
