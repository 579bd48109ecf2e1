#pragma once
// The drawing file (.DG4, magic "KVDRAW V4"): one drawing window's whole
// document: its five stored views, the drawing information, the page record of
// every used page and every live element with the texts it refers to.
//
// Layout (little-endian, no padding): 10 bytes magic with NUL, 5 x 24 bytes of
// stored views, the 1024-byte information block, then records. Each record is
// a 4-byte element header and a body: a page record (kind 255) carries the
// 44-byte page record, an element the leading bytes of its 64-byte record (by
// kind). Each text index that is not -1 is followed by its text: one length
// byte L (text bytes + 1) and L bytes of Shift-JIS text ending in NUL.

#include "core/model/ElementRecords.h"

#include <cstdint>
#include <string>

namespace korvo {

class TChildForm;
class TDrawing;

inline constexpr char kDrawingMagic[] = "KVDRAW V4";
inline constexpr std::size_t kDrawingFixedSize = 10 + 5 * 24 + 1024;
// The revision every written file carries in its information block.
inline constexpr std::int32_t kDrawingFormatRevision = 6;

// Writes a drawing (deleted elements left out) through a temporary
// file renamed over the target, so a failed save keeps the previous file.
// Shows "保存に失敗しました！" and returns false on failure.
bool SaveDrawing(TDrawing* drawing, const std::string& path);
// The same without any message: false when the file could not be written,
// errno then saying why.
bool WriteDrawingFile(TDrawing* drawing, const std::string& path);

// How a read that gave false left the drawing.
enum class FailedRead {
  Untouched,  // the file could not be opened, is of another form or has no whole fixed part
  Emptied,    // the memory ran out or the file could not be read to its end
};

// Reads a drawing file into a drawing, its header first and the rest as far
// as the store holds, never the whole file at once. A file that cannot be
// opened, has the wrong magic or whose fixed part is cut short leaves the
// drawing exactly as it was and gives false; one whose reading runs out of
// memory or fails later leaves it empty and gives false; each said in a box.
// A damaged file keeps what was read intact, says so, and gives true.
bool ReadDrawing(TDrawing* drawing, const std::string& path, FailedRead* failed = nullptr);
// Reads a drawing file into the window and shows it fitted to its paper. With
// setCaption the window caption becomes the path.
bool LoadDrawing(TChildForm* window, const std::string& path, bool setCaption, FailedRead* failed = nullptr);

// Lets the core write drawing files (the automatic backup): fills DrawingWriter.
void RegisterDrawingFileWriter();

}  // namespace korvo
