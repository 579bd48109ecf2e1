#pragma once
// The drawing information dialog: title, author, creation and update dates
// and memo of the active drawing.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korvo {

class TDrawing;

class TSpecDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TSpecDlg(QWidget* parent = nullptr);

  // Shows the dialog modally for the drawing.
  int Run(TDrawing* drawing);

  void FormShow();
  void MakeDateNowClick();
  void UpDateNowClick();
  void BitBtn2Click();

  QLineEdit* Title;
  QLineEdit* Name;
  QLineEdit* MakeDate;
  QPushButton* MakeDateNow;
  QLineEdit* UpDate;
  QPushButton* UpDateNow;
  QPlainTextEdit* Memo;
  QPushButton* BitBtn2;  // 更新
  QPushButton* BitBtn1;  // ｷｬﾝｾﾙ

 private:
  TDrawing* drawing_ = nullptr;
};

// A date of the drawing information (days since 1899-12-30) as "yyyy/MM/dd";
// empty for no date (before 1900).
QString FormatInfoDate(double value);
// A "yyyy/MM/dd" text, read the same under every locale; 0 for no valid date.
double ParseInfoDate(const QString& text);

}  // namespace korvo
