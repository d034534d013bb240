/*
 * Holds the small components that move the game between scenes and look after what stays on screen
 * across them. Buttons and timers end in the SceneManager, which is asked for a scene by name or
 * by build index, and some first report the move to the advert sequence. Overlays marked to
 * survive scene loads look up the camera of the current scene again in every frame. The Escape key
 * has two readers: BackKey works from build index 2 upwards, apart from an open achievement list,
 * which it handles in any scene, and MainMenuButtons_TQ opens or closes the menu's panels.
 */
#include "shell/SceneFlow.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Canvas.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "progress/AchivementButton.h"
#include "progress/Unlocks.h"
#include "services/ads/AdsManager.h"
#include "services/placements/Placements.h"

namespace hv {

namespace {

// The result is dereferenced unchecked, so the world must have a SceneManager before any of these
// components acts.
SceneManager& Scenes(const Component& c) {
  return *c.world().Get<SceneManager>();
}

int BuildIndex(const Component& c) {
  return Scenes(c).activeSceneBuildIndex();
}

// Gives null when no object has the tag, or when the tagged object has no Camera.
Camera* MainCamera(const World& w) {
  GameObject* go = w.FindWithTag("MainCamera");
  return go ? go->GetComponent<Camera>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- splash

void Splash::Start() {
  StartSequence(Run());
}

// The bar shows time, not loading: its tween to full and the 5 s wait run side by side, and the
// menu is asked for about 5.1 s after the start.
Sequence Splash::Run() {
  loading->SetActive(true);
  snail->SetActive(true);
  co_await WaitForSeconds(0.1);
  Image* bar = fill.get();
  TweenManager::Of(world()).Value(
      bar, [bar] { return bar->fillAmount(); }, [bar](float v) { bar->SetFillAmount(v); }, 1.0f,
      5.0f);
  co_await WaitForSeconds(5);
  Scenes(*this).LoadScene("0.MainMenu");
}

// ---------------------------------------------------------------- menus

void MainMenu::playButtonClicked9() {
  // Only the banner is taken down here; this method opens no scene.
  if (AdsManager* ads = AdsManager::Instance) ads->HideBanner();
}

void SelectionScene_Tarvo::OnEnable() {
  // Each part is looked up by name; a scene without it logs that and goes on without it.
  if (GameObject* ab = world().Find("AB"))
    ab->transform()->SetLocalScale({0.5f, 0.5f, 0});
  else
    LogWarning("SelectionScene_Tarvo on '" + gameObject()->Path() + "': no \"AB\" object");
  if (GameObject* container = world().Find("Container"))
    TweenManager::Of(world()).LocalMoveX(container, -906, 1.5f).SetEase(Ease::Linear);
  else
    LogWarning("SelectionScene_Tarvo on '" + gameObject()->Path() + "': no \"Container\" object");
}

void SelectionScene_Tarvo::Start() {
  // The banner is asked for one second after the scene starts, not at once.
  Invoke(&SelectionScene_Tarvo::showbaner, 1);
}

void SelectionScene_Tarvo::showbaner() {
  if (AdsManager* ads = AdsManager::Instance) ads->ShowBanner();
}

void LoadScene::LoadMe() {
  // The target is fixed by its place in the build order, so reordering the scenes changes where
  // this leads.
  Scenes(*this).LoadScene(1);
}

// The advert sequence hears of the move before the load is asked for.
void LoadNewScene::LoadScene() {
  ads_sequence::Navigated();
  Scenes(*this).LoadScene(SceneName);
}

void UiController::Start() {
  // A player with nothing stored yet starts at 0.
  HeartClickedScript::ShowCoins(world(), world().Get<PreferenceStore>()->GetInt("Coins", 0));
}

// Places one heart in each of five pairs of positions, so hearts are spread out and no position
// gets two. The fourth pair, for example, passes the bounds 6 and 8.
void UiController::GenerateHearth() {
  for (int pair = 0; pair < 5; ++pair) {
    int slot = random().Range(pair * 2, pair * 2 + 2);
    // at() throws when HearthPositions is too short for the slot, so the list needs an entry for
    // every slot that can be drawn.
    Transform* parent = HearthPositions.at(static_cast<size_t>(slot)).get();
    GameObject* heart = world().Instantiate(heartPrefab.get(), parent);
    // The zero position puts the heart exactly on its parent slot.
    heart->transform()->SetLocalPosition({0, 0, 0});
  }
}

void UiController::HomeBtnClicked() {
  // The move is reported at the tap, while the scene itself is asked for 0.3 s later.
  ads_sequence::Navigated();
  Invoke(&UiController::LoadScene, 0.3);
}

void UiController::LoadScene() {
  Scenes(*this).LoadScene(SceneName);
}

void reloadscene::reload() {
  // Asking for the active scene's own index starts that scene afresh.
  Scenes(*this).LoadScene(BuildIndex(*this));
}

void reloadscene::reset_item() {
  // The button is optional; the object goes back to its parent's origin either way.
  if (auto* button = GetComponent<Button>()) button->SetEnabled(false);
  transform()->SetLocalPosition({0, 0, 0});
}

void taptochangescene::Ontaptochangescene(int index) {
  Scenes(*this).LoadScene(index);
}

void taptochangescene::reset_item() {
  if (auto* button = GetComponent<Button>()) button->SetEnabled(false);
  transform()->SetLocalPosition({0, 0, 0});
}

// ---------------------------------------------------------------- overlays

void Dont_Destroy::Start() {
  world().DontDestroyOnLoad(gameObject());
}

void Dont_Destroy::Update() {
  // The last object found is kept when the current scene has none by that name.
  if (GameObject* p = world().Find("particles")) particles = p;
  // The overlay outlives scenes but their cameras do not, so the canvas is given the current one
  // in each frame; it is null where no main camera exists.
  cam = MainCamera(world());
  if (auto* canvas = GetComponent<Canvas>()) canvas->renderCamera = cam;
  if (transform()->childCount() > 0) {
    // The first child is scaled to nothing below build index 3 and to 0.6 from there on. Its
    // object stays active in both cases.
    float s = BuildIndex(*this) >= 3 ? 0.6f : 0.0f;
    transform()->GetChild(0)->SetLocalScale({s, s, 0});
  }
}

void Dont_Destroy::play() {
  Invoke(&Dont_Destroy::w8, 0.2);
}

void Dont_Destroy::w8() {
  // The reference is read only now, after the 0.2 s delay, since the scene may have changed in
  // between.
  GameObject* p = particles.get();
  if (!p) {
    LogWarning("Dont_Destroy.w8 on '" + gameObject()->Path() + "': no \"particles\" object");
    return;
  }
  if (auto* ps = p->GetComponent<ParticleSystem>()) ps->Play();
}

// The key is marked as used only where this component acts on it. In every other case it is left
// for other readers, such as the main menu's panels.
void BackKey::Update() {
  Input* input = Input::Of(world());
  if (!input || !input->GetKeyDown(KeyCode::Escape)) return;
  // The topmost panel first.
  if (AchivementButton* list = achievements.get();
      list && list->gameObject()->activeInHierarchy() && list->listOpen()) {
    // An open achievement list takes the key whatever the scene, so one press closes the list and
    // does not also lead home.
    list->btnscale();
    input->UseKey(KeyCode::Escape);
    return;
  }
  // The splash and the title have no way home; the main menu handles the key itself.
  if (BuildIndex(*this) < 2) return;
  GameObject* home = world().Find("HomeButton");
  Button* button = home ? home->GetComponent<Button>() : nullptr;
  // A home button that cannot be tapped at the moment cannot be reached by the key either.
  if (!button || !button->IsInteractable()) return;
  input->UseKey(KeyCode::Escape);
  button->Press();
}

void Dont_Destroy1::Start() {
  world().DontDestroyOnLoad(gameObject());
}

// The same camera upkeep as in Dont_Destroy, without the particles and the child's scale.
void Dont_Destroy1::Update() {
  cam = MainCamera(world());
  if (auto* canvas = GetComponent<Canvas>()) canvas->renderCamera = cam;
}

void Dont_Destroy2::Start() {
  world().DontDestroyOnLoad(gameObject());
}

void chking::Update() {
  // The button is hidden only in the scene with build index 0. SetActive is called just when the
  // state differs, not in every frame.
  bool show = BuildIndex(*this) > 0;
  if (GameObject* button = achevmentbtn.get(); button && button->activeSelf() != show)
    button->SetActive(show);
}

// Enlarges the object that SelectionScene_Tarvo sets to 0.5 when it is enabled.
void chking::ab_btn() {
  if (GameObject* ab = world().Find("AB"))
    ab->transform()->SetLocalScale({0.7f, 0.7f, 0});
  else
    LogWarning("chking.ab_btn on '" + gameObject()->Path() + "': no \"AB\" object in this scene");
}

raminfo* raminfo::instance = nullptr;

raminfo::~raminfo() {
  // An older instance that goes away must not clear the pointer of a newer one.
  if (instance == this) instance = nullptr;
}

void raminfo::Awake() {
  // The latest component to wake takes over, unlike GeneralScript, where the first stays
  // registered.
  instance = this;
}

void raminfo::Start() {
  // The count starts at 0, and a failed query is logged without leaving the method. Whole-number
  // division turns KB into MB: 3145728 becomes 3072.
  long long kb = 0;
  if (!Application::AvailableMemoryKb(kb)) Log("Could not get Memory Info");
  InfoRam = std::to_string(kb / 1024);
  AvailaleRam = static_cast<int>(kb / 1024);
}

// ---------------------------------------------------------------- main-menu panels

void MainMenuButtons_TQ::Start() {
  // The notice comes up while "privacy" is missing or 0; CloseGDPRPanel stores the 1 that stops
  // it.
  if (world().Get<PreferenceStore>()->GetInt("privacy", 0) == 0) {
    GDPRPanel->SetActive(true);
    ispanel = true;
  }
}

void MainMenuButtons_TQ::Update() {
  Input* input = Input::Of(world());
  if (!input || !input->GetKeyDown(KeyCode::Escape)) return;
  // Presses alternate between opening a panel and closing it. While "rateus" is 0 the rating panel
  // opens; after that it is the exit question.
  if (!ispanel) {
    ispanel = true;
    if (world().Get<PreferenceStore>()->GetInt("rateus", 0) == 0)
      RateUs->SetActive(true);
    else
      ExistPanel->SetActive(true);
  } else {
    ClosePanel();
  }
}

// Hides both panels without asking which one is open, so it can be called at any time; ParentsArea
// does so when its own panel opens.
void MainMenuButtons_TQ::ClosePanel() {
  RateUs->SetActive(false);
  ExistPanel->SetActive(false);
  ispanel = false;
}

void MainMenuButtons_TQ::ExitApplication() {
  Application::Quit();
}

void MainMenuButtons_TQ::CloseGDPRPanel() {
  world().Get<PreferenceStore>()->SetInt("privacy", 1);
  GDPRPanel->SetActive(false);
}

void MainMenuButtons_TQ::MoreGames() {
  // The address comes from the adverts manager, so without one the button does nothing.
  if (AdsManager* ads = AdsManager::Instance) Application::OpenURL(ads->MoreGames);
}

void MainMenuButtons_TQ::RateUsLink() {
  if (AdsManager* ads = AdsManager::Instance) Application::OpenURL(ads->RateUsLink());
}

void MainMenuButtons_TQ::PrivacyPolicyLink() {
  if (AdsManager* ads = AdsManager::Instance) ads->VisitPrivacyPolicy();
}

// ---------------------------------------------------------------- registration

HV_REGISTER_COMPONENT(Splash) {
  r.Field("loading", &Splash::loading);
  r.Field("snail", &Splash::snail);
  r.Field("fill", &Splash::fill);
  r.Op("policyAccepted", &Splash::policyAccepted);
  r.Op("LoadMain", &Splash::LoadMain);
}
HV_REGISTER_COMPONENT(MainMenu) {
  r.Op("playButtonClicked9", &MainMenu::playButtonClicked9);
}
HV_REGISTER_COMPONENT(SelectionScene_Tarvo) {
  r.Op("showbaner", &SelectionScene_Tarvo::showbaner);
}
HV_REGISTER_COMPONENT(LoadScene) {
  r.Op("LoadMe", &LoadScene::LoadMe);
}
HV_REGISTER_COMPONENT(LoadNewScene) {
  r.Field("SceneName", &LoadNewScene::SceneName);
  r.Op("LoadScene", &LoadNewScene::LoadScene);
}
// GenerateHearth depends on HearthPositions and heartPrefab; the two scene methods use SceneName.
HV_REGISTER_COMPONENT(UiController) {
  r.Field("SceneName", &UiController::SceneName);
  r.Field("HeartNumber", &UiController::HeartNumber);
  r.Field("HearthPositions", &UiController::HearthPositions);
  r.Field("heartPrefab", &UiController::heartPrefab);
  r.Op("GenerateHearth", &UiController::GenerateHearth);
  r.Op("HomeBtnClicked", &UiController::HomeBtnClicked);
  r.Op("LoadScene", &UiController::LoadScene);
}
HV_REGISTER_COMPONENT(reloadscene) {
  r.Op("reload", &reloadscene::reload);
  r.Op("reset_item", &reloadscene::reset_item);
}
HV_REGISTER_COMPONENT(taptochangescene) {
  r.Op("Ontaptochangescene", &taptochangescene::Ontaptochangescene);
  r.Op("reset_item", &taptochangescene::reset_item);
}
// A value given for cam lasts only until the first Update, which replaces it.
HV_REGISTER_COMPONENT(Dont_Destroy) {
  r.Field("cam", &Dont_Destroy::cam);
  r.Field("particles", &Dont_Destroy::particles);
  r.Op("play", &Dont_Destroy::play);
  r.Op("w8", &Dont_Destroy::w8);
}
HV_REGISTER_COMPONENT(Dont_Destroy1) {
  r.Field("cam", &Dont_Destroy1::cam);
}
HV_REGISTER_COMPONENT(Dont_Destroy2) {
  r.Op("SetOrder", &Dont_Destroy2::SetOrder);
  r.Op("SetOrderAfter", &Dont_Destroy2::SetOrderAfter);
}
HV_REGISTER_COMPONENT(BackKey) {
  r.Field("achievements", &BackKey::achievements);
}

HV_REGISTER_COMPONENT(chking) {
  r.Field("achevmentbtn", &chking::achevmentbtn);
  r.Op("ab_btn", &chking::ab_btn);
}
// Start overwrites both fields, so values set beforehand do not last.
HV_REGISTER_COMPONENT(raminfo) {
  r.Field("InfoRam", &raminfo::InfoRam);
  r.Field("AvailaleRam", &raminfo::AvailaleRam);
  r.Op("CheckRamStatus", &raminfo::CheckRamStatus);
}
// The methods use the three panels without checking them, so a scene with this component has to
// supply them all.
HV_REGISTER_COMPONENT(MainMenuButtons_TQ) {
  r.Field("ExistPanel", &MainMenuButtons_TQ::ExistPanel);
  r.Field("RateUs", &MainMenuButtons_TQ::RateUs);
  r.Field("GDPRPanel", &MainMenuButtons_TQ::GDPRPanel);
  r.Field("ispanel", &MainMenuButtons_TQ::ispanel);
  r.Op("ClosePanel", &MainMenuButtons_TQ::ClosePanel);
  r.Op("ExitApplication", &MainMenuButtons_TQ::ExitApplication);
  r.Op("CloseGDPRPanel", &MainMenuButtons_TQ::CloseGDPRPanel);
  r.Op("MoreGames", &MainMenuButtons_TQ::MoreGames);
  r.Op("RateUsLink", &MainMenuButtons_TQ::RateUsLink);
  r.Op("PrivacyPolicyLink", &MainMenuButtons_TQ::PrivacyPolicyLink);
}

}  // namespace hv
