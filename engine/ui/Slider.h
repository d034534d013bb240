#pragma once
// A value between two bounds, set by dragging along the slider's rectangle.

#include <functional>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

namespace hv {

class Camera;

/// A binding that receives a changed value. Scene data as an operation call; when the
/// operation takes a float and the data gives no "arg", the new value is passed.
struct ValueCall {
  /// The bound operation (its fixed argument unused when passValue is set).
  OperationCall call;
  /// The call receives the value instead of a fixed argument.
  bool passValue = false;
  /// Calls the operation with the value (or with its fixed argument).
  void Invoke(float value) const;
};

template <>
struct FieldTraits<ValueCall> {
  static std::string Name() { return "value call"; }
  /// Reads an operation call; a float operation without "arg" receives the value.
  static LoadErrors Read(ValueCall& v, const json& j, FieldContext& ctx);
  /// Writes the call back, leaving out "arg" when the value is passed.
  static json Write(const ValueCall& v, FieldContext& ctx);
  static void Remap(ValueCall& v, const std::function<void*(const void*)>& map) {
    FieldTraits<OperationCall>::Remap(v.call, map);
  }
};

/// Which way the value grows along the rectangle.
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

/// A slider control.
class Slider : public Selectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  /// Values are rounded to whole numbers.
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  /// Optional image whose fill amount shows the value.
  Ref<Image> fillImage;
  /// Optional handle moved along the slider to the value's place.
  Ref<RectTransform> handleRect;
  /// Called with each new value, before the code listeners.
  std::vector<ValueCall> onValueChanged;

  /// The value, kept within the bounds (and whole when wholeNumbers is set).
  float value() const { return Constrain(value_); }
  /// Sets the value; bindings and listeners run when it changed.
  void SetValue(float v);
  /// Sets the value without calling anyone (restoring saved state).
  void SetValueWithoutNotify(float v);
  /// The value as 0..1 between the bounds.
  float normalizedValue() const;
  /// Sets the value from 0..1 between the bounds.
  void SetNormalizedValue(float t);

  /// Adds a listener for new values; returns an id for RemoveListener.
  int AddListener(std::function<void(float)> fn);
  /// Removes one listener by the id AddListener gave.
  void RemoveListener(int id);

  /// Moves the value to where a screen point lies along the slider (press and drag).
  void PointerAt(Vector2 screen, const Camera* cam);

  void Start() override { UpdateVisuals(); }

 private:
  float Constrain(float v) const;
  void UpdateVisuals();
  float value_ = 0;
  std::vector<std::pair<int, std::function<void(float)>>> listeners_;
  int nextListener_ = 1;
};

}  // namespace hv
