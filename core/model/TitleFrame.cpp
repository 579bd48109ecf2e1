/*
 * Reads, writes and caches title frame files. ParseTitleFrame walks records of a header plus a
 * body, and LoadTitleFrame feeds it a file. EncodeTitleFrame builds the same layout from the live
 * elements of the window's current page. CachedTitleFrame resolves a stored name and parses again
 * only when the file's size or write time differs from the last read. WriteTitleFrame empties that
 * cache after writing, so the next lookup reads the new file.
 */
#include "core/model/TitleFrame.h"

#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/Settings.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>

namespace korvo {

namespace {

// Body sizes: four doubles for a line, five for a circle or arc, five 4-byte slots for a note.
constexpr std::size_t kLineBody = 32;
constexpr std::size_t kCircleBody = 40;
constexpr std::size_t kNoteBody = 20;

// Stamp of a file as last read: a change of size or time reads it again.
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type time{};
  bool operator==(const FileStamp&) const = default;
};

// Any filesystem error, such as a missing file, gives nothing, which CachedTitleFrame turns into
// null.
std::optional<FileStamp> StampOf(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p(path);
  FileStamp stamp;
  stamp.size = std::filesystem::file_size(p, ec);
  if (ec) return std::nullopt;
  stamp.time = std::filesystem::last_write_time(p, ec);
  if (ec) return std::nullopt;
  return stamp;
}

struct CachedFrame {
  FileStamp stamp;
  std::shared_ptr<const TitleFrame> frame;  // null: the file is no title frame
};

// Keyed by the resolved path; it lives for the whole program and is emptied only by
// ForgetTitleFrames.
std::map<std::string, CachedFrame>& Cache() {
  static std::map<std::string, CachedFrame> cache;
  return cache;
}

}  // namespace

std::optional<TitleFrame> ParseTitleFrame(std::string_view bytes) {
  if (bytes.size() < kTitleHeaderSize || std::memcmp(bytes.data(), kTitleMagic, 10) != 0)
    return std::nullopt;
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t size = bytes.size();
  TitleFrame frame;
  std::size_t at = kTitleHeaderSize;
  // Each step checks the bytes it takes, so at stays at most size and size - at never wraps.
  while (size - at >= 4) {
    TitleFrameItem item;
    std::memcpy(item.header.bytes, p + at, 4);
    at += 4;
    const std::uint8_t kind = item.header.Kind();
    if (kind == ekLine || kind == ekCircle || kind == ekArc) {
      const std::size_t body = kind == ekLine ? kLineBody : kCircleBody;
      if (size - at < body) break;
      // Arc bodies are circle-sized, so an arc fills all five values and a line the first four.
      for (std::size_t i = 0; i < body / 8; ++i) item.v[i] = le::GetDouble(p + at + 8 * i);
      at += body;
    } else if (kind == ekNote) {
      if (size - at < kNoteBody) break;
      // Note values are floats, widened into the double slots.
      for (int i = 0; i < 4; ++i) item.v[i] = le::GetFloat(p + at + 4 * i);
      const std::int32_t textIndex = le::GetInt32(p + at + 16);
      at += kNoteBody;
      if (textIndex != -1) {
        if (size - at < 1) break;
        // The length byte counts the NUL, and the text is cut at its first NUL: n = 4 holding ABC
        // and a NUL yields "ABC".
        const std::size_t n = p[at++];
        if (size - at < n) break;
        const std::string_view stored(bytes.data() + at, n);
        item.text = std::string(stored.substr(0, stored.find('\0')));
        at += n;
      }
    } else {
      // The 4 header bytes are consumed, but no item is kept.
      continue;  // a bare header
    }
    frame.items.push_back(std::move(item));
  }
  return frame;
}

std::optional<TitleFrame> LoadTitleFrame(const std::string& path) {
  std::string bytes;
  if (!ReadRegularFile(path, bytes)) return std::nullopt;
  return ParseTitleFrame(bytes);
}

std::string EncodeTitleFrame(const TDrawing* window) {
  // Copies the ten magic characters and the NUL that ends them, eleven bytes in all.
  std::string out(kTitleMagic, kTitleHeaderSize);  // the magic and its NUL
  for (std::int32_t i = 0; i < window->ElementCount; ++i) {
    if (window->ElementStates[i] & esDeleted) continue;
    const ElementHeader& h = window->ElementHeaders[i];
    if (h.Page() != window->CurrentPage) continue;
    const std::uint8_t kind = h.Kind();
    const bool figure = kind == ekLine || kind == ekCircle || kind == ekArc;
    // Construction line type is skipped only for lines, circles and arcs.
    if (figure && h.LineType() == ltConstruction) continue;
    out.append(reinterpret_cast<const char*>(h.bytes), 4);
    const auto* data = reinterpret_cast<const char*>(window->ElementRecords[i].bytes);
    if (figure) {
      out.append(data, kind == ekLine ? kLineBody : kCircleBody);
    } else if (kind == ekNote) {
      out.append(data, kNoteBody);
      // Slot 4 holds the note's text index, which also decides whether any text follows.
      const std::int32_t textIndex = window->ElementRecords[i].Int(4);
      if (textIndex != -1) {
        // The length byte counts the NUL: 254 bytes of text at most.
        const std::string text = CutSjis(GetPoolText(window, textIndex), kMaxStoredText);
        // For "ABC" this writes the byte 4, then A, B, C and a NUL, the layout ParseTitleFrame
        // reads back.
        out.push_back(static_cast<char>(text.size() + 1));
        out += text;
        out.push_back('\0');
      }
    }
  }
  return out;
}

bool WriteTitleFrame(const TDrawing* window, const std::string& path) {
  const bool written = WriteFileSafely(path, EncodeTitleFrame(window));
  // errno is saved across ForgetTitleFrames, so a caller can still read the cause of a failed
  // write.
  const int error = errno;
  ForgetTitleFrames();
  errno = error;
  return written;
}

std::shared_ptr<const TitleFrame> CachedTitleFrame(const std::string& storedName) {
  const std::optional<std::string> path = ResolveStoredName(TitleFolder, storedName);
  if (!path) return nullptr;
  const std::optional<FileStamp> stamp = StampOf(*path);
  if (!stamp) return nullptr;
  auto& cache = Cache();
  const auto found = cache.find(*path);
  // A hit needs both the path and an equal stamp; any change of size or time falls through to a
  // fresh read.
  if (found != cache.end() && found->second.stamp == *stamp) return found->second.frame;
  std::optional<TitleFrame> frame = LoadTitleFrame(*path);
  // A file that fails to parse is cached as null too, so it is not read again until its stamp
  // changes.
  CachedFrame entry{*stamp, frame ? std::make_shared<const TitleFrame>(std::move(*frame)) : nullptr};
  cache[*path] = entry;
  return entry.frame;
}

void ForgetTitleFrames() { Cache().clear(); }

}  // namespace korvo
