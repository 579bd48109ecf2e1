/*
 * Turns text into outline letters made of line segments. HollowLetterProblem checks that the
 * chosen font is really present, has outlines and has a glyph for every character.
 * HollowLetterLines walks the glyph outlines, placing glyphs by their advances, and hands each
 * segment to a sink that can stop the walk. TTtTextDlg collects the text and font and runs the
 * check. It then opens a new drawing window and appends each segment to it as a line.
 */
#include "annotation/TtText.h"

#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/ShellLink.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPushButton>
#include <QRawFont>
#include <QVBoxLayout>

namespace korvo {

namespace {

// Pixel size of the edit's starting font; the raw font taken from the edit's font gives outline
// coordinates at that font's size.
constexpr int kEmPixels = 96;
// Each cubic curve becomes five straight segments, the last ending at t = 1 on the curve's end
// point.
constexpr double kCurveSteps[] = {0.2, 0.4, 0.6, 0.8, 1.0};

// One glyph's outline, shifted by (dx, dy) with y turned upward.
bool OutlineLines(const QPainterPath& path, double dx, double dy, const HollowLineSink& line) {
  double sx = 0, sy = 0, cx = 0, cy = 0;
  bool open = false;
  // Emits a segment from the current point to (x, y) with both y values negated, then moves the
  // current point there; returns the sink's answer.
  auto to = [&](double x, double y) {
    const bool go = line(dx + cx, dy - cy, dx + x, dy - y);
    cx = x;
    cy = y;
    return go;
  };
  // Closes the open subpath back to its start, unless it is already there or no subpath is open.
  auto close = [&] { return !open || (cx == sx && cy == sy) || to(sx, sy); };
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo()) {
      // A new subpath first closes the previous one.
      if (!close()) return false;
      sx = cx = e.x;
      sy = cy = e.y;
      open = true;
    } else if (e.isLineTo()) {
      if (!to(e.x, e.y)) return false;
    } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
      const QPainterPath::Element c1 = e, c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
      const double x0 = cx, y0 = cy;
      for (double t : kCurveSteps) {
        const double u = 1 - t;
        // Cubic Bernstein weights: at t = 0.2, u = 0.8 gives a = 0.512, b = 0.384, c = 0.096 and d
        // = 0.008, which sum to 1.
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        if (!to(a * x0 + b * c1.x + c * c2.x + d * end.x, a * y0 + b * c1.y + c * c2.y + d * end.y)) return false;
      }
      // Skips the two elements the curve has used.
      i += 2;
    }
  }
  return close();
}

QString FontProblem(const QString& family) {
  return QString::fromUtf8("フォント「%1」はこのコンピュータにありません。").arg(family);
}

}  // namespace

std::optional<QString> HollowLetterProblem(const QFont& font, const QString& text) {
  const QRawFont raw = QRawFont::fromFont(font);
  // A family name that differs from the one asked for, ignoring case, is reported as a missing
  // font.
  if (!raw.isValid() || raw.familyName().compare(font.family(), Qt::CaseInsensitive) != 0)
    return FontProblem(font.family());
  // Only smoothly scalable fonts pass, as outlines are needed for the conversion.
  if (!QFontDatabase::isSmoothlyScalable(raw.familyName()))
    return QString::fromUtf8("フォント「%1」には文字の輪郭がありません。").arg(font.family());
  for (char32_t c : text.toUcs4()) {
    const QString character = QString::fromUcs4(&c, 1);
    const QList<quint32> glyphs = raw.glyphIndexesForString(character);
    // Glyph index 0 is the font's missing glyph; the first character without a glyph is named in
    // the message.
    if (glyphs.isEmpty() || glyphs.front() == 0)
      return QString::fromUtf8("フォント「%1」には「%2」の文字がありません。").arg(font.family(), character);
  }
  return std::nullopt;
}

bool HollowLetterLines(const QRawFont& font, const QString& text, const HollowLineSink& line) {
  double px = 0, py = 0;
  bool first = true;
  for (char32_t c : text.toUcs4()) {
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&c, 1));
    // A code point the font cannot map is skipped without moving the pen.
    if (glyphs.isEmpty()) continue;
    const QPainterPath path = font.pathForGlyph(glyphs.front());
    // The first glyph's bounding box sets the starting pen position: its left edge for x and its
    // negated top for y.
    if (first) {
      const QRectF box = path.boundingRect();
      px = box.left();
      py = -box.top();
      first = false;
    }
    // A refusal from the sink stops the whole text and returns false.
    if (!OutlineLines(path, px, py, line)) return false;
    const QList<QPointF> advance = font.advancesForGlyphIndexes(glyphs.first(1));
    if (!advance.isEmpty()) {
      // The y advance is subtracted because the output's y runs opposite to Qt's.
      px += advance.front().x();
      py -= advance.front().y();
    }
  }
  return true;
}

TTtTextDlg::TTtTextDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TtTextDlg"));
  setWindowTitle(QString::fromUtf8("袋文字作成"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

  Edit1 = new QLineEdit(QString::fromUtf8("作成する文字に置き換えて下さい。"), this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  QFont font(MapFontFamily(QString::fromUtf8("ＭＳ 明朝")));
  font.setPixelSize(kEmPixels);
  Edit1->setFont(font);
  Edit1->setMinimumWidth(900);

  Label1 = new QLabel(QString::fromUtf8("※フォントしだいでは変換誤差が発生します。必要に応じて修正して下さい。"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont small = Label1->font();
  small.setPixelSize(16);
  Label1->setFont(small);
  Label1->setStyleSheet(QStringLiteral("color: red"));

  Button1 = new QPushButton(QString::fromUtf8("フォント選択"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QString::fromUtf8("キャンセル"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Edit1);
  layout->addWidget(Label1);
  layout->addLayout(buttons);

  connect(Button1, &QPushButton::clicked, this, &TTtTextDlg::Button1Click);
  connect(OKBtn, &QPushButton::clicked, this, &TTtTextDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TTtTextDlg::Button1Click() {
  std::optional<QFont> chosen = FontDialog(Edit1->font());
  if (!chosen) return;
  // The chosen family name goes through MapFontFamily, as the starting font's name does.
  chosen->setFamily(MapFontFamily(chosen->family()));
  Edit1->setFont(*chosen);
}

void TTtTextDlg::OKBtnClick() {
  const QString text = Edit1->text();
  // Empty text beeps and leaves the dialog open.
  if (text.isEmpty()) {
    Beep();
    return;
  }
  const QFont font = Edit1->font();
  // A font problem is shown, and the dialog stays open for another font or text.
  if (const std::optional<QString> problem = HollowLetterProblem(font, text)) {
    WarningBox(*problem);
    return;
  }
  TChildForm* window = Shell().CreateDrawingWindow("TTFont");
  // If no window is made, the dialog stays open.
  if (!window) return;
  InitPage(window, 0);
  // A full store is told once and ends the conversion with the lines made so far.
  HollowLetterLines(QRawFont::fromFont(font), text, [window](double x1, double y1, double x2, double y2) {
    if (StoreFull(window)) {
      WarnCapacity(window);
      return false;
    }
    AppendLine(window, true, x1, y1, x2, y2);
    return true;
  });
  // The dialog closes even when a full store cut the conversion short.
  accept();
}

}  // namespace korvo
