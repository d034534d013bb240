// Components and game objects; handles and the names of dead ones.

#include <cxxabi.h>
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace hv {

// ---------------------------------------------------------------- handles

namespace detail {

GameObject* ResolveObject(const World* w, Handle h) {
  return w ? w->Resolve(h) : nullptr;
}
Component* ResolveComponent(const World* w, Handle h) {
  return w ? w->ResolveComponent(h) : nullptr;
}

// The demangled text is allocated with malloc by the ABI call and has to be freed here. The cut
// after the last "::" turns "hv::AudioClip" into "AudioClip"; if demangling fails, the raw name is
// used.
std::string TypeNameOf(const std::type_info& t) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : t.name();
  std::free(demangled);
  if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
  return name;
}

// Does not return: both paths throw. Generation 0 marks a handle that was never set; any other is
// reported as destroyed, for example "the Transform 'Door' has been destroyed".
void ThrowMissing(const World* w, Handle h, bool isObject, const char* mangled) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string type = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  if (auto pos = type.rfind("::"); pos != std::string::npos) type = type.substr(pos + 2);
  if (!w || h.generation == 0)
    throw MissingReference("MissingReference: the " + type + " reference is not set");
  throw MissingReference("MissingReference: the " + type + " " + w->DescribeDead(h, isObject) +
                         " has been destroyed");
}

}  // namespace detail

// The object table owns its objects, whereas the component table below stores plain pointers to
// components owned by their game object. A handle that is not live gives nullptr in both.
GameObject* World::Resolve(Handle h) const {
  const auto* s = objects_.Live(h);
  return s ? s->value.get() : nullptr;
}

Component* World::ResolveComponent(Handle h) const {
  const auto* s = components_.Live(h);
  return s ? s->value : nullptr;
}

std::string World::DescribeDead(Handle h, bool isObject) const {
  const std::string* name = isObject ? objects_.DeadName(h) : components_.DeadName(h);
  // Falls back to "(target)" when the table has no name for the dead handle.
  return name ? "'" + *name + "'" : "(target)";
}

// ---------------------------------------------------------------- component

Transform* Component::transform() const {
  return owner_->transform();
}
World& Component::world() const {
  return owner_->world();
}
const std::string& Component::name() const {
  return owner_->name;
}
const std::string& Component::tag() const {
  return owner_->tag;
}
bool Component::CompareTag(std::string_view t) const {
  return owner_->tag == t;
}
const Clock& Component::time() const {
  return owner_->world().time();
}
Random& Component::random() const {
  return owner_->world().random();
}

// The registered name comes first, so the C++ class name appears only for types the registry does
// not know.
std::string Component::TypeName() const {
  if (const TypeInfo* info = Registry::Get().FindByType(typeid(*this))) return info->name;
  return detail::TypeNameOf(typeid(*this));
}

// This base body runs when a class has no Update of its own, or when its override calls the base;
// either way the bit in frameCalls_ is cleared. FixedUpdate and LateUpdate work alike with their
// own bits.
void Component::Update() {
  frameCalls_ &= ~kCallsUpdate;
}
void Component::FixedUpdate() {
  frameCalls_ &= ~kCallsFixedUpdate;
}
void Component::LateUpdate() {
  frameCalls_ &= ~kCallsLateUpdate;
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // The new value is already stored. The world hears of it only for an attached component on an
  // active object that is not queued for destruction; otherwise just the flag changes.
  if (!owner_ || !owner_->activeInHierarchy() || destroyQueued_) return;
  if (value)
    world().EnableComponent(this);
  else
    world().DisableComponent(this);
}

void Component::CancelInvoke() {
  world().CancelInvoke(this, nullptr);
}
bool Component::IsInvoking() const {
  return world().IsInvoking(this, nullptr);
}

SequenceId Component::StartSequence(Sequence sequence) {
  return world().StartSequence(this, std::move(sequence));
}
void Component::StopSequence(SequenceId id) {
  world().StopSequence(this, id);
}
void Component::StopAllSequences() {
  world().StopSequencesOf(this);
}

// ---------------------------------------------------------------- game object

GameObject::~GameObject() = default;

RectTransform* GameObject::rectTransform() const {
  // Gives nullptr for an object with a plain Transform; InstantiateImpl uses this to choose which
  // kind of transform the copy gets.
  return dynamic_cast<RectTransform*>(transform_);
}

void GameObject::SetActive(bool value) {
  // Setting the same value again does nothing. On a real change the flag is stored before the
  // world is told to propagate it.
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  world_->PropagateActive(this, false);
}

// Walks up and puts each parent in front, so a Button under Menu under Canvas gives
// "Canvas/Menu/Button".
std::string GameObject::Path() const {
  std::string path = name;
  for (Transform* p = transform_->parent(); p; p = p->parent())
    path = p->gameObject()->name + "/" + path;
  return path;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  // The pointer is taken first, because the move below leaves component empty.
  Component* raw = component.get();
  world_->AttachComponent(this, std::move(component), true);
  return raw;
}

}  // namespace hv
