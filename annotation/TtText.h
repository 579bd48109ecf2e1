#pragma once
// Hollow letters: the glyph outlines of a text in an outline font become the
// lines of a new drawing window captioned "TTFont", which the user then edits
// like any other geometry. The dialog takes the text and the font; the
// conversion is a function of its own.

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QFont;
class QLabel;
class QLineEdit;
class QPushButton;
class QRawFont;

namespace korvo {

// Why the text cannot be converted in the font: the font is not on this
// machine (it resolves to another family), has no outlines, or lacks a
// character. Nothing when every character has an outline glyph.
std::optional<QString> HollowLetterProblem(const QFont& font, const QString& text);

// Receives each line (x1, y1, x2, y2); false stops the conversion.
using HollowLineSink = std::function<bool(double x1, double y1, double x2, double y2)>;

// The lines of the text's outlines. One font pixel is one drawing unit, y
// upward; every point is shifted by the upper-left corner of the first
// glyph's black box, and each glyph after the first by the advances of those
// before it. Lines follow the outline's line elements; each curve element
// becomes 5 lines through its points at t = 0.2, 0.4, 0.6, 0.8 and 1; an
// open contour is closed by a line back to its start. False when the sink
// stopped it.
bool HollowLetterLines(const QRawFont& font, const QString& text, const HollowLineSink& line);

class TTtTextDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TTtTextDlg(QWidget* parent = nullptr);

  // The font dialog; a confirmed font becomes the edit box's.
  void Button1Click();
  // Converts the text into a new drawing window and closes with OK; on an
  // empty or unconvertible text the dialog stays open.
  void OKBtnClick();

  QLineEdit* Edit1;
  QLabel* Label1;
  QPushButton* Button1;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
};

}  // namespace korvo
