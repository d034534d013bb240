/*
 * Keeps achievement totals and flags in the world's preference store, under keys built from plain
 * strings. The first object to wake becomes the shared instance and survives scene changes;
 * callers reach it through Require. Nothing is cached, so each read reflects the store at that
 * moment.
 */
#include "progress/MWD_GameData.h"

#include <stdexcept>

#include "engine/core/Registry.h"
#include "engine/platform/PreferenceStore.h"

namespace hv {

int MWD_GlobalConstant::notificationCount = 0;
MWD_GameData* MWD_GameData::Instance = nullptr;

MWD_GameData& MWD_GameData::Require() {
  if (!Instance) throw std::runtime_error("no MWD_GameData object exists");
  return *Instance;
}

MWD_GameData::~MWD_GameData() {
  // A duplicate being destroyed leaves the shared pointer alone.
  if (Instance == this) Instance = nullptr;
}

void MWD_GameData::Awake() {
  world().DontDestroyOnLoad(gameObject());
  if (!Instance) Instance = this;
}

PreferenceStore& MWD_GameData::Store() const {
  auto* store = world().Get<PreferenceStore>();
  if (!store) throw std::runtime_error("the world has no preference store");
  return *store;
}

float MWD_GameData::GetAchievementProgressData(const std::string& name) const {
  return Store().GetFloat(name, 0.0f);
}

void MWD_GameData::SetAchievementProgressData(const std::string& name, float prograss) {
  Store().SetFloat(name, prograss);
}

bool MWD_GameData::GetAchievemenClaim(const std::string& name) const {
  // Exactly 1 means claimed; an absent key reads as 0 and so as unclaimed.
  return Store().GetInt(name, 0) == 1;
}

void MWD_GameData::SetAchievemenClaim(const std::string& name, bool value) {
  Store().SetInt(name, value ? 1 : 0);
}

bool MWD_GameData::GetAchievemenIsUnlock(const std::string& name) const {
  // The suffix keeps the flag apart from the total: "BronzeFree" holds the float,
  // "BronzeFreeunlock" the int.
  return Store().GetInt(name + "unlock", 0) == 1;
}

void MWD_GameData::SetAchievemenIsUnlock(const std::string& name, bool value) {
  Store().SetInt(name + "unlock", value ? 1 : 0);
}

HV_REGISTER_COMPONENT(MWD_GameData) {}

}  // namespace hv
