/*
 * Moves the drawing information record to and from the TSpecDlg dialog. Run holds the drawing only
 * while the modal dialog is open. FormShow fills the fields from the record. BitBtn2Click writes
 * them back and marks the drawing modified; cancel writes nothing. The text fields are fixed-size
 * NUL-terminated CP932 byte arrays, and the dates are day counts from 1899-12-30, shown as
 * "yyyy/MM/dd".
 */
#include "shell/DrawingInfo.h"

#include "core/model/Drawing.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>

namespace korvo {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const QDate kDayZero(1899, 12, 30);
const QString kDateFormat = QStringLiteral("yyyy/MM/dd");

// The text of a fixed field up to its NUL.
QString FieldText(const char* bytes, std::size_t size) {
  // strnlen stops at the field's size, so a field filled to the brim with no NUL is still read
  // only within its bytes.
  return FromSjis(std::string_view(bytes, strnlen(bytes, size)));
}

// The text cut on a character boundary to leave room for the NUL of its field.
void SetField(char* bytes, std::size_t size, const QString& text) {
  // Cutting to size - 1 bytes and zeroing the whole field first always leaves at least one NUL,
  // and no bytes of a longer old text stay behind the new one.
  std::string s = CutSjis(ToSjis(text), size - 1);
  std::memset(bytes, 0, size);
  std::memcpy(bytes, s.data(), s.size());
}

QLineEdit* DateEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  // Every digit place is required and blanks show as '_', so a partly typed date fails
  // QDate::fromString and is stored as 0.
  edit->setInputMask(QStringLiteral("9999/99/99;_"));
  return edit;
}

}  // namespace

QString FormatInfoDate(double value) {
  // Day 2 is 1900-01-01; a day beyond any calendar is no date either.
  if (!(value >= 2.0 && value < 3.0e6)) return {};
  return kDayZero.addDays(static_cast<qint64>(std::floor(value))).toString(kDateFormat);
}

double ParseInfoDate(const QString& text) {
  QDate date = QDate::fromString(text.trimmed(), kDateFormat);
  if (!date.isValid()) return 0.0;
  // Inverse of FormatInfoDate. "1900/01/02" gives 3.0. An empty or invalid text gives 0.0, which
  // FormatInfoDate shows as empty.
  return static_cast<double>(kDayZero.daysTo(date));
}

TSpecDlg::TSpecDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SpecDlg"));
  setWindowTitle(U("図面情報"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  Title = new QLineEdit(this);
  Title->setObjectName(QStringLiteral("Title"));
  Name = new QLineEdit(this);
  Name->setObjectName(QStringLiteral("Name"));
  form->addRow(U("題名"), Title);
  form->addRow(U("作者"), Name);
  auto dateRow = [&](QLineEdit*& edit, QPushButton*& now, const char* name, const char* nowName,
                     const char* caption) {
    edit = DateEdit(this, name);
    now = new QPushButton(U("今日"), this);
    now->setObjectName(QString::fromLatin1(nowName));
    // Without auto-default, Enter in a date field does not press this button; it reaches BitBtn2,
    // the default button.
    now->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(now);
    row->addStretch(1);
    form->addRow(U(caption), row);
  };
  dateRow(MakeDate, MakeDateNow, "MakeDate", "MakeDateNow", "作成日付");
  dateRow(UpDate, UpDateNow, "UpDate", "UpDateNow", "更新日付");
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  form->addRow(U("メモ"), Memo);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  BitBtn2 = new QPushButton(U("更新"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setDefault(true);
  BitBtn1 = new QPushButton(U("ｷｬﾝｾﾙ"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(BitBtn2);
  buttons->addWidget(BitBtn1);
  layout->addLayout(buttons);
  resize(460, 360);

  connect(MakeDateNow, &QPushButton::clicked, this, &TSpecDlg::MakeDateNowClick);
  connect(UpDateNow, &QPushButton::clicked, this, &TSpecDlg::UpDateNowClick);
  connect(BitBtn2, &QPushButton::clicked, this, &TSpecDlg::BitBtn2Click);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

int TSpecDlg::Run(TDrawing* drawing) {
  // FormShow and BitBtn2Click dereference drawing_, so they may only run between this line and its
  // reset after the modal loop.
  drawing_ = drawing;
  FormShow();
  int result = RunModal(*this);
  drawing_ = nullptr;
  return result;
}

void TSpecDlg::FormShow() {
  const DrawingInfo& info = drawing_->Info;
  Title->setText(FieldText(info.Title, sizeof info.Title));
  Name->setText(FieldText(info.Author, sizeof info.Author));
  MakeDate->setText(FormatInfoDate(info.CreateDate));
  UpDate->setText(FormatInfoDate(info.UpdateDate));
  // The memo is kept with CR LF line ends but edited with LF. BitBtn2Click converts it back before
  // storing.
  Memo->setPlainText(FieldText(info.Memo, sizeof info.Memo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TSpecDlg::MakeDateNowClick() { MakeDate->setText(QDate::currentDate().toString(kDateFormat)); }

void TSpecDlg::UpDateNowClick() { UpDate->setText(QDate::currentDate().toString(kDateFormat)); }

void TSpecDlg::BitBtn2Click() {
  DrawingInfo& info = drawing_->Info;
  SetField(info.Title, sizeof info.Title, Title->text());
  SetField(info.Author, sizeof info.Author, Name->text());
  info.CreateDate = ParseInfoDate(MakeDate->text());
  info.UpdateDate = ParseInfoDate(UpDate->text());
  QString memo = Memo->toPlainText();
  memo.replace('\n', QStringLiteral("\r\n"));
  SetField(info.Memo, sizeof info.Memo, memo);
  // The record is overwritten and marked modified even if no field changed.
  drawing_->Modified = true;
  accept();
}

}  // namespace korvo
