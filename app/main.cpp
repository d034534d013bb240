// harrowvale: the game, the headless scenario runner and the scene-data checker.
//
//   harrowvale [--data-dir DIR] [--seed N] [--scene NAME] [--config FILE]
//   harrowvale --headless --script FILE [common options]
//   harrowvale --headless [--scene NAME] [--frames N] [common options]
//   harrowvale validate [--assets DIR]
//
// Exit codes: 0 fine; 1 a scenario expectation failed or scene data has errors; 2 a bad
// command line, script or scene; 3 no window could be opened.

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/WebPage.h"
#include "engine/Engine.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Validator.h"
#include "engine/script/Runner.h"

namespace {

// What Parse reads from the arguments and main acts on. A field keeps its default here unless its
// option is given, and a repeated option overwrites the earlier value.
struct CommandLine {
  bool validate = false;
  bool headless = false;
  bool verbose = false;
  std::string script;
  std::string scene;
  std::string assets;
  int frames = 600;
  // Tells a typed --frames from the default of 600: a headless run uses the count either way,
  // while a window applies it only when it was asked for.
  bool framesGiven = false;
  bool printPeakMemory = false;
  bool listCommands = false;
  std::string outputDir;
  int screenWidth = 1920;
  int screenHeight = 1080;
  hv::Engine::Options options;
  hv::WindowOptions window;
};

// Takes the stream so that --help prints to standard output and a bad command line to standard
// error. The text repeats the option names of Parse and the default of 600 frames, so a change
// there has to be made here too.
void Usage(std::ostream& out) {
  out << "usage: harrowvale [options]                 play in a window\n"
         "       harrowvale --headless [options]      play without a window\n"
         "       harrowvale validate [--assets DIR]   check every scene file\n"
         "options:\n"
         "  --headless              no window: run a script or a number of frames\n"
         "  --script FILE           run a scenario script (with --headless)\n"
         "  --list-commands         print the scenario commands and expectations\n"
         "  --scene NAME            first scene: a build-order name, build index or .json file\n"
         "  --frames N              frames to play (headless default 600; window: then quit)\n"
         "  --frame-time S          game seconds per headless frame\n"
         "  --window WxH            window size\n"
         "  --fullscreen            fill the screen\n"
         "  --software              draw with the software renderer\n"
         "  --screen WxH            headless screen size (screenshots are drawn at it)\n"
         "  --output-dir DIR        where screenshots are written\n"
         "  --assets DIR            built assets folder (validate)\n"
         "  --data-dir DIR          folder of the preference store\n"
         "  --config FILE           remote-settings file\n"
         "  --offline               the internet is never reachable\n"
         "  --ads FILE              which ad units fill, fail or are slow (JSON)\n"
         "  --seed N                random seed\n"
         "  --verbose               log information as well as warnings and errors\n"
         "  --print-peak-memory     print the peak resident memory at exit\n"
         "  --help, -h              this text\n";
}

// Walks the arguments once, left to right, and stops at the first bad one. On false the reason has
// already been printed, `cl` may be half filled, and main adds the usage text and exits with 2.
bool Parse(int argc, char** argv, CommandLine& cl) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    // Refers to the option's own element, so it still names the option after `value` has moved `i`
    // on: for "--seed x" the error says --seed, not x.
    const std::string& a = args[i];
    // Takes the next argument as it stands, even one that starts with a dash, and steps `i` over
    // it so the loop doesn't read it as an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        std::cerr << "harrowvale: " << a << " needs a value\n";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    try {
      // A command rather than an option, so it counts only as the first argument; anywhere later
      // it ends up as an unknown option.
      if (a == "validate" && i == 0) {
        cl.validate = true;
      } else if (a == "--headless") {
        cl.headless = true;
      } else if (a == "--list-commands") {
        cl.listCommands = true;
      } else if (a == "--print-peak-memory") {
        cl.printPeakMemory = true;
      } else if (a == "--verbose") {
        cl.verbose = true;
      } else if (a == "--script") {
        if (!value(cl.script)) return false;
      } else if (a == "--fullscreen") {
        cl.window.fullscreen = true;
      } else if (a == "--software") {
        cl.window.software = true;
      } else if (a == "--window") {
        if (!value(v)) return false;
        // Both numbers must be read: "1280x720" gives 2, "1280" gives 1 and is refused. The throw
        // joins failed number conversions in the catch below.
        if (std::sscanf(v.c_str(), "%dx%d", &cl.window.width, &cl.window.height) != 2 ||
            cl.window.width < 160 || cl.window.height < 90)
          throw std::invalid_argument(v);
      } else if (a == "--screen") {
        // Headless screen size (screenshots are drawn at this size).
        if (!value(v)) return false;
        if (std::sscanf(v.c_str(), "%dx%d", &cl.screenWidth, &cl.screenHeight) != 2 ||
            cl.screenWidth < 160 || cl.screenHeight < 90)
          throw std::invalid_argument(v);
      } else if (a == "--output-dir") {
        if (!value(cl.outputDir)) return false;
      } else if (a == "--scene") {
        if (!value(cl.scene)) return false;
      } else if (a == "--assets") {
        if (!value(cl.assets)) return false;
      } else if (a == "--data-dir") {
        if (!value(v)) return false;
        cl.options.dataDir = v;
      } else if (a == "--config") {
        if (!value(v)) return false;
        cl.options.configFile = v;
      } else if (a == "--offline") {
        cl.options.offline = true;
      } else if (a == "--ads") {
        if (!value(v)) return false;
        cl.options.adsFile = v;
      } else if (a == "--seed") {
        if (!value(v)) return false;
        // Throws when there are no digits or the number doesn't fit, and the catch below turns
        // both into a "bad value" message.
        cl.options.seed = std::stoull(v);
      } else if (a == "--frames") {
        if (!value(v)) return false;
        cl.frames = std::stoi(v);
        // Zero is allowed: a headless run then loads its scene and plays no frames.
        if (cl.frames < 0) throw std::invalid_argument(v);
        cl.framesGiven = true;
      } else if (a == "--frame-time") {
        if (!value(v)) return false;
        cl.options.frameTime = std::stod(v);
        // Written as a negation so that "nan", which stod accepts, is refused as well; a plain `<=
        // 0` test would let it through.
        if (!(cl.options.frameTime > 0)) throw std::invalid_argument(v);
      } else if (a == "--help" || a == "-h") {
        Usage(std::cout);
        // Ends the program while parsing, so options after --help are never looked at, but a bad
        // one before it has already failed.
        std::exit(0);
      } else {
        std::cerr << "harrowvale: unknown option " << a << "\n";
        return false;
      }
    } catch (const std::exception&) {
      std::cerr << "harrowvale: bad value for " << a << "\n";
      return false;
    }
  }
  return true;
}

