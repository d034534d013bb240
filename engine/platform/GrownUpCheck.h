#pragma once
// The grown-up check in front of every link that leaves the game. OpenURL
// never opens a link by itself: it hands the link to this check, which shows
// five numbers written as words ("seven, two, five, one, one") over a keypad
// of big digit buttons. A parent reads and taps them in a few seconds. The
// numbers come from the system's random source, so no launch asks what the
// last one asked. A child who cannot read hits the right five keys by chance
// once in 100,000 checks (the first wrong key ends a check); from the second
// failed check in a row the keypad also waits before it takes keys again (5 s,
// 5 s longer for each further failure, at most 30 s), so random tapping passes
// at best once in 100,000 checks of 30 s each. Only a passed check opens the
// link it was asked for. The desktop services draw it; scenarios answer it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hv {

class GrownUpCheck {
 public:
  static constexpr int kDigits = 5;
  /// The wait after the second failed check in a row; each further failure adds as much.
  static constexpr double kWaitStep = 5;
  static constexpr double kMaxWait = 30;

  /// Shows the check for `url` (main thread); a check already showing is replaced.
  static void Ask(const std::string& url);
  /// Shows the check for a grown-up action that stays in the game, such as saving a picture
  /// (main thread): `onPass` runs once a grown-up passes it, never otherwise. `purpose` starts
  /// the request, e.g. "To save a picture".
  static void AskFor(const std::string& purpose, std::function<void()> onPass);
  /// What the check is for: "To leave the game" for a link, or the purpose given to AskFor.
  static std::string purpose();
  static bool showing();
  /// The link waiting for the check ("" when none, or when the check is for an action).
  static std::string pendingUrl();
  /// The digits to tap, in order.
  static std::vector<int> code();
  /// The words shown, e.g. "seven, two, five, one".
  static std::string prompt();
  /// How many digits of the code have been tapped correctly so far.
  static int entered();
  /// A keypad press: the next correct digit moves on (the last one opens the link); a wrong one
  /// ends the check and nothing opens. While the keypad waits, a press does nothing.
  static void Press(int digit);
  /// Seconds until the keypad takes keys again (0 when it does now).
  static double waitLeft();
  /// The clock of the wait in seconds (the engine's real time); none = the system's clock.
  static void SetClock(std::function<double()> now);
  /// The cancel button: ends the check, nothing opens.
  static void Cancel();
  /// Seeds the generator of codes: only for a run that asks for repeatable codes.
  static void Seed(uint64_t seed);
  /// Forgets everything (an engine being set up); the codes come from the system's random
  /// source again.
  static void Reset();
  /// Counts, for tests and scenarios.
  static int passes();
  static int failures();

  /// The word for a digit 0..9.
  static const char* DigitWord(int digit);
};

}  // namespace hv
