#pragma once
// The grown-ups' corner of the main menu. A small button opens it, but only through the
// grown-up check, so a child who taps the button meets the check and goes no further.
// Inside, a parent changes the child's age (stored as the age gate stores it, so the advert
// content rating follows at the next request), switches music and sounds, reads the privacy
// policy, changes the advert consent (where consent applies) and starts the game again from
// nothing after saying so twice.

#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace hv {

class Image;
class Text;
class MainMenuButtons_TQ;

/// Removes everything the child has earned (achievement totals, notices and claims, stars
/// and gift items, unlocked items and characters, hearts) and keeps the grown-ups' settings:
/// the privacy acceptance and notice, the age, the advert tuning, the music and sound switches.
void ResetProgress(World& world);
/// The preference keys that ResetProgress keeps.
const std::vector<std::string>& KeptSettingKeys();

/// The grown-ups' panel and its controls (main menu).
class ParentsArea : public Component {
 public:
  Ref<GameObject> panel;    ///< the whole panel, hidden until the check is passed
  Ref<GameObject> confirm;  ///< the "start again?" question
  Ref<GameObject> cleared;  ///< the note shown once the progress is gone
  Ref<Text> ageText;
  Ref<Text> musicText;
  Ref<Text> soundsText;
  Ref<Image> musicSwitch;
  Ref<Image> soundsSwitch;
  SpritePtr switchOn;
  SpritePtr switchOff;
  /// The menu's own panels, which must not open under this one on the back key.
  Ref<MainMenuButtons_TQ> menu;
  float minAge = 2;
  float maxAge = 12;

  void Start() override;

  /// The corner button: asks the grown-up check, and opens the panel once it is passed.
  void Open();
  void Close();
  void AgeUp();
  void AgeDown();
  void ToggleMusic();
  void ToggleSounds();
  void PrivacyPolicy();
  /// Asks whether to start again; nothing is removed yet.
  void StartAgain();
  void ConfirmStartAgain();
  void CancelStartAgain();

  bool isOpen() const;

 private:
  void Show();
  void Refresh();
  void SetAge(float age);
};

}  // namespace hv
