#include "platform/SafeFile.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo {

bool WriteFileSafely(const std::string& path, const std::function<bool(std::FILE*)>& writer) {
  std::string tmpl = path + ".tmpXXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return false;
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return false;
  }
  bool ok = writer(f);
  ok = (std::fflush(f) == 0) && ok;
  ok = (::fsync(::fileno(f)) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  // mkstemp makes the file private; a saved file gets the usual permissions.
  if (ok) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ::chmod(tmpl.c_str(), 0666 & ~mask) == 0;
  }
  if (ok) ok = std::rename(tmpl.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(tmpl.c_str());
  return ok;
}

bool WriteFileSafely(const std::string& path, std::string_view bytes) {
  return WriteFileSafely(path, [&](std::FILE* f) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  });
}

}  // namespace korvo
