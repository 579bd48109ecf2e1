#include "platform/FileWindow.h"

#include "platform/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace korvo {

namespace {
constexpr std::size_t kChunk = 65536;
}

FileWindow::~FileWindow() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileWindow::Open(const std::string& path) {
  std::size_t size = 0;
  fd_ = OpenRegularFile(path, size);
  return fd_ >= 0;
}

bool FileWindow::Need(std::size_t n) {
  if (end_ - pos_ >= n) return true;
  if (fd_ < 0 || failed_) return false;
  // What is left moves to the front; the buffer grows only for a need past a chunk.
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  if (buffer_.size() < std::max(n, kChunk)) buffer_.resize(std::max(n, kChunk));
  while (end_ < n) {
    const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got > 0) {
      end_ += std::size_t(got);
    } else if (got == 0) {
      return false;
    } else if (errno != EINTR) {
      failed_ = true;
      return false;
    }
  }
  return true;
}

}  // namespace korvo
