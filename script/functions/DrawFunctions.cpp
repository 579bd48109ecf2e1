// The drawing group: page and attributes of new elements, creation of
// figures, dimensions, symbols and notes (rotated about the run's centre),
// page scales and dimension settings, and Erase. Everything created or erased
// goes into the run's one undo step.

#include "script/ScriptShell.h"
#include "script/functions/Args.h"
#include "script/functions/ScriptFunctions.h"

#include "core/Child.h"
#include "core/ShellLink.h"
#include "core/Settings.h"
#include "core/geometry/Geometry.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "core/view/FigurePainters.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "platform/Sjis.h"

#include <cmath>

namespace korvo {

using namespace script_args;

namespace {

// Texts of the drawing file carry one length byte.
constexpr std::size_t kMaxTextBytes = 254;

void ScriptRotatePoint(const ScriptHost& host, double& x, double& y) {
  const double dx = x - host.RotationX;
  const double dy = y - host.RotationY;
  const double c = std::cos(host.RotationAngle);
  const double s = std::sin(host.RotationAngle);
  x = c * dx - s * dy + host.RotationX;
  y = s * dx + c * dy + host.RotationY;
}

// A full store, or a full pool for an element that needs a text, ends the run
// as a capacity error; nothing is created.
std::uint16_t Full(TIfPasScript& engine, TChildForm* w) {
  WarnCapacity(w);
  engine.SetErrorString(U8ToSjis("データ量が設定値を超えました"));
  return kErrRunTime;
}

bool NoRoom(TChildForm* w, bool needsText) { return StoreFull(w) || (needsText && TextPoolFull(w)); }

std::uint16_t Created(ScriptHost& host, TIfVariant* result, std::int32_t index) {
  if (index >= 0) {
    host.Journal(uaGroupAdded, index);
    host.DrawingChanged = true;
  }
  SetInteger(result, index);
  return 0;
}

void ShowAttributes() {
  if (ScriptShell.ShowAttributes) ScriptShell.ShowAttributes();
}

enum class DimWay { Horizontal, Vertical, Distance };

std::uint16_t LinearDimension(TIfPasScript& engine, ScriptHost& host, TChildForm* w, TIfVariant* result,
                              TIfList& a, DimWay way) {
  if (!AllFinite(a, 0, 5)) return kErrOutOfRange;
  const double x1 = Real(a, 0), y1 = Real(a, 1), x2 = Real(a, 2), y2 = Real(a, 3);
  const double tx = Real(a, 4), ty = Real(a, 5);
  const std::string text = Str(a, 6);
  double value = 0, vx = 0, vy = 0;
  switch (way) {
    case DimWay::Horizontal:
      value = std::fabs(x2 - x1);
      vy = 1;
      break;
    case DimWay::Vertical:
      value = std::fabs(y2 - y1);
      vx = 1;
      break;
    case DimWay::Distance:
      value = PointDistance(x1, y1, x2, y2);
      if (value >= 0.001) {
        vx = -(y2 - y1) / value;
        vy = (x2 - x1) / value;
      }
      break;
  }
  if (value < 0.001) {
    SetInteger(result, -1);
    return 0;
  }
  if (NoRoom(w, !text.empty())) return Full(engine, w);
  DimensionRecord r = LinearRecord(tx, ty, x1, y1, x2, y2, vx, vy, value);
  r.SetInt(10, AddPoolText(w, text));
  r.SetInt(11, -1);
  r.SetInt(12, -1);
  return Created(host, result, AppendDimension(w, true, ekDimLinear, r));
}

bool Erase(ScriptHost& host, TChildForm* w, std::int32_t id) {
  if (id < 0 || id >= w->ElementCount) return false;
  const ElementHeader& h = w->ElementHeaders[id];
  if (h.Page() != w->CurrentPage || h.Kind() == ekCurve || h.Kind() == ekHatch) return false;
  if (w->ElementStates[id] & esDeleted) return true;
  host.Journal(uaGroupDeleted, id);
  w->ElementStates[id] |= esDeleted;
  DrawElement(w, id, pcScreen);
  host.DrawingChanged = true;
  return true;
}

}  // namespace

std::uint16_t ScriptDrawProc(TIfPasScript& engine, void*, const TIfProcRec& proc, TIfVariant* result, TIfList& a) {
  ScriptHost& host = TheScriptHost();
  TChildForm* w = host.RunWindow();
  if (!w) return kErrStopped;
  const std::string& n = proc.name;
  const bool rotate = host.RotationAngle != 0.0;

  if (n == "ACTIVEPAGE") {
    const std::int32_t page = Int(a, 0);
    if (page > 255) return kErrOutOfRange;
    if (page >= 0) {
      const bool wasShown = w->PageShown[page] != 0;
      w->PageUsed[page] = 1;
      w->PageShown[page] = 1;
      w->CurrentPage = page;
      host.ResetRunUndo();
      ShowPageNo(w);
      Shell().RefreshPageView();
      if (!wasShown) RepaintDrawing(w, true);
    }
  } else if (n == "GETACTIVEPAGE") {
    SetInteger(result, w->CurrentPage);
  } else if (n == "LINETYPE") {
    const std::int32_t t = Int(a, 0);
    CurrentLineType = (t >= 1 && t <= 4) || t == 6 ? t : 0;
    ShowAttributes();
  } else if (n == "LINEWIDTH") {
    CurrentLineWidth = Int(a, 0) == 2 ? 1 : 0;
    ShowAttributes();
  } else if (n == "PENNO") {
    const std::int32_t p = Int(a, 0);
    if (p >= 0 && p <= 16) {
      CurrentPen = p - 1;
      ShowAttributes();
    }
  } else if (n == "POINT") {
    if (!AllFinite(a, 0, 1)) return kErrOutOfRange;
    double x = Real(a, 0), y = Real(a, 1);
    if (NoRoom(w, false)) return Full(engine, w);
    if (rotate) ScriptRotatePoint(host, x, y);
    return Created(host, result, AppendPoint(w, true, x, y));
  } else if (n == "LINE") {
    if (!AllFinite(a, 0, 3)) return kErrOutOfRange;
    double x1 = Real(a, 0), y1 = Real(a, 1), x2 = Real(a, 2), y2 = Real(a, 3);
    if (PointDistance(x1, y1, x2, y2) < GeomTolerance) {
      SetInteger(result, -1);
      return 0;
    }
    if (NoRoom(w, false)) return Full(engine, w);
    if (rotate) {
      ScriptRotatePoint(host, x1, y1);
      ScriptRotatePoint(host, x2, y2);
    }
    return Created(host, result, AppendLine(w, true, x1, y1, x2, y2));
  } else if (n == "CIRCLE" || n == "ARC") {
    const bool arc = n == "ARC";
    if (!AllFinite(a, 0, arc ? 4 : 2)) return kErrOutOfRange;
    double x = Real(a, 0), y = Real(a, 1);
    const double r = Real(a, 2);
    if (r < GeomTolerance) {
      SetInteger(result, -1);
      return 0;
    }
    if (NoRoom(w, false)) return Full(engine, w);
    if (rotate) ScriptRotatePoint(host, x, y);
    if (!arc) return Created(host, result, AppendCircle(w, true, x, y, r));
    const double sa = DegToRadian(Real(a, 3)) + host.RotationAngle;
    const double ea = DegToRadian(Real(a, 4)) + host.RotationAngle;
    return Created(host, result, AppendArc(w, true, x, y, r, sa, ea));
  } else if (n == "DIMHORIZON") {
    return LinearDimension(engine, host, w, result, a, DimWay::Horizontal);
  } else if (n == "DIMVERTICAL") {
    return LinearDimension(engine, host, w, result, a, DimWay::Vertical);
  } else if (n == "DIMDISTANCE") {
    return LinearDimension(engine, host, w, result, a, DimWay::Distance);
  } else if (n == "SYMBOL" || n == "TEXT") {
    if (!AllFinite(a, 0, 3)) return kErrOutOfRange;
    double x = Real(a, 0), y = Real(a, 1);
    const double angle = DegToRadian(Real(a, 2)) + host.RotationAngle;
    const double s = Real(a, 3);
    const std::string text = Str(a, 4);
    const bool note = n == "TEXT";
    if (text.empty() || text.size() > kMaxTextBytes || (note && (s < 0.01 || s > 100.0))) {
      SetInteger(result, -1);
      return 0;
    }
    if (NoRoom(w, true)) return Full(engine, w);
    if (rotate) ScriptRotatePoint(host, x, y);
    if (!note) return Created(host, result, AppendSymbol(w, true, text, x, y, angle, s));
    ElementData r{};
    r.SetFloat(0, float(x));
    r.SetFloat(1, float(y));
    r.SetFloat(2, float(angle));
    r.SetFloat(3, float(s));
    r.SetInt(4, AddPoolText(w, text));
    return Created(host, result, AppendNote(w, true, ekNote, r));
  } else if (n == "ARROWTEXT") {
    if (!AllFinite(a, 0, 3)) return kErrOutOfRange;
    double ax = Real(a, 0), ay = Real(a, 1), tx = Real(a, 2), ty = Real(a, 3);
    const std::string text = Str(a, 4);
    if (PointDistance(ax, ay, tx, ty) < 0.01 || text.empty() || text.size() > kMaxTextBytes) {
      SetInteger(result, -1);
      return 0;
    }
    if (NoRoom(w, true)) return Full(engine, w);
    if (rotate) {
      ScriptRotatePoint(host, ax, ay);
      ScriptRotatePoint(host, tx, ty);
    }
    ElementData r{};
    r.SetFloat(0, float(tx));
    r.SetFloat(1, float(ty));
    r.SetFloat(2, float(ax));
    r.SetFloat(3, float(ay));
    r.SetInt(4, AddPoolText(w, text));
    return Created(host, result, AppendNote(w, true, ekLeaderNote, r));
  } else if (n == "ROTATION") {
    if (!AllFinite(a, 0, 2)) return kErrOutOfRange;
    host.RotationX = Real(a, 0);
    host.RotationY = Real(a, 1);
    host.RotationAngle = Real(a, 2) * 0.017453292519943295;
  } else if (n == "GETSCALE") {
    SetReal(result, w->Pages[w->CurrentPage].DrawScale);
  } else if (n == "GETDIMSCALE") {
    SetReal(result, w->Pages[w->CurrentPage].DimScale);
  } else if (n == "GETDIMPARMA") {
    SetReal(result, ArrowWidth);
  } else if (n == "GETDIMPARMB") {
    SetReal(result, ArrowHeight);
  } else if (n == "GETDIMPARMC") {
    SetReal(result, DimOutLen);
  } else if (n == "GETDIMPARMD") {
    SetReal(result, DimOverLen);
  } else if (n == "GETDIMPARME") {
    SetReal(result, DimSpace);
  } else if (n == "GETDIMPARMF") {
    SetReal(result, DimTextShift);
  } else if (n == "ERASE") {
    SetBoolean(result, Erase(host, w, Int(a, 0)));
  }
  return 0;
}

}  // namespace korvo
