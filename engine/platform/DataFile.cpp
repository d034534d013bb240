/*
 * Reads and appends to data files while making sure that the name really holds a regular file.
 * ReadDataFile and AppendDataFile both open through OpenRegular, which has SetAsideUnlessRegular
 * rename a folder, pipe, link or device to a name from BrokenAsideName and then tries again.
 * Failures travel as text in the error argument, mostly taken from errno, so errno must be read
 * before another call can change it.
 */
#include "engine/platform/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/core/Log.h"

namespace hv {

namespace fs = std::filesystem;

namespace {

const char* Kind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// Opens without blocking (a pipe) and without following a link; a name that holds anything
// else than a regular file is moved aside once and the open tried again.
int OpenRegular(const fs::path& file, int flags, std::string& error) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd >= 0) {
      struct stat st {};
      // The check is made on the open descriptor, so it describes the very file that will be used,
      // whatever happens to the name meanwhile.
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
      ::close(fd);
    } else if (errno == ENOENT) {
      error = std::strerror(errno);
      return -1;
    }
    // ELOOP (a link), EISDIR (a folder), ENXIO (a pipe nobody reads) or a non-regular fstat.
    int saved = errno;
    struct stat st {};
    // A regular file here means the open failed for another reason, such as missing permission; it
    // stays in place and the saved error is reported.
    if (::lstat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
      error = std::strerror(saved);
      return -1;
    }
    if (!SetAsideUnlessRegular(file)) {
      error = std::string("cannot move ") + Kind(st.st_mode) + " aside";
      return -1;
    }
  }
  error = "the name keeps holding something other than a file";
  return -1;
}

}  // namespace

fs::path BrokenAsideName(const fs::path& file) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  const std::string stamp = std::string(".broken-") + text;
  fs::path aside = file;
  aside += stamp;
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link also counts as taken. If the stamped
  // name exists, "-1" is added to it, then "-2", until a name is free.
  for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n) {
    aside = file;
    aside += stamp + "-" + std::to_string(n);
  }
  return aside;
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    // A signal that arrives before anything was written is no failure, so the same bytes are tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A zero return leaves errno unset, yet callers build their message from it.
      if (n == 0) errno = EIO;
      return false;
    }
    // A write may take less than asked: with 10 bytes left and 4 written, the next pass sends the
    // remaining 6.
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool SetAsideUnlessRegular(const fs::path& file) {
  struct stat st {};
  // A missing name counts as success because nothing is in the way; other lstat errors do not.
  if (::lstat(file.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISREG(st.st_mode)) return true;
  const fs::path aside = BrokenAsideName(file);
  if (::rename(file.c_str(), aside.c_str()) != 0) {
    LogError(file.string() + " is " + Kind(st.st_mode) + " and cannot be moved aside (" +
             std::strerror(errno) + ")");
    return false;
  }
  LogError(file.string() + " was " + Kind(st.st_mode) + ", not a file; moved it to " +
           aside.string());
  return true;
}

DataFileRead ReadDataFile(const fs::path& file, std::string& out, std::string& error) {
  out.clear();
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 && errno == ENOENT) return DataFileRead::Missing;
  int fd = OpenRegular(file, O_RDONLY, error);
  if (fd < 0) {
    struct stat now {};
    // OpenRegular may just have moved a folder or link aside, leaving the name empty. That is
    // reported as Missing, like a file that never existed.
    bool gone = ::lstat(file.c_str(), &now) != 0 && errno == ENOENT;
    return gone ? DataFileRead::Missing : DataFileRead::Failed;
  }
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ::close(fd);
      // Drops the part already read, so a failed read never hands back a truncated file.
      out.clear();
      return DataFileRead::Failed;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return DataFileRead::Read;
}

bool AppendDataFile(const fs::path& file, std::string_view bytes, std::string& error) {
  int fd = OpenRegular(file, O_WRONLY | O_APPEND | O_CREAT, error);
  if (fd < 0) return false;
  if (!WriteAll(fd, bytes)) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  // Some file systems report a failed write only on close, so its result decides success too.
  if (::close(fd) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace hv
