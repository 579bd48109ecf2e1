// The query group: messages and prompts, waits for the user's pick or
// position, contours, the current attributes, the trap walk, and reading and
// changing elements in place (journaled into the run's undo step).

#include "script/InputQuery.h"
#include "script/functions/Args.h"
#include "script/functions/NumberFormat.h"
#include "script/functions/ScriptFunctions.h"

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/geometry/ContourSegment.h"
#include "core/geometry/Geometry.h"
#include "core/input/Command.h"
#include "core/input/Picking.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "core/view/FigurePainters.h"
#include "core/view/Pens.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace korvo {

using namespace script_args;

// A nonzero answer comes with a length for CONTSEEK to pass back.
std::int32_t ScriptContourSeek(ScriptHost& host, TChildForm* w, std::int32_t& length);

namespace {

// A bit mask of one accepted event code for WaitForEvent's third argument; the code must be below
// 32.
constexpr std::uint32_t Accept(int code) { return 1u << code; }

QString Caption() { return QString::fromUtf8(kScriptCaption); }

// Lines, circles and arcs: the kinds whose attributes scripts read and set.
bool IsLinear(const TChildForm* w, std::int32_t id) {
  // Ids outside the store give false, so callers need no range check of their own.
  if (id < 0 || id >= w->ElementCount) return false;
  const std::uint8_t k = w->ElementHeaders[id].Kind();
  return k == ekLine || k == ekCircle || k == ekArc;
}

// Changes an element in place: journaled first, erased, changed, drawn again.
// A deleted element and a change that changes nothing are left alone.
void ChangeInPlace(ScriptHost& host, TChildForm* w, std::int32_t id,
                   const std::function<void(ElementHeader&, ElementData&)>& change) {
  // The change works on copies, and comparing them with the stored header and record decides
  // whether anything is written.
  if (w->ElementStates[id] & esDeleted) return;
  ElementHeader h = w->ElementHeaders[id];
  ElementData d = w->ElementRecords[id];
  change(h, d);
  if (h == w->ElementHeaders[id] && d == w->ElementRecords[id]) return;
  // Journaled before any store write, so the undo step captures the old header and record.
  host.Journal(uaGroupChanged, id);
  // The page is taken from the stored header. DrawElement sees the old values before the write,
  // and RedrawElement sees the new ones after it; neither runs when the page is hidden.
  const bool shown = w->PageShown[w->ElementHeaders[id].Page()] != 0;
  if (shown) DrawElement(w, id, pcScreen);
  w->ElementHeaders[id] = h;
  w->ElementRecords[id] = d;
  if (shown) RedrawElement(w, id);
  host.DrawingChanged = true;
}

std::int32_t FindTrap(const TChildForm* w, std::int32_t from) {
  // A negative `from` starts at 0. The result is the first element on the current page that is not
  // deleted, has a kind up to ekArc and is trapped, or -1 when there is none.
  for (std::int32_t i = std::max(from, 0); i < w->ElementCount; ++i) {
    const ElementHeader& h = w->ElementHeaders[i];
    const ElementState s = w->ElementStates[i];
    if (h.Page() == w->CurrentPage && !(s & esDeleted) && h.Kind() <= ekArc && (s & esTrapped)) return i;
  }
  return -1;
}

// The attribute arguments of SetEntitie and SetAttrib, signs dropped; true
// when they describe a line type, pen and width that the element can take.
bool Attributes(TIfList& a, int& lineType, int& pen, bool& thick) {
  // Each argument is widened to 64 bits before llabs so that INT32_MIN has an absolute value; a
  // line type of -3 counts as 3.
  const std::int64_t lt = std::llabs(std::int64_t(Int(a, 1)));
  const std::int64_t lc = std::llabs(std::int64_t(Int(a, 2)));
  const std::int64_t lw = std::llabs(std::int64_t(Int(a, 3)));
  // Accepted: line type 0..5, pen 1..16 (stored as 0..15), width 1 for thin or 2 for thick.
  if (lt > 5 || lc < 1 || lc > 16 || lw < 1 || lw > 2) return false;
  lineType = int(lt);
  pen = int(lc) - 1;
  thick = lw == 2;
  return true;
}

// The values v1 to v5 of SetEntitie as the store would keep them for the
// kind; false when it would refuse them.
bool StoreValues(std::uint8_t kind, double v[5]) {
  switch (kind) {
    // A line needs endpoints at least 0.0001 apart.
    case ekLine: return PointDistance(v[0], v[1], v[2], v[3]) >= 0.0001;
    case ekCircle:
      // A circle's angle slots are forced to a full turn from 0.
      v[3] = 0.0;
      v[4] = kTwoPi;
      return v[2] >= 0.0001;
    case ekArc: {
      // Arc angles arrive in degrees and are stored in radians. Before normalizing, the start must
      // be below the end and the sweep at most a full turn, so 0 to 450 degrees is refused.
      v[3] = DegToRadian(v[3]);
      v[4] = DegToRadian(v[4]);
      if (v[2] < 0.0001 || !(v[3] < v[4]) || v[4] - v[3] > kTwoPi) return false;
      NormalizeArcAngles(v[3], v[4]);
      return true;
    }
    // Any other kind takes its values as given.
    default: return true;
  }
}

bool ReadFloat(const QString& text, double& v) {
  const std::string s = text.trimmed().toStdString();
  if (s.empty()) return false;
  // A leading '+' is skipped, since from_chars does not take one. The whole trimmed text must
  // parse and be finite, so "1.5x", "inf" and "1e999" are refused.
  const char* b = s.data() + (s[0] == '+' ? 1 : 0);
  double x = 0;
  auto r = std::from_chars(b, s.data() + s.size(), x);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(x)) return false;
  v = x;
  return true;
}

}  // namespace

