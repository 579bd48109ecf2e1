#pragma once
// A regular file read front to back through a window of its bytes: a reader
// looks at the next few bytes it needs without holding the whole file, so a
// file of any size costs one small buffer and is read only as far as its
// reader goes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvo {

class FileWindow {
 public:
  FileWindow() = default;
  ~FileWindow();
  FileWindow(const FileWindow&) = delete;
  FileWindow& operator=(const FileWindow&) = delete;

  // False for a path that is no regular file (refused without waiting on it)
  // and for one that cannot be opened.
  bool Open(const std::string& path);
  // Whether the next n bytes are there, read in as needed; false at the end
  // of the file and where reading fails (Failed()).
  bool Need(std::size_t n);
  // The next bytes, as many as the last Need asked for.
  const std::uint8_t* Here() const { return buffer_.data() + pos_; }
  void Skip(std::size_t n) { pos_ += n; }
  bool Failed() const { return failed_; }

 private:
  int fd_ = -1;
  std::vector<std::uint8_t> buffer_;
  std::size_t pos_ = 0, end_ = 0;
  bool failed_ = false;
};

}  // namespace korvo
