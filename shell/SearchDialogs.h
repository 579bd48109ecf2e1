#pragma once
// The find and replace dialogs of the editor panel.

#include "shell/TextSearch.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvo {

// Find: the text and the options; OK searches.
class TFindDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TFindDlg(QWidget* parent = nullptr);
  void Set(const QString& text, SearchOptionSet options);
  QString Text() const;
  SearchOptionSet Options() const;

  QLineEdit* FindEdit;
  QCheckBox* MatchCase;
  QCheckBox* WholeWord;
  QCheckBox* Zenkaku;
  QRadioButton* Up;
  QRadioButton* Down;
  QPushButton* OkBtn;
};

// Replace: the text, its replacement and the options; Replace takes one hit
// (or each with a question), Replace All every hit.
class TReplaceDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TReplaceDlg(QWidget* parent = nullptr);
  void Set(const QString& text, const QString& replacement, SearchOptionSet options);
  QString Text() const;
  QString Replacement() const;
  // The options with sfrReplace, and sfrReplaceAll when Replace All closed it.
  SearchOptionSet Options() const;

  QLineEdit* FindEdit;
  QLineEdit* ReplaceEdit;
  QCheckBox* MatchCase;
  QCheckBox* WholeWord;
  QCheckBox* Zenkaku;
  QCheckBox* Confirm;
  QPushButton* ReplaceBtn;
  QPushButton* ReplaceAllBtn;

 private:
  bool all_ = false;
};

}  // namespace korvo
