// Clothes that change hands on the bedroom's own characters and wardrobe: shirts, trousers
// and frocks for the town characters, whole dresses for the player-type children.

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "characters/CobbleCharacters.h"
#include "characters/PlayerDress.h"
#include "characters/PlayerDressController.h"
#include "characters/PlayerSittingController.h"
#include "engine/input/TouchAnswers.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "tests/characters/RealSceneFixture.h"

namespace hv {
namespace {

using testing::RealScene;

constexpr const char* kContent = "Canvas/PanelRoot/Scroll/Content/";

std::string SpriteName(const Image* image) {
  return image && image->sprite ? image->sprite->name : "";
}

class DressingTest : public RealScene {
 protected:
  void SetUp() override { LoadScene("4.Bedroom"); }

  GameObject* Item(const std::string& name) { return Obj("Canvas/ItemParent/" + name); }
  CobbleCharacters* Town(const std::string& name) {
    return world().Find(name)->GetComponent<CobbleCharacters>();
  }
  /// Mum out of the panel, let go beside the right-hand chair: she slides onto it and sits.
  CobbleCharacters* MumOut() {
    TakeOut(Obj(std::string(kContent) + "Mum"), {3.6f, -1.0f});
    return Town("Mum");
  }
  /// Lets an item go over a character's middle.
  void DressUp(GameObject* item, GameObject* character) { DropAt(item, ColliderCentre(character)); }
  /// Active clothing objects under ItemParent that were not there before.
  std::vector<GameObject*> NewClothes(const std::set<GameObject*>& before) {
    std::vector<GameObject*> out;
    for (GameObject* go : Clothes())
      if (!before.count(go)) out.push_back(go);
    return out;
  }
  std::vector<GameObject*> Clothes() {
    std::vector<GameObject*> out;
    for (Transform* t : Obj("Canvas/ItemParent")->transform()->children()) {
      GameObject* go = t->gameObject();
      if (go->activeSelf() &&
          (go->GetComponent<PlayerDress>() || go->GetComponent<PlayerDressItem>()))
        out.push_back(go);
    }
    return out;
  }
  std::set<GameObject*> ClothesNow() {
    auto v = Clothes();
    return {v.begin(), v.end()};
  }
};

TEST_F(DressingTest, AShirtSwapLeavesTheOldShirtFoldedAtHalfSizeLeftOfTheCharacter) {
  CobbleCharacters* mum = MumOut();
  // Out of the frock first: trousers put on, the shirt from before shows again.
  DressUp(Item("WomanPantMint"), mum->gameObject());
  ASSERT_FALSE(mum->frog->shown());
  ASSERT_TRUE(mum->shirt->shown());
  EXPECT_EQ(SpriteName(mum->shirt.get()), "characters/woman/shirt");

  std::set<GameObject*> before = ClothesNow();
  Vector3 at = mum->transform()->position();
  float scale = mum->transform()->lossyScale().x;
  DressUp(Item("WomanShirtMint"), mum->gameObject());

  EXPECT_FALSE(Item("WomanShirtMint")->activeSelf());
  EXPECT_EQ(SpriteName(mum->shirt.get()), "characters/woman/outfits/mint/shirt");
  EXPECT_EQ(mum->myFoldingShirt->name, "characters/woman/outfits/mint/shirt_folded");
  std::vector<GameObject*> fresh = NewClothes(before);
  ASSERT_EQ(fresh.size(), 1u);
  GameObject* folded = fresh[0];
  EXPECT_EQ(folded, mum->tempShirt.get());
  EXPECT_EQ(folded->tag, "FemaleShirt");
  EXPECT_EQ(SpriteName(folded->GetComponent<Image>()), "characters/woman/shirt_folded");
  PlayerDress* dress = folded->GetComponent<PlayerDress>();
  EXPECT_EQ(dress->newWearSimple->name, "characters/woman/shirt");
  EXPECT_EQ(dress->newWearHolding->name, "characters/woman/shirt_holding");
  EXPECT_FALSE(dress->isFrog);
  EXPECT_FLOAT_EQ(folded->transform()->localScale().x, 0.5f);
  EXPECT_EQ(folded->transform()->parent(), Obj("Canvas/ItemParent")->transform());
  // 300 of the character's own units to its left, where it stood when it changed.
  EXPECT_NEAR(folded->transform()->position().x, at.x - 300 * scale, 0.01);
  EXPECT_FALSE(folded->GetComponent<BoxCollider2D>()->isTrigger);
}

TEST_F(DressingTest, AFrockFoldsShirtAndTrousersIntoALinkedPairThatOneHalfUndoes) {
  CobbleCharacters* mum = MumOut();
  DressUp(Item("WomanPantMint"), mum->gameObject());  // out of the berry frock
  std::string shirtBefore = SpriteName(mum->shirt.get());

  std::set<GameObject*> before = ClothesNow();
  DressUp(Item("WomanFrockTeal"), mum->gameObject());
  EXPECT_TRUE(mum->frog->shown());
  EXPECT_FALSE(mum->shirt->shown());
  EXPECT_FALSE(mum->pant->shown());
  // In the pose she is in (the floor spot is next to a chair she may slide onto).
  const std::string pose = mum->isSitting ? "_sitting" : "";
  EXPECT_EQ(SpriteName(mum->frog.get()), "characters/woman/outfits/teal_frock/frock" + pose);
  std::vector<GameObject*> pair = NewClothes(before);
  ASSERT_EQ(pair.size(), 2u);
  GameObject* shirt = mum->tempShirt.get();
  GameObject* pant = mum->tempPent.get();
  ASSERT_TRUE(shirt && pant);
  EXPECT_EQ(shirt->tag, "FemaleShirt");
  EXPECT_EQ(pant->tag, "FemalePant");
  EXPECT_EQ(shirt->GetComponent<PlayerDress>()->mySibling.get(), pant);
  EXPECT_EQ(pant->GetComponent<PlayerDress>()->mySibling.get(), shirt);
  EXPECT_EQ(SpriteName(pant->GetComponent<Image>()), "characters/woman/outfits/mint/pant_folded");

  // The folded trousers back on: the frock folds, the folded shirt vanishes, and she wears
  // the shirt and trousers she wore before the frock.
  before = ClothesNow();
  DressUp(pant, mum->gameObject());
  EXPECT_FALSE(pant->activeSelf());
  EXPECT_FALSE(shirt->activeSelf());
  EXPECT_FALSE(mum->frog->shown());
  EXPECT_EQ(SpriteName(mum->shirt.get()), shirtBefore);
  EXPECT_EQ(SpriteName(mum->pant.get()), "characters/woman/outfits/mint/pant" + pose);
  std::vector<GameObject*> fresh = NewClothes(before);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0]->tag, "Frog");
  EXPECT_TRUE(fresh[0]->GetComponent<PlayerDress>()->isFrog);
  EXPECT_EQ(SpriteName(fresh[0]->GetComponent<Image>()),
            "characters/woman/outfits/teal_frock/frock_folded");
}

