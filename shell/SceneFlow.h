#pragma once
// Start-up and scene flow: the splash, the main menu and selection screen,
// the small components that switch scenes from buttons, and the overlay
// objects that live across scene changes.

#include <string>
#include <vector>

#include "engine/anim/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace hv {

/// Fills the splash bar for 5 s, then opens the main menu.
class Splash : public Component {
 public:
  Ref<GameObject> loading;
  Ref<GameObject> snail;
  Ref<Image> fill;
  void Start() override;
  /// Button targets that do nothing.
  void policyAccepted() {}
  void LoadMain() {}

 private:
  Sequence Run();
};

/// Main-menu buttons that talk to the ads manager.
class MainMenu : public Component {
 public:
  void playButtonClicked9();
};

/// The selection screen: slides its container in and asks for the banner.
class SelectionScene_Tarvo : public Component {
 public:
  void OnEnable() override;
  void Start() override;
  void showbaner();
};

/// Loads build index 1.
class LoadScene : public Component {
 public:
  void LoadMe();
};

/// Loads the scene named SceneName.
class LoadNewScene : public Component {
 public:
  std::string SceneName;
  void LoadScene();
};

/// The play scenes' home button and hearts.
class UiController : public Component {
 public:
  std::string SceneName;
  Ref<Text> HeartNumber;
  std::vector<Ref<Transform>> HearthPositions;
  Ref<GameObject> heartPrefab;
  /// Shows the stored coins in the heart counter, so it never reads 0 until the first heart.
  void Start() override;
  /// Places five hearts, one in each pair of slots.
  void GenerateHearth();
  /// Goes home after 0.3 s.
  void HomeBtnClicked();
  void LoadScene();
};

/// Reloads the current scene.
class reloadscene : public Component {
 public:
  void reload();
  void reset_item();
};

/// Loads a scene by build index from a button.
class taptochangescene : public Component {
 public:
  void Ontaptochangescene(int index);
  void reset_item();
};

/// The overlay that survives scene loads: follows the main camera and shows its badge from
/// build index 3 on.
class Dont_Destroy : public Component {
 public:
  Ref<Camera> cam;
  Ref<GameObject> particles;
  void Start() override;
  void Update() override;
  void play();
  void w8();
};

class AchivementButton;

/// The back key outside the main menu, on the surviving overlay: it closes the achievements
/// list when that is open, else in the selection screen and the play scenes it does what the
/// scene's "HomeButton" does. The main menu answers the back key itself.
class BackKey : public Component {
 public:
  Ref<AchivementButton> achievements;
  void Update() override;
};

/// A second surviving overlay that follows the main camera.
class Dont_Destroy1 : public Component {
 public:
  Ref<Camera> cam;
  void Start() override;
  void Update() override;
};

/// A surviving object with two no-op button targets.
class Dont_Destroy2 : public Component {
 public:
  void Start() override;
  void SetOrder() {}
  void SetOrderAfter() {}
};

/// Shows the achievements button in every scene but the splash.
class chking : public Component {
 public:
  Ref<GameObject> achevmentbtn;
  void Update() override;
  void ab_btn();
};

/// The device's available memory.
class raminfo : public Component {
 public:
  static raminfo* instance;
  std::string InfoRam;
  int AvailaleRam = 0;
  ~raminfo() override;
  void Awake() override;
  void Start() override;
  void CheckRamStatus(int num) { AvailaleRam = num; }
};

/// The main menu's panels: privacy notice, rate and exit, and the back key.
class MainMenuButtons_TQ : public Component {
 public:
  Ref<GameObject> ExistPanel;
  Ref<GameObject> RateUs;
  Ref<GameObject> GDPRPanel;
  bool ispanel = false;
  void Start() override;
  void Update() override;
  void ClosePanel();
  void ExitApplication();
  void CloseGDPRPanel();
  void MoreGames();
  void RateUsLink();
  void PrivacyPolicyLink();
};

}  // namespace hv
