#include "files/exchange/NcProgram.h"

#include "core/Child.h"
#include "core/geometry/Geometry.h"
#include "core/model/ElementStore.h"
#include "files/exchange/ExchangeCommon.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <charconv>
#include <cmath>

namespace korvo {

std::vector<NcWord> NcWordTable;
std::int32_t NcWordCount = 0;
std::uint32_t NcWordFlags = 0;
double NcWordX = 0, NcWordY = 0, NcWordI = 0, NcWordJ = 0, NcWordR = 0;
std::int32_t NcMotionMode = 0;
bool NcAbsolute = true;
double NcPositionX = 0, NcPositionY = 0;
std::int32_t NcArcError = 0;

namespace {

bool busy = false;
// The running import's store check; none when a block runs on its own.
exchange::ImportScope* activeScope = nullptr;
// The import shows its first bad arc only.
bool arcErrorShown = false;

// Whether one more element fits; a full store ends the import with one warning.
bool Room(TChildForm* window) { return activeScope ? activeScope->Room() : !StoreFull(window); }

bool Given(std::uint32_t flag) { return (NcWordFlags & flag) != 0; }

// The leading decimal number of a run of digits, "-" and "."; 0 when none reads.
double RunValue(std::string_view run) {
  double value = 0;
  const auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), value);
  if (ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

void EndPoint(double& x, double& y) {
  if (NcAbsolute) {
    x = Given(nwX) ? NcWordX : NcPositionX;
    y = Given(nwY) ? NcWordY : NcPositionY;
  } else {
    x = NcPositionX + NcWordX;
    y = NcPositionY + NcWordY;
  }
}

// The centre and radius of the arc of radius R over the chord S -> E, worked
// out relative to the chord so that programs in thousandths fare as well as
// those in millimetres. False when R cannot span the chord.
bool ChordCentre(double sx, double sy, double ex, double ey, bool clockwise, double& cx, double& cy,
                 double& r) {
  r = std::fabs(NcWordR);
  const double d = PointDistance(sx, sy, ex, ey);
  const double half = d / 2;
  cx = sx + (ex - sx) / 2;
  cy = sy + (ey - sy) / 2;
  if (std::fabs(d - 2 * r) < 0.001) {
    r = half;  // a half turn: the arc still meets both ends
    return std::isfinite(r) && std::isfinite(cx) && std::isfinite(cy);
  }
  if (!(r > half)) return false;
  // Offset of the centre from the chord's middle; R > 0 gives at most half a turn.
  const double h = std::sqrt(r - half) * std::sqrt(r + half);  // no overflow for huge R
  const double side = clockwise == (NcWordR > 0) ? -1.0 : 1.0;  // right of S -> E, else left
  cx += side * h * -(ey - sy) / d;
  cy += side * h * (ex - sx) / d;
  return std::isfinite(r) && std::isfinite(cx) && std::isfinite(cy);
}

void StraightMove(TChildForm* window, int linetype) {
  CurrentLineType = linetype;
  double ex, ey;
  EndPoint(ex, ey);
  if (Room(window)) AppendLine(window, false, NcPositionX, NcPositionY, ex, ey);
  NcSetPosition(ex, ey);
}

void ArcMove(TChildForm* window, bool clockwise) {
  CurrentLineType = ltSolid;
  double ex, ey;
  EndPoint(ex, ey);
  const double sx = NcPositionX, sy = NcPositionY;
  if ((!Given(nwX) && !Given(nwY)) || (ex == sx && ey == sy)) {
    if (Room(window)) AppendCircle(window, false, sx + NcWordI, sy + NcWordJ, std::hypot(NcWordI, NcWordJ));
    return;
  }
  double cx, cy, r;
  if (Given(nwR)) {
    if (!ChordCentre(sx, sy, ex, ey, clockwise, cx, cy, r)) {
      NcArcError = 1;
      return;
    }
  } else {
    cx = sx + NcWordI;
    cy = sy + NcWordJ;
    r = std::hypot(NcWordI, NcWordJ);
  }
  double start = std::atan2(clockwise ? ey - cy : sy - cy, clockwise ? ex - cx : sx - cx);
  double end = std::atan2(clockwise ? sy - cy : ey - cy, clockwise ? sx - cx : ex - cx);
  NormalizeArcAngles(start, end);
  if (Room(window)) AppendArc(window, false, cx, cy, r, start, end);
  NcSetPosition(ex, ey);
}

}  // namespace

void NcSetPosition(double x, double y) {
  NcPositionX = x;
  NcPositionY = y;
}

std::int32_t ParseNcWords(std::string_view text) {
  NcWordTable.clear();
  NcWordX = NcWordY = NcWordI = NcWordJ = NcWordR = 0;
  NcWordFlags = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char letter = text[i++];
    if (letter < 'A' || letter > 'Z') continue;
    const std::size_t start = i;
    while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '-' || text[i] == '.')) ++i;
    const std::string_view run = text.substr(start, i - start);
    const double value = RunValue(run);
    NcWordTable.push_back({letter, value});
    // Without a decimal point the number counts thousandths of a millimetre.
    const double mm = run.find('.') == std::string_view::npos ? value * 0.001 : value;
    switch (letter) {
      case 'X': NcWordX = mm, NcWordFlags |= nwX; break;
      case 'Y': NcWordY = mm, NcWordFlags |= nwY; break;
      case 'I': NcWordI = mm, NcWordFlags |= nwI; break;
      case 'J': NcWordJ = mm, NcWordFlags |= nwJ; break;
      case 'R': NcWordR = mm, NcWordFlags |= nwR; break;
      default: break;
    }
  }
  NcWordCount = std::int32_t(NcWordTable.size());
  return NcWordCount;
}

