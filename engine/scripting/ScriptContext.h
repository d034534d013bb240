#pragma once
// Extension points of the scenario runner: each engine module adds its own
// commands and expectations next to its code. Engine modules include this
// header, which needs no engine context (the runner in engine/script drives
// the engine); game code may include engine/script/ScriptApi.h, which adds
// engine/Engine.h.
//
//   RegisterScriptCommand("press", {"press X Y", 2, 2}, [](ScriptContext& ctx, const Args& a) {
//     ...
//   });
//   RegisterExpectation("trigger", {"expect PATH trigger BOOL", 1, 1},
//                       [](ScriptContext& ctx, GameObject* go, const Args& a) {
//     ctx.Expect(ParseBool(a.at(0)) == collider->isTrigger, a.at(0), collider->isTrigger);
//   });
//
// The runner's own commands are registered the same way. The runner checks the argument count
// against the entry before calling it, and refuses to start when a name is registered twice;
// `harrowvale --list-commands` prints the table.

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace hv {

class Engine;

using Args = std::vector<std::string>;

/// A malformed script line (runner exit code 2).
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// An expectation that did not hold (runner exit code 1). what() is "expected ..., got ...".
class ExpectationFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What a command sees of the running scenario.
class ScriptContext {
 public:
  virtual ~ScriptContext() = default;
  virtual Engine& engine() = 0;
  virtual World& world() = 0;
  /// Advances n frames at the headless frame time.
  virtual void Frames(int n) = 0;
  /// Advances frame by frame until the given game... (real) seconds have passed.
  virtual void Wait(double seconds) = 0;
  virtual double FrameTime() const = 0;
  /// Object by path ("Root/Child"), active or not; throws ExpectationFailed when missing.
  virtual GameObject* Object(const std::string& path) = 0;
  /// Object by path or nullptr.
  virtual GameObject* TryObject(const std::string& path) = 0;
  /// Where a file named in the script goes (screenshots): relative names are taken from the
  /// output folder (--output-dir, else the working folder).
  virtual std::string OutputPath(const std::string& file) = 0;
  /// A path named in the script, relative to the script's folder.
  virtual std::string InputPath(const std::string& file) = 0;

  template <class A, class B>
  static void Expect(bool ok, const A& expected, const B& got) {
    if (ok) return;
    std::ostringstream os;
    os << "expected " << expected << ", got " << got;
    throw ExpectationFailed(os.str());
  }
};

using CommandFn = std::function<void(ScriptContext&, const Args&)>;
using ExpectFn = std::function<void(ScriptContext&, GameObject*, const Args&)>;

/// How an entry is written and how many words may follow its name (after the object's path and
/// the property for object expectations).
struct ScriptUsage {
  std::string usage;  ///< "press X Y", "expect PATH trigger BOOL"
  int minArgs = 0;
  int maxArgs = -1;  ///< -1: any number
};

/// One entry of the runner's table.
struct ScriptEntry {
  enum class Kind { Command, Expectation, ObjectExpectation };
  Kind kind = Kind::Command;
  std::string name;
  ScriptUsage usage;
  CommandFn command;  ///< commands and expectations
  ExpectFn expect;    ///< object expectations
  /// Throws ScriptError with the usage when args do not fit the counts.
  void CheckArgs(const Args& args) const;
};

/// A top-level command: NAME ARGS...
bool RegisterScriptCommand(const std::string& name, ScriptUsage usage, CommandFn fn);
/// An object expectation: expect PATH PROPERTY ARGS...
bool RegisterExpectation(const std::string& property, ScriptUsage usage, ExpectFn fn);
/// A non-object expectation: expect WORD ARGS... (log, pref, scene, sound...)
bool RegisterGlobalExpectation(const std::string& word, ScriptUsage usage, CommandFn fn);
/// The same without a usage (any number of arguments; the handler checks them).
bool RegisterScriptCommand(const std::string& name, CommandFn fn);
bool RegisterExpectation(const std::string& property, ExpectFn fn);
bool RegisterGlobalExpectation(const std::string& word, CommandFn fn);

/// The entry of a name, or nullptr.
const ScriptEntry* FindScriptEntry(ScriptEntry::Kind kind, const std::string& name);
/// Every entry, commands first, then expectations, then object expectations, each by name.
std::vector<const ScriptEntry*> ScriptEntries();
/// Names registered more than once ("command 'press' registered twice"); the runner refuses to
/// start while there are any.
std::vector<std::string> ScriptTableProblems();
/// Takes the latest registration of a name out again (tests that register their own): a second
/// registration, and so its clash, when there is one, else the entry; true when there was one.
bool RemoveScriptEntry(ScriptEntry::Kind kind, const std::string& name);
/// Writes the table, one "KIND NAME USAGE" line per entry (tab-separated).
void ListScriptEntries(std::ostream& out);

bool ParseBool(const std::string& s);
float ParseFloat(const std::string& s);
int ParseInt(const std::string& s);
/// A number of 0 or more (seconds, a time scale); a ScriptError otherwise.
float ParseNonNegative(const std::string& s);
/// A whole number of 0 or more (a count of frames); a ScriptError otherwise.
int ParseCount(const std::string& s);

const CommandFn* FindScriptCommand(const std::string& name);
const ExpectFn* FindExpectation(const std::string& property);
const CommandFn* FindGlobalExpectation(const std::string& word);

}  // namespace hv