TEST_F(DressingTest, AFoldedPairLandsSideBySideBigEnoughForAFingerToTakeEitherHalf) {
  CobbleCharacters* mum = MumOut();
  DressUp(Item("WomanPantMint"), mum->gameObject());
  DressUp(Item("WomanFrockTeal"), mum->gameObject());
  GameObject* shirt = mum->tempShirt.get();
  GameObject* pant = mum->tempPent.get();
  ASSERT_TRUE(shirt && pant);
  Frames(60);  // let them come to rest
  Rect a = shirt->GetComponent<BoxCollider2D>()->bounds();
  Rect b = pant->GetComponent<BoxCollider2D>()->bounds();
  // Side by side on the same ground, not one resting on the other.
  const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x;
  EXPECT_TRUE(apart) << "shirt at " << a.x << "," << a.y << " trousers at " << b.x << "," << b.y;
  EXPECT_NEAR(a.y, b.y, 0.05);
  // Each half is big enough for a small finger.
  for (const SmallTarget& small : SmallTouchTargets(world(), 64))
    EXPECT_TRUE(small.thing != shirt->Path() && small.thing != pant->Path())
        << small.thing << " is " << small.width << " x " << small.height << " px";
  // A press in the middle of each half reaches that half and nothing else (through every path).
  for (GameObject* half : {shirt, pant}) {
    Vector2 c = ColliderCentre(half);
    Vector2 screen = Camera::Main(world())->WorldToScreenPoint({c.x, c.y, 0}).xy();
    std::vector<TouchAnswer> answers = TouchAnswersAt(world(), screen);
    ASSERT_FALSE(answers.empty()) << half->name;
    for (const TouchAnswer& answer : answers)
      EXPECT_EQ(answer.thing, half) << answer.path << " answers with " << answer.thing->Path();
  }
}

