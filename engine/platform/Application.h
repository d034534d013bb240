#pragma once
// Application-level platform calls: quitting, opening links, reading the
// device's memory. The desktop versions are here; an Android build replaces
// this file's implementation, not its callers.

#include <functional>
#include <string>

namespace hv {

/// What the game asks of the operating system.
class Application {
 public:
  /// Asks the game to end after the current frame.
  static void Quit();
  static bool quitRequested();
  static void ClearQuit();

  /// Asks to open an http(s), store or folder link: anything else is refused and logged (false);
  /// an accepted link waits for the grown-up check (GrownUpCheck.h) and opens only once a
  /// grown-up passes it. Returns true when the link went to the check.
  static bool OpenURL(const std::string& url);
  /// True for the links OpenURL accepts.
  static bool IsAllowedUrl(const std::string& url);
  /// Replaces the opener (tests, the headless runner); the default starts xdg-open.
  static void SetUrlOpener(std::function<bool(const std::string&)> opener);
  /// Tells the player that a link could not be opened, whether refused or failed after its
  /// grown-up check (the desktop services show a toast); none = only the log says so.
  static void SetOpenFailedNotice(std::function<void(const std::string& url)> notice);
  /// The last link that was opened (after its grown-up check).
  static std::string lastOpenedUrl();
  /// How many links were opened so far.
  static int openedCount();

  /// The running application's identifier (its store id).
  static std::string identifier();
  static void SetIdentifier(const std::string& id);

  /// Available memory in kB; false when it cannot be read.
  static bool AvailableMemoryKb(long long& kb);
  /// Replaces the memory reader (tests).
  static void SetMemoryReader(std::function<bool(long long&)> reader);

  /// The device's memory size in MB (SDL's reading unless overridden).
  static int SystemRamMb();
  /// Overrides the memory size (tests, scenarios); 0 = the device's own again.
  static void SetSystemRamMb(int mb);

  /// Whether the screen may dim and sleep; the window applies it.
  static void SetScreenSleep(bool allowed);
  static bool screenSleepAllowed();

  /// The application went to the background (paused) or came back (main thread). The window
  /// reports focus and minimise changes; scenarios report their own.
  static void NotifyPaused(bool paused);
  static bool paused();
  /// Listeners of NotifyPaused, keyed by their owner (main thread).
  static void SubscribeFocus(const void* owner, std::function<void(bool paused)> fn);
  static void UnsubscribeFocus(const void* owner);

 private:
  friend class GrownUpCheck;
  /// Opens a link whose grown-up check has been passed.
  static bool OpenCheckedURL(const std::string& url);
};

}  // namespace hv
