#pragma once
// A clothing item for town characters: a shirt, a pair of trousers or a frock. Let go over a
// character that may wear it, the character puts it on and leaves what it took off folded in
// the scene.

#include <string>

#include "engine/ui/Image.h"

namespace hv {

class CobbleCharacters;

/// On every shirt, trousers and frock item (and on the folded-item template).
class PlayerDress : public Component {
 public:
  /// Shirt: free arms; trousers: standing; frock: standing.
  SpritePtr newWearSimple;
  /// Shirt: holding arm; trousers: sitting; frock: standing and holding.
  SpritePtr newWearHolding;
  /// Frock only: sitting, and sitting and holding.
  SpritePtr newFrogSit, newFrogSitHolding;
  /// How the piece looks folded.
  SpritePtr newDressFolding;
  bool isFrog = false;
  /// The other half of a linked shirt-and-trousers pair.
  Ref<GameObject> mySibling;
  /// The character the item touches that may wear it.
  Ref<CobbleCharacters> _tempPlayer;

  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;
  void OnMouseUp() override;

  /// True when a character tagged characterTag may wear an item tagged itemTag.
  static bool Accepts(const std::string& characterTag, const std::string& itemTag);
  /// A trigger exit counts as moving off only while the item is carried (its collider a
  /// trigger): letting go makes the collider solid, which ends the trigger contact too.
  static bool MovedOff(const GameObject* item, const Collider2D* other,
                       const GameObject* character);
  /// The item's collider still overlaps the character's own.
  static bool Over(const GameObject* item, const GameObject* character);
};

}  // namespace hv
