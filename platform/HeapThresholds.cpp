#include "platform/HeapThresholds.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string_view>
#include <unistd.h>

namespace korvo {

namespace {

// Blocks up to a few MB stay in the heap for the next read; the heap keeps a
// free top twice that, as glibc's own moving thresholds would.
constexpr int kMmapThreshold = 4 << 20;
constexpr int kTrimThreshold = 2 * kMmapThreshold;

constexpr char kHeapTunablesMarkEntry[] = "KORVO_HEAP_TUNABLES=1";

}  // namespace

bool UserTunesMalloc(const char* const* environment) {
  for (; environment && *environment; ++environment) {
    const std::string_view entry(*environment);
    if (entry.starts_with("MALLOC_")) return true;
    if (entry.starts_with("GLIBC_TUNABLES=") && entry.find("glibc.malloc.") != std::string_view::npos) return true;
  }
  return false;
}

bool HeapTunablesWanted(const char* const* environment) {
  // The user's own tunables, of whatever kind, are left whole.
  for (const char* const* entry = environment; entry && *entry; ++entry)
    if (std::string_view(*entry).starts_with("GLIBC_TUNABLES=")) return false;
  return !UserTunesMalloc(environment);
}

char** EnvironmentWithHeapTunables(const char* const* environment) {
  if (!HeapTunablesWanted(environment)) return nullptr;
  std::size_t count = 0;
  while (environment && environment[count]) ++count;
  auto** out = static_cast<char**>(std::malloc((count + 3) * sizeof(char*)));
  if (!out) return nullptr;
  std::size_t n = 0;
  for (; n < count; ++n) out[n] = const_cast<char*>(environment[n]);
  out[n++] = const_cast<char*>(kHeapTunablesEntry);
  out[n++] = const_cast<char*>(kHeapTunablesMarkEntry);
  out[n] = nullptr;
  return out;
}

void RestartWithHeapTunables(char** argv) {
  if (std::getenv(kHeapTunablesMark)) return;
  if (char** environment = EnvironmentWithHeapTunables(environ)) ::execve("/proc/self/exe", argv, environment);
}

void FixHeapThresholds() {
  if (std::getenv(kHeapTunablesMark)) {
    ::unsetenv("GLIBC_TUNABLES");
    ::unsetenv(kHeapTunablesMark);
  }
  if (UserTunesMalloc(environ)) return;
  // Setting either also stops glibc moving them.
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

}  // namespace korvo
