#include "engine/script/Runner.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneManager.h"

namespace hv {

std::vector<ScriptLine> ParseScript(const std::string& text) {
  std::vector<ScriptLine> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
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
        if (inWord) {
          word += quoted;
        } else {
          word = quoted;
          inWord = true;
        }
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
    if (inWord) line.words.push_back(word);
    if (!line.words.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

namespace {

// Field references in `set` resolve against every loaded scene.
class WorldPaths : public FieldContext {
 public:
  explicit WorldPaths(ScriptContext& ctx, SceneManager& scenes) : ctx_(ctx), scenes_(scenes) {}
  GameObject* ResolvePath(const std::string& path) override { return ctx_.TryObject(path); }
  GameObject* ResolvePrefab(const std::string& name, std::string& err) override {
    std::vector<std::string> errors;
    GameObject* go = scenes_.prefabs().Get(name, errors);
    if (!go) err = errors.empty() ? "no prefab '" + name + "'" : errors.front();
    return go;
  }

 private:
  ScriptContext& ctx_;
  SceneManager& scenes_;
};

// A script value as JSON: numbers, true/false, [..] and {..} as such, anything else a string.
json ValueOf(const std::string& word) {
  if (word.empty()) return word;
  char c = word.front();
  if (c == '[' || c == '{' || c == '-' || (c >= '0' && c <= '9') || word == "true" ||
      word == "false" || word == "null") {
    try {
      return json::parse(word);
    } catch (const json::exception&) {
    }
  }
  return word;
}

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

std::string Show(const json& j) {
  return j.is_string() ? j.get<std::string>() : j.dump();
}

struct FieldTarget {
  Component* component;
  const TypeInfo* type;
  const FieldInfo* field;
};

// "Type.member" on an object: a script's mistake is a ScriptError, a missing component a failed
// expectation.
MemberRef FindMember(GameObject* go, const std::string& typeAndMember, bool wantField) {
  MemberRef m = Resolve(go, typeAndMember);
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
    case MemberRef::Status::NoComponent:
      if ((wantField && m.field) || (!wantField && m.op))
        throw ExpectationFailed("expected '" + go->Path() + "' to have " + typeName + ", got none");
      break;
  }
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

float Tolerance(const Args& a, size_t index, float fallback) {
  return a.size() > index ? ParseFloat(a[index]) : fallback;
}

void Need(const Args& a, size_t count, const char* usage) {
  if (a.size() < count) throw ScriptError(std::string("usage: ") + usage);
}

std::string Vec(float x, float y) {
  std::ostringstream os;
  os << "(" << x << ", " << y << ")";
  return os.str();
}

float DeltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// The runner: a ScriptContext over one engine, with the built-in commands.
class Runner : public ScriptContext {
 public:
  Runner(Engine& engine, std::filesystem::path script, std::filesystem::path outputDir)
      : engine_(engine), script_(std::move(script)), outputDir_(std::move(outputDir)) {}

  Engine& engine() override { return engine_; }
  void Frames(int n) override {
    for (int i = 0; i < n; ++i) engine_.Frame(FrameTime());
  }
  void Wait(double seconds) override {
    int n = static_cast<int>(std::ceil(seconds / FrameTime() - 1e-6));
    Frames(std::max(n, 0));
  }
  double FrameTime() const override { return engine_.options().frameTime; }
  GameObject* TryObject(const std::string& path) override {
    return engine_.world().FindNamed(path);
  }
  GameObject* Object(const std::string& path) override {
    GameObject* go = TryObject(path);
    if (!go) throw ExpectationFailed("expected an object at '" + path + "', got none");
    return go;
  }
  std::string InputPath(const std::string& file) override {
    std::filesystem::path p = file;
    return p.is_absolute() ? file : (script_.parent_path() / p).string();
  }
  std::string OutputPath(const std::string& file) override {
    std::filesystem::path p = file;
    if (p.is_absolute()) return file;
    return (outputDir_.empty() ? std::filesystem::current_path() / p : outputDir_ / p).string();
  }

  int Run(std::ostream& err) {
    std::string label = script_.filename().string();
    std::ifstream in(script_, std::ios::binary);
    if (!in) {
      err << label << ": cannot open the script\n";
      return kScenarioBroken;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ScriptLine> lines;
    try {
      lines = ParseScript(text.str());
    } catch (const ScriptError& e) {
      err << label << ":" << e.what() << "\n";
      return kScenarioBroken;
    }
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

 private:
  struct SceneDataError : std::runtime_error {
    explicit SceneDataError(std::vector<std::string> e)
        : std::runtime_error("bad scene data"), errors(std::move(e)) {}
    std::vector<std::string> errors;
  };

  void Execute(const std::vector<std::string>& words) {
    const std::string& cmd = words.front();
    Args a(words.begin() + 1, words.end());
    if (cmd == "scene") {
      Need(a, 1, "scene NAME|INDEX|FILE.json");
      std::string target = a[0];
      if (target.ends_with(".json")) target = InputPath(target);
      std::vector<std::string> errors;
      if (!engine_.scenes().LoadNow(target, errors)) throw SceneDataError(errors);
    } else if (cmd == "frames") {
      Need(a, 1, "frames N");
      Frames(ParseInt(a[0]));
    } else if (cmd == "wait") {
      Need(a, 1, "wait SECONDS");
      Wait(ParseFloat(a[0]));
    } else if (cmd == "timescale") {
      Need(a, 1, "timescale X");
      engine_.world().time().timeScale = ParseFloat(a[0]);
    } else if (cmd == "call") {
      Call(a);
    } else if (cmd == "set") {
      Need(a, 3, "set PATH Component.field VALUE");
      FieldTarget t = FindField(Object(a[0]), a[1]);
      WorldPaths paths(*this, engine_.scenes());
      std::string e = t.field->read(*t.component, ValueOf(a[2]), paths);
      if (!e.empty()) throw ScriptError(a[1] + ": " + e);
    } else if (cmd == "setpref") {
      Need(a, 2, "setpref KEY VALUE");
      json v = ValueOf(a[1]);
      PreferenceStore& prefs = engine_.prefs();
      if (v.is_number_integer())
        prefs.SetInt(a[0], v.get<int>());
      else if (v.is_number())
        prefs.SetFloat(a[0], v.get<float>());
      else
        prefs.SetString(a[0], a[1]);
    } else if (cmd == "play") {
      // In the window, the player takes over here; headless there is nobody to hand over to.
      if (engine_.handOver) engine_.handOver();
    } else if (cmd == "log") {
      // Writes a marker into the log, handy when reading a failed run.
      Need(a, 1, "log \"TEXT\"");
      Log(a[0]);
    } else if (cmd == "expect") {
      Need(a, 1, "expect ...");
      Expectation(a);
    } else if (const CommandFn* fn = FindScriptCommand(cmd)) {
      (*fn)(*this, a);
    } else {
      throw ScriptError("unknown command '" + cmd + "'");
    }
  }

  void Call(const Args& a) {
    Need(a, 2, "call PATH Component.Operation [ARG]");
    GameObject* go = Object(a[0]);
    MemberRef m = FindMember(go, a[1], false);
    OpArg arg;
    json value = a.size() > 2 ? ArgWord(m.op->arg, a[2]) : json(nullptr);
    // A missing object named as the argument fails like any missing object of the script.
    auto find = [this](const std::string& path) { return Object(path); };
    if (auto e = ConvertOpArg(*m.op, value, find, arg); !e.empty())
      throw ScriptError(m.op->name + " " + e);
    engine_.world().SafeCall(m.component, m.op->name.c_str(),
                             [&] { m.op->call(*m.component, arg); });
  }

  std::string PrefText(const std::string& key) {
    PreferenceStore& prefs = engine_.prefs();
    if (!prefs.HasKey(key)) return "(none)";
    int i = prefs.GetInt(key, INT_MIN);
    if (i != INT_MIN || prefs.GetInt(key, 0) == INT_MIN) return std::to_string(i);
    float f = prefs.GetFloat(key, std::numeric_limits<float>::quiet_NaN());
    if (!std::isnan(f)) return json(f).dump();
    return prefs.GetString(key);
  }

  void Expectation(const Args& a) {
    const std::string& w = a[0];
    Args rest(a.begin() + 1, a.end());
    auto logs = [&] { return capture_.Entries(); };
    if (w == "log" || w == "log-contains") {
      Need(rest, 1, "expect log \"TEXT\"");
      auto entries = logs();
      for (size_t i = logCursor_; i < entries.size(); ++i) {
        bool hit = w == "log" ? entries[i].text == rest[0]
                              : entries[i].text.find(rest[0]) != std::string::npos;
        if (hit) {
          logCursor_ = i + 1;
          return;
        }
      }
      std::string got = "(no new log line)";
      if (logCursor_ < entries.size()) {
        got = "";
        for (size_t i = logCursor_; i < entries.size(); ++i)
          got += (got.empty() ? "\"" : ", \"") + entries[i].text + "\"";
      }
      throw ExpectationFailed("expected log \"" + rest[0] + "\", got " + got);
    }
    if (w == "no-errors") {
      Need(rest, 0, "expect no-errors");
      for (const LogEntry& e : logs())
        if (e.level == LogLevel::Error)
          throw ExpectationFailed("expected no error line, got \"" + e.text + "\"");
      return;
    }
    if (w == "no-log") {
      Need(rest, 1, "expect no-log \"TEXT\"");
      auto entries = logs();
      for (size_t i = logCursor_; i < entries.size(); ++i)
        if (entries[i].text == rest[0])
          throw ExpectationFailed("expected no log \"" + rest[0] + "\", got it");
      return;
    }
    if (w == "pref") {
      Need(rest, 2, "expect pref KEY VALUE");
      std::string got = PrefText(rest[0]);
      json want = ValueOf(rest[1]);
      json gotValue = ValueOf(got);
      Expect(got != "(none)" && (SameValue(want, gotValue) || got == rest[1]), rest[1], got);
      return;
    }
    if (w == "no-pref") {
      Need(rest, 1, "expect no-pref KEY");
      Expect(!engine_.prefs().HasKey(rest[0]), "no value for " + rest[0], PrefText(rest[0]));
      return;
    }
    if (w == "scene") {
      Need(rest, 1, "expect scene NAME");
      Expect(engine_.scenes().activeSceneName() == rest[0], "scene " + rest[0],
             "scene " + engine_.scenes().activeSceneName());
      return;
    }
    if (w == "count") {
      Need(rest, 2, "expect count TAG N");
      int n = static_cast<int>(engine_.world().FindGameObjectsWithTag(rest[0]).size());
      Expect(n == ParseInt(rest[1]), rest[1] + " active objects tagged " + rest[0], n);
      return;
    }
    if (const CommandFn* fn = FindGlobalExpectation(w)) {
      (*fn)(*this, rest);
      return;
    }
    // expect PATH PROPERTY ARGS
    Need(a, 2, "expect PATH PROPERTY ...");
    const std::string& path = a[0];
    const std::string& prop = a[1];
    Args args(a.begin() + 2, a.end());
    if (prop == "exists") {
      Need(args, 1, "expect PATH exists BOOL");
      bool want = ParseBool(args[0]);
      bool got = TryObject(path) != nullptr;
      Expect(want == got, path + (want ? " to exist" : " not to exist"),
             got ? "it exists" : "none");
      return;
    }
    GameObject* go = Object(path);
    Transform* t = go->transform();
    if (prop == "active" || prop == "active-self") {
      Need(args, 1, "expect PATH active BOOL");
      bool got = prop == "active" ? go->activeInHierarchy() : go->activeSelf();
      Expect(ParseBool(args[0]) == got, std::string(args[0]), got ? "true" : "false");
    } else if (prop == "position" || prop == "local-position" || prop == "scale") {
      Need(args, 2, "expect PATH position X Y [TOL]");
      Vector3 v = prop == "position" ? t->position()
                  : prop == "scale"  ? t->localScale()
                                     : t->localPosition();
      float x = ParseFloat(args[0]), y = ParseFloat(args[1]);
      float tol = Tolerance(args, 2, 0.01f);
      Expect(std::fabs(v.x - x) <= tol && std::fabs(v.y - y) <= tol, prop + " " + Vec(x, y),
             Vec(v.x, v.y));
    } else if (prop == "rotation") {
      Need(args, 1, "expect PATH rotation Z [TOL]");
      float z = ParseFloat(args[0]);
      float got = t->eulerAngles().z;
      Expect(std::fabs(DeltaAngle(got, z)) <= Tolerance(args, 1, 0.1f), "rotation " + args[0], got);
    } else if (prop == "parent") {
      Need(args, 1, "expect PATH parent PATH2");
      std::string got = t->parent() ? t->parent()->gameObject()->Path() : "(none)";
      Expect(got == args[0], "parent " + args[0], got);
    } else if (prop == "tag") {
      Need(args, 1, "expect PATH tag TAG");
      Expect(go->tag == args[0], "tag " + args[0], go->tag);
    } else if (prop == "name") {
      Need(args, 1, "expect PATH name NAME");
      Expect(go->name == args[0], "name " + args[0], go->name);
    } else if (prop == "sibling") {
      Need(args, 1, "expect PATH sibling N");
      Expect(t->GetSiblingIndex() == ParseInt(args[0]), "sibling " + args[0], t->GetSiblingIndex());
    } else if (prop == "children") {
      Need(args, 1, "expect PATH children N");
      Expect(t->childCount() == ParseInt(args[0]), args[0] + " children", t->childCount());
    } else if (prop == "active-children") {
      Need(args, 1, "expect PATH active-children N");
      int active = 0;
      for (Transform* child : t->children())
        if (child->gameObject()->activeSelf()) ++active;
      Expect(active == ParseInt(args[0]), args[0] + " active children", active);
    } else if (prop == "field") {
      Need(args, 2, "expect PATH field Component.field VALUE");
      FieldTarget f = FindField(go, args[0]);
      WorldPaths paths(*this, engine_.scenes());
      json got = f.field->write(*f.component, paths);
      json want = ValueOf(args[1]);
      Expect(SameValue(want, got) || Show(got) == args[1], args[0] + " " + args[1], Show(got));
    } else if (const ExpectFn* fn = FindExpectation(prop)) {
      (*fn)(*this, go, args);
    } else {
      throw ScriptError("unknown expectation '" + prop + "'");
    }
  }

  Engine& engine_;
  std::filesystem::path script_;
  std::filesystem::path outputDir_;
  LogCapture capture_;
  size_t logCursor_ = 0;
};

}  // namespace

int RunScenario(Engine& engine, const std::filesystem::path& script, std::ostream& err,
                const std::filesystem::path& outputDir) {
  Runner runner(engine, script, outputDir);
  return runner.Run(err);
}

}  // namespace hv
