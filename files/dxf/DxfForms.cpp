/*
 * Maps pen numbers and line type codes to the DXF colour numbers and line type names that both
 * export forms write.
 */
#include "files/dxf/DxfForms.h"

namespace korvo {

int PenToAci(int pen) {
  static constexpr int table[16] = {8, 1, 3, 5, 2, 6, 4, 7, 8, 8, 40, 11, 13, 14, 15, 16};
  // Any pen outside 0-15 falls back to colour 8, the same colour pens 0, 8 and 9 get.
  return pen >= 0 && pen < 16 ? table[pen] : 8;
}

int PenToAciR2000(int pen) { return pen == 0 ? 7 : PenToAci(pen); }

const char* LinetypeName(int linetype) {
  switch (linetype) {
    case 1: return "DASHED";
    case 2: return "DOT";
    case 3: return "DASHDOT";
    case 4: return "DIVIDE";
    default: return "CONTINUOUS";
  }
}

}  // namespace korvo
