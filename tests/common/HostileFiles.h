#pragma once
// The hostile files the tests know: for the exchange readers, numbers that are
// not finite or far beyond any sheet, angles of 1e13 to 1e308, starts far
// below -2 pi and huge radii, in each reader's own format; for the CAD imports,
// DXF files and DWG helper outputs that once crashed one, ran it out of memory
// or kept it for minutes, with the builders that make them. The tests read
// them end to end; the fuzz corpus writes every one out as a regression input.
// Header-only since the fuzz corpus program does not link the test support.

#include "common/JwwWriter.h"
#include "core/geometry/Geometry.h"
#include "core/model/SymbolFile.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace korvo::test {

inline std::string HostileBmi() {
  return "PONT       1e308      -1e308\r\n"
         "LINE   0   0   0       1e308 .000000E+00      -1e308 .000000E+00\r\n"
         "CIRC   0   0   0   1 .000000E+00 .000000E+00       1e308\r\n"
         "CIRC   0   0   0   2 .000000E+00 .000000E+00 .100000E+02        1e15  .100000E+16\r\n"
         "CIRC   0   0   0   2 .000000E+00 .000000E+00 .100000E+02        1e20        2e20\r\n"
         "CIRC   0   0   0   2 .000000E+00 .000000E+00 .100000E+02     -1.0e08    -.99e08\r\n"
         "CIRC   0   0   0   2 .000000E+00 .000000E+00 .100000E+02     -1.0e08 .100000E+02\r\n"
         "CIRC   0   0   0   2 .000000E+00 .000000E+00 .100000E+02      -1e308 .100000E+02\r\n"
         "CIRC   0   0   0   2 .000000E+00 .000000E+00 .100000E+02      -1e308       1e308\r\n"
         "CIRC   0   0   0   2 .000000E+00 .000000E+00      1e300  .000000E+00 .100000E+02\r\n"
         "ELPS   0   0   0 .200000E+02 .100000E+02        1e20       0\r\n"
         "     .000000E+00 .000000E+00 .100000E+02 .000000E+00 .000000E+00 .500000E+01\r\n"
         "ELPS   0   0   0       1e308       1e308 .000000E+00       0\r\n"
         "     .000000E+00 .000000E+00       1e308 .000000E+00 .000000E+00       1e308\r\n"
         "DIMI   7 0 0   0 1 0   1   1   1   5   5 1 1 .500000E+01 .500000E+01 .900000E+02\r\n"
         "     .100000E+02 .000000E+00 .000000E+00 .100000E+02        1e20 .900000E+02    \r\n" +
         std::string(80, ' ') + "\r\n    X\r\n" +
         "SUPT   1   0   0   1   1999999 .350000E+01       1e30       1e30\r\n    X\r\n";
}

inline std::string HostileBmw() {
  return "BMI DOUBLE DATA FORMAT\r\n"
         "LINE\r\n STXY +1.0E+308,+0.0E+000\r\n EDXY -1.0E+308,+0.0E+000\r\n"
         "CIRC\r\n IIPT 1\r\n RADS +1.0E+308\r\n CTRP 0,0\r\n"
         "CIRC\r\n IIPT 2\r\n RADS 10\r\n CTRP 0,0\r\n SANG +1.0E+020\r\n EANG +2.0E+020\r\n"
         "CIRC\r\n IIPT 2\r\n RADS 10\r\n CTRP 0,0\r\n SANG -1.0E+008\r\n EANG -0.99E+008\r\n"
         "CIRC\r\n IIPT 2\r\n RADS 10\r\n CTRP 0,0\r\n SANG -1.0E+008\r\n EANG +1.0E+001\r\n"
         "CIRC\r\n IIPT 2\r\n RADS 10\r\n CTRP 0,0\r\n SANG -1.0E+308\r\n EANG +1.0E+001\r\n"
         "CIRC\r\n IIPT 2\r\n RADS 10\r\n CTRP 0,0\r\n SANG -1.0E+308\r\n EANG +1.0E+308\r\n"
         "CIRC\r\n IIPT 2\r\n RADS 1.0E+018\r\n CTRP 200,-1.0E+018\r\n SANG 89.99\r\n EANG 90.01\r\n"
         "DIMI\r\n ITYP 7\r\n TXTP 5,5\r\n EXY1 10,0\r\n EXY2 0,10\r\n ANG1 +1.0E+015\r\n ANG2 90\r\n TEXT X\r\n"
         "FLEN\r\n";
}

inline std::string HostileNc() {
  const std::string huge = std::string(308, '9') + ".";  // about 1e308 mm
  std::string program = "G01 X" + huge + " Y" + huge + "\nG91\n";
  for (int k = 0; k < 20; ++k) program += "X" + huge + "\n";  // on to infinity
  return program +
         "G90 G00 X0 Y0\n"
         "G02 X1. Y0 R" + huge + "\n"
         "G03 I" + huge + " J" + huge + "\n"
         "G02 X10. Y0 I" + huge + "\n"
         "G01 X99999999999999999999999 Y-99999999999999999999999\n"
         "G02 X0 Y0 R0.0000001\n"
         "G03 X1.-2.-3. Y.-.\n"
         "G" + huge + " X1.\n";
}

