/*
 * Takes a picture of the running scene, saves it as a PNG named by local time and passes it to the
 * share sheet. A share button reaches the registered GeneralScript through the static pointer,
 * either straight away or after the grown-up check. Both TakeScreenShot overloads end in the
 * Capture sequence, which swaps objects in and out around one frame and so finishes some time
 * after the call returns. CaptureScrn stands apart: it only switches the button bar and writes log
 * lines.
 */
#include "services/share/GeneralScript.h"

#include "engine/core/Log.h"
#include "engine/platform/Folders.h"
#include "engine/platform/GrownUpCheck.h"
#include "engine/platform/Services.h"
#include "engine/render/FrameCapture.h"

namespace hv {

namespace fs = std::filesystem;

GeneralScript* GeneralScript::_instance = nullptr;

void GeneralScript::Awake() {
  // A second component is left unregistered but stays alive; share buttons go on using the first.
  if (_instance && _instance != this) return;  // the first live one stays registered
  _instance = this;
}

void GeneralScript::OnDestroy() {
  // The check keeps a duplicate that is destroyed from unregistering the one in use.
  if (_instance == this) _instance = nullptr;
}

// tm counts years from 1900 and months from 0, hence the two additions. 5 March 2024, 09:07:02
// gives "202435_972".
std::string GeneralScript::DateName(const std::tm& t) {
  return std::to_string(t.tm_year + 1900) + std::to_string(t.tm_mon + 1) +
         std::to_string(t.tm_mday) + "_" + std::to_string(t.tm_hour) + std::to_string(t.tm_min) +
         std::to_string(t.tm_sec);
}

void GeneralScript::TakeScreenShot(GameObject* objectToTempHide,
                                   GameObject* objectToShowOnScreenShot) {
  std::vector<GameObject*> hide;
  // With no object the list stays empty, and the other overload then hides nothing.
  if (objectToTempHide) hide.push_back(objectToTempHide);
  TakeScreenShot(hide, objectToShowOnScreenShot);
}

void GeneralScript::TakeScreenShot(const std::vector<GameObject*>& objectsToTempHide,
                                   GameObject* objectToShowOnScreenShot) {
  std::vector<Handle> hide;
  // Only what is showing is hidden, and so only that is shown again afterwards.
  for (GameObject* go : objectsToTempHide)
    if (go && go->activeSelf()) hide.push_back(go->handle());
  StartSequence(Capture(std::move(hide),
                        objectToShowOnScreenShot ? objectToShowOnScreenShot->handle() : Handle{}));
}

// Both parameters are taken by value because the sequence outlives the call that starts it: a
// reference to the caller's list would dangle after the first wait.
Sequence GeneralScript::Capture(std::vector<Handle> hide, Handle show) {
  // The time is fixed before the first wait, so the name tells when the picture was asked for.
  currentDateTime = std::chrono::system_clock::now();
  std::time_t now = std::chrono::system_clock::to_time_t(currentDateTime);
  std::tm local{};
  localtime_r(&now, &local);
  fileNameByDate = DateName(local);
  // Objects are held by handle: one destroyed meanwhile is simply skipped.
  auto set = [this](Handle h, bool active) {
    if (GameObject* go = world().Resolve(h)) go->SetActive(active);
  };
  for (Handle h : hide) set(h, false);
  set(show, true);
  // The switches above are made before this wait, so the frame that is captured already has them.
  co_await EndOfFrame();
  const Folders* folders = world().Get<Folders>();
  // Without a Folders service the path is relative and falls under the working directory.
  fs::path dir = (folders ? folders->applicationDataPath : fs::path()) / "Harrowvale";
  fs::path file = dir / ("TempImages" + fileNameByDate + ".png");
  // With an error code passed in, create_directories reports a failure there instead of throwing;
  // a folder that already exists is no error.
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::string error;
  // The picture is drawn now, while the objects are as they should appear in it; it is written
  // under a temporary name and renamed into place once complete.
  bool ok = FrameCapture::CaptureScreen(world(), file, error);
  co_await EndOfFrame();
  // Objects are put back before the result is looked at, so a failed capture restores the scene
  // too. The shown object ends up inactive whatever it was before.
  for (Handle h : hide) set(h, true);
  set(show, false);
  if (!ok) {
    LogError("Screenshot failed: " + error);
    co_return;
  }
  // The paths are set only after a successful capture; a failed one leaves those of the picture
  // before.
  textureToSave = file.string();
  imageFinalPath = file.string();
  // Without a share sheet the file is still saved and its path kept.
  if (ShareSheet* sheet = world().Get<ShareSheet>()) sheet->Share({{imageFinalPath}, "", ""});
}

void ShareScreenScript_TQ::ShareScreenShot() {
  if (GeneralScript::_instance) GeneralScript::_instance->TakeScreenShot(nullptr, nullptr);
}

void ShareScreenScript_TQ::ShareScene() {
  if (!GeneralScript::_instance) return;
  std::vector<GameObject*> hide;
  for (const std::string& name : hideOnPicture)
    if (GameObject* go = world().FindNamed(name)) hide.push_back(go);
  // An unset frame gives null here, and the picture is then taken without one.
  GeneralScript::_instance->TakeScreenShot(hide, showOnPicture.get());
}

void ShareScreenScript_TQ::AskToShare() {
  // The check may be passed after this button's scene is gone: the handle finds out.
  World* w = &world();
  // Only the world and the handle are captured, not this component; the component is looked up
  // again on the object when the check is passed.
  Handle self = gameObject()->handle();
  GrownUpCheck::AskFor("To save a picture of the game", [w, self] {
    if (GameObject* go = w->Resolve(self))
      if (auto* share = go->GetComponent<ShareScreenScript_TQ>()) share->ShareScene();
  });
}

void CaptureScrn::Start() {
  BtnHome = world().FindNamed("buttons");
}

void CaptureScrn::CaptureButtonUp() {
  CaptureScreen();
}

// Takes no picture itself. The bar stays hidden until enableButtons is called.
void CaptureScrn::CaptureScreen() {
  Log("hello");
  if (BtnHome) BtnHome->SetActive(false);
  Log("Inside the capture screen");
  const Folders* folders = world().Get<Folders>();
  Log("Application Data-->" + (folders ? folders->applicationDataPath.string() : std::string()));
}

void CaptureScrn::enableButtons() {
  Log("btn visible");
  if (BtnHome) BtnHome->SetActive(true);
}

void CaptureScrn::disableButtons() {
  if (BtnHome) BtnHome->SetActive(false);
}

// textureToSave and currentDateTime are not registered; Capture fills them.
HV_REGISTER_COMPONENT(GeneralScript) {
  r.Field("fileNameByDate", &GeneralScript::fileNameByDate);
  r.Field("imageFinalPath", &GeneralScript::imageFinalPath);
}

HV_REGISTER_COMPONENT(ShareScreenScript_TQ) {
  r.Field("hideOnPicture", &ShareScreenScript_TQ::hideOnPicture);
  r.Field("showOnPicture", &ShareScreenScript_TQ::showOnPicture);
  r.Op("ShareScreenShot", &ShareScreenScript_TQ::ShareScreenShot);
  r.Op("ShareScene", &ShareScreenScript_TQ::ShareScene);
  r.Op("AskToShare", &ShareScreenScript_TQ::AskToShare);
}

HV_REGISTER_COMPONENT(CaptureScrn) {
  r.Field("BtnHome", &CaptureScrn::BtnHome);
  r.Op("CaptureButtonUp", &CaptureScrn::CaptureButtonUp);
  r.Op("CaptureScreen", &CaptureScrn::CaptureScreen);
  r.Op("enableButtons", &CaptureScrn::enableButtons);
  r.Op("disableButtons", &CaptureScrn::disableButtons);
}

}  // namespace hv
