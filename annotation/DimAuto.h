#pragma once
// Automatic dimensions: every point and symbol insert inside a window is
// dimensioned ordinate-style against an origin, each distinct x offset by a
// leader to the window's top or bottom edge, each distinct y offset by one to
// its right or left edge, the values lined up outside the window.

#include <cstdint>
#include <string>
#include <vector>

namespace korvo {

class TChildForm;

void CmdDimAuto(TChildForm* form, int event);  // 1035

// The offset of a point from the origin, as the quadrant lists keep it.
struct AutoDimPoint {
  float dx;
  float dy;
};

// The distinct columns and rows of a quadrant's points (absolute offsets):
// columns in ascending |dx|, each with the |dx| of its last point and the
// smallest |dy| among its points; rows likewise with the axes exchanged.
// Offsets closer than 0.00005 share a column or row.
void AutoDimColumns(std::vector<AutoDimPoint> points, std::vector<AutoDimPoint>& columns,
                    std::vector<AutoDimPoint>& rows);

// The widest value text so far, in characters.
extern int AutoDimWidestText;
// Raises AutoDimWidestText to the fixed-decimal texts of dx and dy.
void WidenDimColumn(double dx, double dy);
// The fixed-decimal text of a value, blanks before it up to AutoDimWidestText.
std::string PadDimValue(double value);

// Adds and draws one automatic dimension (direction AutoDimDirection; point,
// jog and pos relative to the origin) without journaling it. A full store or
// text pool: the capacity warning and -1.
std::int32_t AppendAutoDim(TChildForm* form, int direction, const std::string& text, double value, double pointX,
                           double pointY, double jogX, double jogY, double posX, double posY);

// The origin of the running command.
extern double AutoDimOriginX, AutoDimOriginY;
// Dimensions the points of the current page inside the window (x1, y1)-(x2,
// y2) as one undo step; the number of elements added.
int MakeAutoDimensions(TChildForm* form, double x1, double y1, double x2, double y2);

}  // namespace korvo
