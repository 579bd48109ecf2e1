// The program the user starts: it tells from the command line whether a
// conversion or the window runs and replaces itself with that program beside
// it. It loads nothing but the C library, so that neither start pays for the
// other's libraries.

#include "platform/HeapThresholds.h"
#include "shell/launcher/CommandLine.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// PATH_MAX of the kernel: the longest path /proc/self/exe gives.
constexpr std::size_t kPathBytes = 4096;

// The path of `program` in the folder of this program's own file, from the
// kernel rather than from argv[0], which the caller chooses; false when it
// cannot be told.
bool BesideThisProgram(const char* program, char (&path)[kPathBytes]) {
  const ssize_t n = ::readlink("/proc/self/exe", path, kPathBytes);
  if (n <= 0 || std::size_t(n) >= kPathBytes) return false;
  path[n] = '\0';
  char* slash = std::strrchr(path, '/');
  if (!slash || std::size_t(slash + 1 - path) + std::strlen(program) >= kPathBytes) return false;
  std::strcpy(slash + 1, program);
  return true;
}

// Whether path leads to this program's own file, through a symbolic or a
// hard link: starting it would start this again, for ever.
bool IsThisProgram(const char* path) {
  struct stat self, other;
  return ::stat("/proc/self/exe", &self) == 0 && ::stat(path, &other) == 0 && self.st_dev == other.st_dev &&
         self.st_ino == other.st_ino;
}

}  // namespace

int main(int argc, char** argv) {
  const bool convert = korvo::IsConvertCommandLine(argc, argv);
  const char* program = convert ? korvo::kConvertProgram : korvo::kWindowProgram;
  char path[kPathBytes];
  int error = ENOENT;
  bool itself = false;
  if (!BesideThisProgram(program, path)) {
    std::snprintf(path, sizeof path, "%s", program);
  } else if (!(itself = IsThisProgram(path))) {
    // The arguments go on as they came, argv[0] too: the programs find their
    // folder from their own file, and a conversion keeps the name it was started by.
    // Huge pages for the heap are set only at a process's start: here, for
    // the program started, which takes them back out of its environment.
    char** environment = korvo::EnvironmentWithHeapTunables(environ);
    ::execve(path, argv, environment ? environment : environ);
    error = errno;
  }
  std::setlocale(LC_ALL, "");  // the reason in the user's language
  char reason[256];
  if (itself)
    std::snprintf(reason, sizeof reason, "%s 自身へのリンクです", korvo::kLauncherProgram);
  else
    std::snprintf(reason, sizeof reason, "%s", std::strerror(error));
  std::fprintf(stderr, convert ? "%s を起動できないため、変換できません (%s)。\n"
                               : "%s を起動できないため、ウィンドウを開けません (%s)。\n",
               path, reason);
  return korvo::kStartNoProgram;
}