void ExecuteNcBlock(TChildForm* window) {
  for (const NcWord& word : NcWordTable) {
    if (word.letter != 'G') continue;
    const double code = std::trunc(word.value);
    if (code >= 0 && code <= 3) {
      NcMotionMode = std::int32_t(code);
    } else if (code == 4) {
      return;  // a dwell: nothing more in this block
    } else if (code == 90) {
      NcAbsolute = true;
    } else if (code == 91) {
      NcAbsolute = false;
    } else if (code == 92) {
      NcSetPosition(NcWordX, NcWordY);
    }
  }
  if (!(NcWordFlags & (nwI | nwJ | nwX | nwY))) return;
  switch (NcMotionMode) {
    case 0: StraightMove(window, ltDotted); break;
    case 1: StraightMove(window, ltSolid); break;
    case 2: ArcMove(window, true); break;
    case 3: ArcMove(window, false); break;
    default: break;
  }
}

bool ReadNcProgram(TChildForm* window, const std::string& path) {
  const auto lines = exchange::ReadLines(path);
  if (!lines) {
    WarningBox(QString::fromUtf8("ＮＣファイルオープンできません"));
    return false;
  }
  QPointer<TChildForm> target(window);
  BusyCursor cursor;
  busy = true;
  exchange::ImportScope scope(window);
  activeScope = &scope;
  NcSetPosition(0, 0);
  NcAbsolute = true;
  NcMotionMode = 0;
  NcArcError = 0;
  arcErrorShown = false;
  // Waiting events are taken at the first block too, so that what arrives
  // during an import meets the same guards however fast the program reads.
  QElapsedTimer sinceEvents;
  bool eventsTaken = false;
  for (const std::string& whole : *lines) {
    if (whole.find('%') != std::string::npos) continue;
    const std::string_view line = std::string_view(whole).substr(0, whole.find('('));
    if (ParseNcWords(line) == 0) continue;
    // Events without user input, now and then, so that a long program does not freeze the window.
    if (!eventsTaken || sinceEvents.elapsed() >= 20) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      sinceEvents.start();
      eventsTaken = true;
      if (!target) break;
    }
    ExecuteNcBlock(target);
    if (scope.Full()) break;
    if (NcArcError == 1) {
      if (!arcErrorShown)
        MessageBox(QString::fromUtf8("円弧半径異常"), MessageCaption, MsgIcon::None, MsgButtons::Ok);
      arcErrorShown = true;
      NcArcError = 0;
    }
  }
  activeScope = nullptr;
  busy = false;
  return true;
}

bool ExchangeBusy() { return busy; }

}  // namespace korvo
