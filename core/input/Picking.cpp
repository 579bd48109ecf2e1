/*
 * Finds the elements near a click and the points to snap to. PickElement measures each displayed
 * element that passes the filter against a square of PickRadius round the click and keeps the
 * nearest in a NearestList. A single hit is picked at once; several hits put the window in
 * candidate mode, where NextCandidate steps through them and AcceptCandidate or DropCandidates
 * ends the mode. SnapIntersection gathers nearby lines, circles and arcs the same way and
 * intersects the nearest with the others. The feedback functions keep a short list of lines and
 * circles for DrawFeedback.
 */
#include "core/input/Picking.h"

#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/ElementStore.h"
#include "core/model/KindFacts.h"
#include "core/view/FigurePainters.h"
#include "core/geometry/Geometry.h"
#include "core/Helpers.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>

namespace korvo {

// A value of 0 or less skips the repaint and the wait, so the highlight is drawn and drawn over
// within one update.
std::int64_t PickFlashMilliseconds = 350;

namespace {

// The pick box of the last PickElement or SnapIntersection: one for the program.
struct PickBox {
  // World coordinates with y upward, so Top holds the larger y.
  double Left = 0, Bottom = 0, Right = 0, Top = 0;
  std::uint32_t Outcode(double x, double y) const { return RectOutcode(Left, Top, Right, Bottom, x, y); }
  bool Contains(double x, double y) const { return Outcode(x, y) == 0; }
  // Both ends beyond the same side.
  bool Beyond(double x1, double y1, double x2, double y2) const {
    // The trivial rejection: a segment that crosses the box, or passes by a corner, is not beyond
    // it and goes on to the exact distance.
    return (Outcode(x1, y1) & Outcode(x2, y2)) != 0;
  }
};
// Overwritten by each PickElement and SnapIntersection call; PickBoxOutcode reads the last one.
PickBox pickBox;

PickBox MakeBox(double x, double y, double s) { return PickBox{x - s, y - s, x + s, y + s}; }

struct Candidate {
  double Distance;
  std::int32_t Index;
};

// The nearest candidates up to the capacity; among equal distances the earlier element.
class NearestList {
 public:
  // Offers arrive in store order. The list takes the first kCandidateCapacity offers, then swaps
  // out its worst only for a strictly nearer one, so the earlier element wins a tie. With the
  // worst at 2.0, a later element at 2.0 is dropped and one at 1.5 replaces it.
  void Offer(double distance, std::int32_t index) {
    if (count_ < kCandidateCapacity) {
      items_[count_++] = {distance, index};
      if (count_ == kCandidateCapacity) FindWorst();
      return;
    }
    if (!(distance < items_[worst_].Distance)) return;
    items_[worst_] = {distance, index};
    FindWorst();
  }
  // Nearest first; equal distances keep store order.
  int Sorted(std::int32_t* out) {
    // Sorts the list in place.
    std::sort(items_, items_ + count_, [](const Candidate& a, const Candidate& b) {
      return a.Distance < b.Distance || (a.Distance == b.Distance && a.Index < b.Index);
    });
    for (int i = 0; i < count_; ++i) out[i] = items_[i].Index;
    return count_;
  }
  int Count() const { return count_; }

