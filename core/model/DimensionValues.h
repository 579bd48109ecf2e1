#pragma once
// What every dimension command shares: the record's text slots and stored
// prefix, the program-wide pick pair of the two-pick commands, the value text,
// the choice between two candidate coordinates, the centring of a linear
// dimension's text and the tail that adds a new dimension element.
//
// A dimension record is an ElementData of sixteen 4-byte slots (floats and
// text indexes, the measured value a double over two slots); the slot layout
// of each kind is fixed by the commands that make it and read alike by the
// painters, the files and the output back-ends.

#include "core/model/ElementRecords.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korvo {

class TDrawing;

using DimensionRecord = ElementData;

// Bytes of a dimension record that carry meaning: its slots up to the last one
// a reader takes (52 for kinds 16, 17 and 20, 44 for 18 and 19, 24 for 21, 48
// for 22-24); 0 for other kinds.
int DimRecordPrefixSize(std::int32_t kind);

// Characters of a Shift-JIS text as the layout counts them: a double-byte
// character once; the text ends at a NUL, and at a lead byte with nothing after it.
int TextCharCount(std::string_view text);
// Bytes of a text up to its NUL.
int TextByteCount(std::string_view text);

// True when the text pool takes no further text (the rule of AddPoolText):
// commands that add an element with a text refuse it then, as for a full store.
bool TextPoolFull(const TDrawing* window);

// The false scale of dimension texts (the Dim page's setting; 1 at start).
extern double DimOutScale;
// The Dim page's centring button is down: new and moved linear dimensions get
// their text centred. The shell keeps it in step with the button.
extern bool DimSetCenterDown;

// The picks of the two-pick commands and of the distance measurement: one
// program-wide instance, each command overwriting the fields it uses.
struct PickPairRecord {
  std::uint8_t Kind1 = 0;  // kind of the first pick; 0 for a snapped point
  std::uint8_t Kind2 = 0;
  double Pick1X = 0, Pick1Y = 0;  // the cursor at the element picks
  double Pick2X = 0, Pick2Y = 0;
  ElementData Data1{};  // the picked element's record; a point as two doubles
  ElementData Data2{};
  std::int32_t Index1 = -1;  // element index of the first element pick
  bool Shift1 = false;       // Shift held: a circle or arc stands for its centre
  bool Shift2 = false;

  // Reduces a pick to a point (a line to its nearer end, a circle to its centre).
  void SetPoint1(double x, double y) {
    Kind1 = 0;
    Data1.SetDouble(0, x);
    Data1.SetDouble(1, y);
  }
  void SetPoint2(double x, double y) {
    Kind2 = 0;
    Data2.SetDouble(0, x);
    Data2.SetDouble(1, y);
  }
};
extern PickPairRecord PickPair;

// The text of a measured value: value x DimOutScale with DimDecimals decimals
// (rounded half away from zero on the value as stored), without blanks; strip
// drops trailing zeros of the fraction and a bare point.
std::string FormatDimValue(double value, bool strip);

// a when it lies strictly nearer the reference than b, else b.
double NearerValue(double reference, double a, double b);

// Moves the text position (s0-s1) of a linear dimension record so that its
// main text (s10) is centred on the dimension line and reads upright; the text
// height is 3.2 x the DimScale of the current page.
void PlaceDimText(const TDrawing* window, DimensionRecord& record);
// The feet of a linear dimension's extension lines on its dimension line (the
// line through pos across u).
void LinearDimFeet(const DimensionRecord& record, double& f1x, double& f1y, double& f2x, double& f2y);

// The value text of a new dimension with the mark of its kind: "C" before a
// chamfer (17), "R" before a radius (18), "φ" before a diameter (19), "ﾟ" after
// an angle or "弧" before an arc length (20); the bare value for the others.
// Shift-JIS.
std::string DimValueText(std::int32_t kind, double value, bool arcLength = false);

// The geometry and value slots of a linear dimension: text position p, the
// measured points a and b, the unit vector u of its extension lines, the value.
DimensionRecord LinearRecord(double px, double py, double ax, double ay, double bx, double by, double ux,
                             double uy, double value);

// Adds a new dimension of kind 16-20 or 22-24 whose geometry and value slots
// the command has filled: stores the text and puts its index into the text
// slot (tolerances none), centres a linear dimension's text while
// DimSetCenterDown, appends and draws the element and journals it as one undo
// step. A full store, or a full text pool while there is a text, gives the
// capacity warning and adds nothing. The new index, or -1.
std::int32_t AddDimension(TDrawing* window, std::int32_t kind, DimensionRecord record,
                          const std::string& text);

}  // namespace korvo
