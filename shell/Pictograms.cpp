// The pictures of the ribbon buttons, the tool strip and the tool bars, drawn
// here in one hand: a 32-pixel tile in the page's hue, the drawing in ink of
// one stroke width, construction lines dashed, the result in red. Each picture
// is a short script of drawing steps on a 32 x 32 grid:
//
//   L x1 y1 x2 y2   line            l  dashed line        K  red line
//   m x1 y1 x2 y2   chain line      G  arrow (head at the end)   J  red arrow
//   W x1 y1 x2 y2   dimension line with arrows at both ends
//   C cx cy r       circle          c  dashed circle      k  red circle
//   A cx cy r a0 s  arc (degrees, counter-clockwise)  a dashed  B red
//   V cx cy r a0 s  arc with arrows at both ends      Y arc with an arrow at its end
//   E cx cy rx ry t ellipse turned by t degrees
//   D x y  dot      d x y  red dot    X x y  red cross    M x y  mouse pointer
//   P x y ...  polyline   p dashed   Q red    R x y w h  rectangle   F  filled sheet
//   H x y w h  hatched rectangle     N n x1 y1 x2 y2  line in pen colour n
//   S x0 y0 x1 y1 x2 y2 x3 y3  cubic curve
//   T x y size text   text on a baseline    I  slanted text    U x y angle size text  turned text

#include "shell/Ribbon.h"

#include "core/view/DrawCanvas.h"
#include "core/view/Pens.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStringList>
#include <cmath>
#include <numbers>

namespace korvo {

namespace {

// The side of a pictogram tile in pixels; the script coordinates use the same 32-unit grid.
constexpr int kTile = 32;
// The red used for results: the K, J, k, B, Q, d and X steps, and the Y arrow.
const QColor kRed(200, 40, 40);

// Runs the drawing steps of one script on a QPainter. ink is the colour of the plain steps; red
// steps use kRed.
struct Painter {
  QPainter& p;
  QColor ink;
  // Every stroke has round caps and joins. The custom dash patterns are in units of the pen width,
  // so a 1.2-pixel dashed pen gives 2.4-pixel dashes and gaps.
  QPen Pen(const QColor& c, Qt::PenStyle style = Qt::SolidLine, double width = 2.0) const {
    QPen pen(c, width, style, Qt::RoundCap, Qt::RoundJoin);
    if (style == Qt::DashLine) pen.setDashPattern({2.0, 2.0});
    if (style == Qt::DashDotLine) pen.setDashPattern({4.0, 1.5, 1.0, 1.5});
    return pen;
  }
  // Construction lines: a lighter version of the ink, dashed, and thinner than the 2.0 default.
  QPen Thin() const { return Pen(ink.lighter(150), Qt::DashLine, 1.2); }
  // Fills a triangle whose point is at tip and which faces away from from. It is 6 units long and
  // 6 units wide at its base. A zero-length direction draws nothing, since it has no direction.
  void Head(QPointF tip, QPointF from, const QColor& c) {
    QPointF d = tip - from;
    double len = std::hypot(d.x(), d.y());
    if (len < 1e-6) return;
    d /= len;
    QPointF n(-d.y(), d.x());
    QPolygonF head({tip, tip - d * 6 + n * 3, tip - d * 6 - n * 3});
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(head);
    p.restore();
  }
  // Angles are counter-clockwise in degrees. y is subtracted because the painter's y axis points
  // down, so 90 degrees is straight above the centre.
  static QPointF OnArc(double cx, double cy, double r, double deg) {
    double t = deg * std::numbers::pi / 180.0;
    return {cx + r * std::cos(t), cy - r * std::sin(t)};
  }
  // QPainter::drawArc takes its angles in sixteenths of a degree. The int cast truncates: 38
  // degrees becomes 608.
  void Arc(double cx, double cy, double r, double a0, double span, const QPen& pen) {
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(cx - r, cy - r, 2 * r, 2 * r), int(a0 * 16), int(span * 16));
  }
  // Used as the from point of Head. With 25 degrees behind the end, the head roughly follows the
  // arc's direction at that end.
  QPointF ArcTangentBack(double cx, double cy, double r, double a, double dir) {
    // A point a little back along the arc from angle a (dir: the arc's sense).
    return OnArc(cx, cy, r, a - dir * 25.0);
  }

