#pragma once
// The names of the temporary files this process has made beside their
// targets and not yet renamed or removed. SIGINT, SIGTERM and SIGHUP remove
// them and then end the process as the signal would have, so that an
// interrupted write leaves nothing beside its target (SIGKILL cannot be
// covered). A write past the file-size limit fails with EFBIG instead of
// ending the process, as any other failed write does; the programs the
// process starts still meet the limit's signal as they would.

#include <functional>
#include <string>

namespace korvo {

// Installs the handlers once; a signal the process ignores or handles itself
// is left as it is.
void GuardTemporaryFiles();

// Holds a name in the registry while it lives; the registry has a fixed
// number of places (the handler may not allocate), and a name beyond them is
// not covered.
class TemporaryName {
 public:
  TemporaryName() = default;
  explicit TemporaryName(const std::string& path);
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  ~TemporaryName();

  // Takes path in place of the name held, if any.
  void Hold(const std::string& path);
  // Lets the name go: its file was renamed or removed.
  void Release();

 private:
  int slot_ = -1;
};

// Makes a file through make (a descriptor or 0; -1 with errno set) under a
// fresh name, prefix, six letters or digits and suffix, held in name before
// the file can exist under it; the name is left in fresh. -1 when make failed
// otherwise than by the name being taken.
int MakeUnderFreshName(const std::string& prefix, const std::string& suffix, TemporaryName& name, std::string& fresh,
                       const std::function<int(const char*)>& make);

// An empty file of a fresh name (prefix, six characters, suffix) that the
// signals remove from before it exists, and this when it goes.
class HeldTemporaryFile {
 public:
  HeldTemporaryFile(const std::string& prefix, const std::string& suffix);
  HeldTemporaryFile(const HeldTemporaryFile&) = delete;
  HeldTemporaryFile& operator=(const HeldTemporaryFile&) = delete;
  ~HeldTemporaryFile();

  // Empty when the file could not be made (errno said why).
  const std::string& Path() const { return path_; }

 private:
  TemporaryName name_;
  std::string path_;
};

}  // namespace korvo
