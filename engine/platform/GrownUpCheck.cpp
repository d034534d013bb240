/*
 * Holds the one grown-up check of the process and decides whether its link or action goes ahead.
 * Ask and AskFor both start it through Begin, which draws a new code; Press then compares one
 * digit at a time until the code is complete or a digit is wrong. All of this lives in a single
 * mutex-guarded state. The link or action is taken out under the lock and run after it is
 * released.
 */
#include "engine/platform/GrownUpCheck.h"

#include <mutex>
#include <random>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace hv {

namespace {

struct State {
  std::mutex mutex;
  std::mt19937_64 rng{std::random_device{}()};
  bool showing = false;
  std::string url;
  std::string purpose;
  std::function<void()> action;  // an in-game action instead of a link
  std::vector<int> code;
  int entered = 0;
  int passes = 0;
  int failures = 0;
};

State& S() {
  // Built on first use, so the generator takes its random seed then, unless Seed replaces it
  // later.
  static State s;
  return s;
}

}  // namespace

const char* GrownUpCheck::DigitWord(int digit) {
  static const char* kWords[] = {"zero", "one", "two",   "three", "four",
                                 "five", "six", "seven", "eight", "nine"};
  return digit >= 0 && digit <= 9 ? kWords[digit] : "?";
}

namespace {

void Begin(State& s, std::string url, std::string purpose, std::function<void()> action) {
  std::lock_guard lock(s.mutex);
  s.showing = true;
  s.url = std::move(url);
  s.purpose = std::move(purpose);
  s.action = std::move(action);
  s.entered = 0;
  s.code.clear();
  std::uniform_int_distribution<int> d(0, 9);
  // Digits are drawn independently, so one may repeat, as in 7, 7, 0, 3; progress is therefore a
  // position in the code.
  for (int i = 0; i < GrownUpCheck::kDigits; ++i) s.code.push_back(d(s.rng));
}

}  // namespace

void GrownUpCheck::Ask(const std::string& url) {
  Begin(S(), url, "To leave the game", nullptr);
  Log("Grown-up check for " + url);
}

void GrownUpCheck::AskFor(const std::string& purpose, std::function<void()> onPass) {
  Begin(S(), "", purpose, std::move(onPass));
  Log("Grown-up check: " + purpose);
}

std::string GrownUpCheck::purpose() {
  std::lock_guard lock(S().mutex);
  return S().purpose;
}

bool GrownUpCheck::showing() {
  std::lock_guard lock(S().mutex);
  return S().showing;
}

std::string GrownUpCheck::pendingUrl() {
  std::lock_guard lock(S().mutex);
  // The link stays stored after a check ends, so showing has to be tested too.
  return S().showing && !S().action ? S().url : std::string();
}

std::vector<int> GrownUpCheck::code() {
  std::lock_guard lock(S().mutex);
  return S().code;
}

std::string GrownUpCheck::prompt() {
  std::vector<int> c = code();
  std::string out;
  for (size_t i = 0; i < c.size(); ++i) {
    if (i) out += ", ";
    out += DigitWord(c[i]);
  }
  return out;
}

int GrownUpCheck::entered() {
  std::lock_guard lock(S().mutex);
  return S().entered;
}

void GrownUpCheck::Press(int digit) {
  State& s = S();
  std::string open;
  std::function<void()> action;
  {
    std::lock_guard lock(s.mutex);
    if (!s.showing) return;
    // The index stays in range: entered is below kDigits while showing is true, because the last
    // correct digit clears showing under this same lock.
    if (digit != s.code[static_cast<size_t>(s.entered)]) {
      s.showing = false;
      s.action = nullptr;
      ++s.failures;
      Log("Grown-up check failed");
      return;
    }
    if (++s.entered < kDigits) return;
    s.showing = false;
    ++s.passes;
    open = s.url;
    action = std::move(s.action);
    s.action = nullptr;
  }
  Log("Grown-up check passed");
  // Run outside the lock: the action may ask for another check.
  if (action)
    action();
  else
    Application::OpenCheckedURL(open);
}

void GrownUpCheck::Cancel() {
  State& s = S();
  {
    std::lock_guard lock(s.mutex);
    // A cancel after the check has ended does nothing, and a cancelled check counts as neither
    // pass nor failure.
    if (!s.showing) return;
    s.showing = false;
    s.action = nullptr;
  }
  Log("Grown-up check cancelled");
}

void GrownUpCheck::Seed(uint64_t seed) {
  std::lock_guard lock(S().mutex);
  // A code already drawn stays as it is; only later checks follow the seed.
  S().rng.seed(seed);
}

void GrownUpCheck::Reset() {
  State& s = S();
  // The generator is left alone, so an earlier Seed still holds.
  std::lock_guard lock(s.mutex);
  s.showing = false;
  s.url.clear();
  s.purpose.clear();
  s.action = nullptr;
  s.code.clear();
  s.entered = 0;
  s.passes = 0;
  s.failures = 0;
}

int GrownUpCheck::passes() {
  std::lock_guard lock(S().mutex);
  return S().passes;
}

int GrownUpCheck::failures() {
  std::lock_guard lock(S().mutex);
  return S().failures;
}

}  // namespace hv