  // Steps are separated by ';' and words by single spaces; empty steps are skipped. v(i) reads
  // word i as a number. A missing or non-numeric word reads as 0, so a short step still draws,
  // with zeros.
  void Run(const QString& script) {
    p.setRenderHint(QPainter::Antialiasing);
    for (const QString& step : script.split(';', Qt::SkipEmptyParts)) {
      QString s = step.trimmed();
      if (s.isEmpty()) continue;
      const QChar op = s[0];
      QString rest = s.mid(1).trimmed();
      QStringList words = rest.split(' ', Qt::SkipEmptyParts);
      auto v = [&](int i) { return words.value(i).toDouble(); };
      // Pairs up the words from index from as x y points. An odd last word has no partner and is
      // ignored.
      auto pts = [&](int from) {
        QPolygonF poly;
        for (int i = from; i + 1 < words.size(); i += 2) poly << QPointF(v(i), v(i + 1));
        return poly;
      };
      // The brush is reset before each step because the D, d, F and M steps leave a fill set on
      // the painter.
      p.setBrush(Qt::NoBrush);
      switch (op.unicode()) {
        case 'L': p.setPen(Pen(ink)); p.drawLine(QPointF(v(0), v(1)), QPointF(v(2), v(3))); break;
        case 'l': p.setPen(Thin()); p.drawLine(QPointF(v(0), v(1)), QPointF(v(2), v(3))); break;
        case 'K': p.setPen(Pen(kRed)); p.drawLine(QPointF(v(0), v(1)), QPointF(v(2), v(3))); break;
        case 'm':
          p.setPen(Pen(ink, Qt::DashDotLine, 1.5));
          p.drawLine(QPointF(v(0), v(1)), QPointF(v(2), v(3)));
          break;
        case 'G':
        case 'J': {
          QColor c = op == 'G' ? ink : kRed;
          QPointF a(v(0), v(1)), b(v(2), v(3));
          QPointF d = b - a;
          double len = std::hypot(d.x(), d.y());
          p.setPen(Pen(c));
          // The line stops 4 units short so that its round cap does not poke through the arrow
          // head, but only on lines longer than 5. For G 19 11 26 4 the length is about 9.9, and
          // the line ends near (23.2, 6.8).
          p.drawLine(a, len > 5 ? b - d / len * 4 : b);
          Head(b, a, c);
          break;
        }
        // A dimension line: a thinner 1.5 stroke with a head at each end, pointing outward.
        case 'W': {
          QPointF a(v(0), v(1)), b(v(2), v(3));
          p.setPen(Pen(ink, Qt::SolidLine, 1.5));
          p.drawLine(a, b);
          Head(a, b, ink);
          Head(b, a, ink);
          break;
        }
        case 'C': p.setPen(Pen(ink)); p.drawEllipse(QPointF(v(0), v(1)), v(2), v(2)); break;
        case 'c': p.setPen(Thin()); p.drawEllipse(QPointF(v(0), v(1)), v(2), v(2)); break;
        case 'k': p.setPen(Pen(kRed)); p.drawEllipse(QPointF(v(0), v(1)), v(2), v(2)); break;
        case 'A': Arc(v(0), v(1), v(2), v(3), v(4), Pen(ink)); break;
        case 'a': Arc(v(0), v(1), v(2), v(3), v(4), Thin()); break;
        case 'B': Arc(v(0), v(1), v(2), v(3), v(4), Pen(kRed)); break;
        case 'V':
        case 'Y': {
          // Words: centre, radius, start angle and span, as for A.
          double cx = v(0), cy = v(1), r = v(2), a0 = v(3), span = v(4);
          QColor c = op == 'V' ? ink : kRed;
          Arc(cx, cy, r, a0, span, Pen(c, Qt::SolidLine, op == 'V' ? 1.5 : 2.0));
          // The sign of the span gives the arc's sense. The end head looks back against it, and
          // the start head of V is found with the sense reversed.
          double dir = span >= 0 ? 1 : -1;
          Head(OnArc(cx, cy, r, a0 + span), ArcTangentBack(cx, cy, r, a0 + span, dir), c);
          if (op == 'V') Head(OnArc(cx, cy, r, a0), ArcTangentBack(cx, cy, r, a0, -dir), c);
          break;
        }
        // The rotation is negated because QPainter turns clockwise on screen. A positive angle in
        // the script therefore turns the ellipse counter-clockwise, as the arcs do.
        case 'E':
          p.save();
          p.translate(v(0), v(1));
          p.rotate(-v(4));
          p.setPen(Pen(ink));
          p.drawEllipse(QPointF(0, 0), v(2), v(3));
          p.restore();
          break;
        // A filled dot of radius 2.4 with no outline.
        case 'D':
        case 'd':
          p.setPen(Qt::NoPen);
          p.setBrush(op == 'D' ? ink : kRed);
          p.drawEllipse(QPointF(v(0), v(1)), 2.4, 2.4);
          break;
        // A cross of two 10-unit diagonals centred on the point.
        case 'X':
          p.setPen(Pen(kRed, Qt::SolidLine, 2.5));
          p.drawLine(QPointF(v(0) - 5, v(1) - 5), QPointF(v(0) + 5, v(1) + 5));
          p.drawLine(QPointF(v(0) - 5, v(1) + 5), QPointF(v(0) + 5, v(1) - 5));
          break;
        // A mouse-pointer arrow whose tip is at (x, y). It is outlined in black and filled white,
        // so it stays visible on any tile.
        case 'M': {
          double x = v(0), y = v(1);
          QPolygonF arrow({{x, y}, {x, y + 13}, {x + 3.5, y + 9.5}, {x + 6, y + 14}, {x + 8, y + 13},
                           {x + 5.5, y + 8.5}, {x + 10, y + 8.5}});
          p.setPen(Pen(Qt::black, Qt::SolidLine, 1.0));
          p.setBrush(Qt::white);
          p.drawPolygon(arrow);
          break;
        }
        case 'P': p.setPen(Pen(ink)); p.drawPolyline(pts(0)); break;
        case 'p': p.setPen(Thin()); p.drawPolyline(pts(0)); break;
        case 'Q': p.setPen(Pen(kRed)); p.drawPolyline(pts(0)); break;
        case 'R': p.setPen(Pen(ink)); p.drawRect(QRectF(v(0), v(1), v(2), v(3))); break;
        // A filled sheet: the white fill covers what earlier steps drew beneath it, which gives
        // stacked-sheet pictures.
        case 'F':
          p.setPen(Pen(ink, Qt::SolidLine, 1.5));
          p.setBrush(Qt::white);
          p.drawRect(QRectF(v(0), v(1), v(2), v(3)));
          break;
        // The diagonals start at t = -height, so the corners are covered too. The clip keeps them
        // inside the rectangle. For H 5 5 22 22, t runs from -22 to 18 in steps of 5, which draws
        // 9 lines before the outline.
        case 'H': {
          QRectF r(v(0), v(1), v(2), v(3));
          p.save();
          p.setClipRect(r);
          p.setPen(Pen(ink, Qt::SolidLine, 1.2));
          for (double t = -r.height(); t < r.width(); t += 5)
            p.drawLine(QPointF(r.left() + t, r.bottom()), QPointF(r.left() + t + r.height(), r.top()));
          p.restore();
          p.setPen(Pen(ink));
          p.drawRect(r);
          break;
        }
        // The pen number is masked to 0-15 before it indexes Palette. The line is drawn 3.0 wide
        // so that its colour can be seen.
        case 'N': {
          int pen = int(v(0));
          p.setPen(Pen(ToQColor(Palette[std::size_t(pen & 15)]), Qt::SolidLine, 3.0));
          p.drawLine(QPointF(v(1), v(2)), QPointF(v(3), v(4)));
          break;
        }
        case 'S': {
          QPainterPath path(QPointF(v(0), v(1)));
          path.cubicTo(QPointF(v(2), v(3)), QPointF(v(4), v(5)), QPointF(v(6), v(7)));
          p.setPen(Pen(ink));
          p.drawPath(path);
          break;
        }
        case 'T':
        case 'I':
        case 'U': {
          const bool turned = op == 'U';
          double x = v(0), y = v(1), angle = turned ? v(2) : 0, size = v(turned ? 3 : 2);
          QString text = words.mid(turned ? 4 : 3).join(' ');
          QFont f;
          f.setPixelSize(int(size));
          f.setBold(true);
          f.setItalic(op == 'I');
          p.save();
          p.translate(x, y);
          // Unlike E, the angle is not negated. U -35 therefore turns the text 35 degrees
          // counter-clockwise on screen.
          p.rotate(angle);
          p.setFont(f);
          p.setPen(ink);
          p.drawText(QPointF(0, 0), text);
          p.restore();
          break;
        }
        // Unknown step letters draw nothing.
        default: break;
      }
    }
  }
};

// The background is transparent. The rounded tile is inset 1.5 pixels so that its outline is not
// clipped at the pixmap edge, and it is filled with a much lighter version of the colour.
QPixmap Tile(const QColor& colour) {
  QPixmap pm(kTile, kTile);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour.darker(130), 1.5));
  p.setBrush(colour.lighter(185));
  p.drawRoundedRect(QRectF(1.5, 1.5, kTile - 3, kTile - 3), 5, 5);
  return pm;
}

