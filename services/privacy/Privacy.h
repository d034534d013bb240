#pragma once
// The privacy-policy controls around the age gate: a link button, a policy panel that opens
// once, an opening panel that loads the next scene once the policy is accepted, and the button
// that lets a grown-up change the consent choices later.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace hv {

class Button;
class Image;
class AsyncOperation;

/// Opens the privacy policy.
class PrivacyPolicyBtn : public Component {
 public:
  void VisitWebsite();
};

/// A policy panel shown until the policy is accepted.
class PrivacyPanel_TQ : public Component {
 public:
  Ref<GameObject> PPPanel;
  bool yesFlag = false;
  std::vector<OperationCall> OnAcceptPolicy;

  void Start() override { ShowPolicy(); }
  void ShowPolicy();
  void AcceptOurPrivacyPolicy();
  void VisitWebsite();
};

/// An opening panel: the policy question, then a timed load of the next scene.
class SplashPopup : public Component {
 public:
  Ref<GameObject> PolicyPanel;
  Ref<GameObject> LoadingPanel;
  Ref<Image> LoadingBar;
  float LoadingDuration = 3;
  int LevelToLoadIndex = 1;

  void Start() override;
  void Update() override;
  void Accept();
  void OnPolicyAccepted();
  void VisitWebsite();

 private:
  void StartTimedLoad();
  std::shared_ptr<AsyncOperation> load_;
  float timer_ = 0;
};

/// The consent settings button and the panel shown while consent is asked again.
class ConsentPreferences : public Component {
 public:
  Ref<GameObject> LoadingPanel;
  Ref<Button> SettingsBtn;

  void Start() override;
  void OpenSettings();

 private:
  void ShowButtonByStatus();
};

/// Hides the gate and shows what comes after it (bound to the age gate's OnAccept).
class GatePassed : public Component {
 public:
  Ref<GameObject> gate;
  Ref<GameObject> next;
  void Pass();
};

}  // namespace hv
