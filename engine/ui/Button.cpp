/*
 * Keeps a button's code listeners as id and function pairs and runs a click through Press, which
 * code and scene data can both call. Ids come from a counter that only goes up, so a removed
 * listener's id is not handed out again.
 */
#include "engine/ui/Button.h"

#include "engine/core/Log.h"

namespace hv {

HV_REGISTER_COMPONENT(Button) {
  r.Base<Selectable>();
  r.Field("onClick", &Button::onClick);
  r.Field("clickOnPress", &Button::clickOnPress);
  r.Op("Press", &Button::Press);
}

int Button::AddListener(std::function<void()> fn) {
  listeners_.emplace_back(nextListener_, std::move(fn));
  return nextListener_++;
}

void Button::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Button::RemoveAllListeners() {
  listeners_.clear();
}

void Button::Press() {
  if (!IsInteractable()) return;
  if (pressing_) {
    LogWarning("Button.Press on '" + gameObject()->Path() +
               "': pressed again while its own click runs; skipped");
    return;
  }
  pressing_ = true;
  // Clears the flag on every way out from here, an exception included; left set, it would make
  // each later press be skipped.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{pressing_};
  // Copies, so a handler may change the bindings or listeners of this very button.
  std::vector<OperationCall> calls = onClick;
  auto listeners = listeners_;
  for (const auto& call : calls) call.Invoke();
  for (const auto& [id, fn] : listeners) world().SafeCall(this, "onClick", fn);
}

}  // namespace hv