// One hue per page, so that a button's page can be told at a glance.
const QColor kPageColours[9] = {QColor(70, 110, 180), QColor(40, 130, 70),  QColor(170, 90, 30),
                                QColor(120, 70, 160), QColor(180, 50, 60),  QColor(30, 130, 140),
                                QColor(150, 120, 20), QColor(90, 90, 90),   QColor(60, 60, 140)};
// The tile colour of the tool strip pictures, apart from tools 30 and 31.
const QColor kToolColour(60, 90, 140);

// The command pictures by page, in code order.
const std::vector<std::vector<const char*>>& CommandScripts() {
  // Outer index: ribbon page, in the same order as kPageColours. Inner index: the command's
  // position on that page. The vector is built once, on first use.
  static const std::vector<std::vector<const char*>> scripts = {
      // Point
      {"l 6 16 26 16; l 16 6 16 26; d 16 16",
       "D 7 25; J 8 24 22 10; d 24 8",
       "L 6 26 26 6; L 6 6 26 26; d 16 16",
       "L 4 24 28 24; D 6 24; d 20 24; W 6 17 20 17",
       "L 4 24 28 8; d 12 18.7; d 20 13.3; D 4 24; D 28 8",
       "D 9 23; D 16 12; X 22 20",
       "D 16 16; k 16 16 8; l 5 5 9 9; l 27 5 23 9"},
      // Line
      {"L 7 25 25 7; D 7 25; D 25 7",
       "L 6 16 26 16; L 16 6 16 26",
       "R 7 9 18 14",
       "l 6 9 26 9; l 6 23 26 23; m 5 16 27 16",
       "c 16 16 8; m 5 16 27 16; m 16 5 16 27",
       "L 6 25 26 9; l 6 25 26 25; a 6 25 12 0 38",
       "l 6 25 26 19; L 6 25 20 7; a 6 25 10 16 36",
       "L 6 12 26 6; L 6 26 26 20",
       "L 6 24 26 24; L 16 24 16 6; P 16 19 21 19 21 24",
       "c 19 18 7; L 4 11 28 11",
       "l 6 26 26 26; l 6 26 18 6; L 6 26 26 14",
       "S 5 22 11 4 20 30 27 10",
       "P 5 22 11 12 19 20 27 10; D 11 12; D 19 20",
       "L 6 24 19 11; l 19 11 26 4; G 19 11 26 4"},
      // Circle
      {"C 16 16 9; D 16 16",
       "L 4 27 28 27; L 5 4 5 28; C 14 18 8",
       "L 4 27 28 27; L 5 4 5 28; c 24 8 5; C 13 17 7",
       "C 16 16 10; D 6 16; D 23.1 8.9; D 21 24.7",
       "A 16 24 11 0 180; D 5 24; D 27 24",
       "A 16 20 11 20 140; D 26.3 16.2; D 16 9; D 5.7 16.2",
       "E 16 16 12 7 0; D 16 16",
       "E 16 16 12 6 30; Y 16 16 14 -30 50",
       "P 4 16 7 10 16 8 25 10 28 16 25 22 16 24 7 22 4 16; D 7 10; D 25 10; D 25 22; D 7 22",
       "c 16 16 9; A 16 16 9 60 200",
       "A 16 16 9 45 270; d 22.4 9.6; d 22.4 22.4"},
      // Symbol
      {"R 9 11 12 12; L 9 23 21 11; d 9 23",
       "p 4 20 12 20 12 28 4 28 4 20; R 18 5 10 10; G 10 22 18 15",
       "p 4 21 10 21 10 27 4 27 4 21; R 13 4 15 15; G 9 22 14 17",
       "R 11 11 10 10; Y 16 16 12 20 120",
       "m 16 3 16 29; P 6 8 13 8 6 24 6 8; Q 26 8 19 8 26 24 26 8",
       "R 5 14 10 10; L 5 24 15 14; T 17 13 8 XY",
       "R 4 5 10 10; L 4 15 14 5; C 23 21 5; G 12 17 18 20",
       "L 7 6 25 6; L 27 8 27 24; L 25 26 7 26; L 5 24 5 8; d 16 16",
       "R 4 4 12 12; L 4 16 16 4; P 17 20 17 28 29 28 29 20; G 14 14 23 24"},
      // Dim
      {"L 6 27 26 27; l 6 25 6 9; l 26 25 26 9; W 6 12 26 12",
       "L 6 6 6 26; l 8 6 24 6; l 8 26 24 26; W 20 6 20 26",
       "L 4 22 20 6; l 4 22 10 28; l 20 6 26 12; W 10 28 26 12",
       "P 6 27 6 14 14 6 27 6; G 23 20 11.5 10.5; T 17 29 9 C",
       "A 5 27 19 0 90; G 5 27 18.4 13.6; T 20 29 9 R",
       "A 5 27 16 0 90; G 28 4 16.3 15.7; l 5 27 16 16",
       "A 5 27 19 0 90; l 5 27 11 21; G 11 21 18.4 13.6",
       "C 16 16 10; W 9 23 23 9; T 22 30 8 φ",
       "L 5 26 28 26; L 5 26 21 8; V 5 26 16 0 48",
       "l 4 28 4 4; l 4 28 28 28; D 18 12; G 18 12 26 5; T 7 10 8 XY",
       "L 5 4 5 28; W 5 10 16 10; W 5 18 23 18; W 5 26 28 26",
       "R 8 14 17 12; W 8 8 25 8; W 29 14 29 26; T 12 24 9 A",
       "W 4 22 28 22; T 7 17 8 25; J 18 13 26 5",
       "W 4 12 15 12; W 17 12 28 12; l 4 20 28 20; W 4 26 28 26",
       "W 4 24 20 24; T 6 20 8 50; K 20 16 28 8; K 18 18 20 16",
       "A 16 30 12 30 120; V 16 30 18 30 120"},
      // Text
      {"T 4 21 12 ABC; l 4 24 28 24",
       "U 6 26 -35 11 ABC; l 6 26 26 12",
       "G 20 12 6 26; L 20 12 29 12; T 17 10 8 AB",
       "G 6 26 26 6",
       "L 4 26 14 8; G 14 8 28 8",
       "L 4 28 4 14; L 4 14 18 6; G 18 6 28 16",
       "C 20 12 8; T 17 16 10 1; G 14 18 5 27",
       "c 18 14 6; C 18 14 10; J 25 7 29 3",
       "p 4 22 16 10; G 10 28 24 14",
       "T 3 15 11 A; G 11 11 20 11; T 21 15 11 B; l 3 24 29 24",
       "T 3 24 9 A; T 13 27 19 A",
       "T 3 25 11 A; U 17 27 -40 11 A; Y 12 27 14 0 40",
       "T 11 21 11 A; G 16 13 16 4; G 16 23 16 30; G 8 16 2 16; G 24 16 30 16",
       "T 3 12 8 A; T 3 27 8 A; T 13 27 16 A; T 19 12 8 A"},
      // Edit
      {"L 4 16 22 16; l 22 16 29 16; L 22 5 22 27; d 22 16",
       "L 4 10 22 10; L 4 21 22 21; L 22 4 22 27; l 22 10 29 10; l 22 21 29 21",
       "L 4 16 13 16; L 19 16 28 16; K 13 10 19 22",
       "L 6 27 6 12; L 12 6 27 6; p 6 12 6 6 12 6; d 6 6",
       "L 6 27 6 14; L 14 6 27 6; K 6 14 14 6",
       "L 6 27 6 16; L 16 6 27 6; B 16 16 10 90 90",
       "N 1 4 8 28 8; N 2 4 16 28 16; N 3 4 24 28 24",
       "l 6 16 26 16; X 16 16",
       "p 3 3 29 3 29 29 3 29 3 3; L 8 22 16 10; X 21 20",
       "R 5 5 22 22; H 5 5 22 22",
       "I 8 24 18 A; l 6 27 14 5",
       "L 4 9 28 9; l 4 23 28 23; G 16 12 16 20",
       "N 0 4 9 28 9; N 1 4 23 28 23; G 16 12 16 20",
       "l 4 9 28 9; N 3 4 23 28 23; G 16 12 16 20",
       "R 3 3 18 14; R 13 11 8 6; G 18 19 28 28",
       "R 3 3 18 14; R 13 11 8 6; P 17 24 17 29 29 29 29 24; G 23 17 23 27"},
      // Move
      {"p 4 6 27 6 27 25 4 25 4 6; K 8 19 14 11; k 20 16 3; M 21 19",
       "Q 6 24 6 8 20 8 26 16 20 24 6 24; M 18 18",
       "K 4 10 20 10; L 4 21 20 21; M 18 13",
       "p 4 6 27 6 27 25 4 25 4 6; L 8 19 14 11; C 20 16 3",
       "K 5 8 27 8; K 5 14 27 14; X 16 23",
       "p 4 20 12 20 12 28 4 28 4 20; Q 18 4 28 4 28 14 18 14 18 4; G 12 20 18 14",
       "p 4 18 12 18 12 26 4 26 4 18; Q 17 6 25 6 25 14 17 14 17 6; D 4 26; G 5 25 16 15; d 17 14",
       "L 8 26 26 26; K 8 26 20.7 13.3; Y 8 26 14 0 45",
       "m 16 3 16 29; P 5 6 5 24 12 24; Q 27 6 27 24 20 24",
       "R 4 18 8 8; Q 4 26 4 6 24 6 24 26 4 26; G 12 18 21 9",
       "A 16 30 10 20 140; B 16 30 17 20 140",
       "P 9 22 9 12 21 12 21 22 9 22; Q 4 27 4 7 26 7 26 27 4 27",
       "F 3 3 14 18; l 6 16 13 8; F 15 11 14 18; K 18 24 25 16",
       "F 3 3 14 18; p 6 7 13 7 13 17 6 17 6 7; F 15 11 14 18; Q 18 15 25 15 25 25 18 25 18 15"},
      // Calc
      {"C 13 13 8; L 19 19 27 27; l 9 13 17 13",
       "D 6 24; D 26 8; W 8 22 24 10",
       "P 6 24 6 8 22 8 26 16 22 24 6 24; J 6 18 6 10",
       "H 6 6 20 20; T 11 22 11 S",
       "P 5 26 16 6 27 26 5 26; K 13 19.3 19 19.3; K 16 16.3 16 22.3",
       "L 4 9 28 9; l 4 13 28 13; X 22 22"},
  };
  return scripts;
}

