/*
 * Keeps a number between two bounds and ties it to the pointer, a fill image, a handle and
 * bindings. PointerAt turns a screen point into a fraction, SetNormalizedValue maps that onto the
 * bounds, and SetValue stores the result through SetValueWithoutNotify, which also updates the
 * visuals, before calling bindings and listeners if the value changed. Bindings are stored as
 * operation calls with a mark on those that take the new value.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/ui/UiGeometry.h"

HV_ENUM(hv::SliderDirection, {hv::SliderDirection::LeftToRight, "LeftToRight"},
        {hv::SliderDirection::RightToLeft, "RightToLeft"},
        {hv::SliderDirection::BottomToTop, "BottomToTop"},
        {hv::SliderDirection::TopToBottom, "TopToBottom"});

namespace hv {

HV_REGISTER_COMPONENT(Slider) {
  r.Base<Selectable>();
  r.Field("minValue", &Slider::minValue);
  r.Field("maxValue", &Slider::maxValue);
  r.Field("wholeNumbers", &Slider::wholeNumbers);
  // Setting the value through this property goes past the bindings and listeners, so loading a
  // scene value does not fire them.
  r.Property<float>(
      "value", [](const Slider& s) { return s.value(); },
      [](Slider& s, float v) { s.SetValueWithoutNotify(v); });
  r.Field("direction", &Slider::direction);
  r.Field("fillImage", &Slider::fillImage);
  r.Field("handleRect", &Slider::handleRect);
  r.Field("onValueChanged", &Slider::onValueChanged);
  r.Check([](const Slider& s) -> std::string {
    if (s.maxValue < s.minValue) return "maxValue: must not be below minValue";
    if (!s.gameObject()->rectTransform()) return "rect: a slider needs a \"rect\" on its object";
    return {};
  });
}

LoadErrors FieldTraits<ValueCall>::Read(ValueCall& v, const json& j, FieldContext& ctx) {
  v.passValue = false;
  if (j.is_object() && !j.contains("arg") && j.contains("component") && j.contains("op") &&
      j["component"].is_string() && j["op"].is_string()) {
    const TypeInfo* type = Registry::Get().Find(j["component"].get<std::string>());
    const OpInfo* op = type ? type->FindOp(j["op"].get<std::string>()) : nullptr;
    if (op && op->arg == OpInfo::Arg::Float) {
      json withArg = j;
      // A placeholder that fills the float argument: Invoke puts the live value in its place and
      // Write leaves it out again.
      withArg["arg"] = 0.0f;
      v.passValue = true;
      return FieldTraits<OperationCall>::Read(v.call, withArg, ctx);
    }
  }
  return FieldTraits<OperationCall>::Read(v.call, j, ctx);
}

json FieldTraits<ValueCall>::Write(const ValueCall& v, FieldContext& ctx) {
  json j = FieldTraits<OperationCall>::Write(v.call, ctx);
  if (v.passValue) j.erase("arg");
  return j;
}

void ValueCall::Invoke(float value) const {
  if (!passValue) {
    call.Invoke();
    return;
  }
  // The copy takes the live value, so the stored call keeps its placeholder.
  OperationCall withValue = call;
  withValue.arg = value;
  withValue.Invoke();
}

float Slider::Constrain(float v) const {
  // Bounds in the wrong order shrink to minValue alone, so the clamp still gets a valid range: 5
  // and 2 both become 5.
  float lo = minValue, hi = maxValue < minValue ? minValue : maxValue;
  if (std::isnan(v)) v = lo;
  v = Mathf::Clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetValueWithoutNotify(float v) {
  // Reading through value() constrains again, because the public bounds may change after the value
  // was stored.
  value_ = Constrain(v);
  if (gameObject()) UpdateVisuals();
}

void Slider::SetValue(float v) {
  // Both sides of the comparison are constrained values: with wholeNumbers set, going from 3 to
  // 3.2 rounds to 3 and calls nobody.
  float before = value();
  SetValueWithoutNotify(v);
  float now = value();
  if (now == before) return;
  // Working on copies lets a handler change the bindings or listeners during the calls. Each
  // handler receives the same number, even if an earlier one has set the slider again.
  std::vector<ValueCall> calls = onValueChanged;
  auto listeners = listeners_;
  for (const auto& call : calls) call.Invoke(now);
  for (const auto& listener : listeners) {
    const auto& fn = listener.second;  // a structured binding cannot be captured before C++20's fix
    world().SafeCall(this, "onValueChanged", [&fn, now] { fn(now); });
  }
}

float Slider::normalizedValue() const {
  if (maxValue <= minValue) return 0;
  return (value() - minValue) / (maxValue - minValue);
}

void Slider::SetNormalizedValue(float t) {
  SetValue(Mathf::Lerp(minValue, maxValue, Mathf::Clamp01(t)));
}

int Slider::AddListener(std::function<void(float)> fn) {
  listeners_.emplace_back(nextListener_, std::move(fn));
  return nextListener_++;
}

void Slider::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Slider::PointerAt(Vector2 screen, const Camera* cam) {
  RectTransform* rt = gameObject()->rectTransform();
  Vector2 local;
  if (!rt || !ScreenToLocalPoint(rt, cam, screen, local)) return;
  Rect r = rt->rect();
  bool vertical =
      direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  float length = vertical ? r.height : r.width;
  if (length <= 0) return;
  float t = vertical ? (local.y - r.y) / length : (local.x - r.x) / length;
  // Local coordinates grow to the right and upwards, so the two opposite directions mirror the
  // fraction: 30 along a length of 120 is 0.25, or 0.75 for RightToLeft. A point past either end
  // is limited later, in SetNormalizedValue.
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom)
    t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  if (Image* fill = fillImage.get()) fill->SetFillAmount(t);
  RectTransform* handle = handleRect.get();
  RectTransform* rt = gameObject()->rectTransform();
  if (!handle || !rt) return;
  // The handle's place along the slider, carried into the handle's parent space.
  Rect r = rt->rect();
  bool reversed =
      direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  float along = reversed ? 1 - t : t;
  bool vertical =
      direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  // Only the coordinate along the slider is replaced. Working in the slider's local space keeps
  // the handle's offset across it, even on a rotated slider.
  Vector3 handleWorld = handle->position();
  Vector3 local = rt->InverseTransformPoint(handleWorld);
  if (vertical)
    local.y = r.y + along * r.height;
  else
    local.x = r.x + along * r.width;
  handle->SetPosition(rt->TransformPoint(local));
}

}  // namespace hv