// LINE, CIRCLE, ARC, ELLIPSE and TEXT records of the same numbers.
inline std::string HostileDxf() {
  std::string body;
  auto entity = [&](const char* kind, std::initializer_list<std::pair<int, const char*>> groups) {
    body += std::string("  0\n") + kind + "\n  8\n0\n";
    for (const auto& [code, value] : groups) body += std::to_string(code) + "\n" + value + "\n";
  };
  entity("LINE", {{10, "1e308"}, {20, "0"}, {11, "-1e308"}, {21, "0"}});
  entity("LINE", {{10, "nan"}, {20, "0"}, {11, "10"}, {21, "inf"}});
  entity("CIRCLE", {{10, "0"}, {20, "0"}, {40, "1e308"}});
  for (const auto& [start, end] : std::initializer_list<std::pair<const char*, const char*>>{
           {"1e15", "1.0000000000001e15"}, {"1e20", "2e20"}, {"nan", "90"}, {"-1e8", "-0.99e8"}, {"-1e8", "10"},
           {"0", "1e300"}, {"-1e308", "90"}, {"-1e308", "1e308"}, {"1e308", "1e308"}})
    entity("ARC", {{10, "0"}, {20, "0"}, {40, "10"}, {50, start}, {51, end}});
  entity("ARC", {{10, "0"}, {20, "0"}, {40, "1e300"}, {50, "0"}, {51, "90"}});
  entity("ELLIPSE", {{10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {40, "0.5"}, {41, "1e13"}, {42, "2e13"}});
  entity("ELLIPSE", {{10, "0"}, {20, "0"}, {11, "1e308"}, {21, "1e308"}, {40, "1e300"}, {41, "0"}, {42, "6.28"}});
  entity("ELLIPSE", {{10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {40, "0.5"}, {41, "-1e308"}, {42, "1e308"}});
  entity("TEXT", {{10, "1e308"}, {20, "nan"}, {40, "1e300"}, {50, "1e20"}, {1, "X"}});
  entity("TEXT", {{10, "10"}, {20, "10"}, {40, "5"}, {50, "1e308"}, {1, "X"}});
  return "  0\nSECTION\n  2\nENTITIES\n" + body + "  0\nENDSEC\n  0\nEOF\n";
}

// A symbol file's parts of the same numbers.
inline std::vector<SymbolPart> HostileSymbolParts() {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  return {{spLine, 0, 0, {nan, 0, 10, 10, 0}},     {spLine, 0, 0, {1e308, 0, -1e308, 0, 0}},
          {spCircle, 0, 0, {0, 0, 1e308, 0, 0}},   {spArc, 0, 0, {0, 0, 10, 1e20, 2e20}},
          {spArc, 0, 0, {0, 0, 10, -1e6, 0.5}},    {spArc, 0, 0, {0, 0, 10, nan, 1}},
          {spLine, 0, 0, {0, -3.9e307, 3.9e307, 3.9e307, 0}}};
}

// A Jw_cad drawing of the same kind of values at the largest group scale:
// lines, arcs, texts, a solid and a block reference, and a block definition.
inline std::string HostileJww() {
  const double big = 1e308, nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  JwwWriter jww(600, 1e6);
  jww.Count(13);
  jww.Begin("CDataSen");
  jww.Line(big, 0, -big, 0);
  jww.Begin("CDataSen");
  jww.Line(nan, 0, 10, inf);
  jww.Begin("CDataSen");
  jww.Line(0, 0, 10, 10);
  for (const auto& [radius, start, sweep, tilt, flatness] : std::initializer_list<std::tuple<double, double, double, double, double>>{
           {big, 0, 1, 0, 1}, {10, 1e20, 1e-300, nan, 1}, {10, 0, 6, 0, 1e-3}, {10, 0, 6, 0, 1e300},
           {10, -big, big, big, 0.5}}) {
    jww.Begin("CDataEnko");
    jww.Arc(0, 0, radius, start, sweep, tilt, flatness, false);
  }
  jww.Begin("CDataMoji");
  jww.Text(big, nan, 1e300, 1e20, "X");
  jww.Begin("CDataMoji");
  jww.Text(10, 10, 5, big, "X");
  jww.Begin("CDataSolid", 0, 0, 2, 101);
  jww.Line(0, 0, big, 1);
  jww.Line(nan, 0, big, -1);
  jww.Begin("CDataBlock");
  jww.Block(0, 0, 1e300, -1e300, nan, 0);
  jww.Count(1);
  jww.Begin("CDataList");
  jww.Definition(0, "B");
  jww.Count(1);
  jww.Begin("CDataEnko");
  jww.Arc(0, 0, 1, 0, 2 * kPi, 0, 1, true);
  const std::vector<std::uint8_t>& bytes = jww.Data();
  return std::string(bytes.begin(), bytes.end());
}

// Jw_cad drawings whose figures multiply: one archived once and then
// referenced again as often as two bytes a reference make a megabyte (a text
// of one, a thousand or a hundred thousand bytes; a dimension of two lines, a
// text and two points), and thirty block definitions each placing the next
// three times and itself once beside ten lines of its own.
inline std::string JwwBytes(const JwwWriter& jww) { return std::string(jww.Data().begin(), jww.Data().end()); }

inline std::string JwwReferencedText(std::size_t textBytes, std::uint32_t references = 500000) {
  JwwWriter jww;
  jww.Count(references + 1);
  const std::uint32_t text = jww.Begin("CDataMoji");
  jww.Text(0, 0, 5, 0, std::string(textBytes, 'x'));
  for (std::uint32_t i = 0; i < references; ++i) jww.Reference(text);
  jww.Count(0);
  return JwwBytes(jww);
}

inline std::string JwwReferencedDimension(std::uint32_t references = 500000) {
  JwwWriter jww;
  jww.Count(references + 1);
  const std::uint32_t dimension = jww.Begin("CDataSunpou");
  jww.Base();
  jww.Line(0, 0, 100, 0);
  jww.Base();
  jww.Text(40, 2, 3, 0, "100");
  jww.Word(0);  // the SXF mode
  for (int i = 0; i < 2; ++i) {
    jww.Base();
    jww.Line(100 * i, -10, 100 * i, 0);
  }
  for (int i = 0; i < 4; ++i) {
    jww.Base();
    jww.Point(100 * (i % 2), 0, false);
  }
  for (std::uint32_t i = 0; i < references; ++i) jww.Reference(dimension);
  jww.Count(0);
  return JwwBytes(jww);
}

inline std::string JwwNestedBlocks() {
  JwwWriter jww;
  jww.Count(1);
  jww.Begin("CDataBlock");
  jww.Block(0, 0, 1, 1, 0, 0);
  jww.Count(30);
  for (std::uint32_t k = 0; k < 30; ++k) {
    jww.Begin("CDataList");
    jww.Definition(k, "B" + std::to_string(k));
    jww.Count(14);
    for (int i = 0; i < 10; ++i) {
      jww.Begin("CDataSen");
      jww.Line(i, 0, i, 10);
    }
    for (int i = 0; i < 3; ++i) {
      jww.Begin("CDataBlock");
      jww.Block(20 * i, 0, 0.5, 0.5, 0, std::min<std::uint32_t>(k + 1, 29));
    }
    jww.Begin("CDataBlock");
    jww.Block(0, 50, 1, 1, 0, k);
  }
  return JwwBytes(jww);
}

// Lines of a text file, each ended by a line feed: a DXF file's group codes and values.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& line : lines) (out += line) += "\n";
  return out;
}

// A number as a DXF file holds it, to its last digit.
inline std::string DxfNumber(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// A DXF file of the entities, after a BLOCKS section where there are blocks.
inline std::string DxfFile(const std::string& blocks, const std::string& entities) {
  return (blocks.empty() ? "" : Lines({"0", "SECTION", "2", "BLOCKS"}) + blocks + Lines({"0", "ENDSEC"})) +
         Lines({"0", "SECTION", "2", "ENTITIES"}) + entities + Lines({"0", "ENDSEC", "0", "EOF"});
}

inline std::string DxfBlock(const std::string& name, const std::string& body) {
  return Lines({"0", "BLOCK", "2", name, "70", "0", "10", "0", "20", "0"}) + body + Lines({"0", "ENDBLK"});
}

// An insert of the block at (0, y), an array of columns by rows copies spacing apart.
inline std::string DxfArray(const std::string& name, int columns, int rows, double spacing, double y = 0) {
  return Lines({"0", "INSERT", "8", "0", "2", name, "10", "0", "20", DxfNumber(y), "70", std::to_string(columns), "71",
                std::to_string(rows), "44", DxfNumber(spacing), "45", DxfNumber(spacing)});
}

// An insert of the block at the origin, in columns by columns copies when more than one.
inline std::string DxfInsert(const std::string& name, int columns = 1, double spacing = 1) {
  return DxfArray(name, columns, columns, spacing);
}

inline std::string DxfLine(double x1, double y1, double x2, double y2) {
  return Lines({"0", "LINE", "8", "0", "10", DxfNumber(x1), "20", DxfNumber(y1), "11", DxfNumber(x2), "21",
                DxfNumber(y2)});
}

// The file of the entities and a line from (0, 0) to (5, 5) after them: what
// follows a hostile entity still lands.
inline std::string DxfFileWithLineAfter(const std::string& entities) {
  return DxfFile("", entities + DxfLine(0, 0, 5, 5));
}

// A clamped B-spline of the control points, rational when weights are given.
inline std::string DxfSpline(const std::vector<std::pair<double, double>>& control,
                             const std::vector<std::string>& weights = {}, int degree = 3) {
  const std::size_t n = control.size(), order = std::size_t(degree) + 1;
  std::string s = Lines({"0", "SPLINE", "8", "0", "70", weights.empty() ? "0" : "4", "71", std::to_string(degree),
                         "72", std::to_string(n + order), "73", std::to_string(n), "74", "0"});
  for (std::size_t i = 0; i < order; ++i) s += Lines({"40", "0"});
  for (std::size_t i = 1; i + order <= n; ++i) s += Lines({"40", DxfNumber(double(i) / double(n + 1 - order))});
  for (std::size_t i = 0; i < order; ++i) s += Lines({"40", "1"});
  for (std::size_t i = 0; i < n; ++i) {
    s += Lines({"10", DxfNumber(control[i].first), "20", DxfNumber(control[i].second), "30", "0"});
    if (!weights.empty()) s += Lines({"41", weights[i]});
  }
  return s;
}

// A hatch of one polyline loop through the points and one pattern line at the
// angle and spacing given.
inline std::string DxfHatch(const std::vector<std::pair<double, double>>& loop, double spacing, double angle = 0) {
  std::string s = Lines({"0", "HATCH", "8", "0", "10", "0", "20", "0", "30", "0", "2", "USER", "70", "0", "71", "0",
                         "91", "1", "92", "2", "72", "0", "73", "1", "93", std::to_string(loop.size())});
  for (const auto& [x, y] : loop) s += Lines({"10", DxfNumber(x), "20", DxfNumber(y)});
  return s + Lines({"97", "0", "75", "0", "76", "1", "52", DxfNumber(angle), "41", "1", "77", "0", "78", "1", "53",
                    DxfNumber(angle), "43", "0", "44", "0", "45", "0", "46", DxfNumber(spacing), "79", "0", "98",
                    "0"});
}

// An octagon filled solid: a hatch that comes as its eight sides.
inline std::string DxfSolidOctagon() {
  std::string s = Lines({"0", "HATCH", "8", "0", "70", "1", "91", "1", "92", "2", "72", "0", "73", "1", "93", "8"});
  for (const auto& [x, y] : {std::pair{3, 0}, {6, 0}, {9, 3}, {9, 6}, {6, 9}, {3, 9}, {0, 6}, {0, 3}})
    s += Lines({"10", std::to_string(x), "20", std::to_string(y)});
  return s + Lines({"97", "0"});
}

// A multi-line text given in chunks of at most 250 bytes, as a file carries it.
inline std::string DxfMText(const std::string& text, const std::string& height = "2.5") {
  std::string s = Lines({"0", "MTEXT", "8", "0", "10", "0", "20", "0", "40", height, "71", "1"});
  std::size_t at = 0;
  for (; text.size() - at > 250; at += 250) s += Lines({"3", text.substr(at, 250)});
  return s + Lines({"1", text.substr(at)});
}

inline std::string DxfMultiLeader(const std::string& attachment, const std::string& blockColor) {
  return Lines({"0", "MULTILEADER", "8", "0", "300", "CONTEXT_DATA{", "40", "1", "10", "0", "20", "0", "41", "2.5",
                "140", "1", "290", "1", "304", "X", "12", "5", "22", "5", "171", attachment, "296", "0", "93",
                blockColor, "302", "LEADER{", "10", "5", "20", "5", "304", "LEADER_LINE{", "10", "0", "20", "0",
                "305", "}", "303", "}", "301", "}"});
}

// A polyline of the vertices given, or of as many at one point.
inline std::string DxfPolyline(int vertices, bool onePoint = false) {
  std::string s = Lines({"0", "LWPOLYLINE", "8", "0", "90", std::to_string(vertices)});
  for (int k = 0; k < vertices; ++k)
    s += Lines({"10", onePoint ? "1" : std::to_string(k % 97), "20", onePoint ? "1" : std::to_string(k * 7 % 89)});
  return s;
}

// A DXF whose drawing inserts a block fan times that inserts the block below
// it fan times, levels deep, down to a block of the entities given (DXF text):
// a small file of fan^levels copies of them. Before the inserts the drawing
// has a line of its own, from (-5, -5) to (-1, -1).
inline std::string NestedInsertsDxf(const std::string& entities, int levels, int fan) {
  auto block = [](int level) { return "B" + std::to_string(level); };
  std::string s = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB0\n10\n0\n20\n0\n" + entities + "0\nENDBLK\n";
  auto inserts = [&](int level) {
    for (int i = 0; i < fan; ++i)
      s += "0\nINSERT\n8\n0\n2\n" + block(level) + "\n10\n" + std::to_string(i) + "\n20\n" +
           std::to_string(level) + "\n";
  };
  for (int level = 1; level < levels; ++level) {
    s += "0\nBLOCK\n2\n" + block(level) + "\n10\n0\n20\n0\n";
    inserts(level - 1);
    s += "0\nENDBLK\n";
  }
  s += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n-5\n20\n-5\n11\n-1\n21\n-1\n";
  inserts(levels - 1);
  return s + "0\nENDSEC\n0\nEOF\n";
}

// The DWG helper's output of the layer 0, the blocks and the entities, each list joined by commas.
inline std::string DwgJson(const std::string& blocks, const std::string& entities) {
  return R"({"layers":[{"name":"0","colorIndex":7}],"blocks":[)" + blocks + R"(],"entities":[)" + entities + "]}\n";
}

inline std::string DwgJsonBlock(const std::string& name, const std::string& entities) {
  return R"({"name":")" + name + R"(","basePoint":{"x":0,"y":0,"z":0},"entities":[)" + entities + "]}";
}

inline std::string DwgJsonInsert(const std::string& name, int columns = 1, const std::string& layer = "0") {
  return R"({"type":"INSERT","layer":")" + layer + R"(","name":")" + name +
         R"(","insertionPoint":{"x":0,"y":0},"columnCount":)" + std::to_string(columns) + R"(,"rowCount":)" +
         std::to_string(columns) + R"(,"columnSpacing":1,"rowSpacing":1})";
}

