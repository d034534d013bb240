/*
 * Holds the application's process-wide state in file-level variables and serves platform requests
 * from it. A link passes IsAllowedUrl in OpenURL and goes to GrownUpCheck; OpenCheckedURL later
 * runs the installed opener, or XdgOpen when there is none. A refusal and a failed open both end
 * in NoticeOpenFailed. The strings, the link counter and the replaceable callbacks are guarded by
 * g_mutex, and callbacks are copied out and called after it is released. The pause state and the
 * focus listeners have no lock, so they must stay on the main thread.
 */
#include "engine/platform/Application.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <atomic>
#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/GrownUpCheck.h"

#include <SDL_cpuinfo.h>
#include <vector>

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace hv {

namespace {

std::atomic<bool> g_quit{false};
std::mutex g_mutex;
std::function<bool(const std::string&)> g_opener;
std::function<bool(long long&)> g_memoryReader;
std::string g_lastUrl;
std::function<void(const std::string&)> g_openFailed;
int g_opened = 0;
std::string g_identifier = "org.harrowvale.game";
// Zero or less means no override, so SystemRamMb asks SDL.
std::atomic<int> g_ramOverride{0};
std::atomic<bool> g_screenSleep{true};
bool g_paused = false;
std::vector<std::pair<const void*, std::function<void(bool)>>> g_focusListeners;

#ifdef __EMSCRIPTEN__
// In the browser a link opens in a new tab, cut off from the game's page.
bool XdgOpen(const std::string& url) {
  // The result of window.open is not looked at, so this version reports success even if the
  // browser blocks the tab.
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
  return true;
}
#else
// Starts xdg-open with the link as its only argument: no shell, so nothing in the link is run.
bool XdgOpen(const std::string& url) {
  pid_t pid = 0;
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  // posix_spawnp returns an error number instead of setting errno. Success means that xdg-open was
  // started, not that it managed to open the link, because its exit status is dropped below.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  // Reap it in the background; the browser outlives it.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}
#endif

bool ReadMeminfo(long long& kb) {
  std::ifstream in("/proc/meminfo");
  std::string key;
  long long value = 0;
  std::string unit;
  // Each pass takes three words, such as "MemAvailable:", a number and "kB". A line without a unit
  // would shift the words that follow, so the search relies on the wanted line coming before such
  // lines.
  while (in >> key >> value >> unit) {
    if (key == "MemAvailable:") {
      kb = value;
      return true;
    }
  }
  return false;
}

}  // namespace

void Application::Quit() {
  g_quit = true;
}
bool Application::quitRequested() {
  return g_quit;
}
void Application::ClearQuit() {
  g_quit = false;
}

bool Application::IsAllowedUrl(const std::string& url) {
  std::string lower;
  for (char c : url.substr(0, 16))
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool scheme = lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0 ||
                lower.rfind("market://", 0) == 0 || lower.rfind("file://", 0) == 0;
  if (!scheme) return false;
  // The unsigned type matters: UTF-8 bytes from 0x80 up would be negative in a signed char and
  // fail the test against 0x21.
  for (unsigned char c : url)
    if (c < 0x21 || c == 0x7f) return false;  // no spaces or control characters
  return true;
}

namespace {

// Tells the player a link did not open (outside the lock: the notice may show a toast).
void NoticeOpenFailed(const std::string& url) {
  std::function<void(const std::string&)> notice;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    notice = g_openFailed;
  }
  if (notice) notice(url);
}

}  // namespace

bool Application::OpenURL(const std::string& url) {
  if (!IsAllowedUrl(url)) {
    LogWarning("Refused to open the link \"" + url + "\"");
    NoticeOpenFailed(url);
    return false;
  }
  // True means the link was handed to the check, not that it opened; a later failure reaches the
  // player through the notice.
  GrownUpCheck::Ask(url);
  return true;
}

bool Application::OpenCheckedURL(const std::string& url) {
  std::function<bool(const std::string&)> opener;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Recorded before the opener runs, so an attempt that fails is counted and remembered too.
    g_lastUrl = url;
    ++g_opened;
    opener = g_opener;
  }
  // Called without the lock, since g_mutex is not recursive and an opener that reads lastOpenedUrl
  // would otherwise deadlock.
  bool ok = opener ? opener(url) : XdgOpen(url);
  if (!ok) {
    LogWarning("Could not open the link \"" + url + "\"");
    NoticeOpenFailed(url);
  }
  return ok;
}

void Application::SetOpenFailedNotice(std::function<void(const std::string& url)> notice) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_openFailed = std::move(notice);
}

void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_opener = std::move(opener);
}

std::string Application::lastOpenedUrl() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lastUrl;
}

int Application::openedCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_opened;
}

std::string Application::identifier() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_identifier;
}

void Application::SetIdentifier(const std::string& id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_identifier = id;
}

bool Application::AvailableMemoryKb(long long& kb) {
  std::function<bool(long long&)> reader;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    reader = g_memoryReader;
  }
  return reader ? reader(kb) : ReadMeminfo(kb);
}

void Application::SetMemoryReader(std::function<bool(long long&)> reader) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_memoryReader = std::move(reader);
}

int Application::SystemRamMb() {
  int over = g_ramOverride.load();
  return over > 0 ? over : SDL_GetSystemRAM();
}

void Application::SetSystemRamMb(int mb) {
  g_ramOverride = mb;
}

void Application::SetScreenSleep(bool allowed) {
  g_screenSleep = allowed;
}

bool Application::screenSleepAllowed() {
  return g_screenSleep;
}

void Application::NotifyPaused(bool paused) {
  // Repeated reports of the same state stop here, so listeners hear changes only. The new state is
  // stored before they run, and paused() already agrees with their argument.
  if (paused == g_paused) return;
  g_paused = paused;
  Log(paused ? "Application paused" : "Application resumed");
  // A copy: a listener may unsubscribe itself.
  auto listeners = g_focusListeners;
  // As the loop walks the copy, a listener removed by an earlier one in this round is still called
  // once more; its owner must still be alive then.
  for (auto& [owner, fn] : listeners)
    if (fn) fn(paused);
}

bool Application::paused() {
  return g_paused;
}

void Application::SubscribeFocus(const void* owner, std::function<void(bool)> fn) {
  // One listener per owner: subscribing again replaces the old function and moves the owner to the
  // end of the calling order.
  UnsubscribeFocus(owner);
  g_focusListeners.emplace_back(owner, std::move(fn));
}

void Application::UnsubscribeFocus(const void* owner) {
  std::erase_if(g_focusListeners, [owner](const auto& p) { return p.first == owner; });
}

}  // namespace hv
