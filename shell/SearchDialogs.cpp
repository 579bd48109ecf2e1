/*
 * Builds the find and replace dialogs in code and moves search options between a SearchOptionSet
 * and their widgets. A caller fills a dialog with Set, runs it, and on acceptance reads back Text
 * and Options; the two dialogs share SetCheck and CommonOptions for the match case, whole word and
 * zenkaku boxes. The find dialog adds a direction from its radio buttons, while the replace dialog
 * always reports sfrDown and sfrReplace and records which of its two accept buttons closed it.
 */
#include "shell/SearchDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korvo {

namespace {

// Turns the UTF-8 literals of the labels below into QString.
QString U(const char* text) { return QString::fromUtf8(text); }

// Checks the box when options has option's bit set, and clears it otherwise.
void SetCheck(QCheckBox* box, SearchOptionSet options, SearchOption option) { box->setChecked((options & option) != 0); }

// The inverse of SetCheck for the three boxes both dialogs share; the result holds only these
// three bits.
SearchOptionSet CommonOptions(const QCheckBox* matchCase, const QCheckBox* wholeWord, const QCheckBox* zenkaku) {
  SearchOptionSet o = 0;
  if (matchCase->isChecked()) o |= sfrMatchCase;
  if (wholeWord->isChecked()) o |= sfrWholeWord;
  if (zenkaku->isChecked()) o |= sfrNoMatchZenkaku;
  return o;
}

}  // namespace

TFindDlg::TFindDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(U("検索"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  FindEdit = new QLineEdit(this);
  form->addRow(U("検索する文字列:"), FindEdit);
  layout->addLayout(form);
  MatchCase = new QCheckBox(U("大文字と小文字を区別する"), this);
  WholeWord = new QCheckBox(U("単語単位で探す"), this);
  Zenkaku = new QCheckBox(U("全角と半角を区別しない"), this);
  layout->addWidget(MatchCase);
  layout->addWidget(WholeWord);
  layout->addWidget(Zenkaku);
  auto* direction = new QHBoxLayout;
  Up = new QRadioButton(U("上へ"), this);
  Down = new QRadioButton(U("下へ"), this);
  // Down is the direction until Set says otherwise; the two radios share a parent, so checking one
  // clears the other.
  Down->setChecked(true);
  direction->addWidget(Up);
  direction->addWidget(Down);
  layout->addLayout(direction);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  OkBtn = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void TFindDlg::Set(const QString& text, SearchOptionSet options) {
  FindEdit->setText(text);
  SetCheck(MatchCase, options, sfrMatchCase);
  SetCheck(WholeWord, options, sfrWholeWord);
  SetCheck(Zenkaku, options, sfrNoMatchZenkaku);
  ((options & sfrDown) ? Down : Up)->setChecked(true);
}

QString TFindDlg::Text() const { return FindEdit->text(); }

// Up sets no bit; only a checked Down adds sfrDown.
SearchOptionSet TFindDlg::Options() const {
  SearchOptionSet o = CommonOptions(MatchCase, WholeWord, Zenkaku);
  if (Down->isChecked()) o |= sfrDown;
  return o;
}

TReplaceDlg::TReplaceDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(U("置き換え"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  FindEdit = new QLineEdit(this);
  ReplaceEdit = new QLineEdit(this);
  form->addRow(U("検索する文字列:"), FindEdit);
  form->addRow(U("置換後の文字列:"), ReplaceEdit);
  layout->addLayout(form);
  MatchCase = new QCheckBox(U("大文字と小文字を区別する"), this);
  WholeWord = new QCheckBox(U("単語単位で探す"), this);
  Zenkaku = new QCheckBox(U("全角と半角を区別しない"), this);
  Confirm = new QCheckBox(U("置換の前に確認する"), this);
  for (QCheckBox* box : {MatchCase, WholeWord, Zenkaku, Confirm}) layout->addWidget(box);
  auto* buttons = new QDialogButtonBox(this);
  // Both buttons have AcceptRole, but the box's accepted signal is not connected; each button's
  // own handler sets all_ first and then accepts, so Options knows which one closed the dialog.
  ReplaceBtn = buttons->addButton(U("置換"), QDialogButtonBox::AcceptRole);
  ReplaceAllBtn = buttons->addButton(U("すべて置換"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  connect(ReplaceBtn, &QPushButton::clicked, this, [this] {
    all_ = false;
    accept();
  });
  connect(ReplaceAllBtn, &QPushButton::clicked, this, [this] {
    all_ = true;
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void TReplaceDlg::Set(const QString& text, const QString& replacement, SearchOptionSet options) {
  FindEdit->setText(text);
  ReplaceEdit->setText(replacement);
  SetCheck(MatchCase, options, sfrMatchCase);
  SetCheck(WholeWord, options, sfrWholeWord);
  SetCheck(Zenkaku, options, sfrNoMatchZenkaku);
  SetCheck(Confirm, options, sfrReplaceConfirm);
  // all_ starts from the passed sfrReplaceAll; either accept button overwrites it before the
  // dialog is accepted.
  all_ = (options & sfrReplaceAll) != 0;
}

QString TReplaceDlg::Text() const { return FindEdit->text(); }
QString TReplaceDlg::Replacement() const { return ReplaceEdit->text(); }

SearchOptionSet TReplaceDlg::Options() const {
  // The replace runs forwards, each search starting after the text it replaced.
  SearchOptionSet o = CommonOptions(MatchCase, WholeWord, Zenkaku) | sfrDown | sfrReplace;
  if (Confirm->isChecked()) o |= sfrReplaceConfirm;
  if (all_) o |= sfrReplaceAll;
  return o;
}

}  // namespace korvo