// Dispatches on the procedure name and writes answers through result and Var(a, i). The return is
// 0, or an error code that stops the script: kErrStopped when no drawing window runs it. An
// unknown name does nothing and returns 0.
std::uint16_t ScriptQueryProc(TIfPasScript&, void*, const TIfProcRec& proc, TIfVariant* result, TIfList& a) {
  ScriptHost& host = TheScriptHost();
  TChildForm* w = host.RunWindow();
  if (!w) return kErrStopped;
  const std::string& n = proc.name;

  if (n == "MESSAGE") {
    SetPrompt(w, "@" + SjisToU8(Str(a, 0)));
  } else if (n == "MSGBOX") {
    // True only when OK is chosen.
    SetBoolean(result, MessageBox(FromSjis(Str(a, 0)), Caption(), MsgIcon::None, MsgButtons::OkCancel) == mrOk);
  } else if (n == "OKMSGBOX") {
    // Closing the box counts as OK too.
    MessageBox(FromSjis(Str(a, 0)), Caption(), MsgIcon::None, MsgButtons::Ok);
    SetBoolean(result, true);
  } else if (n == "INPUTINT" || n == "INPUTFLOAT" || n == "INPUTSTR") {
    QString text;
    // Cancelling answers false and leaves the var parameter as it was.
    if (!InputQuery(Caption(), FromSjis(Str(a, 0)), text)) {
      SetBoolean(result, false);
      return 0;
    }
    TIfVariant* v = Var(a, 1);
    if (n == "INPUTINT") {
      SetInteger(v, StrToIntCapped(text.trimmed().toStdString()));
    } else if (n == "INPUTFLOAT") {
      double x = 0;
      // Text that is not a whole finite number answers false and leaves the variable as it was,
      // while INPUTINT always stores.
      if (!ReadFloat(text, x)) {
        SetBoolean(result, false);
        return 0;
      }
      SetReal(v, x);
    } else {
      SetString(v, ToSjis(text));
    }
    SetBoolean(result, true);
  } else if (n == "DEBINT" || n == "DEBFLOAT" || n == "DEBSTR") {
    // DebFloat uses GeneralFloat's default of 15 significant digits.
    std::string text = n == "DEBINT"     ? std::to_string(Int(a, 0))
                       : n == "DEBFLOAT" ? GeneralFloat(Real(a, 0))
                                         : Str(a, 0);
    MessageBox(FromSjis(text), Caption() + QString::fromUtf8(" 変数ウオッチ"), MsgIcon::None, MsgButtons::Ok);
  } else if (n == "GETPOS") {
    // Waits for a typed coordinate, a point, a picked element or an intersection; a negative
    // answer means the wait ended without one.
    const int e = host.WaitForEvent(pfPoint | pfLine | pfCircle | pfArc | pfSymbol | pfEllipse,
                                    ifCoordinate | ifRightClick | ifIntersection,
                                    Accept(ceValue) | Accept(cePoint) | Accept(ceElement) | Accept(ceIntersection));
    if (e < 0) {
      SetBoolean(result, false);
      return 0;
    }
    // For a picked element the cursor is first moved to the element's snap point, so the script
    // gets that point.
    if (e == ceElement) {
      double x = CursorX, y = CursorY;
      ElementSnapPoint(w, x, y);
      CursorX = x;
      CursorY = y;
    }
    SetReal(Var(a, 0), CursorX);
    SetReal(Var(a, 1), CursorY);
    SetBoolean(result, true);
  } else if (n == "GETMOUSEPOS") {
    // No wait: the cursor position as it stands.
    SetReal(Var(a, 0), CursorX);
    SetReal(Var(a, 1), CursorY);
  } else if (n == "HIT" || n == "GETLINEINFO" || n == "GETARCINFO") {
    const std::int32_t filter = n == "HIT"           ? pfPoint | pfLine | pfCircle | pfArc | pfSymbol | pfEllipse
                                : n == "GETLINEINFO" ? pfLine
                                                     : pfCircle | pfArc;
    std::int32_t id = -1;
    for (;;) {
      if (host.WaitForEvent(filter, 0, Accept(ceElement)) < 0) {
        SetInteger(result, -1);
        return 0;
      }
      id = w->PickedElement;
      // The pick honours the filter; a kind outside it is waited past.
      if (id >= 0 && id < w->ElementCount && (n == "HIT" || IsLinear(w, id))) break;
    }
    const ElementData& d = w->ElementRecords[id];
    const std::uint8_t kind = w->ElementHeaders[id].Kind();
    if (n == "HIT") {
      double v[5] = {0, 0, 0, 0, 0};
      int ty = -1;
      switch (kind) {
        case ekPoint: ty = 0; v[0] = d.Double(0); v[1] = d.Double(1); break;
        case ekLine: ty = 1; for (int i = 0; i < 4; ++i) v[i] = d.Double(i); break;
        case ekCircle: ty = 2; for (int i = 0; i < 3; ++i) v[i] = d.Double(i); break;
        case ekArc:
          ty = 3;
          for (int i = 0; i < 3; ++i) v[i] = d.Double(i);
          v[3] = RadianToDeg(d.Double(3));
          v[4] = RadianToDeg(d.Double(4));
          break;
        default: break;
      }
      // For a kind outside the four, the type variable keeps its value, the five values are
      // written as zeros and the answer is -1.
      if (ty >= 0) SetInteger(Var(a, 0), ty);
      for (int i = 0; i < 5; ++i) SetReal(Var(a, 1 + i), v[i]);
      SetInteger(result, ty >= 0 ? id : -1);
    } else if (n == "GETLINEINFO") {
      // IsLinear also admits circles and arcs, so the kind is checked again.
      if (kind != ekLine) {
        SetInteger(result, -1);
        return 0;
      }
      for (int i = 0; i < 4; ++i) SetReal(Var(a, i), d.Double(i));
      SetInteger(result, id);
    } else {
      if (kind != ekCircle && kind != ekArc) {
        SetInteger(result, -1);
        return 0;
      }
      for (int i = 0; i < 3; ++i) SetReal(Var(a, i), d.Double(i));
      // A circle reports the full span from 0 to 360 degrees.
      SetReal(Var(a, 3), kind == ekCircle ? 0.0 : RadianToDeg(d.Double(3)));
      SetReal(Var(a, 4), kind == ekCircle ? 360.0 : RadianToDeg(d.Double(4)));
      SetInteger(result, id);
    }
  } else if (n == "CONTSEEK") {
    std::int32_t length = 0;
    const std::int32_t r = ScriptContourSeek(host, w, length);
    // The length is written only with a nonzero answer.
    if (r != 0) SetInteger(Var(a, 0), length);
    SetInteger(result, r);
  } else if (n == "CONTINFO") {
    const std::int32_t no = Int(a, 0);
    // Checked against the segments that the last contour search left.
    if (no < 0 || no >= static_cast<std::int32_t>(ContourSegments.size())) {
      SetInteger(result, -1);
      return 0;
    }
    const ContourSegment& s = ContourSegments[std::size_t(no)];
    // For arcs and circles d4 and d5 are angles, and they go out in degrees.
    const bool arc = s.kind == csArcCw || s.kind == csArcCcw || s.kind == csCircle;
    SetInteger(Var(a, 1), s.kind);
    SetReal(Var(a, 2), s.d1);
    SetReal(Var(a, 3), s.d2);
    SetReal(Var(a, 4), s.d3);
    SetReal(Var(a, 5), arc ? RadianToDeg(s.d4) : s.d4);
    SetReal(Var(a, 6), arc ? RadianToDeg(s.d5) : s.d5);
    SetInteger(result, s.element);
  } else if (n == "GETSYSLINETYPE") {
    SetInteger(result, CurrentLineType);
  } else if (n == "GETSYSLINEWIDTH") {
    // Width and pen are stored from 0 and shown to scripts from 1; the line type passes as it is.
    SetInteger(result, CurrentLineWidth + 1);
  } else if (n == "GETSYSPENNO") {
    SetInteger(result, CurrentPen + 1);
  } else if (n == "GETLINETYPE" || n == "GETLINEWIDTH" || n == "GETPENNO") {
    const std::int32_t id = Int(a, 0);
    // An id that is not a line, circle or arc leaves the result unset.
    if (!IsLinear(w, id)) return 0;
    const ElementHeader& h = w->ElementHeaders[id];
    SetInteger(result, n == "GETLINETYPE" ? h.LineType() : n == "GETLINEWIDTH" ? (h.Thick() ? 2 : 1) : h.Pen() + 1);
  } else if (n == "SETLINETYPE" || n == "SETLINEWIDTH" || n == "SETPENNO") {
    const std::int32_t id = Int(a, 0);
    const std::int32_t v = Int(a, 1);
    if (!IsLinear(w, id)) return 0;
    // Accepted: line type 0..6, width 1 or 2, pen 1..16. Any other value changes nothing.
    if (n == "SETLINETYPE" && v >= 0 && v <= 6)
      ChangeInPlace(host, w, id, [v](ElementHeader& h, ElementData&) { h.SetLineType(v); });
    else if (n == "SETLINEWIDTH" && (v == 1 || v == 2))
      ChangeInPlace(host, w, id, [v](ElementHeader& h, ElementData&) { h.SetThick(v == 2); });
    else if (n == "SETPENNO" && v >= 1 && v <= 16)
      ChangeInPlace(host, w, id, [v](ElementHeader& h, ElementData&) { h.SetPen(v - 1); });
  } else if (n == "FINDTRAPFIRST" || n == "FINDTRAPNEXT") {
    // FINDTRAPNEXT continues after host.TrapCursor. The cursor moves only on a find, so after -1
    // the next call searches from the same place.
    const std::int32_t i = FindTrap(w, n == "FINDTRAPFIRST" ? 0 : host.TrapCursor + 1);
    if (i >= 0) host.TrapCursor = i;
    SetInteger(result, i);
  } else if (n == "GETENTITIE") {
    const std::int32_t id = Int(a, 0);
    if (id < 0 || id >= w->ElementCount) {
      SetBoolean(result, false);
      return 0;
    }
    const ElementHeader& h = w->ElementHeaders[id];
    const ElementData& d = w->ElementRecords[id];
    const bool round = h.Kind() == ekCircle || h.Kind() == ekArc;
    SetInteger(Var(a, 1), h.Kind());
    SetInteger(Var(a, 2), h.LineType());
    SetInteger(Var(a, 3), h.Pen() + 1);
    SetInteger(Var(a, 4), h.Thick() ? 2 : 1);
    // For circles and arcs, slots 3 and 4 are angles and are returned in degrees.
    for (int i = 0; i < 5; ++i) SetReal(Var(a, 5 + i), round && i >= 3 ? RadianToDeg(d.Double(i)) : d.Double(i));
    SetBoolean(result, true);
  } else if (n == "SETENTITIE" || n == "SETATTRIB") {
    const std::int32_t id = Int(a, 0);
    if (id < 0 || id >= w->ElementCount) {
      SetBoolean(result, false);
      return 0;
    }
    const bool values = n == "SETENTITIE";
    // When AllFinite fails on arguments 4 to 8, the script stops with kErrOutOfRange.
    if (values && !AllFinite(a, 4, 8)) return kErrOutOfRange;
    // From here on the answer is true, even when the attributes or values below are refused and
    // nothing changes.
    SetBoolean(result, true);
    int lineType = 0, pen = 0;
    bool thick = false;
    const std::uint8_t kind = w->ElementHeaders[id].Kind();
    // A kind above ekArc, or attributes out of range, leave the element alone.
    if (kind > ekArc || !Attributes(a, lineType, pen, thick)) return 0;
    double v[5];
    // SetAttrib also reads v, but for it StoreValues and the write of the values are skipped.
    for (int i = 0; i < 5; ++i) v[i] = Real(a, 4 + i);
    if (values && !StoreValues(kind, v)) return 0;
    // The attributes, and for SetEntitie the five values, go into one journaled change.
    ChangeInPlace(host, w, id, [&](ElementHeader& h, ElementData& d) {
      h.SetLineType(lineType);
      h.SetPen(pen);
      h.SetThick(thick);
      if (values)
        for (int i = 0; i < 5; ++i) d.SetDouble(i, v[i]);
    });
  }
  return 0;
}

}  // namespace korvo
