// The runner's table of commands and expectations, and the parsers their handlers share.

#include "engine/scripting/ScriptContext.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <ostream>

namespace hv {

namespace {

// One map per kind, indexed by the enum's value, so a new Kind needs a larger array. Names clash
// only within a kind: `log` and `scene` are each both a command and an expectation.
struct Tables {
  // A std::map keeps entries at fixed addresses and in name order. The lookups hand out pointers
  // into it, which stay valid until that entry is removed.
  std::map<std::string, ScriptEntry> byKind[3];
  std::vector<std::pair<ScriptEntry::Kind, std::string>> clashes;  // second registrations
};

// Built on first use, so registrations made during static initialisation work in whatever order
// the source files are initialised.
Tables& Table() {
  static Tables tables;
  return tables;
}

const char* KindName(ScriptEntry::Kind kind) {
  switch (kind) {
    case ScriptEntry::Kind::Command:
      return "command";
    case ScriptEntry::Kind::Expectation:
      return "expectation";
    case ScriptEntry::Kind::ObjectExpectation:
      return "object expectation";
  }
  return "entry";
}

bool Add(ScriptEntry entry) {
  auto& table = Table().byKind[static_cast<int>(entry.kind)];
  if (table.contains(entry.name)) {
    // The first one is kept; the runner will not start until the clash is mended.
    Table().clashes.emplace_back(entry.kind, entry.name);
    return false;
  }
  // Copied out first, so the key does not depend on the entry that the same call moves from.
  std::string name = entry.name;
  table.emplace(name, std::move(entry));
  return true;
}

ScriptUsage AnyArgs(const std::string& usage) {
  return {usage, 0, -1};
}

}  // namespace

// A negative maxArgs means no upper limit. Handlers index their arguments on the strength of this
// check, so it has to run before them.
void ScriptEntry::CheckArgs(const Args& args) const {
  int n = static_cast<int>(args.size());
  if (n < usage.minArgs || (usage.maxArgs >= 0 && n > usage.maxArgs))
    throw ScriptError("usage: " + usage.usage);
}

bool RegisterScriptCommand(const std::string& name, ScriptUsage usage, CommandFn fn) {
  ScriptEntry e;
  e.kind = ScriptEntry::Kind::Command;
  e.name = name;
  e.usage = std::move(usage);
  e.command = std::move(fn);
  return Add(std::move(e));
}

bool RegisterExpectation(const std::string& property, ScriptUsage usage, ExpectFn fn) {
  ScriptEntry e;
  e.kind = ScriptEntry::Kind::ObjectExpectation;
  e.name = property;
  e.usage = std::move(usage);
  e.expect = std::move(fn);
  return Add(std::move(e));
}

bool RegisterGlobalExpectation(const std::string& word, ScriptUsage usage, CommandFn fn) {
  ScriptEntry e;
  e.kind = ScriptEntry::Kind::Expectation;
  e.name = word;
  e.usage = std::move(usage);
  e.command = std::move(fn);
  return Add(std::move(e));
}

bool RegisterScriptCommand(const std::string& name, CommandFn fn) {
  return RegisterScriptCommand(name, AnyArgs(name + " ..."), std::move(fn));
}

bool RegisterExpectation(const std::string& property, ExpectFn fn) {
  return RegisterExpectation(property, AnyArgs("expect PATH " + property + " ..."), std::move(fn));
}

bool RegisterGlobalExpectation(const std::string& word, CommandFn fn) {
  return RegisterGlobalExpectation(word, AnyArgs("expect " + word + " ..."), std::move(fn));
}

// Gives a pointer into the table, owned by the table, or nullptr for an unknown name.
const ScriptEntry* FindScriptEntry(ScriptEntry::Kind kind, const std::string& name) {
  auto& table = Table().byKind[static_cast<int>(kind)];
  auto it = table.find(name);
  return it == table.end() ? nullptr : &it->second;
}

// Walks the maps in the order of the Kind values, and each map is sorted by name, which gives the
// listing its fixed order.
std::vector<const ScriptEntry*> ScriptEntries() {
  std::vector<const ScriptEntry*> out;
  for (auto& table : Table().byKind)
    for (auto& [name, entry] : table) out.push_back(&entry);
  return out;
}

// Undoes one registration per call. After `press` was registered twice, the first call drops the
// recorded clash and leaves the original entry working; the second call erases that entry.
bool RemoveScriptEntry(ScriptEntry::Kind kind, const std::string& name) {
  auto& clashes = Table().clashes;
  for (auto it = clashes.rbegin(); it != clashes.rend(); ++it)
    if (it->first == kind && it->second == name) {
      // erase needs a forward iterator, and base() of a reverse iterator points one past its
      // element, so stepping on by one first hits the element itself.
      clashes.erase(std::next(it).base());
      return true;
    }
  return Table().byKind[static_cast<int>(kind)].erase(name) > 0;
}

std::vector<std::string> ScriptTableProblems() {
  std::vector<std::string> out;
  for (const auto& [kind, name] : Table().clashes)
    out.push_back(std::string(KindName(kind)) + " '" + name + "' registered twice");
  return out;
}

void ListScriptEntries(std::ostream& out) {
  for (const ScriptEntry* e : ScriptEntries())
    out << KindName(e->kind) << "\t" << e->name << "\t" << e->usage.usage << "\n";
}

const CommandFn* FindScriptCommand(const std::string& name) {
  const ScriptEntry* e = FindScriptEntry(ScriptEntry::Kind::Command, name);
  return e ? &e->command : nullptr;
}

const ExpectFn* FindExpectation(const std::string& property) {
  const ScriptEntry* e = FindScriptEntry(ScriptEntry::Kind::ObjectExpectation, property);
  return e ? &e->expect : nullptr;
}

const CommandFn* FindGlobalExpectation(const std::string& word) {
  const ScriptEntry* e = FindScriptEntry(ScriptEntry::Kind::Expectation, word);
  return e ? &e->command : nullptr;
}

// The accepted words are matched exactly, so True or an empty word is an error and not false.
bool ParseBool(const std::string& s) {
  if (s == "true" || s == "1" || s == "yes") return true;
  if (s == "false" || s == "0" || s == "no") return false;
  throw ScriptError("expected true or false, got '" + s + "'");
}

float ParseFloat(const std::string& s) {
  // strtof rather than from_chars: the browser toolchain's library has no float from_chars.
  char* end = nullptr;
  // strtof would skip leading blanks, so those and the empty word are sorted out beforehand. end
  // then stays null and the check below refuses them.
  float v = s.empty() || std::isspace(static_cast<unsigned char>(s[0]))
                ? NAN
                : std::strtof(s.c_str(), &end);
  // The whole word must be used up, which refuses 5x. The finite test refuses inf and nan, and
  // also 1e999, which overflows to infinity.
  if (end != s.c_str() + s.size() || !std::isfinite(v))
    throw ScriptError("expected a number, got '" + s + "'");
  return v;
}

// from_chars takes neither blanks nor a leading plus. 3.0 fails because reading stops at the
// point, and a number too large for an int comes back as an error code.
int ParseInt(const std::string& s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size())
    throw ScriptError("expected a whole number, got '" + s + "'");
  return v;
}

// Negative zero passes, since -0 is not less than 0.
float ParseNonNegative(const std::string& s) {
  float v = ParseFloat(s);
  if (v < 0) throw ScriptError("expected a number of 0 or more, got '" + s + "'");
  return v;
}

int ParseCount(const std::string& s) {
  int v = ParseInt(s);
  if (v < 0) throw ScriptError("expected a whole number of 0 or more, got '" + s + "'");
  return v;
}

}  // namespace hv
