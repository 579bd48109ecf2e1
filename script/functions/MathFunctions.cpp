// The string and miscellaneous group and the maths and geometry group: they
// do not touch the drawing. Angles are degrees on the script's side.

#include "script/ScriptShell.h"
#include "script/functions/Args.h"
#include "script/functions/NumberFormat.h"
#include "script/functions/ScriptFunctions.h"

#include "core/geometry/Geometry.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <cmath>
#include <ctime>

namespace korvo {

using namespace script_args;

namespace {

// One program-wide 31-bit sequence (Park-Miller): it keeps its state between runs.
std::uint32_t randomState = 1;

std::int32_t NextRandom() {
  randomState = static_cast<std::uint32_t>((std::uint64_t(randomState) * 48271u) % 2147483647u);
  return static_cast<std::int32_t>(randomState);
}

std::uint16_t FormatFailed(TIfPasScript& engine, const std::string& format) {
  engine.SetErrorString(U8ToSjis("書式が引数に合いません: ") + format);
  return kErrRunTime;
}

// A segment too short to give a direction.
bool Degenerate(double x1, double y1, double x2, double y2) {
  return PointDistance(x1, y1, x2, y2) < GeomTolerance;
}

}  // namespace

void SeedScriptRandom(std::uint32_t seed) {
  randomState = seed % 2147483647u;
  if (randomState == 0) randomState = 1;
}

std::uint16_t ScriptStringProc(TIfPasScript& engine, void*, const TIfProcRec& proc, TIfVariant* result,
                               TIfList& a) {
  const std::string& n = proc.name;
  if (n == "BEEP") {
    Beep();
  } else if (n == "RANDOM") {
    const std::int64_t i = Int(a, 0);
    SetInteger(result, i == 0 ? 0 : static_cast<std::int32_t>(NextRandom() % i));
  } else if (n == "RANDOMIZE") {
    SeedScriptRandom(static_cast<std::uint32_t>(std::time(nullptr)));
  } else if (n == "INITEDITOR") {
    if (ScriptShell.InitEditor) ScriptShell.InitEditor(FromSjis(Str(a, 0)));
  } else if (n == "WRITELN") {
    if (ScriptShell.Writeln) ScriptShell.Writeln(FromSjis(Str(a, 0)));
  } else if (n == "INC" || n == "DEC") {
    TIfVariant* v = Var(a, 0);
    const std::uint32_t u = static_cast<std::uint32_t>(GetInteger(v));
    SetInteger(v, static_cast<std::int32_t>(n == "INC" ? u + 1u : u - 1u));
  } else if (n == "ISNUMERIC") {
    const std::int32_t c = Int(a, 0);
    SetBoolean(result, c >= '0' && c <= '9');
  } else if (n == "INTTOSTRF") {
    const std::string format = Str(a, 0);
    std::optional<std::string> text = FormatInteger(format, Int(a, 1));
    if (!text) return FormatFailed(engine, format);
    SetString(result, *text);
  } else if (n == "FLOATTOSTRF") {
    const std::string format = Str(a, 0);
    std::optional<std::string> text = FormatFloat(format, Real(a, 1));
    if (!text) return FormatFailed(engine, format);
    SetString(result, *text);
  }
  return 0;
}

std::uint16_t ScriptMathProc(TIfPasScript&, void*, const TIfProcRec& proc, TIfVariant* result, TIfList& a) {
  const std::string& n = proc.name;
  if (n == "ABS") {
    SetReal(result, std::fabs(Real(a, 0)));
  } else if (n == "DISTANCE") {
    SetReal(result, PointDistance(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3)));
  } else if (n == "POSTOANGL") {
    double deg = RadianToDeg(PseudoAngleToRadian(DirectionToPseudoAngle(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3))));
    if (deg >= 360.0) deg -= 360.0;
    SetReal(result, deg);
  } else if (n == "ANGLCHECK") {
    TIfVariant* sv = Var(a, 0);
    TIfVariant* ev = Var(a, 1);
    double s = DegToRadian(GetReal(sv));
    double e = DegToRadian(GetReal(ev));
    ArcIntoOneTurn(s, e);
    SetReal(sv, RadianToDeg(s));
    SetReal(ev, RadianToDeg(e));
  } else if (n == "DEGTORAD") {
    SetReal(result, DegToRadian(Real(a, 0)));
  } else if (n == "RADTODEG") {
    SetReal(result, RadianToDeg(Real(a, 0)));
  } else if (n == "SIN") {
    SetReal(result, std::sin(DegToRadian(Real(a, 0))));
  } else if (n == "COS") {
    SetReal(result, std::cos(DegToRadian(Real(a, 0))));
  } else if (n == "TAN") {
    SetReal(result, std::tan(DegToRadian(Real(a, 0))));
  } else if (n == "ARCSIN") {
    SetReal(result, RadianToDeg(std::asin(Real(a, 0))));
  } else if (n == "ARCCOS") {
    SetReal(result, RadianToDeg(std::acos(Real(a, 0))));
  } else if (n == "ARCTAN") {
    SetReal(result, RadianToDeg(std::atan(Real(a, 0))));
  } else if (n == "LOG") {
    SetReal(result, std::log(Real(a, 0)));
  } else if (n == "LINELINECROSS") {
    const double x1 = Real(a, 0), y1 = Real(a, 1), x2 = Real(a, 2), y2 = Real(a, 3);
    const double x3 = Real(a, 4), y3 = Real(a, 5), x4 = Real(a, 6), y4 = Real(a, 7);
    double px = 0, py = 0;
    const bool hit = !Degenerate(x1, y1, x2, y2) && !Degenerate(x3, y3, x4, y4) &&
                     IntersectLineLine(x1, y1, x2, y2, x3, y3, x4, y4, px, py) == 1;
    SetReal(Var(a, 8), px);
    SetReal(Var(a, 9), py);
    SetBoolean(result, hit);
  } else if (n == "LINEARCCROSS") {
    const double x1 = Real(a, 0), y1 = Real(a, 1), x2 = Real(a, 2), y2 = Real(a, 3);
    double p[4] = {0, 0, 0, 0};
    const int count = Degenerate(x1, y1, x2, y2)
                          ? 0
                          : IntersectLineCircle(x1, y1, x2, y2, Real(a, 4), Real(a, 5), Real(a, 6), p[0], p[1], p[2], p[3]);
    for (int i = 0; i < 4; ++i) SetReal(Var(a, 7 + i), p[i]);
    SetInteger(result, count);
  } else if (n == "ARCARCCROSS") {
    double p[4] = {0, 0, 0, 0};
    const int count = IntersectCircleCircle(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5),
                                            p[0], p[1], p[2], p[3]);
    for (int i = 0; i < 4; ++i) SetReal(Var(a, 6 + i), p[i]);
    SetInteger(result, count);
  }
  return 0;
}

}  // namespace korvo