inline const std::string kDwgJsonLine =
    R"({"type":"LINE","layer":"0","startPoint":{"x":0,"y":0},"endPoint":{"x":10,"y":10}})";

// A cubic spline through the corners of the square from (a, a) to (b, b), with the weights listed.
inline std::string DwgJsonSpline(const std::string& a, const std::string& b, const std::string& weights) {
  return R"({"type":"SPLINE","layer":"0","degree":3,"controlPoints":[{"x":)" + a + R"(,"y":)" + a + R"(},{"x":)" +
         b + R"(,"y":)" + a + R"(},{"x":)" + a + R"(,"y":)" + b + R"(},{"x":)" + b + R"(,"y":)" + b +
         R"(}],"knots":[0,0,0,0,1,1,1,1],"weights":[)" + weights + "]}";
}

// Hostile structures of inserts, in a DXF file and as the DWG helper gives
// them: a block that inserts itself ten times, two blocks that insert each
// other, and an array of a million copies of a block holding an array of a
// million copies of an empty block.
inline std::string InsertSelfDxf() {
  std::string self = DxfLine(0, 0, 10, 10);
  for (int i = 0; i < 10; ++i) self += DxfInsert("B");
  return DxfFile(DxfBlock("B", self), DxfInsert("B"));
}

inline std::string InsertLoopDxf() {
  const std::string line = DxfLine(0, 0, 10, 10);
  return DxfFile(DxfBlock("A", line + DxfInsert("B")) + DxfBlock("B", line + DxfInsert("A")), DxfInsert("A"));
}

// Two blocks that insert each other in arrays of a million copies: a
// million and three lines, the loop passed over.
inline std::string InsertLoopArraysDxf() {
  const std::string line = DxfLine(0, 0, 10, 10);
  return DxfFile(DxfBlock("A", line + DxfInsert("B", 1000)) + DxfBlock("B", line + DxfInsert("A", 1000)),
                 DxfInsert("A"));
}

inline std::string InsertArraysDxf() {
  return DxfFile(DxfBlock("E", "") + DxfBlock("A", DxfInsert("E", 1000)), DxfLine(0, 0, 10, 10) + DxfInsert("A", 1000));
}

inline std::string InsertSelfJson() {
  std::string self = kDwgJsonLine;
  for (int i = 0; i < 10; ++i) self += "," + DwgJsonInsert("B");
  return DwgJson(DwgJsonBlock("B", self), DwgJsonInsert("B"));
}

inline std::string InsertLoopJson() {
  return DwgJson(DwgJsonBlock("A", kDwgJsonLine + "," + DwgJsonInsert("B")) + "," +
                     DwgJsonBlock("B", kDwgJsonLine + "," + DwgJsonInsert("A")),
                 DwgJsonInsert("A"));
}

// A drawing's every insert in an array of a million copies: a block of lines,
// circles and a text, and the block holding it, each inserted so.
inline std::string ArrayedDrawingJson() {
  std::string part;
  for (int i = 0; i < 50; ++i)
    part += (i ? "," : "") + std::string(R"({"type":"LINE","layer":"0","startPoint":{"x":)") + std::to_string(i) +
            R"(,"y":0},"endPoint":{"x":)" + std::to_string(i) + R"(,"y":5}},{"type":"CIRCLE","layer":"0",)"
            R"("center":{"x":)" + std::to_string(i) + R"(,"y":8},"radius":0.5})";
  part += R"(,{"type":"TEXT","layer":"0","startPoint":{"x":0,"y":10},"textHeight":2.5,"text":"PART"})";
  return DwgJson(DwgJsonBlock("P", part) + "," + DwgJsonBlock("Q", kDwgJsonLine + "," + DwgJsonInsert("P", 1000)),
                 kDwgJsonLine + "," + DwgJsonInsert("P", 1000) + "," + DwgJsonInsert("Q", 1000));
}

inline std::string InsertArraysJson() {
  return DwgJson(DwgJsonBlock("E", "") + "," + DwgJsonBlock("A", DwgJsonInsert("E", 1000)),
                 kDwgJsonLine + "," + DwgJsonInsert("A", 1000));
}

// A layer name of 4 MB: on a polyline of 3,000 vertices in a DXF file, and in
// the DWG helper's output on an insert of 10,000 copies of a line on layer 0,
// which take their insert's layer.
inline const std::string& LongLayerName() {
  static const std::string name(4 << 20, 'L');
  return name;
}

inline std::string LongLayerDxf() {
  std::string polyline = Lines({"0", "LWPOLYLINE", "8", LongLayerName(), "90", "3000"});
  for (int i = 0; i < 3000; ++i) polyline += Lines({"10", std::to_string(i), "20", std::to_string(i % 2)});
  return DxfFile("", polyline);
}

inline std::string LongLayerJson() {
  return DwgJson(DwgJsonBlock("L", kDwgJsonLine), DwgJsonInsert("L", 100, LongLayerName()));
}

// A multi-line text of nothing but 50,001 line breaks, in an array of a million copies.
inline std::string ArrayedLineBreaksDxf() {
  std::string breaks;
  for (int i = 0; i < 50000; ++i) breaks += "\\P";
  return DxfFile(DxfBlock("T", DxfMText(breaks + "\\P", "1")), DxfLine(0, 0, 10, 10) + DxfInsert("T", 1000));
}

inline std::string ArrayedLineBreaksJson() {
  std::string breaks;
  for (int i = 0; i < 50000; ++i) breaks += "\\\\P";
  return DwgJson(DwgJsonBlock("T", R"({"type":"MTEXT","layer":"0","insertionPoint":{"x":0,"y":0},"textHeight":1,)"
                                   R"("text":")" + breaks + R"("})"),
                 kDwgJsonLine + "," + DwgJsonInsert("T", 1000));
}

// Solid octagons in five levels of eight inserts, more sides than a preview
// paints, then a line far to their right.
inline std::string NestedHatchesDxf() {
  std::string hatches = NestedInsertsDxf(DxfSolidOctagon(), 5, 8);
  hatches.insert(hatches.rfind("0\nENDSEC\n"), DxfLine(200, -5, 200, 40));
  return hatches;
}

// A multi-line whose second vertex takes a parameter before its count: the
// parameter list it would be written to is empty.
inline std::string MLineParameterBeforeCount() {
  return Lines({"0", "MLINE", "8", "0", "2", "STANDARD", "71", "0", "72", "2", "73", "2", "10", "0", "20", "0", "11",
                "0", "21", "0", "13", "0", "23", "1", "74", "1", "11", "10", "21", "0", "13", "0", "23", "1", "41",
                "0.5", "75", "0"});
}

// Splines whose numbers overflow, whose size no absolute tolerance fits, or
// that no curve follows over thousands of collinear points.
inline std::string SplineOfWeights1e300() {
  return DxfSpline({{0, 0}, {1e10, 2e10}, {2e10, -1e10}, {3e10, 0}}, {"1e300", "1", "1e300", "1"});
}

inline std::string SplineOfWeights1e308() {
  return DxfSpline({{0, 0}, {10, 20}, {20, -10}, {30, 0}}, {"1e308", "1e-308", "1e308", "1"});
}

