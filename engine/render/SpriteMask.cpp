#include "engine/render/SpriteMask.h"

#include <algorithm>

#include "engine/core/Registry.h"

namespace hv {

namespace {

// Masks are few (bites, holes): one flat list for every world. It is never destroyed, so a
// world that outlives it at exit (an engine held by a static) can still take its masks off.
std::vector<SpriteMask*>& Listed() {
  static auto* masks = new std::vector<SpriteMask*>();
  return *masks;
}

}  // namespace

SpriteMask::~SpriteMask() {
  if (listed_) std::erase(Listed(), this);
}

void SpriteMask::OnEnable() {
  if (!listed_) Listed().push_back(this);
  listed_ = true;
}

void SpriteMask::OnDisable() {
  if (listed_) std::erase(Listed(), this);
  listed_ = false;
}

std::vector<const SpriteMask*> SpriteMask::Active(const World& world) {
  std::vector<const SpriteMask*> out;
  for (const SpriteMask* m : Listed())
    if (&m->world() == &world && m->isActiveAndEnabled()) out.push_back(m);
  return out;
}

HV_REGISTER_COMPONENT(SpriteMask) {
  r.Field("sprite", &SpriteMask::sprite);
  r.Field("size", &SpriteMask::size);
  r.Check([](const SpriteMask& m) {
    return m.size.x <= 0 || m.size.y <= 0 ? std::string("size: must be positive") : std::string();
  });
}

}  // namespace hv