// Builds an engine only for its world and its resolved options; no scene is started here. Without
// --assets the engine's own asset folder is checked. Returns 0 when there are no errors, otherwise
// 1.
int Validate(const CommandLine& cl) {
  hv::Engine::Options options = cl.options;
  if (!cl.assets.empty()) options.assetSource = cl.assets;
  hv::Engine engine(options);
  hv::LoadErrors errors = hv::ValidateSceneData(engine.world(), engine.options().assetSource);
  for (const auto& e : errors) std::cout << e << "\n";
  if (errors.empty()) {
    std::cout << "Scene data is valid.\n";
    return 0;
  }
  // The parentheses are needed because << binds more tightly than ?:.
  std::cout << errors.size() << (errors.size() == 1 ? " error\n" : " errors\n");
  return 1;
}

// Plays a script, or the first scene for a number of frames (headless) or until the window closes.
int Play(hv::Engine& engine, const CommandLine& cl, hv::SdlWindow* window) {
  // A script decides the run by itself: --frames is not used here and window->Run is not reached.
  // A scene given as well is loaded first, so the script starts inside it.
  if (!cl.script.empty()) {
    if (!cl.scene.empty()) {
      if (hv::LoadErrors errors = engine.scenes().LoadNow(cl.scene); !errors.ok()) {
        for (const auto& e : errors) std::cerr << e << "\n";
        return hv::kScenarioBroken;
      }
    }
    return hv::RunScenario(engine, cl.script, std::cerr, cl.outputDir);
  }
  // With no --scene, build index 0 is the first scene.
  std::string first = cl.scene.empty() ? "0" : cl.scene;
  if (hv::LoadErrors errors = engine.scenes().LoadNow(first); !errors.ok()) {
    for (const auto& e : errors) std::cerr << e << "\n";
    return hv::kScenarioBroken;
  }
  // Zero stands for no limit, so the headless default of 600 must not be passed on or the window
  // would quit by itself.
  if (window) return window->Run(cl.framesGiven ? cl.frames : 0);
  // Each frame advances by the same fixed time, so the game time played depends on the frame count
  // and not on the machine's speed.
  for (int i = 0; i < cl.frames; ++i) engine.Frame(engine.options().frameTime);
  std::cout << "Played " << cl.frames << " frames; now in scene "
            << engine.scenes().activeSceneName() << ".\n";
  return 0;
}

}  // namespace

