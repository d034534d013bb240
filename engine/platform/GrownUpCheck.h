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
