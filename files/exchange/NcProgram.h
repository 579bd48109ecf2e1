#pragma once
// The NC program import: a milling or cutting program in G-code becomes lines
// (rapid moves dotted, feed moves solid), arcs and circles of the plane moves
// in X and Y. One block per line; the reader's state lives for the run.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvo {

class TChildForm;

struct NcWord {
  std::int32_t letter;
  double value;  // as written
};

enum NcWordFlag : std::uint32_t { nwX = 1u << 0, nwY = 1u << 1, nwI = 1u << 3, nwJ = 1u << 4, nwR = 1u << 6 };

// The words of the current block, every one of them.
extern std::vector<NcWord> NcWordTable;
extern std::int32_t NcWordCount;
extern std::uint32_t NcWordFlags;
// X, Y, I, J and R of the block in millimetres (0 when not given).
extern double NcWordX, NcWordY, NcWordI, NcWordJ, NcWordR;
extern std::int32_t NcMotionMode;  // G00-G03
extern bool NcAbsolute;
extern double NcPositionX, NcPositionY;
extern std::int32_t NcArcError;

// Reads one block's words; the number found.
std::int32_t ParseNcWords(std::string_view text);
// Applies the block's G codes and makes at most one move in the window.
void ExecuteNcBlock(TChildForm* window);
void NcSetPosition(double x, double y);

// Turns the program into elements of the window's current page. False when
// the file cannot be opened ("ＮＣファイルオープンできません").
bool ReadNcProgram(TChildForm* window, const std::string& path);

// True while an import lets events through: other imports and exports are
// refused meanwhile.
bool ExchangeBusy();

}  // namespace korvo
