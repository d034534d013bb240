#include "progress/Unlocks.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Text.h"

namespace hv {

namespace {

PreferenceStore& Prefs(const Component& c) {
  return *c.world().Get<PreferenceStore>();
}

void SetActive(const Ref<GameObject>& go, bool active) {
  if (GameObject* g = go.get()) g->SetActive(active);
}

}  // namespace

void SpinnerItemsUnlock::Awake() {
  if (Prefs(*this).GetInt(gameObject()->name, 0) == 0) gameObject()->SetActive(false);
}

void NewCharIcon::CharIconClicked() {
  GameObject* panel = ChildPanel.Checked();
  panel->SetActive(!panel->activeInHierarchy());
}

void ChacterPopupController::Awake() {
  DisableAllPanels();
}

void ChacterPopupController::IconClicked() {
  Animator* icon = Icon.Checked();
  const int state = icon->GetInteger("State");
  if (state == 0 || state == 2) {
    icon->SetInteger("State", 1);
    return;
  }
  icon->SetInteger("State", 2);
  DisableAllPanels();
}

void ChacterPopupController::ShowOnly(GameObject* panel) {
  panel->SetActive(true);
  for (const Ref<GameObject>* other : {&babyPanel, &adultPanel, &parentsPanel, &grandParents})
    if (other->get() != panel) SetActive(*other, false);
}

void ChacterPopupController::BabyPanelClicked() {
  ShowOnly(babyPanel.Checked());
}

void ChacterPopupController::AdultPanelClicked() {
  ShowOnly(adultPanel.Checked());
}

void ChacterPopupController::ParentsPanelClicked() {
  ShowOnly(parentsPanel.Checked());
}

void ChacterPopupController::GrandParentClicked() {
  ShowOnly(grandParents.Checked());
}

void ChacterPopupController::DisableAllPanels() {
  SetActive(babyPanel, false);
  SetActive(adultPanel, false);
  SetActive(parentsPanel, false);
  SetActive(grandParents, false);
}

void HeartClickedScript::HeartClicked() {
  PreferenceStore& prefs = Prefs(*this);
  const int coins = prefs.GetInt("Coins", 0) + 1;
  prefs.SetInt("Coins", coins);
  Log("you need To  UpdateTextBox Value");
  // A scene without the counter still counts the heart.
  ShowCoins(world(), coins);
  world().Destroy(gameObject());
}

void HeartClickedScript::ShowCoins(World& world, int coins) {
  GameObject* counter = world.Find("HeartBg");
  if (counter && counter->transform()->childCount() > 0)
    if (auto* label = counter->transform()->GetChild(0)->gameObject()->GetComponent<Text>())
      label->text = std::to_string(coins);
}

HV_REGISTER_COMPONENT(SpinnerItemsUnlock) {}

HV_REGISTER_COMPONENT(NewCharIcon) {
  r.Field("ChildPanel", &NewCharIcon::ChildPanel);
  r.Op("CharIconClicked", &NewCharIcon::CharIconClicked);
}

HV_REGISTER_COMPONENT(ChacterPopupController) {
  r.Field("Icon", &ChacterPopupController::Icon);
  r.Field("babyPanel", &ChacterPopupController::babyPanel);
  r.Field("adultPanel", &ChacterPopupController::adultPanel);
  r.Field("parentsPanel", &ChacterPopupController::parentsPanel);
  r.Field("grandParents", &ChacterPopupController::grandParents);
  r.Op("IconClicked", &ChacterPopupController::IconClicked);
  r.Op("BabyPanelClicked", &ChacterPopupController::BabyPanelClicked);
  r.Op("AdultPanelClicked", &ChacterPopupController::AdultPanelClicked);
  r.Op("ParentsPanelClicked", &ChacterPopupController::ParentsPanelClicked);
  r.Op("GrandParentClicked", &ChacterPopupController::GrandParentClicked);
  r.Op("DisableAllPanels", &ChacterPopupController::DisableAllPanels);
}

HV_REGISTER_COMPONENT(HeartClickedScript) {
  r.Op("HeartClicked", &HeartClickedScript::HeartClicked);
}

}  // namespace hv