TEST_F(DressingTest, AFrockOverAFrockLeavesTheOldOneFolded) {
  CobbleCharacters* mum = MumOut();
  ASSERT_TRUE(mum->frog->shown());
  std::string shirt = SpriteName(mum->shirt.get());
  std::set<GameObject*> before = ClothesNow();
  DressUp(Item("WomanFrockTeal"), mum->gameObject());
  EXPECT_TRUE(mum->frog->shown());
  EXPECT_FALSE(mum->shirt->shown());
  EXPECT_EQ(mum->normalFrog->name, "characters/woman/outfits/teal_frock/frock");
  EXPECT_EQ(mum->myFoldingFrog->name, "characters/woman/outfits/teal_frock/frock_folded");
  // Shirt and trousers under the frock are untouched.
  EXPECT_EQ(SpriteName(mum->shirt.get()), shirt);
  std::vector<GameObject*> fresh = NewClothes(before);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0]->tag, "Frog");
  PlayerDress* folded = fresh[0]->GetComponent<PlayerDress>();
  EXPECT_TRUE(folded->isFrog);
  EXPECT_EQ(folded->newWearSimple->name, "characters/woman/frock");
  EXPECT_EQ(folded->newFrogSitHolding->name, "characters/woman/frock_sitting_holding");
  EXPECT_EQ(SpriteName(fresh[0]->GetComponent<Image>()), "characters/woman/frock_folded");
}

TEST_F(DressingTest, OutOfAFrockTheShirtAndTrousersComeBackInThePoseOfTheMoment) {
  // Mum sits down in her frock and takes the cup while in it. Whichever piece takes the
  // frock's place, the other one comes back sitting and with the holding arm.
  struct Case {
    const char* item;
    const char* shirt;
    const char* pant;
  };
  const Case cases[] = {
      {"WomanPantMint", "characters/woman/shirt_holding",
       "characters/woman/outfits/mint/pant_sitting"},
      {"WomanShirtMint", "characters/woman/outfits/mint/shirt_holding",
       "characters/woman/pant_sitting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    LoadScene("4.Bedroom");
    CobbleCharacters* mum = MumOut();
    ASSERT_TRUE(mum->frog->shown());
    ASSERT_TRUE(mum->isSitting);
    Place(Item("Cup"), 0.4f, 4.7f);
    Frames(1);
    DropAt(Item("Cup"), ColliderCentre(mum->gameObject()));
    ASSERT_TRUE(mum->itemPicker->shown());
    EXPECT_EQ(SpriteName(mum->frog.get()), "characters/woman/frock_sitting_holding");

    DressUp(Item(c.item), mum->gameObject());
    EXPECT_FALSE(mum->frog->shown());
    EXPECT_EQ(SpriteName(mum->shirt.get()), c.shirt);
    EXPECT_EQ(SpriteName(mum->pant.get()), c.pant);
  }
}

TEST_F(DressingTest, ClothesOfTheWrongKindOrMovedOffBeforeLettingGoChangeNothing) {
  TakeOut(Obj(std::string(kContent) + "Leo"), {0.4f, -1.0f});
  CobbleCharacters* leo = Town("Leo");
  struct Case {
    const char* item;
    bool moveOff;
  };
  const Case cases[] = {
      {"ManShirtOrange", false}, {"GirlFrockBerry", false}, {"BoyShirtGrass", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    std::string shirtBefore = SpriteName(leo->shirt.get());
    std::set<GameObject*> before = ClothesNow();
    GameObject* item = Item(c.item);
    Vector2 over = ColliderCentre(leo->gameObject());
    PressAndCarry(item, over);
    Vector2 away = {0.4f, 4.7f};
    if (c.moveOff) {
      Finger(away.x, away.y, true);
      Frames(3);
    }
    LetGo(c.moveOff ? away : over);
    EXPECT_TRUE(item->activeSelf());
    EXPECT_FALSE(leo->changeMyDress);
    EXPECT_EQ(SpriteName(leo->shirt.get()), shirtBefore);
    EXPECT_TRUE(NewClothes(before).empty());
  }
  // The boy's own shirt let go over him does change it.
  DressUp(Item("BoyShirtGrass"), leo->gameObject());
  EXPECT_EQ(SpriteName(leo->shirt.get()), "characters/boy/outfits/grass/shirt");
}

TEST_F(DressingTest, AGirlsFrockFoldsBackIntoAFrockOnlyAGirlCanWear) {
  TakeOut(Obj(std::string(kContent) + "Mia"), {3.6f, -1.0f});
  CobbleCharacters* mia = Town("Mia");
  DressUp(Item("GirlFrockBerry"), mia->gameObject());
  ASSERT_TRUE(mia->frog->shown());
  std::set<GameObject*> before = ClothesNow();
  DressUp(Item("GirlShirtBerry"), mia->gameObject());
  std::vector<GameObject*> fresh = NewClothes(before);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0]->tag, "GirlFrog");
  EXPECT_FALSE(PlayerDress::Accepts("Female", fresh[0]->tag));
  EXPECT_TRUE(PlayerDress::Accepts("Girl", fresh[0]->tag));
}

