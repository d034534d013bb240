// The asset builder: turns sound recipes into WAV files, SVG drawings into PNG sprites, and
// writes the manifest that lists every built asset with its size or length.
//
//   hv_assettool sound RECIPE OUTPUT.wav [--sox PATH] [--espeak PATH]
//   hv_assettool svg DRAWING.svg OUTPUT.png [--rsvg PATH]
//   hv_assettool manifest LIST.txt OUTPUT.json
//
// Every error names the input file (and the line, where there is one) and makes the exit
// code 1; a bad command line gives 2.

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tools/assettool/build.h"

namespace hv::assets {
namespace {

int Usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "hv_assettool: " << problem << "\n";
  std::cerr << "usage:\n"
               "  hv_assettool sound RECIPE OUTPUT.wav [--sox PATH] [--espeak PATH]\n"
               "  hv_assettool svg DRAWING.svg OUTPUT.png [--rsvg PATH]\n"
               "  hv_assettool manifest LIST.txt OUTPUT.json\n";
  return 2;
}

int Main(int argc, char** argv) {
  std::vector<std::string> args;
  ToolPaths tools;
  const std::map<std::string, std::string*> options = {
      {"--sox", &tools.sox}, {"--espeak", &tools.espeak}, {"--rsvg", &tools.rsvg}};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      args.push_back(arg);
      continue;
    }
    const auto option = options.find(arg);
    if (option == options.end()) return Usage("unknown option " + arg);
    if (i + 1 >= argc) return Usage("option " + arg + " needs a value");
    *option->second = argv[++i];
  }
  if (args.size() != 3) return Usage("");
  Diagnostics errors;
  bool ok = false;
  if (args[0] == "sound") {
    ok = BuildSound(args[1], args[2], tools, errors);
  } else if (args[0] == "svg") {
    ok = BuildSprite(args[1], args[2], tools, errors);
  } else if (args[0] == "manifest") {
    ok = WriteManifest(args[1], args[2], errors);
  } else {
    return Usage("unknown step '" + args[0] + "'");
  }
  for (const std::string& error : errors) std::cerr << error << "\n";
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace hv::assets

int main(int argc, char** argv) {
  return hv::assets::Main(argc, argv);
}
