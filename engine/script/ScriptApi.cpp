/*
 * Keeps maps from name to handler for commands, object expectations and global expectations, and
 * turns script words into typed values. Registering stores a handler under its name, and finding
 * hands back a pointer into the same map, or nullptr for an unknown name. The parsers accept a
 * word only as a whole and otherwise throw ScriptError quoting it.
 */
#include "engine/script/ScriptApi.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>

namespace hv {

namespace {

template <class Fn>
std::map<std::string, Fn>& Table() {
  // Built on first call, so a registration made while another file's statics are initialised still
  // finds a live map.
  static std::map<std::string, Fn> table;
  return table;
}

// Global expectations share CommandFn with commands, so they get their own table.
std::map<std::string, CommandFn>& GlobalExpectations() {
  static std::map<std::string, CommandFn> table;
  return table;
}

}  // namespace

bool RegisterScriptCommand(const std::string& name, CommandFn fn) {
  Table<CommandFn>()[name] = std::move(fn);
  return true;
}

bool RegisterExpectation(const std::string& property, ExpectFn fn) {
  Table<ExpectFn>()[property] = std::move(fn);
  return true;
}

bool RegisterGlobalExpectation(const std::string& word, CommandFn fn) {
  GlobalExpectations()[word] = std::move(fn);
  return true;
}

// The pointer stays valid while other names are added, since std::map never moves its nodes.
const CommandFn* FindScriptCommand(const std::string& name) {
  auto& t = Table<CommandFn>();
  auto it = t.find(name);
  return it == t.end() ? nullptr : &it->second;
}

const ExpectFn* FindExpectation(const std::string& property) {
  auto& t = Table<ExpectFn>();
  auto it = t.find(property);
  return it == t.end() ? nullptr : &it->second;
}

const CommandFn* FindGlobalExpectation(const std::string& word) {
  auto& t = GlobalExpectations();
  auto it = t.find(word);
  return it == t.end() ? nullptr : &it->second;
}

bool ParseBool(const std::string& s) {
  if (s == "true" || s == "1" || s == "yes") return true;
  if (s == "false" || s == "0" || s == "no") return false;
  throw ScriptError("expected true or false, got '" + s + "'");
}

float ParseFloat(const std::string& s) {
  // strtof rather than from_chars: the browser toolchain's library has no float from_chars.
  char* end = nullptr;
  // strtof would skip leading blanks, so such words bypass it; end then stays null and the check
  // below throws.
  float v = s.empty() || std::isspace(static_cast<unsigned char>(s[0]))
                ? NAN
                : std::strtof(s.c_str(), &end);
  // "1.5x" stops short of the end and "1e99" overflows to infinity, so both are refused.
  if (end != s.c_str() + s.size() || !std::isfinite(v))
    throw ScriptError("expected a number, got '" + s + "'");
  return v;
}

int ParseInt(const std::string& s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // "12.5" stops at the point and "3000000000" is out of range for int; both throw.
  if (ec != std::errc() || end != s.data() + s.size())
    throw ScriptError("expected a whole number, got '" + s + "'");
  return v;
}

}  // namespace hv
