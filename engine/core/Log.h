#pragma once
// Engine log: levelled lines delivered to sinks. Thread-safe, since SDK
// callbacks may log from their own threads.

#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

enum class LogLevel { Info, Warning, Error };

/// One logged line.
struct LogEntry {
  LogLevel level;
  std::string text;
};

/// Process-wide log. Sinks receive every line at or above the threshold.
class Logger {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  /// The one logger of the process.
  static Logger& Get();

  /// Adds a sink; returns an id for RemoveSink.
  int AddSink(Sink sink);
  void RemoveSink(int id);
  /// Lines below this level are dropped (the console sink defaults to all).
  void SetEnabled(bool enabled);
  bool Enabled() const;
  void Write(LogLevel level, std::string_view text);

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<int, Sink>> sinks_;
  int nextId_ = 1;
  bool enabled_ = true;
};

void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);

/// Runs fn; an exception it throws is logged (its message, at level) and goes no further. The one
/// catch-and-log for game code whose handlers swallow and report their faults; returns false when
/// fn threw.
template <class Fn>
bool CatchAndLog(Fn&& fn, LogLevel level = LogLevel::Error) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    Logger::Get().Write(level, e.what());
  } catch (...) {
    Logger::Get().Write(level, "unknown error");
  }
  return false;
}

/// Collects log lines while it lives (tests and the scenario runner).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> Entries() const;
  /// True when some captured line equals text exactly.
  bool Contains(std::string_view text) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
  int sinkId_;
};

/// Writes lines to stderr with a level prefix.
void AddConsoleSink(LogLevel minimum = LogLevel::Info);

}  // namespace hv
