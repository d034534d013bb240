#pragma once
// The grown-up check in front of every link that leaves the game. OpenURL
// never opens a link by itself: it hands the link to this check, which shows
// four numbers written as words ("seven, two, five, one") over a keypad of
// big digit buttons. A parent reads and taps them in a few seconds; a child
// who cannot read hits the right four keys by chance once in ten thousand
// tries, and the first wrong key ends the try. Only a passed check opens the
// link it was asked for. The desktop services draw it; scenarios answer it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hv {

class GrownUpCheck {
 public:
  static constexpr int kDigits = 4;

  /// Shows the check for `url` (main thread); a check already showing is replaced.
  static void Ask(const std::string& url);
  /// Shows the check in front of a place in the game that is for grown-ups only; a passed
  /// check runs `onPass` on the main thread, a failed or cancelled one runs nothing.
  /// `question` is the line over the numbers ("To open ..., tap these numbers in order:").
  static void AskFor(const std::string& question, std::function<void()> onPass);
  /// The line over the numbers for the check showing.
  static std::string question();
  static bool showing();
  /// The link waiting for the check ("" when none).
  static std::string pendingUrl();
  /// The digits to tap, in order.
  static std::vector<int> code();
  /// The words shown, e.g. "seven, two, five, one".
  static std::string prompt();
  /// How many digits of the code have been tapped correctly so far.
  static int entered();
  /// A keypad press: the next correct digit moves on (the last one opens the link); a wrong one
  /// ends the check and nothing opens.
  static void Press(int digit);
  /// The cancel button: ends the check, nothing opens.
  static void Cancel();
  /// Seeds the generator of codes (a deterministic run).
  static void Seed(uint64_t seed);
  /// Forgets everything (an engine being set up).
  static void Reset();
  /// Counts, for tests and scenarios.
  static int passes();
  static int failures();

  /// The word for a digit 0..9.
  static const char* DigitWord(int digit);
};

}  // namespace hv
