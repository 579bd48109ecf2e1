#pragma once
// The heap's thresholds, fixed for the process. The big arrays are mapped on
// their own (BigBlocks.h), so they no longer raise malloc's dynamic mmap and
// trim thresholds: left at their start, every block of a few hundred KB (a
// DXF record's pairs, a spline's points) would be mapped and faulted in page
// by page anew on each read, and the heap trimmed after it.

namespace korvo {

// Whether the environment (NAME=VALUE entries, nullptr-ended) holds the
// user's own malloc settings: a glibc.malloc tunable or a MALLOC_ variable.
bool UserTunesMalloc(const char* const* environment);

// Fixes malloc's mmap threshold at 4 MB and its trim threshold at twice that,
// unless the user tunes malloc. The processes the program starts inherit
// nothing of it.
void FixHeapThresholds();

}  // namespace korvo
