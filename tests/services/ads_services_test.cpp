// The ads layer over the desktop services: paid-impression parameters, the
// content-rating rule, consent gathering, and service results that arrive
// after their receiver has gone.

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "services/analytics/AnalyticsManager.h"
#include "services/consent/ConsentManager.h"
#include "tests/services/ServicesFixture.h"

namespace hv {
namespace {

// Checks the ads, analytics and consent code against the desktop services, from pure mappings up
// to results that arrive many frames after the request. Table tests compare revenue parameters and
// age ratings directly; the others start an engine through the fixture, set up the service's
// behaviour first, and then run frames until its answer is in. Several classes keep static state,
// such as the placement name and the manager instance, so the order of steps within a test
// matters. This helper reads a text parameter and gives an empty string for a numeric one.
std::string Text(const AnalyticsParameter& p) {
  if (auto* s = std::get_if<std::string>(&p.value)) return *s;
  return "";
}

struct RevenueCase {
  AdFormat format;
  int index;
  const char* unit;
  const char* placement;
  int64_t micros;
  const char* unitName;
  const char* formatName;
  double value;
  // The name of the seventh parameter depends on the format: ad_placement for interstitial and
  // rewarded, no_placement for the other three.
  const char* lastKey;
  const char* lastValue;
};

TEST(RevenueParameters, SevenParametersInOrderForEveryFormat) {
  // The unit name is built as format, index in brackets, underscore and unit, as in
  // "Rewarded(2)_r/3". Placements are reported in lower case, so "UnlockHAT" becomes "unlockhat",
  // while formats without a placement ignore the one that is set.
  const RevenueCase cases[] = {
      {AdFormat::Banner, 0, "b/1", "Reception", 1500, "Banner(0)_b/1", "Admob_Banner", 0.0015,
       "no_placement", "nothing"},
      {AdFormat::MREC, 1, "m/2", "x", 250000, "MREC(1)_m/2", "Admob_MREC", 0.25, "no_placement",
       "nothing"},
      {AdFormat::Interstitial, 0, "i/1", "Reception", 1500, "Interstitial(0)_i/1",
       "Admob_Interstitial", 0.0015, "ad_placement", "reception"},
      {AdFormat::Rewarded, 2, "r/3", "UnlockHAT", 3000000, "Rewarded(2)_r/3", "Admob_Rewarded", 3.0,
       "ad_placement", "unlockhat"},
      {AdFormat::AppOpen, 0, "a/1", "Reception", 1, "AppOpen(0)_a/1", "Admob_AppOpen", 0.000001,
       "no_placement", "nothing"},
  };
  for (const auto& c : cases) {
    // Static, so it would keep the previous case's value if it were not set each time.
    AnalyticsManager::PlacementName = c.placement;
    auto p = AnalyticsManager::RevenueParameters(AdValue{c.micros, "USD"},
                                                 AdImpressionData(c.index, c.unit, c.format));
    ASSERT_EQ(p.size(), 7u);
    const char* names[] = {"ad_platform", "ad_source", "ad_unit_name", "ad_format",
                           "value",       "currency",  c.lastKey};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(p[i].name, names[i]) << c.unitName;
    EXPECT_EQ(Text(p[0]), "Admob");
    EXPECT_EQ(Text(p[1]), "Simple Admob");
    EXPECT_EQ(Text(p[2]), c.unitName);
    EXPECT_EQ(Text(p[3]), c.formatName);
    // Single precision division, as reported.
    EXPECT_EQ(std::get<double>(p[4].value),
              static_cast<double>(static_cast<float>(c.micros) / 1000000.0f));
    // The table holds doubles, and a float quotient such as 1500 / 1000000 is not exactly the
    // double 0.0015, so this comparison needs a tolerance where the one above is exact.
    EXPECT_NEAR(std::get<double>(p[4].value), c.value, 1e-7);
    EXPECT_EQ(Text(p[5]), "USD");
    EXPECT_EQ(Text(p[6]), c.lastValue);
  }
}

class AnalyticsTest : public ServicesFixture {};

TEST_F(AnalyticsTest, NothingIsWrittenBeforeTheDependenciesAreConfirmedOrWhenTheyAreMissing) {
  auto& a = services().analytics();
  AdImpressionData imp(0, "b1", AdFormat::Banner);
  // No frame runs between this call and the report, so the dependency check has not been confirmed
  // yet and the report is dropped.
  FirebaseManager::Initialize(world());
  AnalyticsManager::ReportRevenue_Admob(world(), {1500, "USD"}, imp);
  EXPECT_EQ(a.linesWritten(), 0);

  a.SetDependenciesAvailable(false);
  FirebaseManager::Initialize(world());
  Frames(20);
  EXPECT_FALSE(FirebaseManager::hasInitialized);
  EXPECT_FALSE(a.collectionEnabled());
  AnalyticsManager::ReportRevenue_Admob(world(), {1500, "USD"}, imp);
  // Stronger than a count of zero: the file must not even have been created.
  EXPECT_FALSE(std::filesystem::exists(a.file()));

  a.SetDependenciesAvailable(true);
  // A failed start does not block a later one in the same run.
  FirebaseManager::Initialize(world());
  Frames(20);
  ASSERT_TRUE(FirebaseManager::hasInitialized);
  // The currency differs from the two earlier reports, so the line read below can only come from
  // this one.
  AnalyticsManager::ReportRevenue_Admob(world(), {1500, "EUR"}, imp);
  std::ifstream in(a.file());
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  auto j = nlohmann::json::parse(line);
  EXPECT_EQ(j["event"], "ad_impression");
  EXPECT_EQ(j["params"]["currency"], "EUR");
  EXPECT_EQ(j["params"]["no_placement"], "nothing");
  EXPECT_EQ(j["user_properties"]["allow_personalized_ads"], "false");
  // No second line: the earlier reports were dropped, not kept back and written once analytics
  // became ready.
  EXPECT_FALSE(std::getline(in, line));
}

TEST(AgeRating, AgesMapToTheirCeilings) {
  // The values sit on both sides of each step: 4.9 is still G and 5 is PG, 12 is still PG and 13
  // is T.
  struct Case {
    float age;
    MaxAdContentRating rating;
  } cases[] = {{0, MaxAdContentRating::G},    {4, MaxAdContentRating::G},
               {4.9f, MaxAdContentRating::G}, {5, MaxAdContentRating::PG},
               {12, MaxAdContentRating::PG},  {13, MaxAdContentRating::T},
               {40, MaxAdContentRating::T}};
  for (const auto& c : cases) EXPECT_EQ(AgeSelect::RatingForAge(c.age), c.rating) << c.age;
}

class ConsentTest : public ServicesFixture {};

TEST_F(ConsentTest, AStoredAgeRatesTheAdRequestsAndNoAgeRatesG) {
  GameObject* gate = world().CreateObject("AgeGate");
  gate->AddComponent<AgeSelect>();
  // Used without running a frame, so the instance must already be set when AddComponent returns.
  EXPECT_EQ(AgeSelect::_instance->AgeSetting(), MaxAdContentRating::G);
  engine->prefs().SetFloat("Age", 12);
  // The same instance gives a new answer, so the age is read from the preferences at the call and
  // not remembered from before.
  EXPECT_EQ(AgeSelect::_instance->AgeSetting(), MaxAdContentRating::PG);
  // Initialize is what carries the rating to the ad service, so the age has to be stored before
  // it.
  adapter->Initialize();
  EXPECT_EQ(services().ads().requestConfiguration().maxAdContentRating, MaxAdContentRating::PG);
  EXPECT_TRUE(services().ads().requestConfiguration().tagForUnderAgeOfConsent);
}

TEST_F(ConsentTest, AGatheringStartedWhileOneRunsIsDroppedWithoutACompletion) {
  int first = 0, second = 0;
  ConsentManager::GatherConsent(world(), false, true,
                                [&](ConsentStatus, const std::string&) { ++first; });
  // Already true before any frame has run, which is what lets the second call be recognised as an
  // overlap.
  EXPECT_TRUE(ConsentManager::IsFetching());
  ConsentManager::GatherConsent(world(), false, true,
                                [&](ConsentStatus, const std::string&) { ++second; });
  ASSERT_TRUE(FramesUntil([] { return !ConsentManager::IsFetching(); }));
  // Extra frames after the first gathering ends, to give a wrongly queued second completion time
  // to show up.
  Frames(30);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST_F(ConsentTest, OnlyNotRequiredAllowsPersonalisedAdverts) {
  auto& c = services().consent();
  EXPECT_FALSE(ConsentManager::CanShowPersonalizedAds(world()));  // Unknown
  EXPECT_TRUE(ConsentManager::ConsentStillRequired(world()));
  ConsentStatus got = ConsentStatus::Unknown;
  // Set before gathering starts, since it decides whether a form is needed.
  c.SetGeography(DebugGeography::RequiresConsent);
  ConsentManager::GatherConsent(world(), false, true,
                                [&](ConsentStatus s, const std::string&) { got = s; });
  ASSERT_TRUE(FramesUntil([&] { return c.formShowing(); }));
  // The game is paused while the form is up, and must run at normal speed again once it is
  // answered.
  EXPECT_EQ(world().time().timeScale, 0);
  EXPECT_FALSE(ConsentManager::CanShowPersonalizedAds(world()));  // Required
  ASSERT_TRUE(c.Answer(false));
  ASSERT_TRUE(FramesUntil([] { return !ConsentManager::IsFetching(); }));
  Frames(2);
  // Obtained says that the form was answered, not what the answer was, so it does not allow
  // personalised adverts.
  EXPECT_EQ(got, ConsentStatus::Obtained);
  EXPECT_EQ(world().time().timeScale, 1);
  EXPECT_FALSE(ConsentManager::CanShowPersonalizedAds(world()));  // Obtained

  // The answer is kept across launches: the next gathering needs no form.
  Start();
  // The services are fetched anew because c refers to those of the engine that Start has just
  // destroyed.
  services().consent().SetGeography(DebugGeography::RequiresConsent);
  ConsentManager::GatherConsent(world(), false, true,
                                [&](ConsentStatus s, const std::string&) { got = s; });
  ASSERT_TRUE(FramesUntil([] { return !ConsentManager::IsFetching(); }));
  EXPECT_EQ(got, ConsentStatus::Obtained);
  EXPECT_FALSE(services().consent().formShowing());

  services().consent().SetGeography(DebugGeography::NotRequired);
  ConsentManager::GatherConsent(world(), false, true, {});
  ASSERT_TRUE(FramesUntil([] { return !ConsentManager::IsFetching(); }));
  // NotRequired takes effect even though an answer was stored earlier in this data folder.
  EXPECT_TRUE(ConsentManager::CanShowPersonalizedAds(world()));
}

// Uses loads that take one second, or 60 frames, so that their receiver can be removed or replaced
// while they are still on the way.
class LateResultsTest : public ServicesFixture {};

TEST_F(LateResultsTest, LoadsThatFinishAfterTheAdapterIsDestroyedDoNothing) {
  services().ads().SetUnitRule("i1", AdUnitRule{true, 0, "", 1.0});
  services().ads().SetUnitRule("r1", AdUnitRule{false, 3, "No fill", 1.0});
  adapter->Initialize();
  ASSERT_TRUE(FramesUntil([&] { return adapter->isInitialized; }));
  manager->ShowBanner();
  // Adapter and fetcher sit on the same object as the manager, so all three go together while
  // loads are pending.
  world().Destroy(manager->gameObject());
  Frames(2);
  EXPECT_EQ(AdsManager::Instance, nullptr);
  Frames(90);  // past every pending load
  EXPECT_FALSE(log.Contains("Interstitial loaded: i1"));
  EXPECT_FALSE(log.Contains("Rewarded failed to load: No fill"));
  EXPECT_FALSE(services().ads().screen().banner.shown);
}

TEST_F(LateResultsTest, AResultForARequestThatWasReplacedIsDropped) {
  services().ads().SetUnitRule("b1", AdUnitRule{true, 0, "", 1.0});
  adapter->Initialize();
  ASSERT_TRUE(FramesUntil([&] { return adapter->isInitialized; }));
  manager->ShowBanner();
  // Ten of the sixty frames the load takes, so the banner is still pending when it is moved.
  Frames(10);
  // Moving the banner destroys the pending one; its late load must not show anything.
  manager->RepositionBanner(AdPosition::Top, BannerWidth::Half);
  Frames(90);
  EXPECT_FALSE(log.Contains("Banner loaded: b1"));
  EXPECT_FALSE(services().ads().screen().banner.shown);
  // A new request, which needs its own sixty frames; seventy are enough. It comes up at the top
  // and 320 wide, so the place and size given while nothing was shown were remembered.
  manager->ShowBanner();
  Frames(70);
  AdScreenState s = services().ads().screen();
  EXPECT_TRUE(s.banner.shown);
  EXPECT_EQ(s.banner.position, AdPosition::Top);
  EXPECT_EQ(s.banner.size.width, 320);
}

}  // namespace
}  // namespace hv
