/*
 * Runs the three build steps for assets: a recipe into a WAV, an SVG drawing into a PNG, and a
 * list of built files into a JSON manifest. Each step writes its result under a temporary name and
 * renames it to the output path once it is complete. Helpers report trouble by throwing; the step
 * functions catch that, add a line to the caller's Diagnostics and return false. The manifest step
 * also deletes built sprites and sounds that its list leaves out, so it needs the complete list.
 */
#include "tools/assettool/build.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "tools/assettool/media.h"
#include "tools/assettool/process.h"
#include "tools/assettool/recipe.h"

namespace hv::assets {
namespace {

namespace fs = std::filesystem;

// A failure tied to a line of the input file (0: the file as a whole).
class InputError : public std::runtime_error {
 public:
  explicit InputError(const std::string& message, int line = 0)
      : std::runtime_error(message), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

// A private folder next to the output, removed again whatever happens. Outputs are built in
// it and renamed into place, so a failed step never leaves a half-written file that a later
// build would take as up to date.
class ScratchDir {
 public:
  // The parent folder has to exist before mkdtemp can work in it; an output without a folder part
  // means the current one. For art/coin.png the scratch folder is named like
  // art/coin.png.tmp.a1B2c3. Sharing the output's folder keeps both on one filesystem, which
  // rename needs.
  explicit ScratchDir(const fs::path& output) {
    fs::create_directories(output.parent_path().empty() ? "." : output.parent_path());
    std::string pattern = output.string() + ".tmp.XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer. If it
    // fails, the throw leaves the object unconstructed, and the destructor does not run.
    if (mkdtemp(pattern.data()) == nullptr)
      throw InputError("cannot make a scratch folder beside " + output.string());
    path_ = pattern;
  }
  ~ScratchDir() {
    // With an error code, remove_all does not throw on filesystem errors; an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would remove the same folder a second time, perhaps while the original is still in use.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// The message leaves out the file name because the callers hand it to Report, which puts the name
// in front.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw InputError("cannot read it");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Report(Diagnostics& errors, const fs::path& file, int line, const std::string& message) {
  errors.push_back(file.string() + (line > 0 ? ":" + std::to_string(line) : "") +
                   ": error: " + message);
}

// The rasteriser names the offending line of a broken XML document as "on line N".
int LineOfXmlError(const std::string& toolOutput) {
  // At most seven digits keep the number within int, so std::stoi cannot overflow. Output without
  // the phrase gives 0, the file as a whole.
  static const std::regex line("on line ([0-9]{1,7})");
  std::smatch match;
  if (!std::regex_search(toolOutput, match, line)) return 0;
  return std::stoi(match[1].str());
}

// Built sprites and sounds whose source is gone would otherwise linger in the build tree,
// where the game still finds them.
void RemoveUnlisted(const fs::path& folder, const char* extension,
                    const std::set<fs::path>& listed) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  std::vector<fs::path> stale;
  // Files are collected first and deleted afterwards, so the folder does not change under the
  // iterator. Paths are compared in canonical form, as WriteManifest stores them; otherwise a
  // listed file spelled art/../art/coin.png would be taken for stale and deleted.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == extension &&
        listed.count(fs::weakly_canonical(entry.path())) == 0)
      stale.push_back(entry.path());
  for (const fs::path& file : stale) fs::remove(file, ec);
}

}  // namespace

bool BuildSound(const fs::path& recipeFile, const fs::path& output, const ToolPaths& tools,
                Diagnostics& errors) {
  std::string text;
  try {
    text = ReadText(recipeFile);
  } catch (const InputError& e) {
    Report(errors, recipeFile, 0, e.what());
    return false;
  }
  std::vector<RecipeProblem> problems;
  const Recipe recipe = ParseRecipe(text, problems);
  // All problems the parser found are reported in one run, and a single one stops the step before
  // rendering.
  for (const RecipeProblem& problem : problems)
    Report(errors, recipeFile, problem.line, problem.message);
  if (!problems.empty()) return false;
  try {
    // The scratch folder lives until this block ends: past the rename on success, or until
    // unwinding removes it on failure, before a handler runs.
    ScratchDir scratch(output);
    const fs::path built = scratch.Path() / "out.wav";
    RenderRecipe(recipe, tools, scratch.Path(), built);
    fs::rename(built, output);
  } catch (const RenderError& e) {
    Report(errors, recipeFile, e.Line(), e.what());
    return false;
  } catch (const std::exception& e) {
    Report(errors, recipeFile, 0, e.what());
    return false;
  }
  return true;
}

bool BuildSprite(const fs::path& drawing, const fs::path& output, const ToolPaths& tools,
                 Diagnostics& errors) {
  try {
    std::string error;
    // The size is read before the rasteriser starts, so a drawing without a usable size fails
    // early. It is compared with the finished picture below.
    const std::optional<PixelSize> declared = ReadSvgDeclaredSize(ReadText(drawing), error);
    if (!declared) throw InputError(error);
    ScratchDir scratch(output);
    const fs::path built = scratch.Path() / "out.png";
    // Without a size option the rasteriser keeps the drawing's own width and height.
    const ProcessResult result =
        RunProcess({tools.rsvg, "--format=png", "--output=" + built.string(), drawing.string()},
                   scratch.Path());
    // An exit code of -1 (not started, or killed) is caught here too. The line number is searched
    // in the full output, since shortening could cut it off.
    if (result.exitCode != 0)
      throw InputError("rsvg-convert could not draw it:\n" + ShortenToolOutput(result.errorOutput),
                       LineOfXmlError(result.errorOutput));
    const std::optional<PixelSize> made = ReadPngSize(built);
    if (!made) throw InputError("rsvg-convert wrote no PNG");
    // A drawing declared as 64x32 but drawn at 64x33 stops here, before the rename, so the output
    // path keeps its earlier content.
    if (made->width != declared->width || made->height != declared->height)
      throw InputError("drawn at " + std::to_string(made->width) + "x" +
                       std::to_string(made->height) + " instead of its declared " +
                       std::to_string(declared->width) + "x" + std::to_string(declared->height));
    fs::rename(built, output);
  } catch (const InputError& e) {
    // InputError is itself a std::exception, so its handler has to come first or the line number
    // would be lost.
    Report(errors, drawing, e.Line(), e.what());
    return false;
  } catch (const std::exception& e) {
    Report(errors, drawing, 0, e.what());
    return false;
  }
  return true;
}

bool WriteManifest(const fs::path& listFile, const fs::path& output, Diagnostics& errors) {
  // The three sections exist even when no asset of that kind is listed.
  nlohmann::json manifest = {{"sprites", nlohmann::json::object()},
                             {"sounds", nlohmann::json::object()},
                             {"fonts", nlohmann::json::object()}};
  const fs::path base = output.parent_path();
  std::set<fs::path> listed;
  int number = 0;
  try {
    std::istringstream list(ReadText(listFile));
    std::string line;
    while (std::getline(list, line)) {
      // Empty lines are counted too, so the number matches the line in the list file.
      ++number;
      if (line.empty()) continue;
      // If either tab is missing, tab2 ends up as npos. For a sprite named coin the tabs are at 6
      // and 11, so the name is the 11 - 6 - 1 = 4 characters from 7 on. Further tabs belong to the
      // path.
      const std::size_t tab1 = line.find('\t');
      const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
      if (tab2 == std::string::npos) throw InputError("not KIND<TAB>NAME<TAB>PATH", number);
      const std::string kind = line.substr(0, tab1);
      const std::string name = line.substr(tab1 + 1, tab2 - tab1 - 1);
      const fs::path file = line.substr(tab2 + 1);
      listed.insert(fs::weakly_canonical(file));
      // Paths are stored relative to the manifest's folder with forward slashes:
      // build/art/coin.png becomes art/coin.png for build/manifest.json. A name repeated within
      // one kind replaces the earlier entry.
      nlohmann::json entry = {{"file", fs::relative(file, base).generic_string()}};
      if (kind == "sprite") {
        const std::optional<PixelSize> size = ReadPngSize(file);
        if (!size) throw InputError(file.string() + " is not a PNG", number);
        entry["width"] = size->width;
        entry["height"] = size->height;
        manifest["sprites"][name] = entry;
      } else if (kind == "sound") {
        std::string error;
        const std::optional<WavInfo> info = ReadWav(file, error);
        if (!info) throw InputError(file.string() + ": " + error, number);
        // Rounds to four decimals: 1.23456 becomes 12345.6, then 12346, then 1.2346.
        entry["seconds"] = std::round(info->seconds * 10000.0) / 10000.0;
        entry["sampleRate"] = info->sampleRate;
        manifest["sounds"][name] = entry;
      } else if (kind == "font") {
        if (!fs::is_regular_file(file)) throw InputError(file.string() + " is missing", number);
        manifest["fonts"][name] = entry;
      } else {
        throw InputError("unknown kind '" + kind + "'", number);
      }
    }
    const fs::path temporary = output.string() + ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << manifest.dump(2) << "\n";
      if (!out) throw InputError("cannot write " + temporary.string());
    }
    fs::rename(temporary, output);
    // Removal comes last, so a bad list line or a failed write throws before any built file is
    // deleted.
    RemoveUnlisted(base / "art", ".png", listed);
    RemoveUnlisted(base / "sounds", ".wav", listed);
  } catch (const InputError& e) {
    Report(errors, listFile, e.Line(), e.what());
    return false;
  } catch (const std::exception& e) {
    Report(errors, listFile, number, e.what());
    return false;
  }
  return true;
}

}  // namespace hv::assets
