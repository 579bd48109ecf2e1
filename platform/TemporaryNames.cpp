#include "platform/TemporaryNames.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <unistd.h>

namespace korvo {

namespace {

enum SlotState : int { kFree, kFilling, kHeld };

// The states apart from the paths, both zero from the start: a constructor
// would touch every path's pages at each start of the program.
constexpr int kSlots = 32;
std::atomic<int> slotStates[kSlots];
char slotPaths[kSlots][PATH_MAX];

constexpr int kCoveredSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only what is safe in a signal handler: unlink, then the signal again with
// its default action (SA_RESETHAND restored it; it is blocked until the
// handler returns).
void RemoveAndEnd(int signal) {
  for (int i = 0; i < kSlots; ++i)
    if (slotStates[i].load() == kHeld) ::unlink(slotPaths[i]);
  ::raise(signal);
}

// The write that passed the file-size limit fails with EFBIG and says so.
void NothingOnSizeLimit(int) {}

}  // namespace

void GuardTemporaryFiles() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const int signal : kCoveredSignals) {
      struct sigaction old {};
      if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = RemoveAndEnd;
      action.sa_flags = SA_RESETHAND;
      sigemptyset(&action.sa_mask);
      for (const int other : kCoveredSignals) sigaddset(&action.sa_mask, other);
      ::sigaction(signal, &action, nullptr);
    }
    // Caught rather than ignored: a write past the limit fails with EFBIG
    // either way, and a program started later (exec resets a caught signal)
    // is not left ignoring it.
    struct sigaction old {};
    if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
      struct sigaction action {};
      action.sa_handler = NothingOnSizeLimit;
      action.sa_flags = SA_RESTART;
      sigemptyset(&action.sa_mask);
      ::sigaction(SIGXFSZ, &action, nullptr);
    }
  });
}

TemporaryName::TemporaryName(const std::string& path) { Hold(path); }

TemporaryName::~TemporaryName() { Release(); }

void TemporaryName::Hold(const std::string& path) {
  Release();
  GuardTemporaryFiles();
  if (path.size() >= PATH_MAX) return;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slotStates[i].compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slotPaths[i], path.c_str(), path.size() + 1);
    slotStates[i].store(kHeld);
    slot_ = i;
    return;
  }
}

void TemporaryName::Release() {
  if (slot_ < 0) return;
  slotStates[slot_].store(kFree);
  slot_ = -1;
}

int MakeUnderFreshName(const std::string& prefix, const std::string& suffix, TemporaryName& name, std::string& fresh,
                       const std::function<int(const char*)>& make) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    fresh = prefix;
    for (int i = 0; i < 6; ++i) fresh += kLetters[random() % (sizeof kLetters - 1)];
    fresh += suffix;
    name.Hold(fresh);
    const int result = make(fresh.c_str());
    if (result >= 0) return result;
    const int error = errno;
    name.Release();
    errno = error;
    if (error != EEXIST) break;
  }
  fresh.clear();
  return -1;
}

HeldTemporaryFile::HeldTemporaryFile(const std::string& prefix, const std::string& suffix) {
  const int fd = MakeUnderFreshName(prefix, suffix, name_, path_, [](const char* fresh) {
    return ::open(fresh, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  });
  if (fd >= 0) ::close(fd);
}

HeldTemporaryFile::~HeldTemporaryFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

}  // namespace korvo