// Indexed by tool number. Indices 30 and 31 are handled in ToolPictogram before this table is
// read.
const char* const kToolScripts[kToolItemCount] = {
    "P 7 4 19 4 25 10 25 28 7 28 7 4; P 19 4 19 10 25 10; K 16 13 16 23; K 11 18 21 18",
    "P 4 26 4 8 12 8 14 11 27 11 27 26 4 26; J 16 24 16 15",
    "R 5 5 22 22; R 10 5 12 8; F 9 17 14 10",
    "R 4 4 18 18; R 8 4 10 6; K 18 28 28 18; K 16 28 18 28",
    "P 7 4 19 4 25 10 25 28 7 28 7 4; P 19 4 19 10 25 10; T 13 24 13 i",
    "R 6 12 20 10; R 10 4 12 8; F 10 19 12 9",
    "R 3 21 26 8; L 6 24 24 24; P 18 4 22 4 22 14 20 18 18 14 18 4",
    ("C 16 16 6; L 16 4 16 9; L 16 23 16 28; L 4 16 9 16; L 23 16 28 16; L 8 8 11.5 11.5; "
     "L 20.5 20.5 24 24; L 24 8 20.5 11.5; L 8 24 11.5 20.5"),
    "F 4 4 14 18; F 9 8 14 18; F 14 12 14 17",
    "G 8 24 27 24; G 8 24 8 5; D 8 24",
    "R 4 6 24 20; l 16 8 16 24; l 6 16 26 16; G 9 22 15 17",
    "p 3 3 17 3 17 17 3 17 3 3; C 21 21 5; L 25 25 29 29",
    "F 9 10 14 12; P 3 8 3 3 8 3; P 24 3 29 3 29 8; P 3 24 3 29 8 29; P 24 29 29 29 29 24",
    "R 4 6 24 20; G 22 16 9 16",
    "R 4 6 24 20; G 10 16 23 16",
    "Y 16 19 9 0 180",
    "Y 16 19 9 180 -180",
    "C 10 24 4; C 22 24 4; L 12 20 22 4; L 20 20 10 4",
    "R 5 4 14 18; F 13 10 14 18",
    "R 7 6 18 22; F 12 3 8 5; L 11 14 21 14; L 11 19 21 19",
    "T 3 12 9 DXF; J 16 15 16 27; P 6 24 6 29 26 29 26 24",
    "T 3 28 9 DXF; J 16 18 16 5; P 6 8 6 3 26 3 26 8",
    "T 2 12 9 DWG; J 16 15 16 27; P 6 24 6 29 26 29 26 24",
};

