#pragma once
// What went wrong while loading scene data, prefabs, animation clips or the
// build order. Every loading-side function reports through this one type:
// field readers return it, loaders return it, and an empty value means the
// data loaded. Messages are located as far as the reporter knows
// ("file: Object/Path: Type.field: what"); callers that know more put their
// part in front with Locate.

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hv {

class LoadErrors {
 public:
  using value_type = std::string;
  using const_iterator = std::vector<std::string>::const_iterator;

  LoadErrors() = default;
  /// One message; lets a field reader `return "expected a bool";`.
  LoadErrors(std::string message) { messages_.push_back(std::move(message)); }
  LoadErrors(const char* message) : LoadErrors(std::string(message)) {}

  /// True when nothing went wrong.
  bool ok() const { return messages_.empty(); }
  bool empty() const { return messages_.empty(); }
  size_t size() const { return messages_.size(); }

  void Add(std::string message) { messages_.push_back(std::move(message)); }
  /// Appends another report's messages after these.
  void Append(LoadErrors more) {
    if (messages_.empty()) {
      messages_ = std::move(more.messages_);
      return;
    }
    for (auto& m : more.messages_) messages_.push_back(std::move(m));
  }
  /// Puts "where: " in front of every message.
  LoadErrors& Locate(std::string_view where) {
    for (auto& m : messages_) {
      std::string located(where);
      located += ": ";
      located += m;
      m = std::move(located);
    }
    return *this;
  }

  /// The first message, or "" when there is none.
  const std::string& front() const {
    static const std::string none;
    return messages_.empty() ? none : messages_.front();
  }
  const std::string& operator[](size_t i) const { return messages_[i]; }
  const std::vector<std::string>& messages() const { return messages_; }
  const_iterator begin() const { return messages_.begin(); }
  const_iterator end() const { return messages_.end(); }
  /// Every message, one a line.
  std::string Joined() const {
    std::string out;
    for (const auto& m : messages_) {
      if (!out.empty()) out += '\n';
      out += m;
    }
    return out;
  }

  /// A report equals a text when its messages, one a line, are that text ("" when it loaded).
  friend bool operator==(const LoadErrors& e, std::string_view text) { return e.Joined() == text; }
  friend std::ostream& operator<<(std::ostream& os, const LoadErrors& e) {
    return os << e.Joined();
  }

 private:
  std::vector<std::string> messages_;
};

}  // namespace hv
