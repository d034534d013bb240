// Lets animation tracks drive UI graphics: colour on any graphic (images,
// texts), sprite on images.

#include "engine/anim/AnimationClip.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace hv {

namespace {

// The callbacks find the target component, then get and set its sprite, then its colour. The
// colour pair can cast statically because the finder returns a Graphic.
[[maybe_unused]] const bool kUiGraphicTarget =
    RegisterGraphicTarget({[](GameObject* go) -> Component* { return go->GetComponent<Graphic>(); },
                           [](Component* c) {
                             // Graphics other than images have no sprite to animate: reading gives
                             // an empty one, and writing below does nothing.
                             auto* image = dynamic_cast<Image*>(c);
                             return image ? image->sprite : SpritePtr();
                           },
                           [](Component* c, SpritePtr s) {
                             if (auto* image = dynamic_cast<Image*>(c))
                               image->sprite = std::move(s);
                           },
                           [](Component* c) { return static_cast<Graphic*>(c)->color; },
                           [](Component* c, Color col) { static_cast<Graphic*>(c)->color = col; }});

}  // namespace

}  // namespace hv
