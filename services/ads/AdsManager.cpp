#include "services/ads/AdsManager.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace hv {

AdsManager* AdsManager::Instance = nullptr;

void AdsManager::VisitPrivacyPolicy() {
  if (PrivacyPolicy.empty()) {
    Log("PrivacyPolicy is missing!");
    return;
  }
  Application::OpenURL(PrivacyPolicy);
}

AdsManager::~AdsManager() {
  if (Instance == this) Instance = nullptr;
}

}  // namespace hv