// The ink is a darker version of the tile colour, so each page's drawings match its tile.
QPixmap Draw(const QColor& tile, const QString& script) {
  QPixmap pm = Tile(tile);
  QPainter p(&pm);
  Painter{p, tile.darker(170)}.Run(script);
  return pm;
}

// There is no tile. The painter is scaled so that the 32-unit scripts fill the requested size: at
// 20 pixels the factor is 0.625, and the point 16 16 lands at 10 10.
QPixmap Plain(int size, const QString& script, const QColor& ink = QColor(50, 50, 50)) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.scale(size / 32.0, size / 32.0);
  Painter{p, ink}.Run(script);
  return pm;
}

}  // namespace

// An empty QString marks an unknown page or index; CommandIcon relies on this.
QString CommandPictogram(int ribbonPage, int index) {
  const auto& scripts = CommandScripts();
  if (ribbonPage < 0 || ribbonPage >= int(scripts.size())) return {};
  const auto& page = scripts[std::size_t(ribbonPage)];
  if (index < 0 || index >= int(page.size())) return {};
  return QString::fromUtf8(page[std::size_t(index)]);
}

// Tool 30 is the picture at index 6 with its line drawn in red. Tool 31 is the picture at index 9
// with red arrows and a red dot.
QString ToolPictogram(int index) {
  if (index == 30) return QStringLiteral("R 3 21 26 8; K 6 24 24 24; P 18 4 22 4 22 14 20 18 18 14 18 4");
  if (index == 31) return QStringLiteral("J 8 24 27 24; J 8 24 8 5; d 8 24");
  if (index < 0 || index >= kToolItemCount) return {};
  return QString::fromUtf8(kToolScripts[index]);
}

