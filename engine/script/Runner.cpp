/*
 * Plays a text script against an engine and turns the outcome into an exit code. ParseScript
 * splits the whole text into words first; the runner then takes the lines in order, looks each
 * first word up in the shared script table and calls the handler found there, with `expect` lines
 * going through a second lookup. Handlers get the runner as their ScriptContext and report trouble
 * by throwing, and the exception's type decides between a failed and a broken run. The first
 * exception ends the run. The commands and expectations defined here enter the table during static
 * initialisation, before a script can be run.
 */
#include "engine/script/Runner.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/platform/GrownUpCheck.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneManager.h"

namespace hv {

// Scans each line one character at a time, with inWord telling an empty word from no word: `""`
// yields an empty argument, while two blanks in a row yield nothing. Lines left without words,
// blank or comment, are dropped, so a ScriptLine in the result has at least one word.
std::vector<ScriptLine> ParseScript(const std::string& text) {
  std::vector<ScriptLine> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Counted before the line is examined, so blank and comment lines keep the numbers in messages
    // in step with the file.
    ++number;
    ScriptLine line{number, {}};
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < raw.size(); ++i) {
      char c = raw[i];
      if (c == '"') {
        // A quoted string is one word; \" and \\ escape inside it.
        std::string quoted;
        size_t j = i + 1;
        bool closed = false;
        for (; j < raw.size(); ++j) {
          // A backslash is an escape just before a quote or another backslash. In front of other
          // characters it stays in the word, so "a\n" holds a backslash and an n.
          if (raw[j] == '\\' && j + 1 < raw.size() && (raw[j + 1] == '"' || raw[j + 1] == '\\')) {
            quoted += raw[++j];
          } else if (raw[j] == '"') {
            closed = true;
            break;
          } else {
            quoted += raw[j];
          }
        }
        if (!closed) throw ScriptError("line " + std::to_string(number) + ": unclosed string");
        // Quoted text joins whatever word it touches: a"b c"d becomes the single word ab cd.
        // Setting inWord even for empty quotes is what keeps an empty string as an argument.
        if (inWord) {
          word += quoted;
        } else {
          word = quoted;
          inWord = true;
        }
        // j stands on the closing quote, and the loop's ++i then steps past it.
        i = j;
      } else if (c == '#' && !inWord) {
        break;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        if (inWord) line.words.push_back(word);
        word.clear();
        inWord = false;
      } else {
        word += c;
        inWord = true;
      }
    }
    // The last word has no blank after it to end it, so it is stored here.
    if (inWord) line.words.push_back(word);
    if (!line.words.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

namespace {

// Field references in `set` resolve against every loaded scene.
class WorldPaths : public FieldContext {
 public:
  // Holds references to the context and the scene manager, so it must not outlive them; the
  // handlers below create one for the length of a single field read or write.
  explicit WorldPaths(ScriptContext& ctx, SceneManager& scenes) : ctx_(ctx), scenes_(scenes) {}
  GameObject* ResolvePath(const std::string& path) override { return ctx_.TryObject(path); }
  LoadErrors ResolvePrefab(const std::string& name, GameObject*& out) override {
    LoadErrors errors = scenes_.prefabs().Get(name, out);
    if (errors.ok()) return errors;
    // Passes on just the first error, so a bad prefab name adds one message to the field's own
    // errors.
    return errors.front();
  }

 private:
  ScriptContext& ctx_;
  SceneManager& scenes_;
};

// A script value as JSON: numbers, true/false, [..] and {..} as such, anything else a string.
json ValueOf(const std::string& word) {
  // Guards front(), which must not be called on an empty string.
  if (word.empty()) return word;
  char c = word.front();
  if (c == '[' || c == '{' || c == '-' || (c >= '0' && c <= '9') || word == "true" ||
      word == "false" || word == "null") {
    // A word that merely looks like JSON, such as 3rd or a lone -, fails to parse and falls
    // through to the plain string below. Quotes are already gone by now, so a script's "5" and 5
    // both become the number 5.
    try {
      return json::parse(word);
    } catch (const json::exception&) {
    }
  }
  return word;
}

// Numbers match within an absolute 0.0001, also inside nested arrays: [1, 2] equals [1.00005, 2].
// Other kinds, objects included, go to ==, so numbers inside an object get no tolerance.
bool SameValue(const json& want, const json& got) {
  if (want.is_number() && got.is_number())
    return std::fabs(want.get<double>() - got.get<double>()) <= 1e-4;
  if (want.is_array() && got.is_array()) {
    if (want.size() != got.size()) return false;
    for (size_t i = 0; i < want.size(); ++i)
      if (!SameValue(want[i], got[i])) return false;
    return true;
  }
  return want == got;
}

// A string is shown without JSON quotes, so that it can be compared with a script word and read
// well in messages.
std::string Show(const json& j) {
  return j.is_string() ? j.get<std::string>() : j.dump();
}

// Borrowed pointers to the component, its type and the field; nothing here is owned.
struct FieldTarget {
  Component* component;
  const TypeInfo* type;
  const FieldInfo* field;
};

// "Type.member" on an object: a script's mistake is a ScriptError, a missing component a failed
// expectation.
MemberRef FindMember(GameObject* go, const std::string& typeAndMember, bool wantField) {
  MemberRef m = Resolve(go, typeAndMember);
  // Without a dot, find gives npos: typeName becomes the whole text, and npos + 1 wraps to 0, so
  // member does too.
  std::string typeName = typeAndMember.substr(0, typeAndMember.find('.'));
  std::string member = typeAndMember.substr(typeAndMember.find('.') + 1);
  switch (m.status) {
    case MemberRef::Status::Found:
      break;
    case MemberRef::Status::BadName:
      throw ScriptError(wantField ? "expected Component.field, got '" + typeAndMember + "'"
                                  : "expected Component.Operation, got '" + typeAndMember + "'");
    case MemberRef::Status::UnknownType:
      throw ScriptError(m.error);
    case MemberRef::Status::UnknownMember:
      break;
    // The object lacks the component. If the type does have a member of the wanted kind, the
    // script is well written and the game's state is at fault, so this counts as a failed
    // expectation. Otherwise the checks below report the wrong name as a script mistake.
    case MemberRef::Status::NoComponent:
      if ((wantField && m.field) || (!wantField && m.op))
        throw ExpectationFailed("expected '" + go->Path() + "' to have " + typeName + ", got none");
      break;
  }
  // Found alone is not enough: naming an operation where a field is wanted, or the reverse, ends
  // here. After these two checks the caller can use m.field or m.op without testing it.
  if (wantField && !m.field) throw ScriptError("no field '" + member + "' on " + typeName);
  if (!wantField && !m.op) throw ScriptError("no operation '" + member + "' on " + typeName);
  return m;
}

FieldTarget FindField(GameObject* go, const std::string& typeAndField) {
  MemberRef m = FindMember(go, typeAndField, true);
  return {m.component, m.type, m.field};
}

// A script word as the JSON value an operation of this kind converts from.
json ArgWord(OpInfo::Arg kind, const std::string& word) {
  switch (kind) {
    case OpInfo::Arg::String:
      return word;
    case OpInfo::Arg::Object:
      return word == "null" ? json(nullptr) : json(word);
    default:
      return ValueOf(word);
  }
}

// The tolerance is an optional last argument; index is where it would stand, and fallback applies
// when the script leaves it out.
float Tolerance(const Args& a, size_t index, float fallback) {
  return a.size() > index ? ParseFloat(a[index]) : fallback;
}

std::string Vec(float x, float y) {
  std::ostringstream os;
  os << "(" << x << ", " << y << ")";
  return os.str();
}

// Signed shortest turn from a to b in degrees, between -180 and 180. From 350 to 10, fmod gives
// -340, and adding 360 makes it 20. From 10 to 350 it gives 340, which becomes -20.
float DeltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// A scene file that did not load: every error is printed, one per line.
struct SceneDataError : std::runtime_error {
  explicit SceneDataError(LoadErrors e)
      : std::runtime_error("bad scene data"), errors(std::move(e)) {}
  LoadErrors errors;
};

// The runner: a ScriptContext over one engine. Its own commands are entries of the same table
// as the modules' (registered below).
class Runner : public ScriptContext {
 public:
  // Keeps a reference to the engine, which must outlive the runner.
  Runner(Engine& engine, std::filesystem::path script, std::filesystem::path outputDir)
      : engine_(engine), script_(std::move(script)), outputDir_(std::move(outputDir)) {}

  Engine& engine() override { return engine_; }
  World& world() override { return engine_.world(); }
  void Frames(int n) override {
    for (int i = 0; i < n; ++i) engine_.Frame(FrameTime());
  }
  // Rounds up to whole frames, so a wait never ends early by a noticeable amount. With a frame
  // time of 0.02, 0.05 seconds is 2.5 frames and runs 3. The time scale plays no part in the
  // count.
  void Wait(double seconds) override {
    // The small subtraction absorbs rounding error. 0.1 read as a float is slightly more than 0.1,
    // so at 0.02 per frame the quotient lands just above 5, and ceil alone would run a sixth
    // frame.
    double n = std::ceil(seconds / FrameTime() - 1e-6);
    // More frames than a count holds is a script's mistake, not a run of some billion frames.
    if (!(n <= std::numeric_limits<int>::max()))
      throw ScriptError(
          "expected a wait of at most " +
          std::to_string(static_cast<long long>(std::numeric_limits<int>::max() * FrameTime())) +
          " seconds");
    // The comparison above is written as a negation so that NaN is refused too, which leaves a
    // number that fits an int. Zero or negative seconds run no frame.
    Frames(std::max(static_cast<int>(n), 0));
  }
  double FrameTime() const override { return engine_.options().frameTime; }
  GameObject* TryObject(const std::string& path) override {
    return engine_.world().FindNamed(path);
  }
  // For handlers that need the object: a missing one counts as a failed expectation, not as a
  // script mistake, so it gives a different exit code from a mistyped command.
  GameObject* Object(const std::string& path) override {
    GameObject* go = TryObject(path);
    if (!go) throw ExpectationFailed("expected an object at '" + path + "', got none");
    return go;
  }
  // Relative names start at the script's own folder, so a script finds its files whatever the
  // working folder is.
  std::string InputPath(const std::string& file) override {
    std::filesystem::path p = file;
    return p.is_absolute() ? file : (script_.parent_path() / p).string();
  }
  std::string OutputPath(const std::string& file) override {
    std::filesystem::path p = file;
    if (p.is_absolute()) return file;
    return (outputDir_.empty() ? std::filesystem::current_path() / p : outputDir_ / p).string();
  }

  // Returns a ScenarioResult. Only ExpectationFailed gives kScenarioFailed; a table clash, an
  // unreadable file, bad quoting and other exceptions all give kScenarioBroken.
  int Run(std::ostream& err) {
    std::string label = script_.filename().string();
    // Checked before the script is opened: with a name registered twice, a line might run a
    // different handler from the one its writer meant.
    if (auto problems = ScriptTableProblems(); !problems.empty()) {
      for (const auto& p : problems) err << "script commands: " << p << "\n";
      return kScenarioBroken;
    }
    std::ifstream in(script_, std::ios::binary);
    if (!in) {
      err << label << ": cannot open the script\n";
      return kScenarioBroken;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ScriptLine> lines;
    // The whole text is parsed before the first command runs, so an unclosed string on the last
    // line stops the run before the engine is touched. The message already names its line, so none
    // is added here.
    try {
      lines = ParseScript(text.str());
    } catch (const ScriptError& e) {
      err << label << ":" << e.what() << "\n";
      return kScenarioBroken;
    }
    // The first exception ends the run, as later lines depend on the state earlier ones left. The
    // std::exception handler has to stay last, since it would also catch the three types above it.
    for (const auto& line : lines) {
      try {
        Execute(line.words);
      } catch (const ExpectationFailed& e) {
        err << label << ":" << line.number << ": " << e.what() << "\n";
        return kScenarioFailed;
      } catch (const SceneDataError& e) {
        err << label << ":" << line.number << ": bad scene data\n";
        for (const auto& msg : e.errors) err << "  " << msg << "\n";
        return kScenarioBroken;
      } catch (const ScriptError& e) {
        err << label << ":" << line.number << ": " << e.what() << "\n";
        return kScenarioBroken;
      } catch (const std::exception& e) {
        err << label << ":" << line.number << ": " << e.what() << "\n";
        return kScenarioBroken;
      }
    }
    return kScenarioPassed;
  }

  // ---- what the built-in entries use ----

  void Execute(const std::vector<std::string>& words) {
    const std::string& cmd = words.front();
    Args a(words.begin() + 1, words.end());
    const ScriptEntry* e = FindScriptEntry(ScriptEntry::Kind::Command, cmd);
    if (!e) throw ScriptError("unknown command '" + cmd + "'");
    e->CheckArgs(a);
    e->command(*this, a);
  }

  // expect WORD ARGS... or expect PATH PROPERTY ARGS...
  void Expectation(const Args& a) {
    if (const ScriptEntry* e = FindScriptEntry(ScriptEntry::Kind::Expectation, a[0])) {
      Args rest(a.begin() + 1, a.end());
      e->CheckArgs(rest);
      e->command(*this, rest);
      return;
    }
    if (a.size() < 2) throw ScriptError("usage: expect PATH PROPERTY ...");
    const ScriptEntry* e = FindScriptEntry(ScriptEntry::Kind::ObjectExpectation, a[1]);
    if (!e) throw ScriptError("unknown expectation '" + a[1] + "'");
    Args args(a.begin() + 2, a.end());
    e->CheckArgs(args);
    // Remembered because an expectation handler gets the object and not its path, and for a
    // missing object there is nothing to ask for a name.
    path_ = a[0];
    // "exists" is the one expectation that holds for a missing object.
    GameObject* go = a[1] == "exists" ? TryObject(a[0]) : Object(a[0]);
    e->expect(*this, go, args);
  }

  const std::string& ExpectedPath() const { return path_; }

  // Runs in stages: the object, the operation on it, then the argument, so that the first wrong
  // part is the one reported. Without a third word the argument is converted from JSON null.
  void Call(const Args& a) {
    GameObject* go = Object(a[0]);
    MemberRef m = FindMember(go, a[1], false);
    OpArg arg;
    json value = a.size() > 2 ? ArgWord(m.op->arg, a[2]) : json(nullptr);
    // A missing object named as the argument fails like any missing object of the script.
    auto find = [this](const std::string& path) { return Object(path); };
    // ConvertOpArg reports a problem as text, and an empty text means arg is filled in. The find
    // callback can throw ExpectationFailed itself, which leaves Call directly.
    if (auto e = ConvertOpArg(*m.op, value, find, arg); !e.empty())
      throw ScriptError(m.op->name + " " + e);
    engine_.world().SafeCall(m.component, m.op->name.c_str(),
                             [&] { m.op->call(*m.component, arg); });
  }

  // Finds out the stored type by probing, int first, then float, then string, reading each with a
  // default that would be an unlikely stored value.
  std::string PrefText(const std::string& key) {
    PreferenceStore& prefs = engine_.prefs();
    if (!prefs.HasKey(key)) return "(none)";
    int i = prefs.GetInt(key, INT_MIN);
    // INT_MIN coming back may be the default or the stored number. Asking again with 0 as the
    // default settles it: only a stored INT_MIN comes back as INT_MIN both times.
    if (i != INT_MIN || prefs.GetInt(key, 0) == INT_MIN) return std::to_string(i);
    float f = prefs.GetFloat(key, std::numeric_limits<float>::quiet_NaN());
    if (!std::isnan(f)) return json(f).dump();
    return prefs.GetString(key);
  }

  // Finds a log line from the cursor on; a hit moves the cursor past it.
  void ExpectLog(const std::string& text, bool contains) {
    auto entries = capture_.Entries();
    for (size_t i = logCursor_; i < entries.size(); ++i) {
      bool hit =
          contains ? entries[i].text.find(text) != std::string::npos : entries[i].text == text;
      if (hit) {
        logCursor_ = i + 1;
        return;
      }
    }
    // Lists just the lines from the cursor on, the ones that were searched; a miss leaves the
    // cursor where it was.
    std::string got = "(no new log line)";
    if (logCursor_ < entries.size()) {
      got = "";
      for (size_t i = logCursor_; i < entries.size(); ++i)
        got += (got.empty() ? "\"" : ", \"") + entries[i].text + "\"";
    }
    throw ExpectationFailed("expected log \"" + text + "\", got " + got);
  }

  // No error line since the script started.
  void ExpectNoErrors() {
    for (const LogEntry& e : capture_.Entries())
      if (e.level == LogLevel::Error)
        throw ExpectationFailed("expected no error line, got \"" + e.text + "\"");
  }

  // Looks from the cursor on for an exact match and does not move the cursor. Lines before the
  // last `expect log` hit are not considered.
  void ExpectNoLog(const std::string& text) {
    auto entries = capture_.Entries();
    for (size_t i = logCursor_; i < entries.size(); ++i)
      if (entries[i].text == text)
        throw ExpectationFailed("expected no log \"" + text + "\", got it");
  }

 private:
  Engine& engine_;
  std::filesystem::path script_;
  std::filesystem::path outputDir_;
  LogCapture capture_;
  // Index into the captured entries of the first line that no log expectation has passed yet.
  size_t logCursor_ = 0;
  std::string path_;
};

// The cast is unchecked and holds only when the context really is a Runner. Execute and
// Expectation meet that by passing *this.
Runner& Self(ScriptContext& ctx) {
  return static_cast<Runner&>(ctx);
}

// The runner's own commands and expectations.
bool RegisterBuiltins() {
  RegisterScriptCommand(
      "scene", {"scene NAME|INDEX|FILE.json", 1, 1}, [](ScriptContext& ctx, const Args& a) {
        std::string target = a[0];
        // File names are resolved against the script's folder; a scene name or index goes to the
        // scene manager unchanged.
        if (target.ends_with(".json")) target = ctx.InputPath(target);
        if (LoadErrors errors = ctx.engine().scenes().LoadNow(target); !errors.ok())
          throw SceneDataError(errors);
      });
  RegisterScriptCommand("frames", {"frames N", 1, 1},
                        [](ScriptContext& ctx, const Args& a) { ctx.Frames(ParseCount(a[0])); });
  RegisterScriptCommand("wait", {"wait SECONDS", 1, 1}, [](ScriptContext& ctx, const Args& a) {
    ctx.Wait(ParseNonNegative(a[0]));
  });
  RegisterScriptCommand("timescale", {"timescale X", 1, 1}, [](ScriptContext& ctx, const Args& a) {
    ctx.world().time().timeScale = ParseNonNegative(a[0]);
  });
  RegisterScriptCommand("call", {"call PATH Component.Operation [ARG]", 2, 3},
                        [](ScriptContext& ctx, const Args& a) { Self(ctx).Call(a); });
  RegisterScriptCommand("set", {"set PATH Component.field VALUE", 3, 3},
                        [](ScriptContext& ctx, const Args& a) {
                          FieldTarget t = FindField(ctx.Object(a[0]), a[1]);
                          // Lets the value name objects by path and prefabs by name while the
                          // field is read from JSON.
                          WorldPaths paths(ctx, ctx.engine().scenes());
                          LoadErrors e = t.field->read(*t.component, ValueOf(a[2]), paths);
                          if (!e.ok()) throw ScriptError(a[1] + ": " + e.Joined());
                        });
  RegisterScriptCommand("setpref", {"setpref KEY VALUE", 2, 2},
                        [](ScriptContext& ctx, const Args& a) {
                          json v = ValueOf(a[1]);
                          PreferenceStore& prefs = ctx.engine().prefs();
                          int i;
                          float f;
                          // Order matters: whole numbers try int first, and one that ReadInt
                          // refuses goes on to float, as decimals do. A number that fits neither
                          // is an error. Words that are not numbers, true and [1] among them, are
                          // stored as the text written in the script.
                          if (v.is_number_integer() && ReadInt(v, i))
                            prefs.SetInt(a[0], i);
                          else if (v.is_number() && ReadFloat(v, f))
                            prefs.SetFloat(a[0], f);
                          else if (v.is_number())
                            throw ScriptError("setpref: " + a[1] + " is out of range");
                          else
                            prefs.SetString(a[0], a[1]);
                        });
  // In the window, the player takes over here; headless there is nobody to hand over to.
  RegisterScriptCommand("play", {"play", 0, 0}, [](ScriptContext& ctx, const Args&) {
    if (ctx.engine().handOver) ctx.engine().handOver();
  });
  // Writes a marker into the log, handy when reading a failed run.
  RegisterScriptCommand("log", {"log \"TEXT\"", 1, 1},
                        [](ScriptContext&, const Args& a) { Log(a[0]); });
  RegisterScriptCommand("expect", {"expect ...", 1, -1},
                        [](ScriptContext& ctx, const Args& a) { Self(ctx).Expectation(a); });

  RegisterGlobalExpectation(
      "log", {"expect log \"TEXT\"", 1, 1},
      [](ScriptContext& ctx, const Args& a) { Self(ctx).ExpectLog(a[0], false); });
  RegisterGlobalExpectation(
      "log-contains", {"expect log-contains \"TEXT\"", 1, 1},
      [](ScriptContext& ctx, const Args& a) { Self(ctx).ExpectLog(a[0], true); });
  RegisterGlobalExpectation("no-log", {"expect no-log \"TEXT\"", 1, 1},
                            [](ScriptContext& ctx, const Args& a) { Self(ctx).ExpectNoLog(a[0]); });
  RegisterGlobalExpectation("no-errors", {"expect no-errors", 0, 0},
                            [](ScriptContext& ctx, const Args&) { Self(ctx).ExpectNoErrors(); });
  RegisterGlobalExpectation(
      "pref", {"expect pref KEY VALUE", 2, 2}, [](ScriptContext& ctx, const Args& a) {
        // Both sides go from text through ValueOf, so the stored type is not checked: a stored
        // float 5.0 satisfies `expect pref KEY 5`. A missing key fails whatever value is expected.
        std::string got = Self(ctx).PrefText(a[0]);
        json want = ValueOf(a[1]);
        json gotValue = ValueOf(got);
        ScriptContext::Expect(got != "(none)" && (SameValue(want, gotValue) || got == a[1]), a[1],
                              got);
      });
  RegisterGlobalExpectation(
      "no-pref", {"expect no-pref KEY", 1, 1}, [](ScriptContext& ctx, const Args& a) {
        ScriptContext::Expect(!ctx.engine().prefs().HasKey(a[0]), "no value for " + a[0],
                              Self(ctx).PrefText(a[0]));
      });
  RegisterGlobalExpectation("scene", {"expect scene NAME", 1, 1},
                            [](ScriptContext& ctx, const Args& a) {
                              std::string got = ctx.engine().scenes().activeSceneName();
                              ScriptContext::Expect(got == a[0], "scene " + a[0], "scene " + got);
                            });
  RegisterGlobalExpectation(
      "count", {"expect count TAG N", 2, 2}, [](ScriptContext& ctx, const Args& a) {
        int n = static_cast<int>(ctx.world().FindGameObjectsWithTag(a[0]).size());
        ScriptContext::Expect(n == ParseInt(a[1]), a[1] + " active objects tagged " + a[0], n);
      });

  // The one handler here that must cope with a null go; for the others Expectation has already
  // thrown.
  RegisterExpectation("exists", {"expect PATH exists BOOL", 1, 1},
                      [](ScriptContext& ctx, GameObject* go, const Args& a) {
                        bool want = ParseBool(a[0]);
                        const std::string& path = Self(ctx).ExpectedPath();
                        ScriptContext::Expect(want == (go != nullptr),
                                              path + (want ? " to exist" : " not to exist"),
                                              go ? "it exists" : "none");
                      });
  // Builds both handlers from one body: activeSelf() asks about the object's own flag,
  // activeInHierarchy() also takes its parents into account.
  auto active = [](bool self) {
    return [self](ScriptContext&, GameObject* go, const Args& a) {
      bool got = self ? go->activeSelf() : go->activeInHierarchy();
      ScriptContext::Expect(ParseBool(a[0]) == got, a[0], got ? "true" : "false");
    };
  };
  RegisterExpectation("active", {"expect PATH active BOOL", 1, 1}, active(false));
  RegisterExpectation("active-self", {"expect PATH active-self BOOL", 1, 1}, active(true));
  // Position and scale compare x and y within a tolerance; all four read the transform's
  // registered fields.
  auto pose = [](const char* prop, const FieldInfo* PoseFields::*field) {
    return [prop, field](ScriptContext&, GameObject* go, const Args& a) {
      Vector3 v = (PoseFields::Get().*field)->getVector3(*go->transform());
      float x = ParseFloat(a[0]), y = ParseFloat(a[1]);
      float tol = Tolerance(a, 2, 0.01f);
      // Each axis is compared on its own and the limit itself still passes; z is not looked at.
      ScriptContext::Expect(std::fabs(v.x - x) <= tol && std::fabs(v.y - y) <= tol,
                            std::string(prop) + " " + Vec(x, y), Vec(v.x, v.y));
    };
  };
  RegisterExpectation("position", {"expect PATH position X Y [TOL]", 2, 3},
                      pose("position", &PoseFields::worldPosition));
  RegisterExpectation("local-position", {"expect PATH local-position X Y [TOL]", 2, 3},
                      pose("local-position", &PoseFields::position));
  RegisterExpectation("scale", {"expect PATH scale X Y [TOL]", 2, 3},
                      pose("scale", &PoseFields::scale));
  RegisterExpectation("rotation", {"expect PATH rotation Z [TOL]", 1, 2},
                      [](ScriptContext&, GameObject* go, const Args& a) {
                        float z = ParseFloat(a[0]);
                        float got = PoseFields::Get().worldRotation->getVector3(*go->transform()).z;
                        // Compares along the shortest turn, so 359.95 matches an expected 0: the
                        // difference comes out as 0.05, within the default 0.1.
                        ScriptContext::Expect(
                            std::fabs(DeltaAngle(got, z)) <= Tolerance(a, 1, 0.1f),
                            "rotation " + a[0], got);
                      });
  RegisterExpectation("parent", {"expect PATH parent PATH2", 1, 1},
                      [](ScriptContext&, GameObject* go, const Args& a) {
                        Transform* p = go->transform()->parent();
                        // A root object reports (none), so `expect PATH parent (none)` checks that
                        // an object has no parent. Otherwise the parent's full path must match.
                        std::string got = p ? p->gameObject()->Path() : "(none)";
                        ScriptContext::Expect(got == a[0], "parent " + a[0], got);
                      });
  RegisterExpectation("tag", {"expect PATH tag TAG", 1, 1},
                      [](ScriptContext&, GameObject* go, const Args& a) {
                        ScriptContext::Expect(go->tag == a[0], "tag " + a[0], go->tag);
                      });
  RegisterExpectation("name", {"expect PATH name NAME", 1, 1},
                      [](ScriptContext&, GameObject* go, const Args& a) {
                        ScriptContext::Expect(go->name == a[0], "name " + a[0], go->name);
                      });
  RegisterExpectation("sibling", {"expect PATH sibling N", 1, 1},
                      [](ScriptContext&, GameObject* go, const Args& a) {
                        int got = go->transform()->GetSiblingIndex();
                        ScriptContext::Expect(got == ParseInt(a[0]), "sibling " + a[0], got);
                      });
  RegisterExpectation("children", {"expect PATH children N", 1, 1},
                      [](ScriptContext&, GameObject* go, const Args& a) {
                        int got = go->transform()->childCount();
                        ScriptContext::Expect(got == ParseInt(a[0]), a[0] + " children", got);
                      });
  RegisterExpectation("active-children", {"expect PATH active-children N", 1, 1},
                      [](ScriptContext&, GameObject* go, const Args& a) {
                        int active = 0;
                        // Counts direct children by their own flag, so the number stays the same
                        // when the parent itself is switched off.
                        for (Transform* child : go->transform()->children())
                          if (child->gameObject()->activeSelf()) ++active;
                        ScriptContext::Expect(active == ParseInt(a[0]), a[0] + " active children",
                                              active);
                      });
  RegisterExpectation("field", {"expect PATH field Component.field VALUE", 2, 2},
                      [](ScriptContext& ctx, GameObject* go, const Args& a) {
                        FieldTarget f = FindField(go, a[0]);
                        WorldPaths paths(ctx, ctx.engine().scenes());
                        json got = f.field->write(*f.component, paths);
                        json want = ValueOf(a[1]);
                        // The text comparison serves string fields that look like other JSON. A
                        // field holding the string "5" differs from the number 5 that ValueOf made
                        // of the word, yet its shown text is equal.
                        ScriptContext::Expect(SameValue(want, got) || Show(got) == a[1],
                                              a[0] + " " + a[1], Show(got));
                      });
  return true;
}

// Its initialiser fills the table when the program starts; nothing reads the value, hence
// maybe_unused.
[[maybe_unused]] const bool kBuiltinsRegistered = RegisterBuiltins();

}  // namespace

// The runner lives for this one call, so each script starts with a new log capture and cursor.
int RunScenario(Engine& engine, const std::filesystem::path& script, std::ostream& err,
                const std::filesystem::path& outputDir) {
  // A scenario is a repeatable run: the grown-up check's numbers follow the run's seed here
  // (`grown-up-seed N` picks others), where a child's game draws them from the system.
  GrownUpCheck::Seed(engine.options().seed);
  Runner runner(engine, script, outputDir);
  return runner.Run(err);
}

}  // namespace hv
