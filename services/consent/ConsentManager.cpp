/*
 * Runs the consent dialogue as a chain of callbacks: update the status, load the form if consent
 * is required, then show it with the game paused. Each branch ends in the same shared completion,
 * which calls the caller and then clears the fetching flag. The age part maps a stored age to an
 * advert content rating.
 */
#include "services/consent/ConsentManager.h"

#include <atomic>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/ThreadDispatcher.h"

namespace hv {

namespace {
// Written on the completion's thread, read on the main thread.
std::atomic<bool> gFetching{false};
}  // namespace

bool ConsentManager::IsFetching() {
  return gFetching.load();
}

void ConsentManager::GatherConsent(World& world, bool debugConsent, bool targetUnderAge,
                                   Completion onComplete) {
  Log("GatherConsent");
  // A call made during a running gathering returns here, and its onComplete is never called.
  if (gFetching.load()) return;
  ConsentPlatform* platform = world.Get<ConsentPlatform>();
  gFetching = true;
  // The caller's step first, then the end of the gathering.
  auto complete = std::make_shared<Completion>(
      [onComplete = std::move(onComplete)](ConsentStatus s, const std::string& m) {
        // The flag is still set at this point, so a new GatherConsent started from inside
        // onComplete is ignored.
        if (onComplete) onComplete(s, m);
        gFetching = false;
      });
  Log("isFetching");
  if (!platform) {
    (*complete)(ConsentStatus::Unknown, "No consent service");
    return;
  }
  ConsentRequest request;
  request.tagForUnderAgeOfConsent = targetUnderAge;
  if (debugConsent) {
    request.debug = true;
    request.geography = DebugGeography::Disabled;
    request.testDeviceHashedIds = {"SIMULATOR", kTestDeviceHash};
  }
  platform->Update(request, [platform, complete, &world](std::optional<std::string> error) {
    if (error) {
      (*complete)(platform->status(), *error);
      return;
    }
    // Read only after the update has succeeded. Any status but Required ends the gathering without
    // a form.
    ConsentStatus status = platform->status();
    if (status != ConsentStatus::Required) {
      (*complete)(status, "Consent has already been gathered or not required.");
      return;
    }
    platform->LoadForm([platform, complete, &world](std::optional<std::string> loadError) {
      if (loadError) {
        (*complete)(platform->status(), *loadError);
        return;
      }
      // Showing the form and the time scale are main-thread work.
      ThreadDispatcher::Enqueue([platform, complete, &world] {
        // Stops game time while the form is open.
        world.time().timeScale = 0;
        platform->ShowForm([platform, complete, &world](std::optional<std::string> showError) {
          // Queued because it touches the world's time; the completion below does not wait for it.
          ThreadDispatcher::Enqueue([&world] { world.time().timeScale = 1; });
          if (showError)
            (*complete)(platform->status(),
                        "Failed to show consent form with error: " + *showError);
          else
            (*complete)(platform->status(), "Consent showed successfully");
        });
      });
    });
  });
}

// True when there is no service or the status is Unknown; a status of Required gives false.
bool ConsentManager::ConsentStillRequired(World& world) {
  auto* p = world.Get<ConsentPlatform>();
  return !p || p->status() == ConsentStatus::Unknown;
}

bool ConsentManager::CanShowPersonalizedAds(World& world) {
  auto* p = world.Get<ConsentPlatform>();
  return p && p->status() == ConsentStatus::NotRequired;
}

// ---------------------------------------------------------------- content rating

AgeSelect* AgeSelect::_instance = nullptr;

// The upper bounds are exclusive: 4.9 gives G, 5 and 12.9 give PG, 13 gives T.
MaxAdContentRating AgeSelect::RatingForAge(float age) {
  if (age < 5) return MaxAdContentRating::G;
  if (age < 13) return MaxAdContentRating::PG;
  return MaxAdContentRating::T;
}

MaxAdContentRating AgeSelect::AgeSetting() const {
  auto* store = world().Get<PreferenceStore>();
  // A missing store or age counts as 0, which yields the G rating.
  return RatingForAge(store ? store->GetFloat("Age", 0) : 0);
}

void AgeSelect::Awake() {
  _instance = this;
}

AgeSelect::~AgeSelect() {
  if (_instance == this) _instance = nullptr;
}


}  // namespace hv
