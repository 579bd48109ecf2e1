#pragma once
// Writing a file in place of a user's file without risking it: the data goes to
// a temporary file in the same folder, which is renamed over the target only
// when everything was written. Reading a file that may be something else.

#include "platform/BigBlocks.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace korvo {

// Writes the bytes to path through a temporary file; false when any step failed
// (the old file, if any, is then untouched). The new file keeps the old one's
// permissions; a file that may not be written is refused. A path that is a
// symbolic link writes the file it points to.
bool WriteFileSafely(const std::string& path, std::string_view bytes);

// The same for a writer that streams into an open FILE*; the writer returns
// false to abandon the file. On false, errno holds the reason of the first
// step that failed, the writer's where it left one (0 where none did).
bool WriteFileSafely(const std::string& path, const std::function<bool(std::FILE*)>& writer);

// Makes a file for reading and writing from pathTemplate, whose last six
// characters are XXXXXX, and takes its name away at once: it holds a
// writer's spill and goes when closed, however the program ends. -1 when it
// could not be made (errno says why).
int OpenNamelessFile(std::string pathTemplate);

// Opens a regular file for reading and gives its length; -1 for a path that is
// no regular file (a folder, a FIFO, a device), which is refused without
// waiting on it, and when it cannot be opened. The caller closes it.
int OpenRegularFile(const std::string& path, std::size_t& size);

// Reads a whole regular file into bytes; false for a path that is no regular
// file (a folder, a FIFO, a device), which is refused without waiting on it,
// and when reading fails.
bool ReadRegularFile(const std::string& path, std::string& bytes);
bool ReadRegularFile(const std::string& path, BigText& bytes);

}  // namespace korvo
