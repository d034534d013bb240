/*
 * Runs the star collecting loop and its gift box. Tapping a standing or flying star sends a copy
 * to the star bar, and on arrival stop_p lights the next slot. The sixth slot opens the box;
 * pressing the box gives out an item, stores its unlock flag and empties the bar for the next
 * round. The steps are chained by delayed calls and share the static counter, while objects are
 * found again by name or tag before use. Item unlocks and the completed cycle persist in the
 * preference store.
 */
#include "progress/Stars.h"

#include "characters/DragAndDropTarvo.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace hv {

// Index of the last lit slot, -1 when none is lit. It is static because the tapped stars are
// separate components that fill one bar.
int star_gotopos::counter = -1;

namespace {

// Where the flying star waits, out of sight, between a tap and its next flight.
constexpr float kParkedX = -1624;
constexpr Vector3 kStarScale{1.4f, 1.4f, 0};
// The scene needs this many objects tagged "chk_pos", since stop_p indexes them from 0 to 5.
constexpr int kSlots = 6;
// Serves as both the tween length and the delay of stop_p, so the slot lights as the copy arrives.
constexpr float kCopyFlight = 0.5f;

// The world must hold a PreferenceStore.
PreferenceStore& Prefs(const Component& c) {
  return *c.world().Get<PreferenceStore>();
}

// A null object or one without a Button is skipped, so callers can pass lookup results directly.
void SetButtonEnabled(GameObject* go, bool enabled) {
  if (!go) return;
  if (auto* button = go->GetComponent<Button>()) button->SetEnabled(enabled);
}

void SetButtonsEnabled(const std::vector<Ref<GameObject>>& list, bool enabled) {
  for (const auto& go : list) SetButtonEnabled(go.get(), enabled);
}

void SetScales(const std::vector<Ref<GameObject>>& list, Vector3 scale) {
  for (const auto& go : list)
    if (GameObject* g = go.get()) g->transform()->SetLocalScale(scale);
}

// Plays the audio source of the active object with that name (the scene's sound objects).
void PlaySound(const World& world, std::string_view name) {
  if (GameObject* go = world.Find(name))
    if (auto* source = go->GetComponent<AudioSource>()) source->Play();
}

ParticleSystem* ParticlesOf(GameObject* go) {
  return go ? go->GetComponentInChildren<ParticleSystem>(true) : nullptr;
}

void ShowGraphic(GameObject* go, bool show) {
  if (!go) return;
  if (auto* graphic = go->GetComponent<Graphic>()) {
    if (show)
      graphic->Show();
    else
      graphic->Hide();
  }
}

std::vector<Ref<GameObject>> Tagged(const World& world, std::string_view tag) {
  std::vector<Ref<GameObject>> out;
  for (GameObject* go : world.FindGameObjectsWithTag(tag)) out.emplace_back(go);
  return out;
}

// Star copies end up under the drag controller's common parent, as everything moved is.
void UnderItemParent(GameObject* copy) {
  // Without a controller or an ItemParent the copy keeps the parent it has.
  DragAndDropTarvo* drag = DragAndDropTarvo::Instance();
  if (drag && drag->ItemParent) copy->transform()->SetParent(drag->ItemParent->transform(), true);
}

}  // namespace

// ---------------------------------------------------------------- itemchk

void itemchk::Awake() {
  // A locked item switches its own object off; an unlocked one hides the graphic on gb and plays
  // its particles.
  if (!ItemUnlocked()) {
    gameObject()->SetActive(false);
    return;
  }
  ShowGraphic(gb.get(), false);
  if (auto* particles = GetComponent<ParticleSystem>()) particles->Play();
}

void itemchk::Update() {
  // Checked again each frame, so an unlock stored while the object is active shows up without a
  // further call.
  if (!ItemUnlocked()) return;
  ShowGraphic(gb.get(), false);
  gameObject()->SetActive(true);
}

bool itemchk::ItemUnlocked() const {
  return Prefs(*this).GetInt(savestring, 0) == 1;
}

void itemchk::unlock() {
  // Changes the stored flag alone; Update or ShowUnlocked brings the visible state in line.
  Prefs(*this).SetInt(savestring, 1);
}

void itemchk::ShowUnlocked() {
  if (!ItemUnlocked()) return;
  ShowGraphic(gb.get(), false);
  gameObject()->SetActive(true);
}

// ---------------------------------------------------------------- standing stars

void star_random_spawn::Start() {
  change_pos();
}

