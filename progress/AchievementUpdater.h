#pragma once
// The achievement updater: every scene action that earns progress goes through
// Instance->Add(key, amount). It stores the new total and either shows the unlock
// notice at once or queues a progress notice; progress notices are shown one at a
// time, oldest first. It lives across scene changes with its two notice panels.

#include <map>
#include <string>
#include <tuple>

#include "engine/core/World.h"
#include "progress/AchivementUnlockNotification.h"

namespace hv {

/// Adds progress to achievements by key and announces it.
class AchievementUpdater : public Component {
 public:
  /// A queued progress notice: key, amount added, total before.
  using QueuedNotice = std::tuple<std::string, float, float>;

  /// The first updater created, or nullptr.
  static AchievementUpdater* Instance;

  /// The unlock notice panel.
  Ref<AchivementUnlockNotification> achivementUnlockNotification;
  /// The progress notice panel.
  Ref<AchivementUnlockNotification> achivementUpdateNotification;
  /// Pending progress notices by queue number.
  std::map<int, QueuedNotice> dictionaryToQue;
  /// A progress notice is being prepared or shown.
  bool playing = false;
  /// Last queue number handed out.
  int count = 0;
  /// The total the achievement had before the last Add.
  float data = 0;

  ~AchievementUpdater() override;
  void Awake() override;

  /// Adds progress to the achievement with this key (callers pass whole numbers).
  void Add(const std::string& name, int progress);
  /// Adds any amount to the achievement with this key.
  void Add(const std::string& name, float progress);
  /// Starts the oldest queued progress notice unless one is running or none is queued.
  void StartShowNotification();
  /// Takes queue entry `key` off the queue and shows it in the progress panel.
  void CallToUpdateNotification(const std::string& name, float progress, float preValue, int key);

 private:
  void AddNow(const std::string& name, float progress);
  Sequence ShowNextNotice();
};

}  // namespace hv
