/*
 * Answers taps and drops in the cafeteria, with timed calls and sequences finishing what a tap
 * began. An item dropped into the open oven shuts the door through Cafeteria::OvenBtnController,
 * bakes for five seconds and comes back with a second call of the same toggle. OvenItemController
 * reaches the controller through Cafeteria::_instance, which Start sets and the destructor clears.
 * The juicer hangs on one flag, juicerPlay, that its running sequence polls. CoffeeMachine works
 * without the controller and remembers the last cup that touched it.
 */
#include "scenes/cafeteria/Cafeteria.h"

#include <exception>
#include <stdexcept>

#include "characters/DragAndDropTarvo.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "shell/SoundManager.h"

namespace hv {

Cafeteria* Cafeteria::_instance = nullptr;

namespace {

constexpr const char* kFirstTimeKey = "IsFirstTimeClicked";

// The button somewhere under an object; a missing one is a failure the handler's guard logs.
Button* ChildButton(GameObject* go) {
  Button* button = go->GetComponentInChildren<Button>(true);
  if (!button) throw std::runtime_error("no button under '" + go->name + "'");
  return button;
}

Transform* Grandparent(Component* c) {
  Transform* parent = c->transform()->parent();
  Transform* grand = parent ? parent->parent() : nullptr;
  if (!grand) throw std::runtime_error("'" + c->gameObject()->name + "' has no grandparent");
  return grand;
}

}  // namespace

// Runs a handler body and logs a std::exception instead of letting it out. Steps done before the
// throw stay done, so the order inside each body matters. Defined here rather than in the header,
// the template can be instantiated only in this file.
template <class F>
void Cafeteria::Guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log(e.what());
  }
}

Cafeteria::~Cafeteria() {
  // Only the registered cafeteria clears the pointer; the end of a second one must not cut off the
  // first.
  if (_instance == this) _instance = nullptr;
}

void Cafeteria::Awake() {
  PreferenceStore* prefs = world().Get<PreferenceStore>();
  // Seeds the flag only when the key is missing, so a 1 stored earlier survives.
  if (prefs && !prefs->HasKey(kFirstTimeKey)) prefs->SetInt(kFirstTimeKey, 0);
}

void Cafeteria::Start() {
  if (!_instance) _instance = this;
}

void Cafeteria::MainDoorClicked() {
  Guarded([&] {
    MainDoor->Play();
    ChildButton(MainDoor->gameObject())->SetEnabled(false);
    Invoke(&Cafeteria::DoorBtnEnabled, 2);
  });
}

void Cafeteria::DoorBtnEnabled() {
  ChildButton(MainDoor->gameObject())->SetEnabled(true);
}

// Toggles the door, taking the visibility of OvenDoorClose as its state. OvenItemController calls
// it too, to shut the door on an item and to toggle it again after baking, so neither branch may
// rely on a tap.
void Cafeteria::OvenBtnController() {
  Guarded([&] {
    if (OvenDoorClose->shown()) {
      OvenDoorClose->Hide();
      OvenDooropen->Show();
      // Opening turns the light off; closing leaves it alone, which lets OnTriggerEnter2D light
      // the oven before it shuts the door.
      OvenLight->Hide();
      PreferenceStore* prefs = world().Get<PreferenceStore>();
      // On the first opening the flag is 0, so it becomes 1 and the indicator shows. Later
      // openings find 1 and hide it.
      if (prefs->GetInt(kFirstTimeKey, 0) != 0) {
        OvenitemIndicator->gameObject()->SetActive(false);
      } else {
        prefs->SetInt(kFirstTimeKey, 1);
        OvenitemIndicator->gameObject()->SetActive(true);
      }
    } else {
      OvenDoorClose->Show();
      OvenDooropen->Hide();
      OvenitemIndicator->gameObject()->SetActive(false);
    }
  });
}

void Cafeteria::CoffeeMachineClicked() {
  Guarded([&] {
    if (auto* button = Grandparent(CoffeeLayer.get())->gameObject()->GetComponent<Button>())
      button->SetEnabled(false);
    CoffeeLayer->Show();
    Invoke(&Cafeteria::CoffeeMachineBtnEnabled, 1);
  });
}

void Cafeteria::CoffeeMachineBtnEnabled() {
  Guarded([&] {
    if (auto* button = Grandparent(CoffeeLayer.get())->gameObject()->GetComponent<Button>())
      button->SetEnabled(true);
    CoffeeLayer->Hide();
  });
}

void Cafeteria::JuicerBtnCliked() {
  Guarded([&] {
    // The flag must flip before StartSequence, because JuiceSpin tests it first. Turning it off
    // only ends the loop; the juice changes when the sequence next looks at the flag.
    juicerPlay = !juicerPlay;
    if (juicerPlay) {
      JuicerSound->Play();
      JuicerBtn->SetInteger("Click", 1);
      StartSequence(JuiceSpin());
    } else {
      JuicerBtn->SetInteger("Click", 2);
      JuicerSound->Stop();
    }
  });
}