inline std::string TenSplines1e15Across() {
  std::string s;
  for (int k = 0; k < 10; ++k) s += DxfSpline({{0, 0}, {1e15 * (k + 1), 2e15}, {2e15, -1e15 * (k + 1)}, {3e15, 1e15}});
  return s;
}

// A spline of degree one along three sides of a square, 6,000 points each.
inline std::string SplineOfThreeStraightRuns() {
  std::vector<std::pair<double, double>> straight;
  for (int i = 0; i < 6000; ++i) straight.push_back({i * 0.01, 0});
  for (int i = 0; i < 6000; ++i) straight.push_back({60, i * 0.01});
  for (int i = 0; i < 6000; ++i) straight.push_back({60 - i * 0.01, 60});
  return DxfSpline(straight, {}, 1);
}

// A hatch whose 699 loop edges each cross every one of 196,000 scan lines.
inline std::string HatchOfCrossingEdges() {
  std::vector<std::pair<double, double>> zigzag;
  for (int i = 0; i < 700; ++i) zigzag.push_back({double(i), i % 2 ? 1000.0 : 0.0});
  return DxfHatch(zigzag, 0.0051);
}

// 400 hatches, each just under the pieces one hatch may make.
inline std::string HatchesUnderTheirBudget() {
  std::string s;
  for (int k = 0; k < 400; ++k) s += DxfHatch({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, 0.0051);
  return s;
}

// 120 hatches of 100,000 scan lines in a block no insert places, then one
// more and a line from (0, 0) to (1, 0) in the drawing.
inline std::string HatchesInABlockNeverPlaced() {
  const std::string hatch = DxfHatch({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, 0.01);
  std::string block;
  for (int i = 0; i < 120; ++i) block += hatch;
  return DxfFile(DxfBlock("H", block), hatch + DxfLine(0, 0, 1, 0));
}

// A hatch of a circle of 32,000 vertices.
inline std::string HatchOfARound32000() {
  std::vector<std::pair<double, double>> round;
  for (int i = 0; i < 32000; ++i)
    round.push_back({std::round(1e6 * 1000 * std::cos(i * 2 * kPi / 32000)) / 1e6,
                     std::round(1e6 * 1000 * std::sin(i * 2 * kPi / 32000)) / 1e6});
  return DxfHatch(round, 100);
}

// Thirty thousand stacks, each inside the one before, all ending at one ';'.
inline std::string NestedStacksMText() {
  std::string text;
  for (int k = 0; k < 30000; ++k) text += "\\S";
  return DxfMText(text + "a/b;xyz");
}

struct NamedFile {
  std::string name;  // file name in the corpus
  std::string bytes;
};

// An arc of radius 1 at the origin, from start to end degrees.
inline std::string DxfArc(const std::string& start, const std::string& end) {
  return Lines({"0", "ARC", "8", "0", "10", "0", "20", "0", "40", "1", "50", start, "51", end});
}

// An entity that says how many items of a list follow, and one point.
inline std::string DxfCounted(const std::string& type, int code, const std::string& count) {
  return Lines({"0", type, "8", "0", std::to_string(code), count, "10", "1", "20", "2"});
}

// Small files of numbers no reader may take on trust, each with a line after
// its entity: arc angles of 1e15 degrees and beyond, and counts of list items
// that no file of a few bytes holds.
inline std::vector<NamedFile> UntrustedNumbersDxfs() {
  const std::string line = DxfLine(0, 0, 5, 5);
  // An arc whose angles only the reference's rotation makes infinite.
  const std::string infinite = DxfFile(DxfBlock("B", DxfArc("1e308", "1e308")),
                                       Lines({"0", "INSERT", "2", "B", "10", "0", "20", "0", "50", "1e308"}) + line);
  return {{"arc-1e15-degrees.dxf", DxfFileWithLineAfter(DxfArc("1000000000000000", "1000000000000090"))},
          {"arc-to-1e300-degrees.dxf", DxfFileWithLineAfter(DxfArc("0", "1e300"))},
          {"arc-at-1e400.dxf", DxfFileWithLineAfter(DxfArc("1e400", "1e400"))},
          {"arc-turned-to-infinity.dxf", infinite},
          {"spline-knots-2147483647.dxf", DxfFileWithLineAfter(DxfCounted("SPLINE", 72, "2147483647"))},
          {"spline-control-points-20000000.dxf", DxfFileWithLineAfter(DxfCounted("SPLINE", 73, "20000000"))},
          {"spline-fit-points-20000000.dxf", DxfFileWithLineAfter(DxfCounted("SPLINE", 74, "20000000"))},
          {"polyline-vertices-20000000.dxf", DxfFileWithLineAfter(DxfCounted("LWPOLYLINE", 90, "20000000"))},
          {"leader-vertices-20000000.dxf", DxfFileWithLineAfter(DxfCounted("LEADER", 76, "20000000"))},
          {"spline-knots-past-an-int.dxf", DxfFileWithLineAfter(DxfCounted("SPLINE", 72, "4294967297000"))},
          {"spline-honest.dxf", DxfFileWithLineAfter(DxfCounted("SPLINE", 72, "4") +
                                                     Lines({"40", "0", "40", "0", "40", "1", "40", "1"}))}};
}

// A reference to block B at the origin, at the scale and in the columns and
// rows of copies as the file writes them, one unit apart.
inline std::string DxfPlacement(const std::string& scale, const std::string& columns = "1",
                                const std::string& rows = "1") {
  return Lines({"0", "INSERT", "8", "0", "2", "B", "10", "0", "20", "0", "41", scale, "42", scale, "70", columns, "71",
                rows, "44", "1", "45", "1"});
}

// Placements that cannot land as the file gives them: arrays of a line past
// what an int counts, or counted by no integer; a spline placed at 1e300 and
// a line at 1e308. A line from (0, 0) to (5, 5) follows each.
inline std::vector<NamedFile> HostilePlacementDxfs() {
  const std::string line = DxfBlock("B", DxfLine(0, 0, 1, 0));
  const auto placed = [](const std::string& block, const std::string& placement) {
    return DxfFile(block, placement + DxfLine(0, 0, 5, 5));
  };
  return {{"array-2e31-columns.dxf", placed(line, DxfPlacement("1", "2147483648"))},
          {"array-2e32-rows.dxf", placed(line, DxfPlacement("1", "1", "4294967296"))},
          {"array-2e32-and-1-columns.dxf", placed(line, DxfPlacement("1", "4294967297"))},
          {"array-1e300-columns.dxf", placed(line, DxfPlacement("1", "1e300"))},
          {"spline-placed-at-1e300.dxf",
           placed(DxfBlock("B", DxfSpline({{0, 0}, {3, 5}, {6, -5}, {10, 0}})), DxfPlacement("1e300"))},
          {"line-placed-at-1e308.dxf", placed(DxfBlock("B", DxfLine(0, 0, 5, 5)), DxfPlacement("1e308"))}};
}

// Every hostile DXF file above, and the smallest of each fault as first found.
inline std::vector<NamedFile> HostileImportDxfs() {
  std::vector<NamedFile> out;
  // A multi-line whose second vertex comes between a parameter count and its parameter.
  out.push_back({"mline-vertex-parameter.dxf",
                 DxfFile("", Lines({"0", "MLINE", "8", "0", "2", "STANDARD", "71", "0", "72", "2", "73", "1", "10",
                                    "0", "20", "0", "30", "0", "11", "0", "21", "0", "31", "0", "12", "1", "22", "0",
                                    "32", "0", "13", "0", "23", "1", "33", "0", "74", "1", "11", "10", "21", "0", "31",
                                    "0", "41", "0.5", "75", "0"}))});
  out.push_back({"mline-parameter-before-count.dxf", DxfFileWithLineAfter(MLineParameterBeforeCount())});
  out.push_back({"spline-weights-1e300.dxf",
                 DxfFile("", DxfSpline({{0, 0}, {10, 0}, {0, 10}, {10, 10}}, {"1e300", "1", "1e300", "1"}))});
  out.push_back({"spline-weights-1e300-wide.dxf", DxfFileWithLineAfter(SplineOfWeights1e300())});
  out.push_back({"spline-weights-1e308.dxf", DxfFileWithLineAfter(SplineOfWeights1e308())});
  std::string squares;
  for (int i = 0; i < 10; ++i) squares += DxfSpline({{-1e15, -1e15}, {1e15, -1e15}, {-1e15, 1e15}, {1e15, 1e15}});
  out.push_back({"splines-1e15.dxf", DxfFile("", squares)});
  out.push_back({"splines-1e15-across.dxf", DxfFileWithLineAfter(TenSplines1e15Across())});
  out.push_back({"spline-three-straight-runs.dxf", DxfFileWithLineAfter(SplineOfThreeStraightRuns())});
  std::vector<std::pair<double, double>> zigzag;
  for (int i = 0; i < 400; ++i) zigzag.push_back({i * 0.5, i % 2 == 0 ? 0.0 : 10000.0});
  out.push_back({"hatch-crossings.dxf", DxfFile("", DxfHatch(zigzag, 1))});
  out.push_back({"hatch-crossings-196000.dxf", DxfFileWithLineAfter(HatchOfCrossingEdges())});
  out.push_back({"hatches-under-budget.dxf", DxfFileWithLineAfter(HatchesUnderTheirBudget())});
  out.push_back({"hatches-in-a-block-never-placed.dxf", HatchesInABlockNeverPlaced()});
  std::vector<std::pair<double, double>> rows;
  for (int i = 0; i < 32000; ++i) rows.push_back({double(i % 4000), double(i / 4000) + (i % 2) * 0.5});
  out.push_back({"hatch-loop-32000.dxf", DxfFile("", DxfHatch(rows, 10, 45))});
  out.push_back({"hatch-loop-32000-round.dxf", DxfFileWithLineAfter(HatchOfARound32000())});
  out.push_back({"mtext-nested-stacks.dxf", DxfFileWithLineAfter(NestedStacksMText())});
  std::string shallow;
  for (int i = 0; i < 8000; ++i) shallow += "\\Sa^b;x";
  out.push_back({"mtext-stacks.dxf", DxfFile("", DxfMText(shallow))});
  std::string empty;
  for (int i = 0; i < 20000; ++i) empty += "\\P";
  out.push_back({"mtext-empty-lines-arrayed.dxf", DxfFile(DxfBlock("M", DxfMText(empty)), DxfInsert("M", 1000, 10))});
  out.push_back({"mtext-line-breaks-arrayed.dxf", ArrayedLineBreaksDxf()});
  out.push_back({"multileader-attachment-1e300.dxf", DxfFile("", DxfMultiLeader("1e300", "0"))});
  out.push_back({"multileader-block-color-1e300.dxf", DxfFile("", DxfMultiLeader("1", "1e300"))});
  out.push_back({"insert-self.dxf", InsertSelfDxf()});
  out.push_back({"insert-loop.dxf", InsertLoopDxf()});
  out.push_back({"insert-arrays.dxf", InsertArraysDxf()});
  out.push_back({"insert-loop-arrays.dxf", InsertLoopArraysDxf()});
  out.push_back({"layer-name-4mb.dxf", LongLayerDxf()});
  out.push_back({"hatches-nested.dxf", NestedHatchesDxf()});
  // Inserts that multiply a few kilobytes past any store: polylines, points, nothing, a long text.
  out.push_back({"inserts-of-polylines.dxf", NestedInsertsDxf(DxfPolyline(400), 3, 100)});
  out.push_back({"inserts-of-points.dxf", NestedInsertsDxf(DxfPolyline(400, true), 3, 100)});
  out.push_back({"inserts-of-nothing.dxf", NestedInsertsDxf("", 5, 100)});
  out.push_back({"inserts-of-a-long-text.dxf",
                 NestedInsertsDxf(Lines({"0", "TEXT", "8", "0", "10", "0", "20", "0", "1", std::string(200000, 'x')}),
                                  2, 60)});
  for (NamedFile& file : UntrustedNumbersDxfs()) out.push_back(std::move(file));
  for (NamedFile& file : HostilePlacementDxfs()) out.push_back(std::move(file));
  return out;
}

// The DWG helper's output of a line block placed at an x scale the file held
// as no finite number, which the helper writes as null, and a line after it.
inline std::string DwgJsonNullScale() {
  return DwgJson(DwgJsonBlock("B", kDwgJsonLine),
                 R"({"type":"INSERT","layer":"0","name":"B","insertionPoint":{"x":0,"y":0},"xScale":null,)"
                 R"("yScale":1,"zScale":1},)" + kDwgJsonLine);
}

// A Jw_cad drawing of a line block placed at an x scale of NaN, a y scale of
// infinity and a turn of NaN, and a line from (0, 0) to (5, 5).
inline std::string JwwPlacementsOfNoNumber() {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
  JwwWriter w;
  w.Count(4);
  w.Begin("CDataBlock");
  w.Block(0, 0, nan, 1, 0, 0);
  w.Begin("CDataBlock");
  w.Block(0, 0, 1, inf, 0, 0);
  w.Begin("CDataBlock");
  w.Block(0, 0, 1, 1, nan, 0);
  w.Begin("CDataSen");
  w.Line(0, 0, 5, 5);
  w.Count(1);
  w.Begin("CDataList");
  w.Definition(0, "b");
  w.Count(1);
  w.Begin("CDataSen");
  w.Line(1, 1, 2, 3);
  return JwwBytes(w);
}

inline std::vector<NamedFile> HostileDwgJsons() {
  std::string squares;
  for (int i = 0; i < 10; ++i) squares += (i ? "," : "") + DwgJsonSpline("-1e15", "1e15", "");
  return {{"insert-self.json", InsertSelfJson()},
          {"insert-loop.json", InsertLoopJson()},
          {"insert-arrays.json", InsertArraysJson()},
          {"arrayed-drawing.json", ArrayedDrawingJson()},
          {"layer-name-4mb.json", LongLayerJson()},
          {"mtext-line-breaks-arrayed.json", ArrayedLineBreaksJson()},
          {"spline-weights-1e300.json", DwgJson("", DwgJsonSpline("0", "10", "1e300,1,1e300,1"))},
          {"splines-1e15.json", DwgJson("", squares)},
          {"insert-scale-null.json", DwgJsonNullScale()}};
}

inline std::vector<NamedFile> HostileJwws() {
  return {{"text-1-referenced.jww", JwwReferencedText(1)},
          {"text-1000-referenced.jww", JwwReferencedText(1000)},
          {"text-100000-referenced.jww", JwwReferencedText(100000)},
          {"dimension-referenced.jww", JwwReferencedDimension()},
          {"nested-blocks.jww", JwwNestedBlocks()},
          {"blocks-placed-at-nan-and-infinity.jww", JwwPlacementsOfNoNumber()}};
}

// ---- Work on one meter: files whose figures fit the store, which land
// whole however much they multiply, and files whose work lands nothing past
// what their bytes pay for.

// One line placed as a columns x columns array: 250,000 lines at 500 in a file of 300 bytes.
inline std::string LineArrayDxf(int columns) {
  return DxfFile(DxfBlock("L", DxfLine(0, 0, 1, 0)), DxfInsert("L", columns, 2));
}

// A hatch of one polyline loop through the points and the pattern lines given
// (angle in degrees, base and offset in drawing coordinates, no dashes).
struct PatternLine {
  double angle, baseX, baseY, offsetX, offsetY;
};
inline std::string DxfPatternHatch(const std::vector<std::pair<double, double>>& loop,
                                   const std::vector<PatternLine>& lines) {
  std::string s = Lines({"0", "HATCH", "8", "0", "10", "0", "20", "0", "30", "0", "2", "USER", "70", "0", "71", "0",
                         "91", "1", "92", "2", "72", "0", "73", "1", "93", std::to_string(loop.size())});
  for (const auto& [x, y] : loop) s += Lines({"10", DxfNumber(x), "20", DxfNumber(y)});
  s += Lines({"97", "0", "75", "0", "76", "1", "52", "0", "41", "1", "77", "0", "78", std::to_string(lines.size())});
  for (const PatternLine& l : lines)
    s += Lines({"53", DxfNumber(l.angle), "43", DxfNumber(l.baseX), "44", DxfNumber(l.baseY), "45",
                DxfNumber(l.offsetX), "46", DxfNumber(l.offsetY), "79", "0"});
  return s + Lines({"98", "0"});
}

// ANSI31 (lines at 45 degrees 3.175 apart) over a 500 m square: about 222,700 pieces.
inline std::string Ansi31Over500m() {
  const double d = 3.175 / std::sqrt(2.0);
  return DxfFile("", DxfPatternHatch({{0, 0}, {500000, 0}, {500000, 500000}, {0, 500000}}, {{45, 0, 0, -d, d}}));
}

// A hatch of a 22,000-gon under 11,000 pattern lines a few scan lines each:
// every line tests every edge, 242 million tests, in a file below a megabyte.
inline std::string HatchOfManyEdgesAndLines() {
  std::vector<std::pair<double, double>> round;
  for (int i = 0; i < 22000; ++i)
    round.push_back({std::round(10000 * std::cos(i * 2 * kPi / 22000)),
                     std::round(10000 * std::sin(i * 2 * kPi / 22000))});
  std::vector<PatternLine> lines;
  // Offsets of whole units, the angle theirs: short numbers keep the file small.
  for (int i = 0; i < 11000; ++i) {
    const double a = i * 180.0 / 11000, ox = std::round(-10000 * std::sin(a * kPi / 180));
    const double oy = std::round(10000 * std::cos(a * kPi / 180));
    lines.push_back({std::atan2(-ox, oy) * 180 / kPi, 0, 0, ox, oy});
  }
  return DxfFileWithLineAfter(DxfPatternHatch(round, lines));
}

// A polyline of 60,000 vertices in a block placed as a 10 x 10 array.
inline std::string LongPolylinesArrayed() { return DxfFile(DxfBlock("P", DxfPolyline(60000)), DxfInsert("P", 10)); }

// 200 blocks of a hatch of a hundred pieces, each placed as a 10 x 10 array.
inline std::string HatchBlocksArrayed() {
  std::string blocks, inserts;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "H" + std::to_string(i);
    blocks += DxfBlock(name, DxfHatch({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 1));
    inserts += DxfInsert(name, 10, 200);
  }
  return DxfFile(blocks, inserts);
}

// A multi-line text of a hundred lines in a block placed as a 100 x 100 array.
inline std::string MTextArrayed() {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\\P";
  return DxfFile(DxfBlock("M", DxfMText(text)), DxfInsert("M", 100, 1000));
}

inline std::vector<NamedFile> MeteredWorkDxfs() {
  return {{"line-array-500.dxf", LineArrayDxf(500)},
          {"hatch-ansi31-500m.dxf", Ansi31Over500m()},
          {"hatch-22000-edges-11000-lines.dxf", HatchOfManyEdgesAndLines()},
          {"polylines-60000-arrayed.dxf", LongPolylinesArrayed()},
          {"hatch-blocks-arrayed.dxf", HatchBlocksArrayed()},
          {"mtext-arrayed.dxf", MTextArrayed()}};
}

}  // namespace korvo::test

namespace korvo::test {

// Curves that copies multiply: a wide spline of twelve points whose samples
// and lines run to thousands a copy, in a block arrayed 20 x 20 and in three
// levels of eight nested blocks; hatches whose loop is that spline closed by
// two lines (solid and patterned) arrayed 40 x 40; a leader along it in a
// block arrayed 20 x 20. In DXF files and as the DWG helper gives them.
inline std::vector<std::pair<double, double>> WideTwelvePoints() {
  return {{-2524, -17118}, {9440, 12620},   {18302, -4226},  {29711, 19432},  {38217, -10541}, {52034, 1297},
          {58731, -19822}, {70145, 16384}, {79028, -6644},  {91533, 8915},   {98410, -15030}, {111067, 4400}};
}

// A hatch whose one loop is the spline of the control points closed by two
// lines, solid or of one pattern line at 45 degrees every 2,000 units.
inline std::string DxfSplineEdgeHatch(const std::vector<std::pair<double, double>>& control, bool solid) {
  const std::size_t n = control.size();
  std::string s = Lines({"0", "HATCH", "8", "0", "10", "0", "20", "0", "30", "0", "2", solid ? "SOLID" : "USER", "70",
                         solid ? "1" : "0", "71", "0", "91", "1", "92", "1", "93", "3", "72", "4", "94", "3", "73",
                         "0", "74", "0", "95", std::to_string(n + 4), "96", std::to_string(n)});
  for (int i = 0; i < 4; ++i) s += Lines({"40", "0"});
  for (std::size_t i = 1; i + 4 <= n; ++i) s += Lines({"40", DxfNumber(double(i) / double(n - 3))});
  for (int i = 0; i < 4; ++i) s += Lines({"40", "1"});
  for (const auto& [x, y] : control) s += Lines({"10", DxfNumber(x), "20", DxfNumber(y)});
  const auto& [x0, y0] = control.front();
  const auto& [x1, y1] = control.back();
  s += Lines({"72", "1", "10", DxfNumber(x1), "20", DxfNumber(y1), "11", DxfNumber(x1), "21", "-30000"});
  s += Lines({"72", "1", "10", DxfNumber(x1), "20", "-30000", "11", DxfNumber(x0), "21", DxfNumber(y0)});
  s += Lines({"97", "0", "75", "0", "76", "1"});
  if (!solid)
    s += Lines({"52", "45", "41", "1", "77", "0", "78", "1", "53", "45", "43", "0", "44", "0", "45", "-1414.2", "46",
                "1414.2", "79", "0"});
  return s + Lines({"98", "0"});
}

inline std::string DxfSplineLeader(const std::vector<std::pair<double, double>>& vertices) {
  std::string s = Lines({"0", "LEADER", "8", "0", "71", "0", "72", "1", "73", "3", "76", std::to_string(vertices.size())});
  for (const auto& [x, y] : vertices) s += Lines({"10", DxfNumber(x), "20", DxfNumber(y), "30", "0"});
  return s;
}

inline std::vector<NamedFile> ArrayedCurveDxfs() {
  const std::vector<std::pair<double, double>> wide = WideTwelvePoints();
  return {{"spline-arrayed.dxf", DxfFile(DxfBlock("S", DxfSpline(wide)), DxfInsert("S", 20, 200000))},
          {"spline-nested.dxf", NestedInsertsDxf(DxfSpline(wide), 4, 8)},
          {"hatch-spline-edge-solid-arrayed.dxf",
           DxfFile(DxfBlock("H", DxfSplineEdgeHatch(wide, true)), DxfInsert("H", 40, 200000))},
          {"hatch-spline-edge-pattern-arrayed.dxf",
           DxfFile(DxfBlock("H", DxfSplineEdgeHatch(wide, false)), DxfInsert("H", 40, 200000))},
          {"leader-spline-arrayed.dxf", DxfFile(DxfBlock("L", DxfSplineLeader(wide)), DxfInsert("L", 20, 200000))}};
}

inline std::string DwgJsonPoints(const std::vector<std::pair<double, double>>& points) {
  std::string s;
  for (const auto& [x, y] : points)
    s += std::string(s.empty() ? "" : ",") + R"({"x":)" + DxfNumber(x) + R"(,"y":)" + DxfNumber(y) + "}";
  return "[" + s + "]";
}

inline std::string DwgJsonArray(const std::string& name, int columns) {
  return R"({"type":"INSERT","layer":"0","name":")" + name + R"(","insertionPoint":{"x":0,"y":0},"columnCount":)" +
         std::to_string(columns) + R"(,"rowCount":)" + std::to_string(columns) +
         R"(,"columnSpacing":200000,"rowSpacing":200000})";
}

inline std::vector<NamedFile> ArrayedCurveJsons() {
  const std::vector<std::pair<double, double>> wide = WideTwelvePoints();
  std::string knots = "0,0,0,0";
  for (std::size_t i = 1; i + 4 <= wide.size(); ++i) knots += "," + DxfNumber(double(i) / double(wide.size() - 3));
  knots += ",1,1,1,1";
  const std::string spline =
      R"({"type":"SPLINE","layer":"0","degree":3,"controlPoints":)" + DwgJsonPoints(wide) + R"(,"knots":[)" + knots + "]}";
  const std::string hatch = R"({"type":"HATCH","layer":"0","solidFill":1,"boundaryPaths":[{"boundaryPathTypeFlag":1,"edges":[)"
                            R"({"type":4,"degree":3,"knots":[)" + knots + R"(],"controlPoints":)" + DwgJsonPoints(wide) +
                            R"(},{"type":1,"start":{"x":111067,"y":4400},"end":{"x":111067,"y":-30000}},)"
                            R"({"type":1,"start":{"x":111067,"y":-30000},"end":{"x":-2524,"y":-17118}}]}]})";
  const std::string leader =
      R"({"type":"LEADER","layer":"0","isSpline":true,"vertices":)" + DwgJsonPoints(wide) + "}";
  return {{"spline-arrayed.json", DwgJson(DwgJsonBlock("S", spline), DwgJsonArray("S", 20))},
          {"hatch-spline-edge-arrayed.json", DwgJson(DwgJsonBlock("H", hatch), DwgJsonArray("H", 40))},
          {"leader-spline-arrayed.json", DwgJson(DwgJsonBlock("L", leader), DwgJsonArray("L", 20))}};
}

// For a preview's repaints: 300,000 circles placed at scale 1e12, each
// running through its insertion point (a block of a circle through its base
// point, arrayed 600 x 500 a hundredth apart), so that the view near the
// origin crosses every one of them.
inline std::string CirclesAtScale1e12() {
  return DxfFile(DxfBlock("C", Lines({"0", "CIRCLE", "8", "0", "10", "1", "20", "0", "40", "1"})),
                 Lines({"0", "INSERT", "8", "0", "2", "C", "10", "0", "20", "0", "41", "1e12", "42", "1e12", "43",
                        "1e12", "70", "600", "71", "500", "44", "0.01", "45", "0.01"}));
}

// For a preview's repaints: the wide spline in a block whose base is its
// first point, inserted at the origin at 200 scales from 1,000 up to 1e12, so
// that every copy starts in the view about the origin.
inline std::string SplineAt200Scales() {
  const std::vector<std::pair<double, double>> wide = WideTwelvePoints();
  std::string inserts;
  for (int i = 0; i < 200; ++i) {
    const std::string scale = DxfNumber(std::pow(10.0, 3 + 9 * i / 199.0));
    inserts += Lines({"0", "INSERT", "8", "0", "2", "S", "10", "0", "20", "0", "41", scale, "42", scale, "43", scale});
  }
  const std::string block = Lines({"0", "BLOCK", "2", "S", "70", "0", "10", DxfNumber(wide[0].first), "20",
                                   DxfNumber(wide[0].second)}) +
                            DxfSpline(wide) + Lines({"0", "ENDBLK"});
  return DxfFile(block, inserts);
}

inline std::vector<NamedFile> PreviewRepaintDxfs() {
  return {{"circles-1e12-300000.dxf", CirclesAtScale1e12()}, {"spline-200-scales.dxf", SplineAt200Scales()}};
}

}  // namespace korvo::test

namespace korvo::test {

// Hatches whose loops count in doubles: a dashed pattern far from its origin,
// where the numbers of its dash repeats lie past what a double counts (50,000
// repeats a line at 1e20, where adding one to a repeat's number changes
// nothing) or are no number (a short dash at 1e300), and an ANSI31 pattern
// over a 1,000 m square, whose 445,000 pieces alone pass the program's store
// of 320,000, among twenty lines.

// A hatch of one polyline loop through the points under horizontal pattern
// lines at the spacing, of the dashes given.
inline std::string DxfDashedHatch(const std::vector<std::pair<double, double>>& loop, double spacing,
                                  const std::vector<double>& dashes) {
  std::string s = Lines({"0", "HATCH", "8", "0", "10", "0", "20", "0", "30", "0", "2", "USER", "70", "0", "71", "0",
                         "91", "1", "92", "2", "72", "0", "73", "1", "93", std::to_string(loop.size())});
  for (const auto& [x, y] : loop) s += Lines({"10", DxfNumber(x), "20", DxfNumber(y)});
  s += Lines({"97", "0", "75", "0", "76", "1", "52", "0", "41", "1", "77", "0", "78", "1", "53", "0", "43", "0", "44",
              "0", "45", "0", "46", DxfNumber(spacing), "79", std::to_string(dashes.size())});
  for (double d : dashes) s += Lines({"49", DxfNumber(d)});
  return s + Lines({"98", "0"});
}

// A rectangle from x, of the width, ten scan lines tall, of dashes and gaps of the length.
inline std::string DashedHatchAt(double x, double width, double dash) {
  return DxfDashedHatch({{x, 0}, {x + width, 0}, {x + width, 1000}, {x, 1000}}, 100, {dash, -dash});
}

// Ten lines, the hatch, ten more; or the hatch before all twenty.
inline std::string Ansi31Over1000mAmongLines(bool hatchFirst) {
  const double d = 3.175 / std::sqrt(2.0);
  const std::string hatch =
      DxfPatternHatch({{0, 0}, {1000000, 0}, {1000000, 1000000}, {0, 1000000}}, {{45, 0, 0, -d, d}});
  std::string before, after;
  for (int i = 0; i < 10; ++i) before += DxfLine(i, -10, i, -20), after += DxfLine(i + 100, -10, i + 100, -20);
  return DxfFile("", hatchFirst ? hatch + before + after : before + hatch + after);
}

inline std::vector<NamedFile> CountedLoopDxfs() {
  return {{"hatch-dashed-at-1e20.dxf", DxfFileWithLineAfter(DashedHatchAt(1e20, 1e5, 1))},
          {"hatch-dashes-past-1e308.dxf", DxfFileWithLineAfter(DashedHatchAt(1e300, 1e290, 1e-9))},
          {"hatch-over-store-first.dxf", Ansi31Over1000mAmongLines(true)},
          {"hatch-over-store-among-lines.dxf", Ansi31Over1000mAmongLines(false)}};
}

// More notes than a store's text pool holds (three tenths of its elements):
// a block of one two-letter text placed as a columns x columns array, in a
// DXF file and as the DWG helper gives it. At 315, 99,225 notes in a file of
// some 260 bytes, past the 96,000 texts of the program's own store.
inline std::string TextArrayDxf(int columns) {
  return DxfFile(DxfBlock("T", Lines({"0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "1", "1", "ab"})),
                 DxfInsert("T", columns, 3));
}

inline std::string TextArrayJson(int columns) {
  return DwgJson(
      DwgJsonBlock("T", R"({"type":"TEXT","layer":"0","text":"ab","startPoint":{"x":0,"y":0},"textHeight":1})"),
      DwgJsonArray("T", columns));
}

// The wide spline of twelve points in a block arrayed columns x columns: at
// 60, the samples of its copies pass what the file's bytes pay for after
// some 1,500 copies, long after they filled a store of a million lines.
inline std::string SplineArrayDxf(int columns) {
  return DxfFile(DxfBlock("S", DxfSpline(WideTwelvePoints())), DxfInsert("S", columns, 200000));
}

inline std::vector<NamedFile> TextPoolDxfs() { return {{"texts-past-the-pool.dxf", TextArrayDxf(315)}}; }

}  // namespace korvo::test

namespace korvo::test {

// ---- Shapes made once, and the work of making them paid before it is made.

// A hatch of ANSI31 (lines at 45 degrees, 3.175 apart) whose one loop is
// `edges` cubic spline edges of `controls` control points each, one wave
// 1,000 units a control point and 20,000 high running on from edge to edge,
// closed by two lines below it: at 50 x 200, 440 KB, whose edges sampled at
// the clipping's flatness want millions of points each.
inline std::string SplineEdgesHatchDxf(int edges, int controls) {
  constexpr double kStep = 1000, kHigh = 10000;
  const auto y = [&](long i) { return i % 2 ? kHigh : -kHigh; };
  std::string s = Lines({"0", "HATCH", "8", "0", "10", "0", "20", "0", "30", "0", "2", "ANSI31", "70", "0", "71", "0",
                         "91", "1", "92", "1", "93", std::to_string(edges + 2)});
  std::string knots;
  for (int i = 0; i < 4; ++i) knots += Lines({"40", "0"});
  for (int i = 1; i + 4 <= controls; ++i) knots += Lines({"40", DxfNumber(double(i) / double(controls - 3))});
  for (int i = 0; i < 4; ++i) knots += Lines({"40", "1"});
  long at = 0;  // the wave's control point the edge starts at
  for (int k = 0; k < edges; ++k, at += controls - 1) {
    s += Lines({"72", "4", "94", "3", "73", "0", "74", "0", "95", std::to_string(controls + 4), "96",
                std::to_string(controls)});
    s += knots;
    for (long i = at; i < at + controls; ++i) s += Lines({"10", DxfNumber(double(i) * kStep), "20", DxfNumber(y(i))});
  }
  const std::string endX = DxfNumber(double(at) * kStep), endY = DxfNumber(y(at)), low = DxfNumber(-3 * kHigh);
  s += Lines({"72", "1", "10", endX, "20", endY, "11", endX, "21", low});
  s += Lines({"72", "1", "10", endX, "20", low, "11", "0", "21", DxfNumber(y(0))});
  s += Lines({"97", "0", "75", "0", "76", "1", "52", "0", "41", "1", "77", "0", "78", "1", "53", "45", "43", "0", "44",
              "0", "45", "-2.245064", "46", "2.245064", "79", "0", "98", "0"});
  return DxfFile("", s);
}

// A block of `splines` twelve-point splines, each half a circle of radius 350
// from its control points on it (some 800 samples each, one curve
// landed), the next 70 units up, arrayed columns x columns 1,750 units apart:
// at eight and 20 x 20 every copy of each must take the samples of its first.
inline std::string SplinesArrayedDxf(int splines, int columns = 20) {
  std::string block;
  for (int k = 0; k < splines; ++k) {
    std::vector<std::pair<double, double>> half;
    for (int i = 0; i < 12; ++i) half.push_back({350 * std::cos(i * kPi / 11), 350 * std::sin(i * kPi / 11) + 70.0 * k});
    block += DxfSpline(half);
  }
  return DxfFile(DxfBlock("S", block), DxfInsert("S", columns, 1750));
}

// Forty points waving 3,900 wide and 300 high: a spline of them lands as a
// few curves.
inline std::vector<std::pair<double, double>> WideWave() {
  std::vector<std::pair<double, double>> wave;
  for (int i = 0; i < 40; ++i) wave.push_back({3900.0 * i / 39, 150 * std::sin(i * 1.3)});
  return wave;
}

// A block of the figure (by default the spline of WideWave) inserted
// `copies` times at the origin turned from 0 to 45 degrees in even steps,
// each copy's extent a little less than the last one's (rising), or from 45
// to 0 (falling): the spline's extent falls from 3,900 to some 2,970, over
// four size classes. 200 copies of the spline make 31 KB.
inline std::string TurnedCopiesDxf(int copies, bool rising, const std::string& block = DxfSpline(WideWave())) {
  std::string inserts;
  for (int i = 0; i < copies; ++i) {
    const int step = rising ? i : copies - 1 - i;
    inserts += Lines({"0", "INSERT", "8", "0", "2", "WIDE", "10", "0", "20", "0", "50",
                      DxfNumber(45.0 * step / std::max(1, copies - 1))});
  }
  return DxfFile(DxfBlock("WIDE", block), inserts);
}

// The replay's share: the block of eight splines arrayed 4 x 4, which the
// sanitizers' build reads in a fraction of its time limit, and 200 copies
// of the wide spline turned towards 45 degrees.
inline std::vector<NamedFile> ShapesMadeOnceDxfs() {
  return {{"hatch-ansi31-of-spline-edges.dxf", SplineEdgesHatchDxf(50, 200)},
          {"splines-8-arrayed-4x4.dxf", SplinesArrayedDxf(8, 4)},
          {"spline-turned-copies-200.dxf", TurnedCopiesDxf(200, true)}};
}

}  // namespace korvo::test

namespace korvo::test {

// ---- A figure's making paid by what it lands: files whose figures fit the
// store though making them costs far more than their bytes pay for.

// Splines of twelve control points zigzagging 2,000 high every 200 units, the
// next 3,000 up: each some 3,000 samples landing as 783 lines at a
// hundred-thousandth of its size. 100 make 53 KB, 1,600 make 866 KB and 1.25
// million lines, past the program's store of 320,000.
inline std::string ZigzagSplinesDxf(int splines) {
  std::string entities;
  for (int k = 0; k < splines; ++k) {
    std::vector<std::pair<double, double>> zigzag;
    for (int i = 0; i < 12; ++i) zigzag.push_back({200.0 * i, (i % 2 ? 1000.0 : -1000.0) + 3000.0 * k});
    entities += DxfSpline(zigzag);
  }
  return DxfFile("", entities);
}

// A spline of 120 control points waving 2,000 high, four waves, in a block
// arrayed columns x columns: some 2,400 samples a copy, landing as 68 curve
// records; 45 x 45 make 2,025 copies and 138,000 records.
inline std::string WaveSplineCopiesDxf(int columns) {
  std::vector<std::pair<double, double>> wave;
  for (int i = 0; i < 120; ++i) wave.push_back({100.0 * i, std::round(64000 * std::sin(i * kPi / 15)) / 64});
  return DxfFile(DxfBlock("S", DxfSpline(wave)), DxfInsert("S", columns, 13200));
}

// Eight texts of forty characters in a block arrayed columns x columns: at
// 100, 80,000 notes, whose bytes (a unit for each sixteen) and copies cost
// 360,000 units, once 4.5 million.
inline std::string FortyCharacterTextsArrayedDxf(int columns) {
  std::string texts;
  for (int i = 0; i < 8; ++i) {
    char text[48];
    std::snprintf(text, sizeof text, "a text of forty characters, number %4d.", i);
    texts += Lines({"0", "TEXT", "8", "0", "10", "0", "20", std::to_string(2 * i), "40", "1", "1", text});
  }
  return DxfFile(DxfBlock("T", texts), DxfInsert("T", columns, 30));
}

// A block of `splines` splines of 1,500 control points waving 2,000 high,
// one wave every 30, 2,500 apart, arrayed columns x columns: at thirteen and
// 200 x 200, 966 KB whose copies' samples run to billions, each copy landing
// thousands of curve records, the store full after a few dozen.
inline std::string LongSplinesArrayedDxf(int splines, int columns) {
  std::string block;
  for (int k = 0; k < splines; ++k) {
    std::vector<std::pair<double, double>> wave;
    for (int i = 0; i < 1500; ++i)
      wave.push_back({10.0 * i, std::round(64000 * std::sin(i * kPi / 15)) / 64 + 2500.0 * k});
    block += DxfSpline(wave);
  }
  return DxfFile(DxfBlock("S", block), DxfInsert("S", columns, 16000));
}

// The replay's share: each shape at a size the sanitizers' build reads in a
// fraction of its time limit.
inline std::vector<NamedFile> LandedWorkDxfs() {
  return {{"zigzag-splines-10.dxf", ZigzagSplinesDxf(10)},
          {"wave-spline-copies-8x8.dxf", WaveSplineCopiesDxf(8)},
          {"texts-40-arrayed-20x20.dxf", FortyCharacterTextsArrayedDxf(20)},
          {"long-splines-arrayed-20x20.dxf", LongSplinesArrayedDxf(1, 20)}};
}

// ---- Names and curves told: layers whose names Shift-JIS reads alike or
// case folding keeps apart, and splines the sampling once lost untold.

// A DXF file of the entities whose texts are UTF-8, as from AutoCAD 2007 on.
inline std::string Utf8DxfFile(const std::string& entities) {
  return Lines({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1021", "0", "ENDSEC"}) + DxfFile("", entities);
}

// The name of the i-th layer of LayersReadAlikeDxf: a Hangul syllable, which Shift-JIS reads "・".
inline std::string HangulLayerName(int i) {
  const char32_t c = U'\uAC00' + char32_t(i);
  return {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
}

// count lines, each on a layer of its own that Shift-JIS reads "・" (at most
// 11,172), the first on a layer of the name given when there is one: at
// 10,000, 10,000 renamed layers in a file of some 400 KB.
inline std::string LayersReadAlikeDxf(int count, const std::string& firstName = {}) {
  std::string lines;
  for (int i = 0; i < count; ++i)
    lines += Lines({"0", "LINE", "8", i == 0 && !firstName.empty() ? firstName : HangulLayerName(i), "10", "0", "20",
                    std::to_string(i), "11", "1", "21", std::to_string(i)});
  return Utf8DxfFile(lines);
}

// Names equal under a full upper-casing but not under simple case folding: four layers.
inline const std::vector<std::string>& CaseFoldedLayerNames() {
  static const std::vector<std::string> names = {"Stra\xc3\x9f" "e", "STRASSE", "\xef\xac\x81re", "FIRE"};
  return names;
}

// Cubic splines over the square's corners whose weights span more than a
// double holds once the largest is 1: 1e300 and 1, 1e300 and 1e-300,
// 1.7e308 and 1e-308, which ezdxf draws alike.
inline std::vector<std::string> ExtremeWeightSplines() {
  const std::vector<std::pair<double, double>> square = {{0, 0}, {10, 20}, {20, -10}, {30, 0}};
  return {DxfSpline(square, {"1e300", "1", "1e300", "1"}), DxfSpline(square, {"1e300", "1e-300", "1e300", "1e-300"}),
          DxfSpline(square, {"1.7e308", "1e-308", "1.7e308", "1e-308"})};
}

// A spline within 40 x 16 but for one control point at 1e200 of weight
// 1e-290, which pulls it by 1e-90: a curve, not the chord along y = 0.
inline std::string FarWeightlessPointSpline() {
  return DxfSpline({{0, 0}, {10, 16}, {1e200, 1e200}, {30, 16}, {40, 0}}, {"1", "1", "1e-290", "1", "1"});
}

// Splines of degree 21 and 30 along a wave, without fit points.
inline std::string HighDegreeSplines() {
  std::string s;
  for (const int degree : {21, 30}) {
    std::vector<std::pair<double, double>> wave;
    for (int i = 0; i <= degree + 3; ++i) wave.push_back({2.0 * i, 10 * std::sin(i)});
    s += DxfSpline(wave, {}, degree);
  }
  return s;
}

// The replay's share: the layers read alike at a tenth of the size, the case
// twins, and each spline once lost untold.
inline std::vector<NamedFile> NamesAndCurvesToldDxfs() {
  std::string folded;
  for (const std::string& name : CaseFoldedLayerNames())
    folded += Lines({"0", "LINE", "8", name, "10", "0", "20", "0", "11", "1", "21", "1"});
  std::string splines;
  for (const std::string& spline : ExtremeWeightSplines()) splines += spline;
  splines += FarWeightlessPointSpline() + HighDegreeSplines();
  return {{"layers-read-alike-1000.dxf", LayersReadAlikeDxf(1000)},
          {"layers-case-folded.dxf", Utf8DxfFile(folded)},
          {"splines-told-by-cause.dxf", DxfFileWithLineAfter(splines)}};
}

}  // namespace korvo::test

namespace korvo::test {

// ---- Copies that fit land whole however many an array makes: a copied text
// paid once, by its bytes, each cell of an array by the first figure it
// places, and every row and column placed.

// A block of one text of 127 kanji (254 bytes of Shift-JIS, all a note
// keeps) placed as an array columns wide and rows high: at 1,000 x 20,
// 20,000 notes, each of whose copies once left 313 units unlanded.
inline std::string KanjiTextArrayDxf(int columns, int rows) {
  std::string kanji;
  for (int i = 0; i < 127; ++i) kanji += "\x8a\xbf";
  return DxfFile(DxfBlock("T", Lines({"0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "1", "1", kanji})),
                 DxfArray("T", columns, rows, 3));
}

// A block of one line placed by `arrays` arrays columns wide and rows high,
// each 10,000 above the last: one column of 2,000 rows, or two arrays of a
// million copies, all of whose cells and lines fit a store of 4,000,000.
inline std::string LineArraysDxf(int columns, int rows, int arrays = 1) {
  std::string inserts;
  for (int i = 0; i < arrays; ++i) inserts += DxfArray("L", columns, rows, 2, 10000.0 * i);
  return DxfFile(DxfBlock("L", DxfLine(0, 0, 1, 0)), inserts);
}

// A block of sixty empty texts arrayed 1,000 x 1,000, as the DWG helper
// gives it, padded with blanks to a megabyte: sixty million visits that land
// nothing, each paid by the file's bytes.
inline std::string EmptyTextsArrayedJson() {
  std::string texts;
  for (int i = 0; i < 60; ++i)
    texts += (i ? "," : "") + std::string(R"({"type":"TEXT","layer":"0","text":"","startPoint":{"x":0,"y":)") +
             std::to_string(i) + R"(},"textHeight":1})";
  std::string json = DwgJson(DwgJsonBlock("E", texts), DwgJsonInsert("E", 1000));
  json.insert(json.size() - 1, (1 << 20) - json.size(), ' ');
  return json;
}

// The replay's share: each shape at a size the sanitizers' build reads in a
// fraction of its time limit.
inline std::vector<NamedFile> CopiesLandedWholeDxfs() {
  return {{"kanji-text-arrayed-100x20.dxf", KanjiTextArrayDxf(100, 20)},
          {"line-arrayed-1x2000.dxf", LineArraysDxf(1, 2000)}};
}

}  // namespace korvo::test
