#include "engine/input/PressBindings.h"

namespace hv {

HV_REGISTER_COMPONENT(PressBindings) {
  r.Field("onPress", &PressBindings::onPress);
}

void PressBindings::OnMouseDown() {
  // A copy, so an operation may change the bindings of this very object.
  std::vector<OperationCall> calls = onPress;
  for (const OperationCall& call : calls) call.Invoke();
}

}  // namespace hv