// Mirrors the juice picture every 0.1 seconds while the flag is on, then swaps the juice and hides
// the fruit. The flag is read once per 0.2-second round, so the swap can lag the tap by about that
// long. The waits stay outside Guarded, since a co_await in the lambda would make the lambda
// itself a coroutine.
Sequence Cafeteria::JuiceSpin() {
  while (juicerPlay) {
    Juice->transform()->SetLocalScale({-1, 1, 1});
    co_await WaitForSeconds(0.1);
    Juice->transform()->SetLocalScale({1, 1, 1});
    co_await WaitForSeconds(0.1);
  }
  Guarded([&] {
    Juice->transform()->SetLocalScale({1, 1, 1});
    // The sprite is taken before the index moves on. A bad index makes at() throw; Guarded then
    // logs it and the remaining steps are skipped, so the fruit stays.
    Juice->sprite = DiffertJuice.at(static_cast<size_t>(_tempjuice));
    Transform* jug = Juice->transform()->parent();
    if (!jug) throw std::runtime_error("the juice has no jug");
    _Jug = jug->gameObject();
    Log(_Jug->name);
    _fruit.clear();
    for (Rigidbody2D* body : _Jug->GetComponentsInChildren<Rigidbody2D>(false))
      _fruit.emplace_back(body);
    for (auto& body : _fruit) body->gameObject()->SetActive(false);
    // With three juices the index runs 0, 1, 2 and then 0 again, since 2 + 1 reaches the size.
    _tempjuice = _tempjuice + 1 >= static_cast<int>(DiffertJuice.size()) ? 0 : _tempjuice + 1;
  });
}

// ---------------------------------------------------------------- oven inside

void OvenItemController::OnTriggerEnter2D(Collider2D* other) {
  if (!other || !other->gameObject()->CompareTag("OvenItem")) return;
  Cafeteria* cafe = Cafeteria::_instance;
  // A drop on a closed oven, or without a cafeteria, is ignored and leaves the item as it was.
  if (!cafe || !cafe->OvenDooropen || !cafe->OvenDooropen->shown()) return;
  GameObject* item = other->gameObject();
  // Ends the drag, then takes the item out of physics and collisions so that it stays put while it
  // bakes. Bake turns both back on.
  if (DragAndDropTarvo* drag = DragAndDropTarvo::Instance()) drag->draggedObject = nullptr;
  if (auto* body = item->GetComponent<Rigidbody2D>()) body->simulated = false;
  if (auto* box = item->GetComponent<BoxCollider2D>()) box->SetEnabled(false);
  item->transform()->SetParent(transform(), true);
  item->transform()->SetLocalPosition({-33, 728, 0});
  if (cafe->OvenIndicator) cafe->OvenIndicator->gameObject()->SetActive(false);
  cafe->OvenLight->Show();
  cafe->OvenBtnController();
  _item = item;
  // One sequence per item: an item put in while another bakes gets its own five seconds.
  StartSequence(BakeAfter(item));
}

Sequence OvenItemController::BakeAfter(Ref<GameObject> item) {
  co_await WaitForSeconds(5);
  Bake(item.get());
}

void OvenItemController::Baked() {
  Bake(_item.get());
}

// Finishes baking for both the sequence and Baked. With a null item the light still goes off and
// the door is still toggled; only the item's own steps are skipped.
void OvenItemController::Bake(GameObject* item) {
  Cafeteria* cafe = Cafeteria::_instance;
  if (cafe) cafe->OvenLight->Hide();
  if (item) {
    if (auto* image = item->GetComponent<Image>()) image->sprite = bakeItem;
  }
  if (cafe) cafe->OvenBtnController();
  if (item) {
    if (auto* body = item->GetComponent<Rigidbody2D>()) {
      // Gravity goes off before simulation resumes, so the item does not fall from where it is
      // put.
      body->gravityScale = 0;
      body->simulated = true;
    }
    if (auto* box = item->GetComponent<BoxCollider2D>()) {
      box->SetEnabled(true);
      box->isTrigger = false;
    }
    DragAndDropTarvo* drag = DragAndDropTarvo::Instance();
    if (drag && drag->ItemParent) {
      item->transform()->SetParent(drag->ItemParent->transform(), true);
      item->transform()->SetLocalPosition({-1096, 156, 0});
    }
  }
  if (auto* box = GetComponent<BoxCollider2D>()) box->SetEnabled(true);
}

// ---------------------------------------------------------------- cups and the coffee machine

