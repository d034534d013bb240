#pragma once
// The scenario runner: plays a script of commands and expectations against
// real scene files, headless and deterministic.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/script/ScriptApi.h"

namespace hv {

/// One line of a script split into words; quoted strings are one word without their quotes.
struct ScriptLine {
  int number = 0;
  std::vector<std::string> words;
};

/// Splits script text into lines of words; throws ScriptError naming the line on bad quoting.
std::vector<ScriptLine> ParseScript(const std::string& text);

/// Runner exit codes.
enum ScenarioResult { kScenarioPassed = 0, kScenarioFailed = 1, kScenarioBroken = 2 };

/// Plays a script file on the engine; failures are written to err as "FILE:LINE: ...". Files the
/// script writes (screenshots) go below outputDir (the working folder when empty).
int RunScenario(Engine& engine, const std::filesystem::path& script, std::ostream& err,
                const std::filesystem::path& outputDir = {});

}  // namespace hv
