#pragma once
// A town character: its body states (in the panel, standing, held, sitting,
// sleeping, in a shower), the sprites that show them, blinking, and its
// answers to the contacts a drag causes. Also the small spawner characters use
// to put objects back into the scene, and the title animation of letters.

#include <memory>
#include <vector>

#include "characters/SettledBody.h"
#include "engine/ui/Image.h"

namespace hv {

class DragAndDropTarvo;

/// Copies an object next to an anchor and puts the copy under the drag controller's ItemParent.
class GeneratePrefab : public Component {
 public:
  Ref<GameObject> prefabToGenerate;
  Ref<Transform> posWhereToGenerate;
  Ref<GameObject> tempObject;
  /// A copy 300 units right of the anchor, at scale 1 (a hat taken off).
  void Generate();
  /// A half-size copy 300 units left of the anchor; returns it.
  GameObject* GenerateItems();

 private:
  GameObject* Copy(Vector3 localPosition);
};

/// The component every town character carries.
class CobbleCharacters : public Component {
 public:
  Ref<Image> shirt, pant, eyes, itemPicker, frog;
  bool isFemale = false;
  bool isSitting = false;
  bool inPanel = true;
  bool isSleeping = false;
  bool changeMyDress = false;
  SpritePtr normalShirts, holdingShirts;
  SpritePtr normalPant, sittingPant;
  SpritePtr normalFrog, normalFrogHolding, sittingFrog, sittingFrogHolding;
  Ref<GameObject> myFoldingDress;
  SpritePtr myFoldingShirt, myFoldingPant, myFoldingFrog;
  Vector3 myLocalScale{1, 1, 1};
  Ref<Transform> myBedPosition2;
  Ref<DragAndDropTarvo> TmpDrag;
  std::unique_ptr<GeneratePrefab> prefabScript;
  Ref<GameObject> TempChair;
  Ref<GameObject> oldItem;
  SpritePtr oldSprite;
  bool tagchanged = false;
  Ref<GameObject> tempShirt, tempPent;

  CobbleCharacters();
  ~CobbleCharacters() override;
  void Start() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerStay2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;
  void OnCollisionEnter2D(const Collision2D& collision) override;
  /// A sitter on a moving seat (the snow lift's) follows it.
  void LateUpdate() override;

  void OpenEyes();
  void CloseEyes();
  /// While in the panel, the root's and first child's colliders are triggers.
  void Init();
  /// The wake check: run at start and every second.
  void chkblinking();
  /// Puts an item into the hand; a full hand gives its old item back as a copy.
  void PickAbleItemsActivated(GameObject* item);
  /// Plays a picked-up item's sound from the hand (or quiets the hand).
  void HandSound(GameObject* item);
  /// Frees the chair this character sits on once it has been moved off it (called on every
  /// drag frame).
  void ChairColliderOn();
  /// Called on the drop of a character that was lifted but never moved off its chair: it
  /// is put back on it without sitting down anew. False when it does not sit.
  bool SitBack();
  /// Frees the bed or shower just left (called on every drop).
  void AfterSleepAwake();
  /// Called by the drag controller as it picks the character up: a seated or lying body
  /// weighs its own again.
  void FreeBody();
  GameObject* generatePrefabs(GameObject* obj, Transform* pos);
  /// Puts on a clothing item let go over the character (trousers, shirt or frock by its
  /// tag) and leaves what it took off folded in the scene.
  void ChangeDress(GameObject* item);
  void ChangeShirt(GameObject* item);
  void ChangePant(GameObject* item);
  void ChangeFrog(GameObject* item);

 private:
  bool Held() const;
  void StopBody();
  /// Seated and lying characters are not moved by what falls onto them.
  void SettleBody();
  void SitDown(GameObject* chair);
  /// Puts the character on its chair (place, carrying seat, resting body).
  void PlaceOnChair(GameObject* chair);
  /// Gets up from the chair: the chair is free again and the legs stand.
  void LeaveChair();
  /// The character's own box still overlaps its chair's box.
  bool OverOwnChair() const;
  void ReturnToPanel(GameObject* panel);
  void LieDown(GameObject* bed, Collider2D* bedCollider);
  void StepIntoShower(GameObject* shower, Collider2D* showerCollider);
  Sequence WakeCheck();
  bool WearsFrog() const;
  /// Readies the folded-item template as the frock now worn.
  void FoldFrog(class PlayerDress& folded);
  /// Shown shirt and trousers take the sprites of the pose the character is in.
  void DressPose();
  /// Where the character stands in the panel (its place when the scene started).
  float panelHomeY_ = 0;
  /// Carried onto the panel from the room; it goes back in once the finger is over it too.
  bool overPanel_ = false;
  /// Sits on a lift seat, which carries it along.
  bool ridesSeat_ = false;
  SettledBody settled_;
  /// Runs a reaction inside the guard: a failure is logged and the rest skipped.
  template <class F>
  void Guarded(F&& f);
};

/// The title: letters pop up one after another, then the character picture grows and the
/// next scene in build order opens.
class CobbleController : public Component {
 public:
  std::vector<Ref<Transform>> Alphabets;
  Ref<Transform> Girl;
  void AnimStart();

 private:
  Sequence Letters();
};

}  // namespace hv
