#pragma once
// The loading screen between the selection screen and a play scene: the target loads in the
// background with its activation held while a bar fills and a medium rectangle advert shows;
// then a tap, or 10 s of real time, switches to it.

#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/core/World.h"

namespace hv {

class AsyncOperation;
class Button;
class Image;
class Text;

/// How the loading screen names its target.
enum class SceneUnlocking { FromSceneString = 0, FromSceneIndex = 1 };

/// The loading screen.
class LoadingHandeler_TQ : public Component {
 public:
  bool IsForCrossPromotion = false;
  SceneUnlocking sceneUnloking = SceneUnlocking::FromSceneIndex;
  int sceneIndex = 0;
  std::string sceneName;
  Ref<Image> slider;
  Ref<Text> sliderText;
  Ref<Text> tapToContinue;
  Ref<GameObject> gifItem;
  Ref<GameObject> loadingGameObject;
  Ref<GameObject> TapToContinueGameObject;
  Ref<Button> loadingButton;
  std::shared_ptr<AsyncOperation> sceneToLoad;
  float progress = 0;

  /// The target that the next loading screen loads, set by the card that opens it; a loading
  /// screen that starts with one pending takes it instead of its own fields.
  static void SetNextTarget(int buildIndex);
  static void SetNextTarget(const std::string& name);

  void Start() override;
  void OnDisable() override;
  /// The tap: shows the banner and switches.
  void LoadNextScene();
  /// The automatic continuation after the wait.
  void CallToNextScene();
  Sequence PreLoadScene();
  Sequence DeleteExtraAsset();

 private:
  void Switch();
  /// No target could be loaded (unknown scene or bad scene data).
  bool Failed() const;
};

/// A selection card that opens a play scene through the loading screen.
class LoadThroughLoading : public Component {
 public:
  /// The loading screen's scene.
  std::string LoadingScene = "Loading";
  /// Opens the loading screen for the scene at this build index.
  void Open(int buildIndex);
  /// Opens the loading screen for the named scene.
  void OpenByName(const std::string& name);
};

}  // namespace hv
