#include "progress/AchievementUpdater.h"

#include "engine/core/Log.h"

namespace hv {

AchievementUpdater* AchievementUpdater::Instance = nullptr;

AchievementUpdater::~AchievementUpdater() {
  if (Instance == this) Instance = nullptr;
}

void AchievementUpdater::Add(const std::string& name, int progress) {
  Log("Achievement " + name + " +" + std::to_string(progress));
}

}  // namespace hv
