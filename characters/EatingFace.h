#pragma once
// What the two face components share: the chewing sequence, the contact rules for
// food, drinks, glasses, hats and masks, and the guard around every contact handler.
// A face sits on a direct child of its character; its collider is the area that
// items must touch.

#include <memory>

#include "characters/CobbleCharacters.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Image.h"

namespace hv {

class DragAndDropTarvo;

/// Base of CobbleEating and PlayerEatingController.
class EatingFace : public Component {
 public:
  /// Lips closed and lips open while chewing.
  SpritePtr Normal, Eating;
  /// The drag controller, found when the scene starts.
  Ref<DragAndDropTarvo> TmpDrag;
  /// The spawner that puts hats back into the scene.
  std::unique_ptr<GeneratePrefab> prefabScript;

  EatingFace();
  ~EatingFace() override;

  void Start() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;

  /// The chewing sequence; restarting it stops the one running.
  void EatingAnim();
  /// Puts on the item's sprite as glasses.
  virtual void GlassesActivate(GameObject* item) = 0;
  /// Puts on the item's sprite as a hat.
  virtual void HatsActivate(GameObject* item) = 0;
  /// Puts on the item's sprite as a mask.
  virtual void MaskActivate(GameObject* item) = 0;
  /// Hides every worn glasses, hat and mask image.
  virtual void DisableGlasses() = 0;
  /// Copies obj 300 units to the right of pos, at full scale, under the drag controller's
  /// ItemParent.
  void generatePrefabs(GameObject* obj, Transform* pos);

 protected:
  /// Shows one of the lips sprites on every lips image of the face.
  virtual void SetLips(const SpritePtr& sprite) = 0;
  /// The sprite of an item's image; throws when the item has none.
  static SpritePtr ItemSprite(GameObject* item);

 private:
  /// The inPanel flag of the character above the face; throws when there is none.
  bool CharacterInPanel() const;
  /// The object in the player's hand (nullptr when none).
  GameObject* HeldObject() const;
  void StopChewing();
  Sequence Chew();
  template <class F>
  void Guarded(F&& f);
  SequenceId chewing_;
};

}  // namespace hv
