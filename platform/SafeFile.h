#pragma once
// Writing a file in place of a user's file without risking it: the data goes to
// a temporary file in the same folder, which is renamed over the target only
// when everything was written.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace korvo {

// Writes the bytes to path through a temporary file; false when any step failed
// (the old file, if any, is then untouched).
bool WriteFileSafely(const std::string& path, std::string_view bytes);

// The same for a writer that streams into an open FILE*; the writer returns
// false to abandon the file.
bool WriteFileSafely(const std::string& path, const std::function<bool(std::FILE*)>& writer);

}  // namespace korvo