// A non-empty script means ribbonPage passed the bounds check against the script pages, and those
// pages match the nine entries of kPageColours.
QIcon CommandIcon(int ribbonPage, int index) {
  QString script = CommandPictogram(ribbonPage, index);
  if (script.isEmpty()) return {};
  return QIcon(Draw(kPageColours[ribbonPage], script));
}

// The empty-script result is not checked here, so an unknown index gives the bare tool tile. Tools
// 30 and 31 get red and green tiles of their own.
QIcon ToolIcon(int index) {
  QString script = ToolPictogram(index);
  QColor tile = index == 30 ? QColor(190, 40, 40) : index == 31 ? QColor(40, 140, 60) : kToolColour;
  return QIcon(Draw(tile, script));
}

// Dash patterns are in pen-width units. The construction type is drawn green and the others dark
// grey; solid and unknown types keep a solid pen.
QIcon LineTypeIcon(int lineType) {
  QPixmap pm(20, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  QPen pen(lineType == ltConstruction ? QColor(0, 128, 0) : QColor(30, 30, 30), 1.5);
  switch (lineType) {
    case ltDashed: pen.setDashPattern({4, 2}); break;
    case ltDotted: pen.setDashPattern({1, 2}); break;
    case ltChain: pen.setDashPattern({5, 2, 1, 2}); break;
    case ltDoubleChain: pen.setDashPattern({4, 1.5, 1, 1.5, 1, 1.5}); break;
    case ltConstruction: pen.setDashPattern({2, 2}); break;
    default: break;
  }
  p.setPen(pen);
  p.drawLine(QPointF(1, 10), QPointF(19, 10));
  return QIcon(pm);
}

// Any non-zero width is shown as a 4-pixel stroke and zero as a 1-pixel hairline. Flat caps keep
// both the same length.
QIcon LineWidthIcon(int width) {
  QPixmap pm(20, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QPen(QColor(30, 30, 30), width ? 4.0 : 1.0, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(2, 10), QPointF(18, 10));
  return QIcon(pm);
}

// Pen numbers are masked to 0-15 as in the N step, so 17 shows the colour of pen 1.
QIcon PenIcon(int pen) {
  QPixmap pm(20, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1.0));
  if (pen < 0) {
    // The automatic pen: the colour follows the element's kind.
    QLinearGradient g(0, 0, 20, 20);
    g.setColorAt(0, QColor(230, 60, 60));
    g.setColorAt(0.5, QColor(60, 180, 60));
    g.setColorAt(1, QColor(60, 90, 230));
    p.setBrush(g);
    p.drawRect(QRectF(2.5, 2.5, 15, 15));
    QFont f;
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("A"));
  } else {
    p.setBrush(ToQColor(Palette[std::size_t(pen & 15)]));
    p.drawRect(QRectF(2.5, 2.5, 15, 15));
  }
  return QIcon(pm);
}