void star_random_spawn::change_pos() {
  // The upper bound is exclusive, so three spots give 0, 1 or 2. The int member random takes the
  // name here, hence the generator is reached through world(). Each star draws from its own list.
  random = this->world().random().Range(0, static_cast<int>(poses1.size()));
  random2 = this->world().random().Range(0, static_cast<int>(poses2.size()));
  TweenManager& tweens = TweenManager::Of(world());
  auto place = [&](GameObject* star, Transform* spot) {
    // At 0.01 s the move is practically a jump. The star then becomes a child of its spot.
    tweens.Move(star, spot->position(), 0.01f);
    star->transform()->SetParent(spot, true);
  };
  place(stars.at(0).Checked(), poses1.at(static_cast<size_t>(random)).Checked());
  place(stars.at(1).Checked(), poses2.at(static_cast<size_t>(random2)).Checked());
}

// ---------------------------------------------------------------- flying star

void flying_star::Start() {
  StartCycle();
}

void flying_star::StartCycle() {
  StartSequence(Cycle());
}

Sequence flying_star::Cycle() {
  for (;;) {
    // One round takes 17 s: 9 s of waiting, then 8 s that cover the 7 s flight and one more second
    // of particles.
    co_await WaitForSeconds(9);
    if (ParticleSystem* particles = ParticlesOf(gameObject())) particles->Play();
    TweenManager& tweens = TweenManager::Of(world());
    // The upper bound is excluded, so the path is one of "star_path1" to "star_path4".
    const std::string path = "star_path" + std::to_string(random().Range(1, 5));
    tweens.Path(gameObject(), path, 7.0f).SetEase(Ease::Linear);
    // flyingstar_press may have paused this object's tweens.
    tweens.Resume(gameObject());
    co_await WaitForSeconds(8);
    if (ParticleSystem* particles = ParticlesOf(gameObject())) particles->Stop();
  }
}

void flying_star::stop() {
  // Ends the current flight but not the loop in Cycle, which starts another one in its next round.
  TweenManager::Of(world()).Cancel(gameObject());
}

// ---------------------------------------------------------------- star taps

void star_gotopos::Start() {
  if (pos) pos->SetPosition(transform()->position());
}

void star_gotopos::Update() {
  Lookup();
}

// Mind the names: stars holds the bar's slots, tagged "chk_pos", while star holds the tappable
// stars. In gift_Script, stars means the tappable ones. posx is null when no "star_bar" is found.
void star_gotopos::Lookup() {
  GameObject* bar = world().Find("star_bar");
  posx = bar ? bar->transform() : nullptr;
  gift_box = world().FindWithTag("gift_box");
  stars = Tagged(world(), "chk_pos");
  star = Tagged(world(), "star");
}

// Lookup must have found the star bar first, as posx gives the target. The copy is kept in
// tempObject so that stop can end its particles.
GameObject* star_gotopos::LaunchCopy() {
  // The copy starts where the star is now: a standing star may have been moved to another
  // spot and a flying star is tapped anywhere along its path.
  pos->SetPosition(transform()->position());
  GameObject* copy = world().Instantiate(star_effect.Checked(), pos.Checked());
  copy->transform()->SetLocalScale(kStarScale);
  TweenManager::Of(world()).Move(copy, posx->position(), kCopyFlight);
  if (ParticleSystem* particles = ParticlesOf(copy)) particles->Play();
  tempObject = copy;
  return copy;
}

void star_gotopos::star_press() {
  Lookup();
  // Blocks the tagged stars until enable runs 0.5 s later, so a second one cannot be tapped while
  // this copy flies.
  SetButtonsEnabled(star, false);
  PlaySound(world(), "star_press");
  SetButtonEnabled(gameObject(), false);
  // Hidden by scale; gift_Script::resetpos shows the star again by restoring it.
  transform()->SetLocalScale({0, 0, 0});
  GameObject* copy = LaunchCopy();
  // enable goes first: when stop_p lights the sixth slot in the same instant, the stars
  // it switches off stay off until the gift has been given.
  Invoke(&star_gotopos::enable, 0.5);
  Invoke(&star_gotopos::stop_p, kCopyFlight);
  Invoke(&star_gotopos::stop, 0.6);
  UnderItemParent(copy);
}

void star_gotopos::flyingstar_press() {
  Lookup();
  Log("come in");
  PlaySound(world(), "star_press");
  TweenManager& tweens = TweenManager::Of(world());
  // Comes before the star is moved away, because the copy starts from its current position.
  GameObject* copy = LaunchCopy();
  // Pauses the path flight, which would otherwise compete with the move to the parking spot.
  if (tweens.IsTweening(gameObject())) tweens.Pause(gameObject());
  tweens.LocalMoveX(gameObject(), kParkedX, 0.01f);
  transform()->SetLocalScale({0, 0, 0});
  // Tells stop_p that this tap came from the flying star and that a new flight has to be prepared.
  chk = true;
  Invoke(&star_gotopos::stop_p, kCopyFlight);
  Invoke(&star_gotopos::stop, kCopyFlight);
  UnderItemParent(copy);
  Log(std::to_string(counter));
}

