#pragma once
// The heap's settings for the program. The big arrays are mapped on their
// own (BigBlocks.h), so they no longer raise malloc's dynamic mmap and trim
// thresholds: left at their start, every block of a few hundred KB (a DXF
// record's pairs, a spline's points) would be mapped and faulted in page by
// page anew on each read, and the heap trimmed after it. Huge pages for the
// heap, which only glibc's tunables give and only at a process's start, take
// a fault a huge page where a read's many small blocks first touch the heap.
// Free of Qt: the starter, which loads nothing, uses it too.

namespace korvo {

// The variable that says the heap's tunable was set by the program, not by
// the user, for the process it started.
inline constexpr char kHeapTunablesMark[] = "KORVO_HEAP_TUNABLES";

// Whether the environment (NAME=VALUE entries, nullptr-ended) holds the
// user's own malloc settings: a glibc.malloc tunable or a MALLOC_ variable.
bool UserTunesMalloc(const char* const* environment);

// The tunable that gives a program huge pages for its heap, as an entry of
// its environment and as the value of GLIBC_TUNABLES alone.
inline constexpr char kHeapTunablesEntry[] = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
inline constexpr const char* kHeapTunablesValue = kHeapTunablesEntry + sizeof "GLIBC_TUNABLES=" - 1;

// Whether a program started with the environment is to get huge pages for
// its heap: the user sets no tunable of glibc's and no MALLOC_ variable.
bool HeapTunablesWanted(const char* const* environment);

// The environment with huge pages for the heap's tunable and its mark
// added, for a program to be started (malloc'ed, nullptr-ended); nullptr
// where the user tunes malloc or sets any tunable of glibc's, whose
// environment then goes on as it is.
char** EnvironmentWithHeapTunables(const char* const* environment);

// Starts this program again with the heap's tunable where the user tunes
// malloc in no way and it was not set yet, as the starter starts the
// program: for a measure of the program that runs on its own (a benchmark).
// Returns where the restart cannot be made.
void RestartWithHeapTunables(char** argv);

// Takes the program's own tunable back out of the environment, so that the
// processes the program starts see the user's own, and fixes malloc's mmap
// threshold at 4 MB and its trim threshold at twice that, unless the user
// tunes malloc.
void FixHeapThresholds();

}  // namespace korvo
