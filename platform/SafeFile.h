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

// The reason WriteFileSafely leaves in errno for a target that is there but is
// no regular file (a folder, a FIFO, a device); no errno of the system's.
inline constexpr int kNotRegularFile = 0x10000;

// Writes the bytes to path through a temporary file; false when any step failed
// (the old file, if any, is then untouched). The temporary file has no name
// until it is whole where the file system allows it, else a name the signals
// that end the process remove; it never outlives a failure. Its name is a
// short one of its own in the target's folder (".korvo-" and six letters),
// so that every name the file system takes can be written. The new file keeps
// the old one's permissions; a file that may not be written is refused, a
// target that is no regular file too (kNotRegularFile). A path that is a
// symbolic link writes the file it points to.
bool WriteFileSafely(const std::string& path, std::string_view bytes);

// The same for a writer that streams into an open FILE*; the writer returns
// false to abandon the file. On false, errno holds the reason of the first
// step that failed, the writer's where it left one (0 where none did).
bool WriteFileSafely(const std::string& path, const std::function<bool(std::FILE*)>& writer);

// The folder a path names its file in: "." for a bare name, "/" for one in the root.
std::string FolderOf(const std::string& path);

// Makes a file without a name for reading and writing in the folder of the
// path beside (named as WriteFileSafely's temporary file only for a moment
// where the file system has no unnamed files): it holds a writer's spill and
// goes when closed, however the program ends. -1 when it could not be made
// (errno says why).
int OpenNamelessFile(const std::string& beside);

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