void star_gotopos::counterzero() {
  // Resets the number alone; slots already lit keep their scale until reset_bar hides them.
  counter = -1;
}

void star_gotopos::stop_p() {
  Lookup();
  // The first star raises -1 to 0 and lights slot 0; the sixth raises 4 to 5 and fills the bar.
  counter += 1;
  Log(std::to_string(counter));
  stars.at(static_cast<size_t>(counter))->transform()->SetLocalScale({1, 1, 0});
  if (chk) {
    chk = false;
    if (auto* flight = GetComponent<flying_star>()) flight->SetEnabled(true);
    // The star regains its size only after the move to the parking spot is requested, ready for
    // its next flight.
    if (GameObject* flyer = world().FindWithTag("flying_star")) {
      TweenManager::Of(world()).LocalMoveX(flyer, kParkedX, 0.01f);
      flyer->transform()->SetLocalScale(kStarScale);
    }
    // With the 9 s wait at the start of Cycle, the flight of this new cycle begins 13 s after the
    // slot lights.
    Invoke(&star_gotopos::w8fornewstar, 4);
  }
  // The counter goes back to -1 at once, while the lit slots stay visible until the gift is given.
  if (counter == kSlots - 1) {
    SetButtonsEnabled(star, false);
    counter = -1;
    if (GameObject* bar = posx ? posx->gameObject() : nullptr) SetButtonEnabled(bar, false);
    PlaySound(world(), "star_submit");
    stars.at(kSlots - 1)->transform()->SetLocalScale({1, 1, 0});
    if (GameObject* box = gift_box.get())
      if (auto* gift = box->GetComponent<gift_Script>()) gift->box_open();
  }
}

void star_gotopos::stop() {
  // A missing copy yields null from ParticlesOf, and nothing happens.
  if (ParticleSystem* particles = ParticlesOf(tempObject.get())) particles->Stop();
}

void star_gotopos::enable() {
  Lookup();
  SetButtonsEnabled(star, true);
}

void star_gotopos::w8fornewstar() {
  if (auto* flight = GetComponent<flying_star>()) flight->StartCycle();
}

// ---------------------------------------------------------------- gift box

void gift_Script::Start() {
  // Slots are hidden at once and the stars appear half a second later.
  reset_bar();
  Log(" STAR APPEAR  MORE!!");
  Invoke(&gift_Script::resetpos, 0.5);
}

void gift_Script::FixedUpdate() {
  Lookup();
}

void gift_Script::Lookup() {
  stars = Tagged(world(), "star");
  chk_pos = Tagged(world(), "chk_pos");
}

void gift_Script::box_open() {
  GameObject* box = giftbox.Checked();
  // Only x and y grow to 2; z keeps its value.
  Vector3 s = box->transform()->localScale();
  TweenManager::Of(world()).Scale(box, {2, 2, s.z}, 1.0f).SetEase(Ease::OutBack);
  // Closes the lid, which the last gift_box call left turned to 150 degrees.
  lid->transform()->SetLocalEulerAngles({0, 0, 0});
  ShowGraphic(col.get(), true);
  ShowGraphic(box, true);
  // The sound comes at 0.4 s, while the box is still growing.
  Invoke(&gift_Script::gift_pop, 0.4);
}

void gift_Script::gift_pop() {
  PlaySound(world(), "gift_pop");
}

void gift_Script::gift_box() {
  MyList.clear();
  // One opening gives one gift; reset_box enables the button again.
  SetButtonEnabled(gameObject(), false);
  PlaySound(world(), "gift_press");
  TweenManager& tweens = TweenManager::Of(world());
  tweens.RotateZ(lid.Checked(), 150, 0.75f).SetEase(Ease::OutBounce);

  const bool cycleComplete = Prefs(*this).GetInt("CycleComplete", 0) == 1;
  for (const auto& item : items) {
    auto* lock = item->GetComponent<itemchk>();
    // Until the cycle is complete, candidates are items whose itemchk is still locked. Afterwards
    // each item qualifies, including those without an itemchk.
    if (cycleComplete || (lock && !lock->ItemUnlocked())) MyList.push_back(item);
  }

  flag = false;
  // With three candidates the pick is index 0 or 1; with one, Range(0, 0) gives index 0. With
  // none, no item is given, flag stays false and the bar is not reset.
  const int n = static_cast<int>(MyList.size());
  if (n > 0) {
    // The pick leaves out the last candidate, so it is given only when it is the last one.
    randomno = random().Range(0, n - 1);
    Log("rand num is " + std::to_string(randomno) + "  Capacity" + std::to_string(n));
    Log("inssssssss");
    GameObject* picked = MyList.at(static_cast<size_t>(randomno)).Checked();
    picked->SetActive(true);
    SetButtonEnabled(picked, true);
    // Storing the unlock removes the item from the candidates of later gifts while the cycle is
    // incomplete.
    if (auto* lock = picked->GetComponent<itemchk>()) lock->unlock();
    tweens.LocalMoveY(picked, 100, 0.5f).SetEase(Ease::OutBack);
    flag = true;
    // The stars come back after 5 s, whereas the bar and the counter are cleared immediately.
    Invoke(&gift_Script::resetpos, 5);
    reset_bar();
    star_gotopos::counter = -1;
  }
  // A single candidate means the last locked item was just given, so from the next gift on items
  // may repeat.
  if (n == 1) Prefs(*this).SetInt("CycleComplete", 1);
}

