#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// The node of an engine file in the include graph: its folder ("engine/physics"); the files of
// engine/ itself are nodes of their own (Engine.h, the context every module is made from, needs
// only the core; Engine.cpp, the module list, needs every module).
std::string FolderOf(const std::string& path) {
  auto slash = path.find('/', std::string("engine/").size());
  return slash == std::string::npos ? path : path.substr(0, slash);
}

struct Includes {
  std::map<std::string, std::set<std::string>> folders;  // folder -> folders it includes
  std::set<std::string> includersOfEngineH;              // files that include engine/Engine.h
};

Includes ReadEngineIncludes() {
  Includes out;
  fs::path root = fs::path(HV_SOURCE_DIR);
  std::regex include(R"re(^\s*#\s*include\s+"(engine/[^"]+)")re");
  for (const auto& entry : fs::recursive_directory_iterator(root / "engine")) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::string file = fs::relative(entry.path(), root).generic_string();
    std::ifstream in(entry.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, m, include)) continue;
      std::string target = m[1];
      if (target == "engine/Engine.h" && file != "engine/Engine.cpp")
        out.includersOfEngineH.insert(file);
      if (FolderOf(target) != FolderOf(file)) out.folders[FolderOf(file)].insert(FolderOf(target));
    }
  }
  return out;
}

// The engine's folders include each other without a cycle, and its modules are made by the
// module list, never including engine/Engine.h: only what drives an engine may (the window
// backend, the scenario runner and the header game code writes its script commands with).
TEST(EngineLayout, FoldersIncludeEachOtherWithoutACycle) {
  Includes inc = ReadEngineIncludes();
  ASSERT_FALSE(inc.folders.empty());
  std::map<std::string, int> state;  // 1 visiting, 2 done
  std::vector<std::string> stack;
  std::string cycle;
  std::function<void(const std::string&)> visit = [&](const std::string& f) {
    state[f] = 1;
    stack.push_back(f);
    for (const auto& next : inc.folders[f]) {
      if (!cycle.empty()) return;
      if (state[next] == 1) {
        for (auto it = std::find(stack.begin(), stack.end(), next); it != stack.end(); ++it)
          cycle += *it + " -> ";
        cycle += next;
        return;
      }
      if (state[next] == 0) visit(next);
    }
    stack.pop_back();
    state[f] = 2;
  };
  for (const auto& [folder, targets] : inc.folders)
    if (state[folder] == 0 && cycle.empty()) visit(folder);
  EXPECT_EQ(cycle, "") << "include cycle among engine folders";
  const std::set<std::string> drivers = {"engine/script/Runner.cpp", "engine/script/ScriptApi.h"};
  for (const auto& file : inc.includersOfEngineH)
    EXPECT_TRUE(file.rfind("engine/backend/", 0) == 0 || drivers.contains(file))
        << file << " includes engine/Engine.h";
}

}  // namespace
