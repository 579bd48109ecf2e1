/*
 * Holds a table of figure records whose numbers are NaN, infinite, or far beyond any sheet, each
 * row marked finite or not, and one function that writes a row into a drawing. AppendHostileFigure
 * first appends an ordinary element of the row's kind through the core's append functions. It then
 * overwrites that record's stored numbers with the row's values in place. Lines, circles, arcs and
 * ellipses take doubles, notes and angle dimensions take floats, and curves are built directly
 * from two float points.
 */
#pragma once
// Figures a damaged drawing or work file can carry: numbers that are not
// finite, and finite ones far beyond any sheet. Each is stored over an
// ordinary element of its kind, the way a file reader leaves the record.
// Header-only since it needs the core, which the platform tests do not link.

#include "core/Child.h"
#include "core/model/ElementStore.h"

#include <array>
#include <limits>
#include <numbers>
#include <string_view>

namespace korvo::test {

struct HostileFigure {
  const char* what;
  std::int32_t kind;              // ekLine, ekCircle, ekArc, ekEllipse, ekNote, ekDimAngle or ekCurve
  std::array<double, 8> values;   // the record's doubles; a note's or dimension's floats; a curve's x0 y0 x1 y1
  // True only when every value the row lists is a finite double; for float kinds it also holds
  // after narrowing, since those rows stay within about 3.4e38.
  bool finite;                    // every value a finite number
  std::string_view text = "X";    // a note's or dimension's text
};

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
// A full turn in radians, used as the last value of the ellipse rows and of the placeholder
// ellipse.
inline constexpr double kTurn = 2 * std::numbers::pi;
// The largest finite float, so narrowing it in a note or dimension row still gives a finite value.
inline constexpr double kMaxFloat = std::numeric_limits<float>::max();

// Each row lists exactly as many values as its kind takes: 4 for a line, 3 circle, 5 arc, 7
// ellipse, 4 note, 8 angle dimension and 4 curve.
inline constexpr HostileFigure kHostileFigures[] = {
    {"line across the number range", ekLine, {1e308, 0, -1e308, 0}, true},
    {"line far off", ekLine, {1e308, 1e308, -1e308, 5}, true},
    {"line to NaN", ekLine, {kNaN, 0, 10, 10}, false},
    {"line to infinity", ekLine, {0, 0, kInf, 10}, false},
    {"line from -inf to inf", ekLine, {-kInf, -kInf, kInf, kInf}, false},
    {"line whose clip overflows", ekLine, {0, -3.9e307, 3.9e307, 3.9e307}, true},
    {"circle of radius 1e308", ekCircle, {100, 100, 1e308}, true},
    {"circle far off", ekCircle, {1e308, -1e308, 1e308}, true},
    {"circle of radius inf", ekCircle, {100, 100, kInf}, false},
    {"circle at NaN", ekCircle, {kNaN, 100, 10}, false},
    {"arc of radius 1e300", ekArc, {100, 100, 1e300, 0, 1}, true},
    {"arc of huge angles", ekArc, {100, 100, 10, 1e305, 1e306}, true},
    {"arc from NaN", ekArc, {100, 100, 10, kNaN, 1}, false},
    {"arc to inf", ekArc, {100, 100, 10, 0, kInf}, false},
    {"arc from -1e308", ekArc, {100, 100, 10, -1e308, 1}, true},
    {"arc from -1e308 to 1e308", ekArc, {100, 100, 10, -1e308, 1e308}, true},
    {"arc at 1e308", ekArc, {100, 100, 10, 1e308, 1e308}, true},
    {"arc of radius 1e18 across the paper", ekArc,
     {200, -1e18, 1e18 + 150, std::numbers::pi / 2 - 1e-15, std::numbers::pi / 2 + 1e-15}, true},
    {"circle of radius 1e18 across the paper", ekCircle, {200, -1e18, 1e18 + 150}, true},
    {"ellipse of axis 1e308", ekEllipse, {100, 100, 0, 1e308, 10, 0, kTurn}, true},
    {"ellipse of NaN axis", ekEllipse, {100, 100, 0.5, kNaN, 10, 0, kTurn}, false},
    {"ellipse from -1e308", ekEllipse, {100, 100, 0, 20, 10, -1e308, 1}, true},
    {"ellipse from -1e308 to 1e308", ekEllipse, {100, 100, 0.5, 20, 10, -1e308, 1e308}, true},
    {"ellipse turned 1e308", ekEllipse, {100, 100, 1e308, 20, 10, 0, kTurn}, true},
    {"ellipse turned -1e308 from 1e308", ekEllipse, {100, 100, -1e308, 20, 10, 1e308, 1e308}, true},
    {"angle dimension of the largest float angles", ekDimAngle, {120, 120, 100, 100, -kMaxFloat, kMaxFloat, 10, 10}, true},
    {"angle dimension of -3e38 to 1", ekDimAngle, {120, 120, 100, 100, -3e38, 1, 10, 10}, true},
    {"angle dimension at y -1e10", ekDimAngle, {120, 120, 100, -1e10, 0.5, 1, 10, 10}, true},
    {"note at NaN", ekNote, {kNaN, 10, 0, 5}, false},
    {"note of inf size", ekNote, {10, 10, 0, kInf}, false},
    {"note at inf angle", ekNote, {10, 10, kInf, 5}, false},
    {"note of the largest float size", ekNote, {3e38, -3e38, 0, 3e38}, true},
    {"note turned the largest float degrees", ekNote, {100, 100, kMaxFloat, 5}, true},
    {"note turned -3e38 degrees", ekNote, {100, 100, -3e38, 5}, true},
    {"note of LF, CR, NUL and ETX", ekNote, {100, 100, 0, 5}, true, std::string_view("A\nB\rC\0D\3E", 9)},
    {"note of only control characters", ekNote, {100, 100, 0, 5}, true, std::string_view("\n\r\0\3", 4)},
    {"curve through NaN", ekCurve, {0, 0, kNaN, 10}, false},
    {"curve of huge floats", ekCurve, {-1e37, 0, 1e37, 1e37}, true},
};

// Stores row as an element of page 0; its index, or -1.
inline std::int32_t AppendHostileFigure(TDrawing* w, const HostileFigure& row) {
  const auto& v = row.values;
  std::int32_t i = -1;
  int doubles = 0;
  switch (row.kind) {
    // The placeholder's coordinates are overwritten below; doubles is how many leading slots that
    // loop writes, for example 4 for a line.
    case ekLine: i = AppendLine(w, false, 0, 0, 1, 1), doubles = 4; break;
    case ekCircle: i = AppendCircle(w, false, 0, 0, 1), doubles = 3; break;
    case ekArc: i = AppendArc(w, false, 0, 0, 1, 0, 1), doubles = 5; break;
    case ekEllipse: i = AppendEllipse(w, false, {0, 0, 0, 2, 1, 0, kTurn}), doubles = 7; break;
    case ekNote:
    case ekDimAngle: {
      const bool note = row.kind == ekNote;
      // A zeroed record with float slot 3 at 1 and the text added to the pool; a note keeps the
      // pool index in int slot 4, a dimension in slot 10 with slots 11 and 12 at -1.
      ElementData d{};
      d.SetFloat(3, 1);
      d.SetInt(note ? 4 : 10, AddPoolText(w, std::string(row.text)));
      if (!note) d.SetInt(11, -1), d.SetInt(12, -1);
      i = note ? AppendNote(w, false, ekNote, d) : AppendDimension(w, false, ekDimAngle, d);
      // Writes the first 4 or 8 float slots, narrowing each double, then returns early so the
      // double loop below never runs for these kinds.
      if (i >= 0)
        for (int k = 0; k < (note ? 4 : 8); ++k) w->ElementRecords[i].SetFloat(k, float(v[std::size_t(k)]));
      return i;
    }
    case ekCurve: {
      // Reads only the first four values, as points (v0, v1) and (v2, v3); the index from
      // AppendCurve is returned with nothing overwritten.
      const float x[2] = {float(v[0]), float(v[2])}, y[2] = {float(v[1]), float(v[3])};
      return AppendCurve(w, false, x, y, 2);
    }
    // An unknown kind leaves the drawing untouched.
    default: return -1;
  }
  // A negative index means the append failed, so no slot is written and -1 is returned.
  if (i >= 0)
    for (int k = 0; k < doubles; ++k) w->ElementRecords[i].SetDouble(k, v[std::size_t(k)]);
  return i;
}

}  // namespace korvo::test