// Prepares the next box_open: lid closed, box scaled to nothing, button usable.
void gift_Script::reset_box() {
  lid->transform()->SetLocalEulerAngles({0, 0, 0});
  giftbox->transform()->SetLocalScale({0, 0, 0});
  SetButtonEnabled(gameObject(), true);
}

void gift_Script::zerostar() {
  Lookup();
  SetScales(stars, {0, 0, 0});
}

// Undoes both zerostar and the hiding and disabling done by star_press.
void gift_Script::resetpos() {
  Lookup();
  SetScales(stars, kStarScale);
  SetButtonsEnabled(stars, true);
}

// Leaves the counter alone, so a caller that starts a new round must reset it too, as gift_box
// does.
void gift_Script::reset_bar() {
  Lookup();
  SetScales(chk_pos, {0, 0, 0});
}

// ---------------------------------------------------------------- registration

HV_REGISTER_COMPONENT(itemchk) {
  r.Field("savestring", &itemchk::savestring);
  r.Field("gb", &itemchk::gb);
  r.Op("unlock", &itemchk::unlock);
  r.Op("ShowUnlocked", &itemchk::ShowUnlocked);
}

HV_REGISTER_COMPONENT(star_random_spawn) {
  r.Field("poses1", &star_random_spawn::poses1);
  r.Field("poses2", &star_random_spawn::poses2);
  r.Field("stars", &star_random_spawn::stars);
  r.Field("random", &star_random_spawn::random);
  r.Field("random2", &star_random_spawn::random2);
  r.Op("change_pos", &star_random_spawn::change_pos);
  // change_pos relies on these conditions: it draws an index from both lists and uses stars 0 and
  // 1.
  r.Check([](const star_random_spawn& s) -> std::string {
    if (s.poses1.empty() || s.poses2.empty()) return "poses1, poses2: need at least one spot each";
    if (s.stars.size() != 2) return "stars: needs the two standing stars";
    return "";
  });
}

HV_REGISTER_COMPONENT(flying_star) {
  r.Op("stop", &flying_star::stop);
}

HV_REGISTER_COMPONENT(star_gotopos) {
  r.Field("pos", &star_gotopos::pos);
  r.Field("star_effect", &star_gotopos::star_effect);
  r.Field("chk", &star_gotopos::chk);
  r.Op("star_press", &star_gotopos::star_press);
  r.Op("flyingstar_press", &star_gotopos::flyingstar_press);
  r.Op("counterzero", &star_gotopos::counterzero);
  // LaunchCopy uses both without a test of its own.
  r.Check([](const star_gotopos& s) -> std::string {
    if (!s.pos || !s.star_effect) return "pos, star_effect: both are needed";
    return "";
  });
}

HV_REGISTER_COMPONENT(gift_Script) {
  r.Field("lid", &gift_Script::lid);
  r.Field("giftbox", &gift_Script::giftbox);
  r.Field("col", &gift_Script::col);
  r.Field("items", &gift_Script::items);
  r.Field("randomno", &gift_Script::randomno);
  r.Field("flag", &gift_Script::flag);
  r.Op("gift_box", &gift_Script::gift_box);
  r.Op("box_open", &gift_Script::box_open);
  r.Op("reset_box", &gift_Script::reset_box);
  r.Op("zerostar", &gift_Script::zerostar);
  r.Op("resetpos", &gift_Script::resetpos);
  r.Op("reset_bar", &gift_Script::reset_bar);
  // col may stay unset, since ShowGraphic ignores null; lid and giftbox are used directly.
  r.Check([](const gift_Script& g) -> std::string {
    if (!g.lid || !g.giftbox) return "lid, giftbox: both are needed";
    return "";
  });
}

}  // namespace hv
