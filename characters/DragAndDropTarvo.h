#pragma once
// The drag-and-drop controller: every touch reaches the game through it. While
// the primary pointer is down it picks up the object under the finger, moves
// it with the finger and drops it on release. Receivers learn of a drag through
// the trigger contacts the moved object causes and through draggedObject, which
// they clear to take the object out of the player's hand.

#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/ScrollRect.h"

namespace hv {

class CobbleCharacters;
class Graphic;
class PlayerSittingController;

/// One per play scene.
class DragAndDropTarvo : public Component {
 public:
  bool draggingItem = false;
  /// The object in the player's hand; receivers set it to none to take it away.
  Ref<GameObject> draggedObject;
  Vector2 touchOffset;
  /// Common parent of every dragged, moved or spawned object.
  Ref<GameObject> ItemParent;
  Ref<AudioSource> dropSound;
  /// The character panel's scroll view.
  Ref<ScrollRect> CurrentScroll;
  /// The picked object's parent at pick-up (a towel's holder).
  Ref<GameObject> temp;
  /// The scene's advert caller, activated at scene start while showAd is set.
  Ref<GameObject> adsCaller;
  /// App-wide: a drop happened since an advert caller was last activated.
  static bool showAd;
  /// Set by characters once one sits on a chair; never cleared.
  bool IsSitOnChair = false;
  Ref<CobbleCharacters> _tempPlayer;
  /// The player-type child being dragged, freed from the panel like a town character.
  Ref<PlayerSittingController> _tempChild;
  std::vector<Ref<BoxCollider2D>> tempCollider;

  /// The controller of the scene that started last.
  static DragAndDropTarvo* Instance() { return _instance; }
  /// True when go is the object in the player's hand.
  bool Holds(const GameObject* go) const { return go && draggedObject.get() == go; }
  /// The pointer in world coordinates through the main camera.
  Vector2 CurrentTouchPosition() const;
  /// The primary pointer is down.
  bool HasInput() const;
  /// The finger is over the character panel (its picture or its box): only then does a
  /// carried character go back into it (its feet reach into the panel while it is let go
  /// just above it).
  bool FingerOverPanel(const GameObject* panel) const;
  /// What a press at a world point picks up: the thing of the first collider the pick-up ray
  /// meets, or nullptr (nothing there, the first collider is one a press never picks, or a
  /// control on screen takes the press).
  GameObject* PickAt(Vector2 p) const;
  /// The graphic of a control (button, slider) that takes a press at p, when that control is
  /// not THING nor a part of it; nullptr when no such control does.
  Graphic* ControlTaking(Vector2 p, const GameObject* thing) const;
  /// The first collider the pick-up ray from a world point meets, or nullptr.
  Collider2D* FirstPickHit(Vector2 p) const;
  /// The thing a press on a collider picks up: its body's object, else its own; nullptr for
  /// the tags that are never picked (surfaces, chairs, the panel, faces...).
  static GameObject* PickTargetOf(const Collider2D* collider);

  ~DragAndDropTarvo() override;
  void Start() override;
  /// Holds the dragged thing within the camera's view and brings back into view whatever
  /// else under ItemParent ended up outside it.
  void KeepInView();
  /// Sets a thing let go at the edge of the view down just inside it.
  void BringIntoView(GameObject* go);
  void Update() override;
  void FixedUpdate() override;
  /// One frame of pressing: moves the held object or picks one up.
  void DragOrPickUp();
  /// The release.
  void DropItem();

 private:
  static DragAndDropTarvo* _instance;
  void PickUp(Vector2 p);
  void GatherCharacterColliders(GameObject* character, bool trigger);
  /// Sets a character just let go down clear of the others, wholly in view and clear of the
  /// buttons in the lower corners.
  void StepAside(GameObject* dropped);
  /// The x-ranges of the buttons in the lower corners drawn over a character whose top is at
  /// top (in world units).
  void CollectCornerControls(GameObject* dropped, const Rect& view, float top,
                             std::vector<std::pair<float, float>>& out);
  void SetScrolling(bool on);
};

}  // namespace hv
