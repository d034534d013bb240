#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/platform/DataFile.h"

namespace hv {

namespace {

std::atomic<unsigned> g_serial{0};

// Reads errno, so it must run before the clean-up calls, which can overwrite it.
std::string Errno(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::string& error) {
  namespace fs = std::filesystem;
  // A name of its own per writer, so two writers never share a temporary file.
  fs::path temp = file;
  temp += ".part" + std::to_string(::getpid()) + "_" + std::to_string(g_serial++);
  // Never blocks on a pipe, nor writes through a link, left under the temporary name.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                  0644);
  if (fd < 0) {
    error = Errno("cannot create " + temp.string());
    return false;
  }
  if (!WriteAll(fd, bytes)) {
    error = Errno("cannot write " + temp.string());
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    error = Errno("cannot flush " + temp.string());
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    error = Errno("cannot rename " + temp.string() + " to " + file.string());
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool ReadWholeFile(const std::filesystem::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  // Assigned last, so a file that cannot be opened leaves out alone; an empty file gives an empty
  // string and true.
  out = ss.str();
  return true;
}

}  // namespace hv
