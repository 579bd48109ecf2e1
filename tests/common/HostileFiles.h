#pragma once
// The hostile files of the exchange readers: numbers that are not finite or
// far beyond any sheet, angles of 1e13 to 1e308, starts far below -2 pi and
// huge radii, in each reader's own format. The hostile-file test reads them
// end to end; the fuzz corpus writes them out as its regression inputs.
// Header-only since the fuzz corpus program does not link the test support.

#include "common/JwwWriter.h"
#include "core/geometry/Geometry.h"
#include "core/model/SymbolFile.h"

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
          {spArc, 0, 0, {0, 0, 10, -1e6, 0.5}},    {spArc, 0, 0, {0, 0, 10, nan, 1}}};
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

}  // namespace korvo::test
