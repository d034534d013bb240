/*
 * Delivers log lines synchronously, on the calling thread, to the registered sinks in the order
 * they were added. The free functions pass through the single Logger, whose mutex guards the sink
 * list and the switch and stays held while sinks run. A sink must therefore not log or add or
 * remove sinks, since the mutex is not recursive.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace hv {

Logger& Logger::Get() {
  static Logger logger;
  return logger;
}

int Logger::AddSink(Sink sink) {
  std::lock_guard lock(mutex_);
  int id = nextId_++;
  sinks_.emplace_back(id, std::move(sink));
  return id;
}

void Logger::RemoveSink(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

// A single switch for all levels: lines written while it is off are dropped, not queued.
void Logger::SetEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
}

bool Logger::Enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void Logger::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  if (!enabled_) return;
  LogEntry entry{level, std::string(text)};
  for (auto& [id, sink] : sinks_) sink(entry);
}

void Log(std::string_view text) {
  Logger::Get().Write(LogLevel::Info, text);
}
void LogWarning(std::string_view text) {
  Logger::Get().Write(LogLevel::Warning, text);
}
void LogError(std::string_view text) {
  Logger::Get().Write(LogLevel::Error, text);
}

LogCapture::LogCapture() {
  sinkId_ = Logger::Get().AddSink([this](const LogEntry& e) {
    std::lock_guard lock(mutex_);
    entries_.push_back(e);
  });
}

// RemoveSink waits for a Write in progress, so no sink call can reach this object once its members
// start to be destroyed.
LogCapture::~LogCapture() {
  Logger::Get().RemoveSink(sinkId_);
}

std::vector<LogEntry> LogCapture::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

bool LogCapture::Contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const auto& e : entries_)
    if (e.text == text) return true;
  return false;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

// The sink's id is discarded, so it stays registered, and a second call prints lines twice.
void AddConsoleSink(LogLevel minimum) {
  Logger::Get().AddSink([minimum](const LogEntry& e) {
    if (e.level < minimum) return;
    const char* prefix = e.level == LogLevel::Error     ? "error: "
                         : e.level == LogLevel::Warning ? "warning: "
                                                        : "";
    std::fprintf(stderr, "%s%s\n", prefix, e.text.c_str());
  });
}

}  // namespace hv
