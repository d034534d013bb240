// Scenario commands and expectations for achievements:
//   add-progress KEY AMOUNT        AchievementUpdater::Instance->Add(KEY, AMOUNT)
//   activate PATH BOOL             activates or deactivates an object (showing a list screen again)
//   expect badge-count N           MWD_GlobalConstant::notificationCount
//   expect queued-notices N        progress notices waiting in the updater's queue

#include "engine/script/ScriptApi.h"
#include "progress/AchievementUpdater.h"
#include "progress/MWD_GameData.h"

namespace hv {

namespace {

void NeedArgs(const std::string& what, const Args& a, size_t n, const char* usage) {
  if (a.size() != n) throw ScriptError(what + ": expected " + usage);
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptCommand("add-progress", [](ScriptContext&, const Args& a) {
    NeedArgs("add-progress", a, 2, "KEY AMOUNT");
    AchievementUpdater* updater = AchievementUpdater::Instance;
    if (!updater) throw ScriptError("add-progress: no AchievementUpdater exists");
    const std::string key = a[0];
    const float amount = ParseFloat(a[1]);
    updater->Add(key, amount);
  });

  RegisterScriptCommand("activate", [](ScriptContext& ctx, const Args& a) {
    NeedArgs("activate", a, 2, "PATH BOOL");
    ctx.Object(a[0])->SetActive(ParseBool(a[1]));
  });

  RegisterGlobalExpectation("badge-count", [](ScriptContext& ctx, const Args& a) {
    NeedArgs("expect badge-count", a, 1, "N");
    int want = ParseInt(a[0]);
    ctx.Expect(want == MWD_GlobalConstant::notificationCount, want,
               MWD_GlobalConstant::notificationCount);
  });

  RegisterGlobalExpectation("queued-notices", [](ScriptContext& ctx, const Args& a) {
    NeedArgs("expect queued-notices", a, 1, "N");
    AchievementUpdater* updater = AchievementUpdater::Instance;
    if (!updater) throw ExpectationFailed("expected an AchievementUpdater, got none");
    int want = ParseInt(a[0]);
    int got = static_cast<int>(updater->dictionaryToQue.size());
    ctx.Expect(want == got, want, got);
  });
  return true;
}();

}  // namespace

}  // namespace hv
