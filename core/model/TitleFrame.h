#pragma once
// The title frame file (.WK4): a drawing border with its title block, saved
// from one page and drawn behind every page that names it. Binary,
// little-endian: the 11 bytes "KVTITLE V4" and a NUL, then element records to
// the end of the file, each a 4-byte element header and the body of its kind:
// a line 4 doubles, a circle or arc 5 doubles (cx, cy, r, start, end), a note
// the first five slots of its record (float x, y, angle, size, int32 text
// index) followed, when the index is not -1, by a length byte n and n bytes of
// text with its NUL; any other kind the header alone. There is no count and
// no trailer.
//
// Coordinates are the saving page's drawing coordinates; a page draws them at
// its origin divided by its drawing scale.

#include "core/model/ElementRecords.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo {

class TDrawing;

inline constexpr char kTitleMagic[] = "KVTITLE V4";  // compared on its 10 characters
inline constexpr std::size_t kTitleHeaderSize = 11;

// One drawn record of a title frame file.
struct TitleFrameItem {
  ElementHeader header;
  double v[5] = {};  // line x1 y1 x2 y2; circle and arc cx cy r start end; note x y angle size
  std::string text;  // a note's text (empty when it has none)
};

struct TitleFrame {
  std::vector<TitleFrameItem> items;  // lines, circles, arcs and notes, in file order
};

// The frame in a file's bytes; nothing when they do not start with the magic.
// Records of other kinds are passed over; a record cut short by the end of the
// file ends the frame.
std::optional<TitleFrame> ParseTitleFrame(std::string_view bytes);
std::optional<TitleFrame> LoadTitleFrame(const std::string& path);

// The bytes of the current page as a title frame: every live element of the
// page in index order except construction lines, circles and arcs; note texts
// longer than 254 bytes are cut to fit the length byte.
std::string EncodeTitleFrame(const TDrawing* window);
// Writes the current page as a title frame file at path (replacing it safely);
// false when it could not be written.
bool WriteTitleFrame(const TDrawing* window, const std::string& path);

// The frame a page names, resolved inside TitleFolder and kept between
// repaints; it is read again when the file changes. Null when the name does
// not resolve or the file is no title frame.
std::shared_ptr<const TitleFrame> CachedTitleFrame(const std::string& storedName);
// Drops every kept frame.
void ForgetTitleFrames();

}  // namespace korvo
