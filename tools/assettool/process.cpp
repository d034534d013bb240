/*
 * Runs an external program to its end and gathers its exit code and stderr text. Failures to start
 * or to wait come back in the result instead of as exceptions, so callers have to check exitCode.
 */
#include "tools/assettool/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace hv::assets {

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::filesystem::path& scratchDir) {
  ProcessResult result;
  if (argv.empty()) {
    result.errorOutput = "no program given";
    return result;
  }
  // The file is truncated on each run, so runs that share a scratch folder must not overlap.
  const std::filesystem::path errorFile = scratchDir / "stderr.txt";
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers refer to the strings in argv, which outlive the call. The list ends with a null
  // pointer, as the exec family expects.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // Returns the error number itself instead of setting errno.
  const int spawnError = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawnError != 0) {
    result.errorOutput = "cannot run " + argv[0] + ": " + std::strerror(spawnError);
    return result;
  }
  int status = 0;
  // A signal arriving in this process can interrupt the wait, which is then simply repeated;
  // giving up would leave the child unreaped.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      result.errorOutput = "lost track of " + argv[0] + ": " + std::strerror(errno);
      return result;
    }
  }
  std::ifstream in(errorFile, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  result.errorOutput = text.str();
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // exitCode keeps its initial -1 here, so a killed tool counts as failed.
    result.errorOutput += argv[0] + " was killed by signal " + std::to_string(WTERMSIG(status));
  }
  return result;
}

std::string ShortenToolOutput(const std::string& text, int maxLines) {
  std::istringstream in(text);
  std::string line;
  std::string out;
  int kept = 0;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // Reached when one more non-blank line follows the last one kept: seven such lines with a
    // limit of six give six lines and "...", while exactly six give no mark.
    if (kept == maxLines) {
      out += "\n  ...";
      break;
    }
    if (!out.empty()) out += "\n";
    out += "  " + line;
    ++kept;
  }
  return out;
}

}  // namespace hv::assets