 private:
  // The worst is the largest distance, and among equal distances the highest index, so the entry
  // replaced is the one that would sort last.
  void FindWorst() {
    worst_ = 0;
    for (int i = 1; i < count_; ++i) {
      const Candidate& a = items_[i];
      const Candidate& w = items_[worst_];
      if (a.Distance > w.Distance || (a.Distance == w.Distance && a.Index > w.Index)) worst_ = i;
    }
  }
  Candidate items_[kCandidateCapacity];
  int count_ = 0;
  int worst_ = 0;
};

// Pickable means displayed, not deleted, on a shown page, and on the current page when that is
// asked for.
bool Pickable(const TChildForm* w, std::int32_t i, bool currentPageOnly) {
  ElementState st = w->ElementStates[i];
  if ((st & esDisplayed) == 0 || (st & esDeleted) != 0) return false;
  int page = w->ElementHeaders[i].Page();
  if (!w->PageShown[page]) return false;
  return !currentPageOnly || page == w->CurrentPage;
}

// Distance of a line, circle or arc within s of the click, as picking and
// snapping measure it; false when the figure is not near.
bool FigureDistance(const PickBox& box, int kind, const ElementData& d, double x, double y, double s,
                    double& distance) {
  switch (kind) {
    case ekLine:
      if (box.Beyond(d.Double(0), d.Double(1), d.Double(2), d.Double(3))) return false;
      distance = SegmentDistance(d.Double(0), d.Double(1), d.Double(2), d.Double(3), x, y);
      return distance <= s;
    case ekCircle:
      // Measures to the circumference: centre (0,0), radius 10 and a click at (12,0) give 2.
      distance = std::fabs(PointDistance(d.Double(0), d.Double(1), x, y) - d.Double(2));
      return distance <= s;
    case ekArc:
      // The arc's full circle must be near before ArcDistance measures to the arc itself.
      if (std::fabs(PointDistance(d.Double(0), d.Double(1), x, y) - d.Double(2)) > s) return false;
      distance = ArcDistance(d.Double(0), d.Double(1), d.Double(2), d.Double(3), d.Double(4), x, y);
      return distance <= s;
    default: return false;
  }
}

std::int32_t FilterBitOf(int kind) {
  if (const KindFacts* facts = FactsOf(kind)) return facts->FilterBit;
  // A kind this program does not know picks as the range it lies in.
  if (IsDimensionKind(kind)) return pfDimension;
  if (IsAnnotationKind(kind)) return pfAnnotation;
  return 0;
}

bool ValidIndex(const TChildForm* w, std::int32_t index) { return index >= 0 && index < w->ElementCount; }

void Flash(TChildForm* w, std::int32_t index) {
  DrawElement(w, index, pcHit);
  if (PickFlashMilliseconds > 0) {
    w->repaint();
    WaitTicks(PickFlashMilliseconds);
  }
  DrawElement(w, index, NormalColor(w, index));
}

}  // namespace

// The radius shrinks as ViewScale grows: a ViewScale of 2 gives 16/2*0.28 = 2.24 world units.
double PickRadius(const TChildForm* window) { return 16.0 / window->ViewScale * 0.28; }

// A trapped element shows in pcTrap first. An element off the current page shows in pcBackPage
// unless BackColorDown is set. Any other element uses its own pen.
int NormalColor(const TChildForm* window, std::int32_t index) {
  if (window->ElementStates[index] & esTrapped) return pcTrap;
  const ElementHeader& h = window->ElementHeaders[index];
  if (h.Page() != window->CurrentPage && !BackColorDown) return pcBackPage;
  return h.Pen();
}

bool PickElement(TChildForm* window, double x, double y) {
  const double s = PickRadius(window);
  pickBox = MakeBox(x, y, s);
  const PickBox box = pickBox;
  // Stays -1 unless several hits fill the candidate list below.
  window->LastCandidate = -1;
  const std::int32_t filter = window->PickFilter;
  const bool currentOnly = (filter & pfCurrentPage) != 0;

  NearestList found;
  for (std::int32_t i = 0; i < window->ElementCount; ++i) {
    const ElementHeader& h = window->ElementHeaders[i];
    const int kind = h.Kind();
    const bool chained = kind == ekCurve || kind == ekHatch;
    // A curve or hatch spans a chain of records from its first record to ChainEnd. i jumps to the
    // chain's end before any test, so the later records are never tested as elements of their own,
    // even when the chain is filtered out.
    const std::int32_t last = chained ? ChainEnd(window, i) : i;
    const std::int32_t first = i;
    i = last;
    if ((filter & FilterBitOf(kind)) == 0) continue;
    // A chain is judged by the kind, state and page of its first record.
    if (first == window->ExcludedElement || !Pickable(window, first, currentOnly)) continue;
    const ElementData& d = window->ElementRecords[first];
    double distance = 0.0;
    bool near = false;
    switch (kind) {
      case ekPoint:
      case ekSymbol:
        // A point inside the box can still lie up to s times root 2 away. The final check against
        // s drops it, so points are picked within a circle of radius s.
        if (box.Contains(d.Double(0), d.Double(1))) {
          distance = PointDistance(d.Double(0), d.Double(1), x, y);
          near = true;
        }
        break;
      case ekLine:
      case ekCircle:
      case ekArc: near = FigureDistance(box, kind, d, x, y, s, distance); break;
      case ekEllipse:
        if (box.Contains(d.Double(0), d.Double(1))) {
          distance = PointDistance(d.Double(0), d.Double(1), x, y);
          near = true;
        }
        break;
      case ekCurve: {
        // Starts far away; a curve with no point in the box keeps this value for the final check
        // against s, and the hatch case below does the same.
        distance = 9999999.0;
        for (std::int32_t k = first; k <= last; ++k) {
          const ElementHeader& hk = window->ElementHeaders[k];
          const ElementData& dk = window->ElementRecords[k];
          // Points beyond kCurvePointsPerRecord in a record are not read, whatever its Count says.
          for (int p = 0; p < std::min(hk.Count(), kCurvePointsPerRecord); ++p) {
            if (!box.Contains(dk.CurveX(p), dk.CurveY(p))) continue;
            distance = std::min(distance, PointDistance(dk.CurveX(p), dk.CurveY(p), x, y));
          }
        }
        near = true;
        break;
      }
      case ekHatch: {
        distance = 9999999.0;
        for (std::int32_t k = first; k <= last; ++k) {
          const ElementHeader& hk = window->ElementHeaders[k];
          const ElementData& dk = window->ElementRecords[k];
          for (int g = 0; g < std::min(hk.Count(), kHatchSegmentsPerRecord); ++g) {
            double x1 = dk.HatchX1(g), y1 = dk.HatchY1(g), x2 = dk.HatchX2(g), y2 = dk.HatchY2(g);
            if (box.Beyond(x1, y1, x2, y2)) continue;
            distance = std::min(distance, SegmentDistance(x1, y1, x2, y2, x, y));
          }
        }
        near = true;
        break;
      }
      // No box test here: the distance from the stored point alone decides.
      default:
        // Dimensions and annotations: their text position or anchor.
        distance = PointDistance(d.Float(0), d.Float(1), x, y);
        near = true;
        break;
    }
    if (near && distance <= s) found.Offer(distance, first);
  }

  if (found.Count() == 0) {
    Beep();
    return false;
  }
  // A single hit is picked and flashed at once, and the result is true.
  if (found.Count() == 1) {
    std::int32_t only = 0;
    found.Sorted(&only);
    window->PickedElement = only;
    window->CandidateMode = 0;
    Flash(window, only);
    return true;
  }
  // Several hits put the window in candidate mode with the nearest one highlighted. false tells
  // the caller that nothing is picked yet.
  int n = found.Sorted(window->Candidates);
  window->LastCandidate = n - 1;
  window->CandidateIndex = 0;
  window->CandidateMode = 1;
  DrawElement(window, window->Candidates[0], pcHit);
  window->setCursor(Qt::WhatsThisCursor);
  return false;
}

void AcceptCandidate(TChildForm* window) {
  // The index is clamped before use, and only the redraw checks that it names an element.
  std::int32_t index = window->Candidates[std::clamp(window->CandidateIndex, 0, kCandidateCapacity - 1)];
  window->PickedElement = index;
  if (ValidIndex(window, index)) DrawElement(window, index, NormalColor(window, index));
  window->unsetCursor();
  window->CandidateMode = 0;
}

// Ending candidate mode keeps the current candidate, exactly as accepting it does.
void EndCandidates(TChildForm* window) { AcceptCandidate(window); }

void NextCandidate(TChildForm* window) {
  int& at = window->CandidateIndex;
  at = std::clamp(at, 0, kCandidateCapacity - 1);
  if (ValidIndex(window, window->Candidates[at]))
    DrawElement(window, window->Candidates[at], NormalColor(window, window->Candidates[at]));
  // After the last candidate the index wraps to the nearest with a beep: with three candidates it
  // goes 0, 1, 2, 0.
  if (at >= window->LastCandidate) {
    Beep();
    at = 0;
  } else {
    ++at;
  }
  if (ValidIndex(window, window->Candidates[at])) DrawElement(window, window->Candidates[at], pcHit);
}

void DropCandidates(TChildForm* window) {
  int at = std::clamp(window->CandidateIndex, 0, kCandidateCapacity - 1);
  std::int32_t index = window->Candidates[at];
  // Drawn back in its own pen rather than NormalColor; PickedElement keeps its value.
  if (ValidIndex(window, index)) DrawElement(window, index, window->ElementHeaders[index].Pen());
  window->unsetCursor();
  window->CandidateMode = 0;
}

std::uint32_t PickBoxOutcode(const TChildForm*, double x, double y) { return pickBox.Outcode(x, y); }

void ElementSnapPoint(TChildForm* window, double& x, double& y) {
  std::int32_t index = window->PickedElement;
  if (!ValidIndex(window, index)) return;
  const ElementData& d = window->ElementRecords[index];
  // Shift chooses the middle of a line or the centre of an arc instead of the end nearer the
  // cursor.
  const bool shift = KeyModifiers().testFlag(Qt::ShiftModifier);
  switch (window->ElementHeaders[index].Kind()) {
    case ekLine:
      if (shift) {
        double ux = 0, uy = 0;
        double length = UnitVector(d.Double(0), d.Double(1), d.Double(2), d.Double(3), ux, uy);
        // Half the length along the unit vector from the start point: (0,0)-(10,0) gives (5,0).
        x = d.Double(0) + ux * length * 0.5;
        y = d.Double(1) + uy * length * 0.5;
      } else {
        NearerPoint(d.Double(0), d.Double(1), d.Double(2), d.Double(3), CursorX, CursorY, x, y);
      }
      break;
    case ekArc:
      if (shift) {
        x = d.Double(0);
        y = d.Double(1);
      } else {
        double cx = d.Double(0), cy = d.Double(1), r = d.Double(2);
        // The arc's ends lie at the angles in Double(4) and Double(3); the one nearer the current
        // CursorX/CursorY wins.
        NearerPoint(cx + r * std::cos(d.Double(4)), cy + r * std::sin(d.Double(4)),
                    cx + r * std::cos(d.Double(3)), cy + r * std::sin(d.Double(3)), CursorX, CursorY, x, y);
      }
      break;
    case ekPoint:
    case ekCircle:
    case ekSymbol:
    case ekEllipse:
      // These kinds snap to their first stored point.
      x = d.Double(0);
      y = d.Double(1);
      break;
    // Any other kind leaves x and y as they were given.
    default: break;
  }
}

bool SnapIntersection(TChildForm* window, double x, double y) {
  const double s = PickRadius(window);
  pickBox = MakeBox(x, y, s);
  const PickBox box = pickBox;

  NearestList found;
  for (std::int32_t i = 0; i < window->ElementCount; ++i) {
    const int kind = window->ElementHeaders[i].Kind();
    // Only lines, circles and arcs take part, on any shown page.
    if (kind != ekLine && kind != ekCircle && kind != ekArc) continue;
    if (!Pickable(window, i, false)) continue;
    double distance = 0.0;
    if (FigureDistance(box, kind, window->ElementRecords[i], x, y, s, distance)) found.Offer(distance, i);
  }
  // An intersection needs at least two figures near the click.
  if (found.Count() < 2) {
    Beep();
    return false;
  }
  std::int32_t order[kCandidateCapacity];
  const int n = found.Sorted(order);

  const std::int32_t first = order[0];
  const int kind1 = window->ElementHeaders[first].Kind();
  const ElementData& a = window->ElementRecords[first];
  // The nearest figure is tried against the others, nearest first. The first pair that meets
  // decides, and a pair with no meeting point passes on to the next.
  for (int k = 1; k < n; ++k) {
    const int kind2 = window->ElementHeaders[order[k]].Kind();
    const ElementData& b = window->ElementRecords[order[k]];
    double xa = 0, ya = 0, xb = 0, yb = 0;
    int count = 0;
    if (kind1 == ekLine && kind2 == ekLine) {
      count = IntersectLineLine(a.Double(0), a.Double(1), a.Double(2), a.Double(3), b.Double(0), b.Double(1),
                                b.Double(2), b.Double(3), xa, ya);
    } else if (kind1 == ekLine) {
      // An arc is intersected through its centre and radius only, as its full circle.
      count = IntersectLineCircle(a.Double(0), a.Double(1), a.Double(2), a.Double(3), b.Double(0), b.Double(1),
                                  b.Double(2), xa, ya, xb, yb);
    } else if (kind2 == ekLine) {
      count = IntersectLineCircle(b.Double(0), b.Double(1), b.Double(2), b.Double(3), a.Double(0), a.Double(1),
                                  a.Double(2), xa, ya, xb, yb);
    } else {
      // True crossings only: nested circles that do not touch have no intersection.
      count = IntersectCircleCircleStrict(a.Double(0), a.Double(1), a.Double(2), b.Double(0), b.Double(1),
                                          b.Double(2), xa, ya, xb, yb);
    }
    if (count == 1) {
      CursorX = xa;
      CursorY = ya;
      return true;
    }
    if (count == 2) {
      // Of two crossings, the one nearer the click goes to the cursor.
      NearerPoint(xa, ya, xb, yb, x, y, CursorX, CursorY);
      return true;
    }
  }
  Beep();
  return false;
}

// A Cohen–Sutherland test on copies of the two ends. Only the answer comes back: whether any part
// of the segment lies inside the rectangle.
bool ClipSegment(const TChildForm*, double left, double top, double right, double bottom, double x1,
                 double y1, double x2, double y2) {
  // Each pass moves one end onto a border line, so a few passes settle it.
  for (int pass = 0; pass < 16; ++pass) {
    std::uint32_t c1 = RectOutcode(left, top, right, bottom, x1, y1);
    std::uint32_t c2 = RectOutcode(left, top, right, bottom, x2, y2);
    if (c1 == 0 && c2 == 0) return true;
    if ((c1 & c2) != 0) return false;
    // An end that lies outside is moved, the second end before the first.
    bool moveSecond = c2 != 0;
    std::uint32_t c = moveSecond ? c2 : c1;
    double x = 0, y = 0;
    // Each case puts the end on the border named by its outcode bit and takes the other coordinate
    // from the line through both ends. ocYMax is met at top, the larger y.
    if (c & ocXMin) {
      x = left;
      y = y1 + (y2 - y1) * (left - x1) / (x2 - x1);
    } else if (c & ocXMax) {
      x = right;
      y = y1 + (y2 - y1) * (right - x1) / (x2 - x1);
    } else if (c & ocYMax) {
      y = top;
      x = x1 + (x2 - x1) * (top - y1) / (y2 - y1);
    } else {
      y = bottom;
      x = x1 + (x2 - x1) * (bottom - y1) / (y2 - y1);
    }
    // A coordinate that is not finite refuses the segment instead of feeding the next pass.
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    if (moveSecond) {
      x2 = x;
      y2 = y;
    } else {
      x1 = x;
      y1 = y;
    }
  }
  // A segment still unsettled after 16 passes counts as not visible.
  return false;
}

// Empties the list and sets the pen mode back to copy for normal drawing.
void ClearFeedback(TChildForm* window) {
  window->FeedbackCount = 0;
  window->DrawCanvas->SetPenMode(pmCopy);
}

void AddFeedback(TChildForm* window, int kind, double a, double b, double c, double d) {
  // DrawFeedback is registered with the repaint layer on every call, even when the list is full;
  // shapes beyond kFeedbackCapacity are dropped.
  RepaintLayer.DrawFeedback = DrawFeedback;
  if (window->FeedbackCount >= kFeedbackCapacity) return;
  FeedbackShape& shape = window->FeedbackShapes[window->FeedbackCount++];
  shape.Kind = std::uint8_t(kind);
  shape.Values[0] = a;
  shape.Values[1] = b;
  shape.Values[2] = c;
  shape.Values[3] = d;
}

// Kind 1 is a line (x1, y1, x2, y2) and kind 2 a circle (centre and radius); other kinds are
// skipped. Under the not-xor mode, drawing the same shape twice restores the pixels.
void DrawFeedback(TChildForm* window) {
  window->DrawCanvas->SetPenMode(pmNotXor);
  SelectPen(window, ltSolid, pcXor, 0);
  for (int i = 0; i < std::min(window->FeedbackCount, kFeedbackCapacity); ++i) {
    const FeedbackShape& f = window->FeedbackShapes[i];
    if (f.Kind == 1) PaintWorldLine(window, f.Values[0], f.Values[1], f.Values[2], f.Values[3]);
    if (f.Kind == 2) PaintCircle(window, f.Values[0], f.Values[1], f.Values[2]);
  }
  window->update();
}

}  // namespace korvo