// Writes the process's peak resident memory, for the memory benchmark.
void PrintPeakMemory() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // The benchmarks scan the output for exactly this "Peak memory: N kB" form, so the wording can't
  // change on its own. Linux gives ru_maxrss in kilobytes.
  std::cout << "Peak memory: " << usage.ru_maxrss << " kB\n";
}

int main(int argc, char** argv) {
  CommandLine cl;
  if (!Parse(argc, argv, cl)) {
    Usage(std::cerr);
    return 2;
  }
  // Exit handlers run after main has returned and its engine is destroyed, so the peak covers the
  // whole run, whichever return below ends it.
  if (cl.printPeakMemory) std::atexit(PrintPeakMemory);
  // Needs no engine or window. Problems in the command table go to standard error and make the
  // exit code 2, so a script can test for them.
  if (cl.listCommands) {
    hv::ListScriptEntries(std::cout);
    for (const auto& p : hv::ScriptTableProblems()) std::cerr << "script commands: " << p << "\n";
    return hv::ScriptTableProblems().empty() ? 0 : 2;
  }
  // Added before an engine is built, so that messages logged during its construction are shown
  // too.
  hv::AddConsoleSink(cl.verbose ? hv::LogLevel::Info : hv::LogLevel::Warning);
  if (cl.validate) return Validate(cl);
  if (!cl.headless) {
    // Has to be set before the next line, since the engine takes its options when it is
    // constructed.
    cl.options.headless = false;
    hv::Engine engine(cl.options);
    // Declared after the engine it refers to, so it is destroyed first.
    hv::SdlWindow window(engine, cl.window);
    std::string error;
    if (window.Open(error)) {
#ifdef __EMSCRIPTEN__
      hv::InstallWebPage(engine, window);
#endif
      // Set before Play, because a script run returns from there without running the window
      // itself. It captures `window` and `cl` by reference, so it may be called only while this
      // block is active.
      engine.handOver = [&] { window.Run(cl.framesGiven ? cl.frames : 0); };
      return Play(engine, cl, &window);
    }
    std::cerr << "harrowvale: no window (" << error << "); use --headless to play without one.\n";
    return 3;
  }
  // Headless runs never start a browser: links are only written to the log.
  hv::Application::SetUrlOpener([](const std::string& url) {
    hv::Log("Open link " + url);
    return true;
  });
  hv::Engine engine(cl.options);
  // The game plays in the 16:9 picture a window of that size would show; screenshots are of the
  // whole output, bars included.
  SDL_Rect picture = hv::GameViewport(cl.screenWidth, cl.screenHeight);
  // Set before Play so the first scene already loads at this size. For --screen 1600x1200 the 16:9
  // picture is 1600x900 and the output stays 1600x1200; at the default 1920x1080 the two are
  // equal.
  engine.screen().screen = {picture.w, picture.h, cl.screenWidth, cl.screenHeight};
  // The null window makes Play step the frames itself.
  return Play(engine, cl, nullptr);
}
