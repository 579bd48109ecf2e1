#include "platform/SafeFile.h"

#include "platform/TemporaryNames.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo {

namespace {

// The file a path names: a symbolic link is followed to where it points, so
// that the link stays a link and its target gets the new contents.
std::string FinalTarget(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(target.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return target;
    std::string link(buffer, std::size_t(n));
    if (link.front() != '/') {
      const std::size_t slash = target.rfind('/');
      link = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
    }
    target = link;
  }
  return target;
}

// The start of a temporary name in the folder of path: short, so that a
// target whose own name takes all the bytes a name may have can be written.
std::string TemporaryPrefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".korvo-";
}

// Gives the unnamed file fd the name path: through /proc where it is mounted,
// else by the descriptor itself (which needs a privilege).
int LinkUnnamed(int fd, const char* path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno == EEXIST) return -1;
  return ::linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH);
}

}  // namespace

bool WriteFileSafely(const std::string& path, const std::function<bool(std::FILE*)>& writer) {
  GuardTemporaryFiles();
  const std::string target = FinalTarget(path);
  // The new file takes the old one's permissions; a file nobody may write is
  // not replaced (root passes every access test, so the mode bits decide).
  mode_t mode = 0;
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists) {
    if (!S_ISREG(st.st_mode)) {
      errno = kNotRegularFile;
      return false;
    }
    if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
      errno = EACCES;
      return false;
    }
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // Unnamed until it is whole, where the file system allows it: then nothing
  // of it outlives the process, however it ends. Elsewhere its name is one
  // the signals that end the process remove.
  TemporaryName name;
  std::string named;
  int fd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  const bool unnamed = fd >= 0;
  if (!unnamed) fd = MakeUnderFreshName(TemporaryPrefix(target), "", name, named, [](const char* fresh) {
    return ::open(fresh, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  });
  if (fd < 0) return false;
  // The first failed step's reason is the one told, whatever the steps after
  // it and the cleaning up leave in errno.
  int error = 0;
  const auto step = [&](bool done) {
    if (!done && error == 0) error = errno;
    return done;
  };
  std::FILE* f = ::fdopen(fd, "wb");
  if (!step(f != nullptr)) {
    ::close(fd);
    if (!unnamed) ::unlink(named.c_str());
    errno = error;
    return false;
  }
  errno = 0;
  bool ok = step(writer(f));
  ok = step(std::fflush(f) == 0) && ok;
  ok = step(::fsync(fd) == 0) && ok;
  if (ok) ok = step(::fchmod(fd, mode) == 0);
  if (ok && unnamed) ok = step(MakeUnderFreshName(TemporaryPrefix(target), "", name, named, [fd](const char* fresh) {
    return LinkUnnamed(fd, fresh);
  }) == 0);
  ok = step(std::fclose(f) == 0) && ok;
  if (ok) ok = step(std::rename(named.c_str(), target.c_str()) == 0);
  if (!ok && !named.empty()) ::unlink(named.c_str());
  name.Release();
  if (!ok) errno = error;
  return ok;
}

bool WriteFileSafely(const std::string& path, std::string_view bytes) {
  return WriteFileSafely(path, [&](std::FILE* f) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  });
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int OpenNamelessFile(const std::string& beside) {
  GuardTemporaryFiles();
  const int fd = ::open(FolderOf(beside).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // Named only between its making and its unlinking, and covered there.
  TemporaryName name;
  std::string path;
  const int named = MakeUnderFreshName(TemporaryPrefix(beside), "", name, path, [](const char* fresh) {
    return ::open(fresh, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  });
  if (named >= 0) ::unlink(path.c_str());
  return named;
}

int OpenRegularFile(const std::string& path, std::size_t& size) {
  size = 0;
  // Opened without waiting, so that a FIFO without a writer cannot hold the
  // program; only a regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  size = std::size_t(st.st_size);
  return fd;
}

namespace {

template <typename Text>
bool ReadWhole(const std::string& path, Text& bytes) {
  bytes.clear();
  std::size_t size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd < 0) return false;
  bool ok = true;
  {
    bytes.reserve(size);
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        bytes.append(buffer, std::size_t(n));
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        ok = false;
        break;
      }
    }
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::string& bytes) { return ReadWhole(path, bytes); }

bool ReadRegularFile(const std::string& path, BigText& bytes) { return ReadWhole(path, bytes); }

}  // namespace korvo
