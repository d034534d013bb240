#pragma once
// What a frame shows, as a flat list a backend can draw without knowing the
// components behind it. Each drawable kind (sprites here, UI graphics in
// engine/ui, particles in engine/anim) registers a collector that adds the
// items of one object; the objects are visited once, depth-first in sibling
// order, and the list is sorted back to front: sorting order first, then that
// visiting order (the same draw order as DrawOrder.h, without its cost).

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/World.h"

namespace hv {

/// One corner of a free-form textured triangle list (radial fills and the like).
struct DrawVertex {
  Vector2 position;  ///< world units
  Vector2 uv;        ///< 0..1 in the sprite, v = 0 at the bottom
  bool operator==(const DrawVertex&) const = default;
};

/// A hole cut into an item by a mask (engine/render/SpriteMask.h), in world units.
struct DrawHole {
  Vector2 center;
  Vector2 size;
  float rotation = 0;  ///< degrees about the centre, counter-clockwise
  SpritePtr shape;     ///< its alpha is the hole; null = an ellipse
};

/// One thing to draw, in world units.
struct DrawItem {
  enum class Kind { Sprite, Text };
  Kind kind = Kind::Sprite;
  int sortingOrder = 0;  ///< a sprite renderer's own, a UI element's canvas's
  int sequence = 0;      ///< the object's place in the hierarchy walk (set by CollectDrawItems)
  const Component* source = nullptr;  ///< the component that made it
  SpritePtr sprite;                   ///< null: a solid rectangle in color
  Vector2 center;                     ///< centre of the full (unfilled) rectangle
  Vector2 size;                       ///< width and height; negative never (flip says mirroring)
  float rotation = 0;                 ///< degrees about the centre, counter-clockwise
  bool flipX = false;
  bool flipY = false;
  Rect uv{0, 0, 1, 1};  ///< the part of the sprite shown, and the same part of the rectangle
  Color color = Color::white();
  std::vector<DrawVertex> triangles;  ///< when not empty, drawn instead of the rectangle
  bool clipped = false;               ///< drawn only inside clip (scroll viewports)
  Rect clip;                          ///< world units
  std::vector<DrawHole> holes;        ///< parts not drawn (an object's masks)
  /// Part of the scene itself (sky, sea, floor): continued into the bars around the picture.
  bool scenery = false;
  // Text
  std::string text;
  float fontSize = 0;         ///< letter height in world units
  int alignment = 0;          ///< -1 left, 0 centre, 1 right (within size)
  int verticalAlignment = 0;  ///< -1 bottom, 0 middle, 1 top
  /// Bumped by a drawable whose picture changes under the same sprite (a playing video), so
  /// that the frame counts as changed.
  uint64_t version = 0;

  /// Same picture: every field that shows on screen (not which component made it, nor its
  /// place in the walk).
  bool SameLook(const DrawItem& o) const;
  /// The same, leaving out which sprite is shown.
  bool SameLookBesidesSprite(const DrawItem& o) const;
};

/// True when two draw lists draw the same picture.
bool SameLook(const std::vector<DrawItem>& a, const std::vector<DrawItem>& b);

/// Adds the items of one kind of drawable on one active object, culling what lies outside view.
using DrawCollector = std::function<void(GameObject* go, const Rect& view, std::vector<DrawItem>&)>;

/// Registers a collector (at static-initialisation time, next to the drawable's code).
bool RegisterDrawCollector(const char* name, DrawCollector collector);

/// Everything visible through the camera's view, back to front.
std::vector<DrawItem> CollectDrawItems(const World& world, const Rect& view);

/// How opaque an item is drawn at a world point, 0..1: its sprite's alpha there times its colour's,
/// 0 outside its shown part, its clip rectangle or inside one of its holes. Text counts as 0 (thin
/// letters hide nothing); a triangle list counts as its full rectangle.
float OpacityAt(const DrawItem& item, Vector2 point);

/// True when the rotated rectangle may touch the view (a cheap bounding-circle test).
bool MayBeVisible(const Rect& view, Vector2 center, Vector2 size);

}  // namespace hv