// ---------------------------------------------------------------- player-type children

class PlayerDressTest : public DressingTest {
 protected:
  /// A player-type child placed out of the panel by hand, so its flag is cleared by hand.
  PlayerDressController* Child(const std::string& name, Vector2 at) {
    GameObject* go = Obj(std::string(kContent) + name);
    go->GetComponent<PlayerSittingController>()->inPanel = false;
    Place(go, at.x, at.y);
    go->GetComponent<Rigidbody2D>()->gravityScale = 0;
    Frames(2);
    return go->GetComponent<PlayerDressController>();
  }
};

TEST_F(PlayerDressTest, DressNamesPickTheStandingAndSittingPictures) {
  struct Case {
    const char* child;
    const char* item;  // a folded dress of the wardrobe, or a prefab copy renamed
    const char* tag;
    const char* stand;
    const char* sit;
  };
  const Case cases[] = {
      {"Pia", "Dress10", "GirlDress", "characters/player/dresses/Dress10",
       "characters/player/dresses/Dress10_sitting"},
      {"Pia", "Dress6", "GirlDress", "characters/player/dresses/Dress6",
       "characters/player/dresses/Dress6_sitting"},
      {"Max", "Dress2", "BoyDress", "characters/player_boy/dresses/Dress2",
       "characters/player_boy/dresses/Dress2_sitting"},
      {"Max", "Dress3", "BoyDress", "characters/player_boy/dresses/Dress3",
       "characters/player_boy/dresses/Dress3_sitting"},
  };
  PlayerDressController* pia = Child("Pia", {0.4f, 3.0f});
  PlayerDressController* max = Child("Max", {6.5f, 3.0f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    PlayerDressController* who = std::string(c.child) == "Pia" ? pia : max;
    std::string wornBefore = SpriteName(who->standDress.get());
    std::set<GameObject*> before = ClothesNow();
    DressUp(Item(c.item), who->gameObject());
    EXPECT_EQ(SpriteName(who->standDress.get()), c.stand);
    EXPECT_EQ(SpriteName(who->SitDress.get()), c.sit);
    EXPECT_FALSE(Item(c.item)->activeSelf());
    // The dress taken off lies where the child stands, under the name it is worn by.
    std::vector<GameObject*> fresh = NewClothes(before);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ("characters/" + std::string(who == pia ? "player" : "player_boy") + "/dresses/" +
                  fresh[0]->name,
              wornBefore);
    EXPECT_EQ(fresh[0]->tag, c.tag);
    // It lies folded at the child's feet beside it, not on it (made inside the body, it was
    // pushed out onto the face).
    Rect body = who->GetComponent<BoxCollider2D>()->ShapeBounds();
    Rect folded = fresh[0]->GetComponent<BoxCollider2D>()->ShapeBounds();
    EXPECT_TRUE(folded.x + folded.width <= body.x || folded.x >= body.x + body.width)
        << "folded " << folded.x << ".." << folded.x + folded.width << ", child " << body.x << ".."
        << body.x + body.width;
    // Down at the feet (on top of the one folded there before, if any), below the body's box
    // and so below the face above it.
    EXPECT_GE(folded.y, body.y - 0.05);
    EXPECT_LT(folded.y + folded.height, body.y + body.height);
  }
  // The boy's dress numbers: standing index n shows sitting index n - 1.
  EXPECT_EQ(max->dressCollection.at(2)->name, "characters/player_boy/dresses/Dress2");
  EXPECT_EQ(max->sitDressCollection.at(1)->name, "characters/player_boy/dresses/Dress2_sitting");
}

TEST_F(PlayerDressTest, ABoysDressOverAGirlIsUsedUpWithoutAChange) {
  PlayerDressController* pia = Child("Pia", {0.4f, 3.0f});
  std::string stand = SpriteName(pia->standDress.get());
  std::string sit = SpriteName(pia->SitDress.get());
  std::set<GameObject*> before = ClothesNow();
  DressUp(Item("Dress2"), pia->gameObject());
  EXPECT_FALSE(Item("Dress2")->activeSelf());
  EXPECT_EQ(SpriteName(pia->standDress.get()), stand);
  EXPECT_EQ(SpriteName(pia->SitDress.get()), sit);
  EXPECT_FALSE(pia->changeMyDress);
  EXPECT_TRUE(NewClothes(before).empty());
}

TEST_F(PlayerDressTest, AFoldedDressCanBePutOnAgain) {
  PlayerDressController* pia = Child("Pia", {0.4f, 3.0f});
  DressUp(Item("Dress10"), pia->gameObject());
  GameObject* folded = pia->_tempDress.get();
  ASSERT_TRUE(folded);
  EXPECT_EQ(folded->name, "Dress11");
  // On the bare wall between the shelf and the share button, away from the hearts: a press
  // that a heart or a button takes does not pick the dress up.
  Place(folded, -2.0f, 3.2f);
  Frames(2);
  Vector2 c = ColliderCentre(folded);
  Vector2 screen = Camera::Main(world())->WorldToScreenPoint({c.x, c.y, 0}).xy();
  std::vector<TouchAnswer> answers = TouchAnswersAt(world(), screen);
  ASSERT_FALSE(answers.empty());
  for (const TouchAnswer& answer : answers)
    ASSERT_EQ(answer.thing, folded) << answer.path << " answers with " << answer.thing->Path();
  DressUp(folded, pia->gameObject());
  EXPECT_EQ(SpriteName(pia->standDress.get()), "characters/player/dresses/Dress11");
  EXPECT_EQ(SpriteName(pia->SitDress.get()), "characters/player/dresses/Dress11_sitting");
  EXPECT_EQ(pia->_tempDress->name, "Dress10");
}

// ---------------------------------------------------------------- soak

// Every worn picture of a character belongs to its own kind's art.
bool OwnKind(const std::string& sprite, const std::string& kind) {
  return sprite.rfind("characters/" + kind + "/", 0) == 0;
}

TEST_F(PlayerDressTest, TwoThousandRandomDropsKeepEveryOutfitWholeAndFoldOnePiecePerPieceTakenOff) {
  // Two on chairs, two on the floor, the player-type children floating by the shelves;
  // a sitting girl and a standing woman hold something, so frocks meet every pose.
  TakeOut(Obj(std::string(kContent) + "Dad"), ColliderCentre(Obj("Canvas/Chair1")));
  TakeOut(Obj(std::string(kContent) + "Mia"), ColliderCentre(Obj("Canvas/Chair2")));
  TakeOut(Obj(std::string(kContent) + "Leo"), {0.4f, -1.0f});
  TakeOut(Obj(std::string(kContent) + "Mum"), {3.6f, -1.0f});
  std::vector<GameObject*> people;
  for (const char* n : {"Dad", "Mia", "Leo", "Mum"}) people.push_back(world().Find(n));
  people.push_back(Child("Pia", {-5.5f, 3.3f})->gameObject());
  people.push_back(Child("Max", {6.5f, 3.0f})->gameObject());
  ASSERT_TRUE(Town("Dad")->isSitting);
  ASSERT_TRUE(Town("Mia")->isSitting);
  for (auto [thing, who] : {std::pair{"Cup", "Mia"}, std::pair{"Apple", "Mum"}}) {
    Place(Item(thing), 0.4f, 4.7f);
    Frames(1);
    DropAt(Item(thing), ColliderCentre(world().Find(who)));
  }
  ASSERT_TRUE(Town("Mia")->itemPicker->shown());
  ASSERT_TRUE(Town("Mum")->itemPicker->shown());
  const std::string kinds[] = {"man", "girl", "boy", "woman", "player", "player_boy"};

  const Vector2 pickup{0.4f, 4.7f};
  const Vector2 parking{8.6f, 4.6f};
  std::mt19937 rng(20261224);
  int changes = 0;
  for (int drop = 0; drop < 2000; ++drop) {
    std::vector<GameObject*> clothes = Clothes();
    ASSERT_FALSE(clothes.empty());
    GameObject* item = clothes[rng() % clothes.size()];
    // Mostly someone who may wear it, sometimes anyone.
    std::vector<GameObject*> takers;
    for (GameObject* p : people) {
      bool town = p->GetComponent<CobbleCharacters>() != nullptr;
      if (town ? PlayerDress::Accepts(p->tag, item->tag) : item->tag == p->tag + "Dress")
        takers.push_back(p);
    }
    GameObject* who = !takers.empty() && rng() % 4 != 0 ? takers[rng() % takers.size()]
                                                        : people[rng() % people.size()];
    SCOPED_TRACE("drop " + std::to_string(drop) + ": " + item->name + " (" + item->tag + ") on " +
                 who->name);
    Place(item, pickup.x, pickup.y);
    Frames(1);
    std::set<GameObject*> before = ClothesNow();
    auto* town = who->GetComponent<CobbleCharacters>();
    bool frockBefore = town && town->frog && town->frog->shown();
    DressUp(item, who);
    if (item->activeSelf()) {
      Place(item, parking.x, parking.y);
    } else {
      ++changes;
    }
    Frames(1);

    // No more than one folded piece for each piece taken off: two only when a frock took
    // the place of a shirt and trousers.
    std::vector<GameObject*> fresh = NewClothes(before);
    bool frockOverTwoPieces = town && !frockBefore && town->frog && town->frog->shown();
    ASSERT_LE(fresh.size(), frockOverTwoPieces ? 2u : 1u);
    for (GameObject* f : fresh) ASSERT_NE(f, item);

    for (size_t i = 0; i < people.size(); ++i) {
      GameObject* p = people[i];
      const std::string& kind = kinds[i];
      SCOPED_TRACE(p->name);
      if (auto* c = p->GetComponent<CobbleCharacters>()) {
        bool frock = c->frog && c->frog->shown();
        // One outfit: a frock alone, or a shirt with trousers.
        ASSERT_EQ(c->shirt->shown(), !frock);
        ASSERT_EQ(c->pant->shown(), !frock);
        if (frock) {
          ASSERT_TRUE(c->isFemale);
          bool hold = c->itemPicker->shown();
          const SpritePtr& want = c->isSitting ? (hold ? c->sittingFrogHolding : c->sittingFrog)
                                               : (hold ? c->normalFrogHolding : c->normalFrog);
          ASSERT_TRUE(want);
          ASSERT_EQ(c->frog->sprite, want);
          ASSERT_TRUE(OwnKind(SpriteName(c->frog.get()), kind));
        } else {
          ASSERT_EQ(c->shirt->sprite, c->itemPicker->shown() ? c->holdingShirts : c->normalShirts);
          ASSERT_EQ(c->pant->sprite, c->isSitting ? c->sittingPant : c->normalPant);
          ASSERT_TRUE(OwnKind(SpriteName(c->shirt.get()), kind)) << SpriteName(c->shirt.get());
          ASSERT_TRUE(OwnKind(SpriteName(c->pant.get()), kind)) << SpriteName(c->pant.get());
        }
      } else {
        auto* d = p->GetComponent<PlayerDressController>();
        ASSERT_TRUE(OwnKind(SpriteName(d->standDress.get()), kind));
        ASSERT_TRUE(OwnKind(SpriteName(d->SitDress.get()), kind));
        // The sitting dress is the standing one's own sitting picture.
        ASSERT_EQ(SpriteName(d->SitDress.get()), SpriteName(d->standDress.get()) + "_sitting");
      }
    }
  }
  // The random drops did dress people, not only bounce off.
  EXPECT_GT(changes, 1000);
}

}  // namespace
}  // namespace hv