void CoffeeCups_WaterGlass::Awake() {
  myImage = GetComponent<Image>();
}

void CoffeeCups_WaterGlass::ChangeSprite(int index) {
  Image* image = myImage.get();
  if (!image) return;
  if (index == 1)
    image->sprite = full;
  else if (index == 2)
    image->sprite = empty;
  image->SetNativeSize();
}

void CoffeeMachine::CoffeeMachineClicked() {
  if (SoundManager* sound = SoundManager::Instance) sound->PlayObjectsSounds(5);
  coffeeLayer->Show();
  if (auto* button = GetComponent<Button>()) button->SetEnabled(false);
  Invoke(&CoffeeMachine::CoffeeLayerOff, 1);
}

void CoffeeMachine::CoffeeLayerOff() {
  coffeeLayer->Hide();
  if (auto* button = GetComponent<Button>()) button->SetEnabled(true);
  // The cup fills only once the pour is over. The reference is kept, so another tap fills the same
  // cup.
  if (CoffeeCups_WaterGlass* cup = tempCup.get()) cup->ChangeSprite(1);
}

// Something that is not a cup leaves tempCup as it was, and the earlier cup, if there is one, is
// parented again. The trigger handler only remembers the cup and does not parent it.
void CoffeeMachine::OnCollisionEnter2D(const Collision2D& collision) {
  Log("Collision");
  if (collision.gameObject)
    if (auto* cup = collision.gameObject->GetComponent<CoffeeCups_WaterGlass>()) tempCup = cup;
  CoffeeCups_WaterGlass* cup = tempCup.get();
  if (!cup) return;
  cup->transform()->SetParent(transform(), true);
  cup->transform()->SetAsFirstSibling();
}

void CoffeeMachine::OnTriggerEnter2D(Collider2D* other) {
  Log("Trigger");
  if (other)
    if (auto* cup = other->gameObject()->GetComponent<CoffeeCups_WaterGlass>()) tempCup = cup;
}

// ---------------------------------------------------------------- registration

HV_REGISTER_COMPONENT(Cafeteria) {
  r.Field("MainDoor", &Cafeteria::MainDoor);
  r.Field("OvenLight", &Cafeteria::OvenLight);
  r.Field("OvenDooropen", &Cafeteria::OvenDooropen);
  r.Field("OvenDoorClose", &Cafeteria::OvenDoorClose);
  r.Field("OvenIndicator", &Cafeteria::OvenIndicator);
  r.Field("OvenitemIndicator", &Cafeteria::OvenitemIndicator);
  r.Field("CoffeeLayer", &Cafeteria::CoffeeLayer);
  r.Field("JuicerBtn", &Cafeteria::JuicerBtn);
  r.Field("Juice", &Cafeteria::Juice);
  r.Field("juicerPlay", &Cafeteria::juicerPlay);
  r.Field("DiffertJuice", &Cafeteria::DiffertJuice);
  r.Field("_tempjuice", &Cafeteria::_tempjuice);
  r.Field("JuicerSound", &Cafeteria::JuicerSound);
  r.Field("_Jug", &Cafeteria::_Jug);
  r.Op("MainDoorClicked", &Cafeteria::MainDoorClicked);
  r.Op("DoorBtnEnabled", &Cafeteria::DoorBtnEnabled);
  r.Op("OvenBtnController", &Cafeteria::OvenBtnController);
  r.Op("CoffeeMachineClicked", &Cafeteria::CoffeeMachineClicked);
  r.Op("CoffeeMachineBtnEnabled", &Cafeteria::CoffeeMachineBtnEnabled);
  r.Op("JuicerBtnCliked", &Cafeteria::JuicerBtnCliked);
}

HV_REGISTER_COMPONENT(OvenItemController) {
  r.Field("bakeItem", &OvenItemController::bakeItem);
  r.Field("_item", &OvenItemController::_item);
  r.Op("Baked", &OvenItemController::Baked);
}

HV_REGISTER_COMPONENT(CoffeeCups_WaterGlass) {
  r.Field("empty", &CoffeeCups_WaterGlass::empty);
  r.Field("full", &CoffeeCups_WaterGlass::full);
  r.Field("myImage", &CoffeeCups_WaterGlass::myImage);
  r.Op("ChangeSprite", &CoffeeCups_WaterGlass::ChangeSprite);
}

HV_REGISTER_COMPONENT(CoffeeMachine) {
  r.Field("coffeeLayer", &CoffeeMachine::coffeeLayer);
  r.Field("tempCup", &CoffeeMachine::tempCup);
  r.Op("CoffeeMachineClicked", &CoffeeMachine::CoffeeMachineClicked);
  r.Op("CoffeeLayerOff", &CoffeeMachine::CoffeeLayerOff);
}

}  // namespace hv
