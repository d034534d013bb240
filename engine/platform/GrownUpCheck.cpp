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
  std::string question;
  std::function<void()> onPass;  // instead of opening url
  std::vector<int> code;
  int entered = 0;
  int passes = 0;
  int failures = 0;
};

State& S() {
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

constexpr const char* kLeaveQuestion = "To leave the game, tap these numbers in order:";

// Shows a fresh code; what a pass does is set by the caller.
void Show(State& s) {
  s.showing = true;
  s.entered = 0;
  s.code.clear();
  std::uniform_int_distribution<int> d(0, 9);
  for (int i = 0; i < GrownUpCheck::kDigits; ++i) s.code.push_back(d(s.rng));
}

}  // namespace

void GrownUpCheck::Ask(const std::string& url) {
  State& s = S();
  {
    std::lock_guard lock(s.mutex);
    Show(s);
    s.url = url;
    s.question = kLeaveQuestion;
    s.onPass = nullptr;
  }
  Log("Grown-up check for " + url);
}

void GrownUpCheck::AskFor(const std::string& question, std::function<void()> onPass) {
  State& s = S();
  {
    std::lock_guard lock(s.mutex);
    Show(s);
    s.url.clear();
    s.question = question;
    s.onPass = std::move(onPass);
  }
  Log("Grown-up check: " + question);
}

std::string GrownUpCheck::question() {
  std::lock_guard lock(S().mutex);
  return S().question.empty() ? kLeaveQuestion : S().question;
}

bool GrownUpCheck::showing() {
  std::lock_guard lock(S().mutex);
  return S().showing;
}

std::string GrownUpCheck::pendingUrl() {
  std::lock_guard lock(S().mutex);
  return S().showing ? S().url : std::string();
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
  std::function<void()> onPass;
  {
    std::lock_guard lock(s.mutex);
    if (!s.showing) return;
    if (digit != s.code[static_cast<size_t>(s.entered)]) {
      s.showing = false;
      s.onPass = nullptr;
      ++s.failures;
      Log("Grown-up check failed");
      return;
    }
    if (++s.entered < kDigits) return;
    s.showing = false;
    ++s.passes;
    open = s.url;
    onPass = std::move(s.onPass);
    s.onPass = nullptr;
  }
  Log("Grown-up check passed");
  if (onPass)
    onPass();
  else
    Application::OpenCheckedURL(open);
}

void GrownUpCheck::Cancel() {
  State& s = S();
  {
    std::lock_guard lock(s.mutex);
    if (!s.showing) return;
    s.showing = false;
    s.onPass = nullptr;
  }
  Log("Grown-up check cancelled");
}

void GrownUpCheck::Seed(uint64_t seed) {
  std::lock_guard lock(S().mutex);
  S().rng.seed(seed);
}

void GrownUpCheck::Reset() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.showing = false;
  s.url.clear();
  s.question.clear();
  s.onPass = nullptr;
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