// The label is one-based: n = 0 shows 1.
QIcon StoredViewIcon(int n) {
  return QIcon(Plain(20, QStringLiteral("R 3 6 26 20; T 11 24 15 %1").arg(n + 1)));
}

// Only the low two bits choose the picture, so 5 shows the same picture as 1.
QIcon ShowSwitchIcon(int picture) {
  static const char* const scripts[4] = {"W 4 18 28 18; l 4 26 4 10; l 28 26 28 10; T 10 14 9 25",
                                         "W 4 18 28 18; l 4 26 4 10; l 28 26 28 10; X 16 12",
                                         "T 7 24 20 A; l 4 27 28 27",
                                         "T 7 24 20 A; l 4 27 28 27; X 22 10"};
  return QIcon(Plain(20, QString::fromUtf8(scripts[picture & 3])));
}

// Looked up by the button's object name. Page picks the tile colour from kPageColours; an unknown
// name gives an empty icon.
QIcon AttributeIcon(const QString& name) {
  static const struct {
    const char* Name;
    int Page;
    const char* Script;
  } scripts[] = {
      {"DimSetCenterBtn", 4, "W 4 20 28 20; l 4 26 4 12; l 28 26 28 12; T 11 16 9 50; m 16 5 16 29"},
      {"TextSlantBtn", 5, "I 7 24 20 A; l 5 27 15 5"},
      {"CopyOn", 7, "R 4 4 12 12; Q 16 16 28 16 28 28 16 28 16 16; G 12 12 17 17"},
      {"CopyOff", 7, "p 4 4 16 4 16 16 4 16 4 4; Q 16 16 28 16 28 28 16 28 16 16; G 12 12 17 17"},
      {"TrapLineType", 7, "K 4 8 28 8; l 4 16 28 16; l 4 24 28 24; G 16 10 16 14"},
      {"TrapLineColor", 7, "K 4 8 28 8; N 1 4 18 28 18; N 2 4 25 28 25"},
  };
  for (const auto& s : scripts)
    if (name == QLatin1String(s.Name)) return QIcon(Draw(kPageColours[s.Page], QString::fromUtf8(s.Script)));
  return {};
}

}  // namespace korvo
