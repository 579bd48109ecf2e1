#pragma once
// The version box of the Help menu: the program's picture, version, notice
// and a link that opens the program folder.

#include <QDialog>

class QLabel;
class QPushButton;

namespace korvo {

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  // The link label: opens the link, then closes the box with OK.
  void Label3Click();

  QLabel* Version;
  QLabel* Notice;
  QLabel* Label3;
  QPushButton* OkButton;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// What the link opens.
QString AboutLink();

// The program's version as the box shows it ("Ver6.20"); inline, so that a
// conversion's --version needs nothing of the box.
inline QString ProgramVersion() { return QStringLiteral("Ver6.20"); }

}  // namespace korvo
