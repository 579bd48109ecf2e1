#include "commands/CornerCommands.h"

#include "commands/EditCommands.h"
#include "core/Child.h"
#include "core/geometry/CornerGeometry.h"
#include "core/geometry/Geometry.h"
#include "core/geometry/Tangents.h"
#include "core/input/Command.h"
#include "core/input/Picking.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace korvo {

double LastChamferSize = 10.0;
double LastFilletRadius = 10.0;

namespace {

constexpr double kMinSize = 0.00005;
constexpr double kMaxSize = 1000.0;
constexpr double kStoreMinLength = 0.0001;  // the store refuses shorter lines and smaller arcs

// The texts of one of the two commands.
struct CornerTexts {
  const char* first;
  const char* second;
  const char* size;
  const char* outOfRange;
  const char* impossible;
  const char* side;
};
constexpr CornerTexts kChamferTexts{"面取り要素１を選択して下さい。", "面取り要素２を選択して下さい。",
                                    "面取りの大きさを入力して下さい。", "面取り値が範囲外です。",
                                    "面取りは不可能です。", "面取り方向を選択して下さい。"};
constexpr CornerTexts kFilletTexts{"Ｒ取り要素１を選択して下さい。", "Ｒ取り要素２を選択して下さい。",
                                   "Ｒ取りの大きさを入力して下さい。", "Ｒ取り値が範囲外です。",
                                   "Ｒ取りは不可能です。", "Ｒ取り方向を選択して下さい。"};

ChamferTable chamfers;
TangentCircleTable fillets;

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

double Direction(double cx, double cy, double x, double y) {
  return PseudoAngleToRadian(DirectionToPseudoAngle(cx, cy, x, y));
}

bool PickedOk(const TChildForm* form, int event) {
  return event == ceElement && form->PickedElement >= 0 && form->PickedElement < form->ElementCount;
}

void TakePick(const TChildForm* form, std::int32_t& index, std::uint8_t& kind, ElementHeader& header,
              ElementData& data, double& px, double& py) {
  index = form->PickedElement;
  header = form->ElementHeaders[index];
  kind = header.Kind();
  data = form->ElementRecords[index];
  px = CursorX;
  py = CursorY;
}

struct Line {
  double x1, y1, x2, y2;
};
struct Circle {
  double cx, cy, r;
};
Line LineOf(const ElementData& d) { return {d.Double(0), d.Double(1), d.Double(2), d.Double(3)}; }
Circle CircleOf(const ElementData& d) { return {d.Double(0), d.Double(1), d.Double(2)}; }

void ComputeChamfers(double d) {
  const EditPickState& s = EditPick;
  chamfers = ChamferTable{};
  const bool line1 = s.Kind1 == ekLine, line2 = s.Kind2 == ekLine;
  if (line1 && line2) {
    const Line a = LineOf(s.Data1), b = LineOf(s.Data2);
    ChamferCandidatesLineLine(chamfers, a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2, d);
  } else if (line1) {
    const Line l = LineOf(s.Data1);
    const Circle c = CircleOf(s.Data2);
    ChamferCandidatesLineCircle(chamfers, l.x1, l.y1, l.x2, l.y2, c.cx, c.cy, c.r, d);
  } else if (line2) {
    const Line l = LineOf(s.Data2);
    const Circle c = CircleOf(s.Data1);
    ChamferCandidatesCircleLine(chamfers, l.x1, l.y1, l.x2, l.y2, c.cx, c.cy, c.r, d);
  } else {
    const Circle a = CircleOf(s.Data1), b = CircleOf(s.Data2);
    ChamferCandidatesCircleCircle(chamfers, a.cx, a.cy, a.r, b.cx, b.cy, b.r, d);
  }
}

void ComputeFillets(double r) {
  const EditPickState& s = EditPick;
  fillets = TangentCircleTable{};
  const bool line1 = s.Kind1 == ekLine, line2 = s.Kind2 == ekLine;
  if (line1 && line2) {
    const Line a = LineOf(s.Data1), b = LineOf(s.Data2);
    TangentCentresLineLine(fillets, a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2, r);
  } else if (line1 || line2) {
    const Line l = LineOf(line1 ? s.Data1 : s.Data2);
    const Circle c = CircleOf(line1 ? s.Data2 : s.Data1);
    TangentCentresLineCircle(fillets, l.x1, l.y1, l.x2, l.y2, c.cx, c.cy, c.r, r);
  } else {
    const Circle a = CircleOf(s.Data1), b = CircleOf(s.Data2);
    TangentCentresCircleCircle(fillets, a.cx, a.cy, a.r, b.cx, b.cy, b.r, r);
  }
}

// Trims element 1 or 2 of EditPick to the corner (ix, iy), q being the pick
// point that chooses the part kept.
void TrimElement(TChildForm* form, bool first, double ix, double iy, double qx, double qy) {
  const EditPickState& s = EditPick;
  const std::int32_t index = first ? s.Index1 : s.Index2;
  const ElementData& record = first ? s.Data1 : s.Data2;
  if ((first ? s.Kind1 : s.Kind2) == ekLine)
    TrimLineToCorner(form, index, record, ix, iy, qx, qy);
  else
    TrimArcToCorner(form, index, record, ix, iy, first ? s.Pick1X : s.Pick2X, first ? s.Pick1Y : s.Pick2Y, qx, qy);
}

// Where element 1 or 2 touches the fillet circle (m, r): its first crossing, or
// where rounding makes it miss, its nearest point.
void TouchPoint(bool first, double mx, double my, double r, double& x, double& y) {
  const EditPickState& s = EditPick;
  const ElementData& d = first ? s.Data1 : s.Data2;
  double xa = 0, ya = 0, xb = 0, yb = 0;
  if ((first ? s.Kind1 : s.Kind2) == ekLine) {
    const Line l = LineOf(d);
    if (IntersectLineCircle(l.x1, l.y1, l.x2, l.y2, mx, my, r, xa, ya, xb, yb) > 0 && std::isfinite(xa) &&
        std::isfinite(ya)) {
      x = xa;
      y = ya;
    } else {
      PerpendicularFoot(l.x1, l.y1, l.x2, l.y2, mx, my, x, y);
    }
    return;
  }
  const Circle c = CircleOf(d);
  if (IntersectCircleCircleStrict(c.cx, c.cy, c.r, mx, my, r, xa, ya, xb, yb) > 0 && std::isfinite(xa) &&
      std::isfinite(ya)) {
    x = xa;
    y = ya;
    return;
  }
  // Of the two points of the element on the line of centres, the one whose
  // distance from the fillet's centre comes nearest the radius.
  double ux = 0, uy = 0;
  UnitVector(c.cx, c.cy, mx, my, ux, uy);
  const double nx = c.cx + c.r * ux, ny = c.cy + c.r * uy, fx = c.cx - c.r * ux, fy = c.cy - c.r * uy;
  const bool near = std::fabs(PointDistance(nx, ny, mx, my) - r) <= std::fabs(PointDistance(fx, fy, mx, my) - r);
  x = near ? nx : fx;
  y = near ? ny : fy;
}

// Journals both elements as picked and the new element, then closes the one step.
void JournalCorner(TChildForm* form, std::int32_t added) {
  const EditPickState& s = EditPick;
  JournalRecord(form, uaGroupChanged, s.Index1, s.Header1, s.Data1);
  JournalRecord(form, uaGroupChanged, s.Index2, s.Header2, s.Data2);
  if (added >= 0) JournalElement(form, uaGroupAdded, added);
  CommitUndoStep(form);
}

void ChamferAt(TChildForm* form, double cx, double cy, double d) {
  const EditPickState& s = EditPick;
  const bool lines = s.Kind1 == ekLine && s.Kind2 == ekLine;
  for (int i = 0; i < chamfers.Count; ++i) {
    ChamferCandidate& c = chamfers.Entries[i];
    double ux = 0, uy = 0;
    const double length = UnitVector(c.X1, c.Y1, c.X2, c.Y2, ux, uy);
    c.MidX = c.X1 + ux * length / 2;
    c.MidY = c.Y1 + uy * length / 2;
    c.Distance = PointDistance(c.MidX, c.MidY, cx, cy);
    if (!lines) {
      // Toward the click, so that the kept parts lie on its side.
      const double z = SignedLineDistance(c.X1, c.Y1, c.X2, c.Y2, cx, cy) >= 0 ? -3 * d : 3 * d;
      c.MidX += z * uy;
      c.MidY -= z * ux;
    }
  }
  std::stable_sort(chamfers.Entries, chamfers.Entries + chamfers.Count,
                   [](const ChamferCandidate& a, const ChamferCandidate& b) { return a.Distance < b.Distance; });
  const ChamferCandidate c = chamfers.Entries[0];
  if (StoreFull(form)) {
    WarnCapacity(form);
    return;
  }
  if (!(PointDistance(c.X1, c.Y1, c.X2, c.Y2) >= kStoreMinLength)) {
    Warn(kChamferTexts.impossible);
    return;
  }
  double qx = c.MidX, qy = c.MidY;
  if (lines) {
    const Line a = LineOf(s.Data1), b = LineOf(s.Data2);
    double vx = 0, vy = 0;
    IntersectLineLine(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2, vx, vy);
    PointBeyond(c.MidX, c.MidY, vx, vy, -100 * d, qx, qy);
  }
  TrimElement(form, true, c.X1, c.Y1, qx, qy);
  TrimElement(form, false, c.X2, c.Y2, qx, qy);
  JournalCorner(form, AppendLine(form, true, c.X1, c.Y1, c.X2, c.Y2));
}

void FilletAt(TChildForm* form, double cx, double cy, double r) {
  const EditPickState& s = EditPick;
  for (int i = 0; i < fillets.Count; ++i) {
    TangentCircleCandidate& c = fillets.Entries[i];
    c.Distance = std::fabs(PointDistance(cx, cy, c.CentreX, c.CentreY) - r);
  }
  SortByDistance(fillets);
  const double mx = fillets.Entries[0].CentreX, my = fillets.Entries[0].CentreY;
  if (StoreFull(form)) {
    WarnCapacity(form);
    return;
  }
  if (!(r >= kStoreMinLength)) {
    Warn(kFilletTexts.impossible);
    return;
  }
  double gx = 0, gy = 0;
  const bool line1 = s.Kind1 == ekLine, line2 = s.Kind2 == ekLine;
  if (line1 && line2) {
    const Line a = LineOf(s.Data1), b = LineOf(s.Data2);
    IntersectLineLine(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2, gx, gy);
  } else if (line1 || line2) {
    const Line l = LineOf(line1 ? s.Data1 : s.Data2);
    const Circle k = CircleOf(line1 ? s.Data2 : s.Data1);
    LineCircleMeetPoint(l.x1, l.y1, l.x2, l.y2, k.cx, k.cy, k.r, cx, cy, gx, gy);
  } else {
    const Circle a = CircleOf(s.Data1), b = CircleOf(s.Data2);
    CircleCircleMeetPoint(a.cx, a.cy, a.r, b.cx, b.cy, b.r, cx, cy, gx, gy);
  }
  double qx = 0, qy = 0, t1x = 0, t1y = 0, t2x = 0, t2y = 0;
  PointBeyond(gx, gy, mx, my, r, qx, qy);
  TouchPoint(true, mx, my, r, t1x, t1y);
  TouchPoint(false, mx, my, r, t2x, t2y);
  TrimElement(form, true, t1x, t1y, qx, qy);
  TrimElement(form, false, t2x, t2y, qx, qy);
  double a1 = Direction(mx, my, t1x, t1y), a2 = Direction(mx, my, t2x, t2y);
  if (a1 > a2) std::swap(a1, a2);
  // The piece of the fillet circle facing the corner.
  double start = a1, end = a2;
  if (!(ArcDistance(mx, my, r, a1, a2, gx, gy) < ArcDistance(mx, my, r, a2 - kTwoPi, a1, gx, gy))) {
    start = a2 - kTwoPi;
    end = a1;
  }
  JournalCorner(form, AppendArc(form, true, mx, my, r, start, end));
}

// The five steps both commands share.
void CornerCommand(TChildForm* form, int event, const CornerTexts& texts, double& lastSize, bool fillet) {
  EditPickState& s = EditPick;
  switch (CommandStep) {
    case 0:
      SetPrompt(form, texts.first);
      SetPickFilter(form, pfLine | pfCircle | pfArc | pfCurrentPage);
      SetInputFlags(form, 0);
      CommandStep = 1;
      break;
    case 1:
      if (!PickedOk(form, event)) {
        Beep();
        break;
      }
      TakePick(form, s.Index1, s.Kind1, s.Header1, s.Data1, s.Pick1X, s.Pick1Y);
      SetPrompt(form, texts.second);
      CommandStep = 2;
      break;
    case 2:
      if (!PickedOk(form, event)) {
        Beep();
        break;
      }
      TakePick(form, s.Index2, s.Kind2, s.Header2, s.Data2, s.Pick2X, s.Pick2Y);
      SetPrompt(form, texts.size);
      SetPickFilter(form, 0);
      SetInputFlags(form, ifNumber);
      ShowLastValue(form, true, lastSize);
      CommandStep = 3;
      break;
    case 3: {
      if (event != ceValue) {
        Beep();
        break;
      }
      const double v = InputValue;
      if (!(v >= kMinSize && v <= kMaxSize)) {
        Warn(texts.outOfRange);
        break;
      }
      lastSize = v;
      ClearFeedback(form);
      int count = 0;
      if (fillet) {
        ComputeFillets(v);
        count = fillets.Count;
        for (int i = 0; i < count; ++i) AddFeedback(form, 2, fillets.Entries[i].CentreX, fillets.Entries[i].CentreY, v, 0);
      } else {
        ComputeChamfers(v);
        count = chamfers.Count;
        for (int i = 0; i < count; ++i) {
          const ChamferCandidate& c = chamfers.Entries[i];
          AddFeedback(form, 1, c.X1, c.Y1, c.X2, c.Y2);
        }
      }
      if (count == 0) {
        Warn(texts.impossible);
        ResetCommand(form, -1);
        break;
      }
      DrawFeedback(form);
      SetPrompt(form, texts.side);
      SetPickFilter(form, pfFreePoint);
      SetInputFlags(form, 0);
      if (fillet) ShowLastValue(form, false, 0);
      CommandStep = 4;
      break;
    }
    case 4:
      DrawFeedback(form);
      ClearFeedback(form);
      if (event != ceFreeClick) {
        Beep();
        break;
      }
      if (fillet)
        FilletAt(form, CursorX, CursorY, lastSize);
      else
        ChamferAt(form, CursorX, CursorY, lastSize);
      ResetCommand(form, -1);
      break;
    default: ResetCommand(form, -1); break;
  }
}

}  // namespace

void CmdChamfer(TChildForm* form, int event) { CornerCommand(form, event, kChamferTexts, LastChamferSize, false); }

void CmdFillet(TChildForm* form, int event) { CornerCommand(form, event, kFilletTexts, LastFilletRadius, true); }

void RegisterCornerCommands() {
  RegisterCommand(1540, CmdChamfer);
  RegisterCommand(1541, CmdFillet);
}

}  // namespace korvo
