#include "annotation/DimEdit.h"

#include "annotation/ElementChange.h"
#include "annotation/FitToleranceTable.h"
#include "core/Child.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementStore.h"
#include "core/view/FigurePainters.h"
#include "core/Helpers.h"
#include "core/view/Pens.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

namespace korvo {

namespace {

// The text textSlots the dialog edits, by kind; -1 where a kind has none.
struct EditSlots {
  int main = -1;
  int aux = -1;    // coordinate dimensions only
  int upper = -1;  // the tolerances, where the kind takes them
  int lower = -1;
};

EditSlots SlotsOf(std::int32_t kind) {
  EditSlots s;
  const std::span<const int> textSlots = TextSlots(kind);
  if (!IsDimensionKind(kind) || textSlots.empty()) return s;
  s.main = textSlots[0];
  switch (kind) {
    case ekDimCoordinate: s.aux = textSlots[1]; break;
    case ekDimLinear:
    case ekDimDiameter:
    case ekDimAngle:
    case ekDimAuto:
    case ekDimDatumX:
    case ekDimDatumY:
      s.upper = textSlots[1];
      s.lower = textSlots[2];
      break;
    default: break;  // chamfers and radii take no tolerances
  }
  return s;
}

// Offsets at which the characters of a Shift-JIS text start, and its end.
std::vector<std::size_t> CharStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  std::size_t i = 0;
  while (i < text.size()) {
    starts.push_back(i);
    i += IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
  }
  starts.push_back(text.size());
  return starts;
}

bool IsCharStart(const std::string& text, std::size_t at) {
  for (std::size_t s : CharStarts(text))
    if (s == at) return true;
  return false;
}

// Marks are compared as bytes, but only where a character starts, so that the
// second byte of a double-byte character never counts as a mark.
bool StartsWith(const std::string& text, const std::string& mark) { return text.rfind(mark, 0) == 0; }

bool EndsWith(const std::string& text, const std::string& mark) {
  return text.size() >= mark.size() && text.compare(text.size() - mark.size(), mark.size(), mark) == 0 &&
         IsCharStart(text, text.size() - mark.size());
}

std::size_t FindMark(const std::string& text, const std::string& mark) {
  for (std::size_t s : CharStarts(text))
    if (text.compare(s, mark.size(), mark) == 0) return s;
  return std::string::npos;
}

const std::string& Phi() {
  static const std::string s = U8ToSjis("φ");
  return s;
}
const std::string& PlusMinus() {
  static const std::string s = U8ToSjis("±");
  return s;
}

void Paint(QLineEdit* edit, bool enabled) {
  QPalette p = edit->palette();
  p.setColor(QPalette::Base, enabled ? QApplication::palette().color(QPalette::Base) : QColor(192, 192, 192));
  edit->setPalette(p);
}

QPushButton* Button(QWidget* parent, const char* caption, const char* hint) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setToolTip(QString::fromUtf8(hint));
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TDimEditDlg::TDimEditDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("寸法編集"));
  setObjectName("DimEditDlg");
  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    return e;
  };
  DimText = edit("DimText");
  DimExt = edit("DimExt");
  HiLimit = edit("HiLimit");
  LoLimit = edit("LoLimit");
  RealData = edit("RealData");
  RealData->setEnabled(false);

  auto* fields = new QGridLayout;
  const std::pair<const char*, QLineEdit*> rows[] = {
      {"寸法文字", DimText}, {"補助文字", DimExt}, {"上限公差", HiLimit}, {"下限公差", LoLimit}, {"実測値", RealData}};
  int row = 0;
  for (const auto& [label, field] : rows) {
    fields->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
    fields->addWidget(field, row, 1);
    ++row;
  }

  OutAdd = Button(this, "(   )", "()付け");
  OutDel = Button(this, "(   )消", "()消去");
  PieAdd = Button(this, "φ", "φ付け");
  PieDel = Button(this, "φ消", "φ消去");
  PCDAdd = Button(this, "PCD", "PCD付け");
  PcdDel = Button(this, "PCD消", "PCD消去");
  PulusMinusAdd = Button(this, "±", "±付け");
  PulusMinusDel = Button(this, "±消", "±消去");
  LimitDel = Button(this, "公差削除", "公差消す");
  Conv60 = Button(this, "度分秒", "60進変換（角度のみ）");
  auto* marks = new QGridLayout;
  QPushButton* const markButtons[] = {OutAdd,        OutDel,        PieAdd,   PieDel, PCDAdd,
                                      PcdDel,        PulusMinusAdd, PulusMinusDel, LimitDel, Conv60};
  for (int i = 0; i < 10; ++i) marks->addWidget(markButtons[i], i / 2, i % 2);

  DimTextAdd = new QCheckBox(QString::fromUtf8("記号"), this);
  KousaAdd = new QCheckBox(QString::fromUtf8("上下公差"), this);
  DimTextAdd->setChecked(true);
  KousaAdd->setChecked(true);
  auto* fits = new QGridLayout;
  fits->addWidget(DimTextAdd, 0, 0);
  fits->addWidget(KousaAdd, 1, 0);
  for (int f = 0; f < kFitCount; ++f) {
    FitButtons[f] = Button(this, FitSymbolText(f), FitSymbolText(f));
    FitButtons[f]->setObjectName(f < 6 ? FitSymbolText(f) : (std::string("s") + FitSymbolText(f)).c_str());
    fits->addWidget(FitButtons[f], f / 6, 1 + f % 6);
    connect(FitButtons[f], &QPushButton::clicked, this, [this, f] { FitClick(f); });
  }

  OkBtn = new QPushButton("OK", this);
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), this);
  CancelBtn->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);

  auto* top = new QHBoxLayout;
  top->addLayout(fields, 1);
  top->addLayout(marks);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addLayout(fits);
  all->addLayout(buttons);
  resize(442, 248);

  connect(OutAdd, &QPushButton::clicked, this, &TDimEditDlg::OutAddClick);
  connect(OutDel, &QPushButton::clicked, this, &TDimEditDlg::OutDelClick);
  connect(PieAdd, &QPushButton::clicked, this, &TDimEditDlg::PieAddClick);
  connect(PieDel, &QPushButton::clicked, this, &TDimEditDlg::PieDelClick);
  connect(PCDAdd, &QPushButton::clicked, this, &TDimEditDlg::PCDAddClick);
  connect(PcdDel, &QPushButton::clicked, this, &TDimEditDlg::PcdDelClick);
  connect(PulusMinusAdd, &QPushButton::clicked, this, &TDimEditDlg::PulusMinusAddClick);
  connect(PulusMinusDel, &QPushButton::clicked, this, &TDimEditDlg::PulusMinusDelClick);
  connect(LimitDel, &QPushButton::clicked, this, &TDimEditDlg::LimitDelClick);
  connect(Conv60, &QPushButton::clicked, this, &TDimEditDlg::Conv60Click);
  connect(OkBtn, &QPushButton::clicked, this, &TDimEditDlg::OkBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

std::string TDimEditDlg::MainText() const { return ToSjis(DimText->text()); }
void TDimEditDlg::SetMainText(const std::string& sjis) { DimText->setText(FromSjis(sjis)); }

void TDimEditDlg::FormShow(TChildForm* window, std::int32_t index) {
  window_ = window;
  index_ = index;
  setResult(0);
  DimExt->clear();
  DimExt->setEnabled(false);
  HiLimit->clear();
  LoLimit->clear();
  HiLimit->setEnabled(true);
  LoLimit->setEnabled(true);
  DimText->clear();
  RealData->clear();
  if (!window || index < 0 || index >= window->ElementCount) return;
  DimEditRecord = window->ElementRecords[index];
  const std::int32_t kind = window->ElementHeaders[index].Kind();
  const EditSlots s = SlotsOf(kind);
  if (s.main < 0) return;
  const ElementData& r = DimEditRecord;
  DimText->setText(FromSjis(GetPoolText(window, r.Int(s.main))));
  const int valueAt = DimValueOffset(kind);
  if (valueAt >= 0) RealData->setText(QString::fromStdString(FormatFixed(r.DoubleAt(valueAt), 5)));
  HiLimit->setEnabled(s.upper >= 0);
  LoLimit->setEnabled(s.lower >= 0);
  if (s.upper >= 0) HiLimit->setText(FromSjis(GetPoolText(window, r.Int(s.upper))));
  if (s.lower >= 0) LoLimit->setText(FromSjis(GetPoolText(window, r.Int(s.lower))));
  if (s.aux >= 0) {
    DimExt->setEnabled(true);
    DimExt->setText(FromSjis(GetPoolText(window, r.Int(s.aux))));
  }
  for (QLineEdit* e : {DimExt, HiLimit, LoLimit}) Paint(e, e->isEnabled());
  DimText->setFocus();
}

void TDimEditDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  DimText->setFocus();
}

void TDimEditDlg::keyPressEvent(QKeyEvent* event) {
  FormKeyDown(event->key());
  if (event->key() != Qt::Key_Escape) QDialog::keyPressEvent(event);
}

void TDimEditDlg::FormKeyDown(int key) {
  if (key == Qt::Key_Escape) reject();
}

void TDimEditDlg::OutAddClick() {
  const std::string t = MainText();
  if (StartsWith(t, "(")) return Beep();
  SetMainText("(" + t + ")");
}

void TDimEditDlg::OutDelClick() {
  std::string t = MainText();
  if (!StartsWith(t, "(")) return Beep();
  t.erase(0, 1);
  if (EndsWith(t, ")")) t.pop_back();
  SetMainText(t);
}

void TDimEditDlg::PieAddClick() {
  const std::string t = MainText();
  if (StartsWith(t, Phi())) return Beep();
  SetMainText(Phi() + t);
}

void TDimEditDlg::PieDelClick() {
  const std::string t = MainText();
  if (!StartsWith(t, Phi())) return Beep();
  SetMainText(t.substr(Phi().size()));
}

void TDimEditDlg::PCDAddClick() {
  const std::string t = MainText();
  if (StartsWith(t, "PCD")) return Beep();
  SetMainText("PCD" + t);
}

void TDimEditDlg::PcdDelClick() {
  const std::string t = MainText();
  if (!StartsWith(t, "PCD")) return Beep();
  SetMainText(t.substr(3));
}

void TDimEditDlg::PulusMinusAddClick() {
  const std::string t = MainText();
  if (FindMark(t, PlusMinus()) != std::string::npos) return Beep();
  SetMainText(t + PlusMinus());
}

void TDimEditDlg::PulusMinusDelClick() {
  std::string t = MainText();
  const std::size_t at = FindMark(t, PlusMinus());
  if (at == std::string::npos) return Beep();
  t.erase(at, PlusMinus().size());
  SetMainText(t);
}

void TDimEditDlg::LimitDelClick() { ClearFit(); }

void TDimEditDlg::ClearFit() {
  std::string t = MainText();
  if (t.size() > 1) {
    for (int f = 0; f < kFitCount; ++f)
      if (EndsWith(t, FitSymbolText(f))) t.resize(t.size() - 2);
  }
  SetMainText(t);
  HiLimit->clear();
  LoLimit->clear();
}

void TDimEditDlg::Conv60Click() {
  if (!window_ || index_ < 0 || index_ >= window_->ElementCount ||
      window_->ElementHeaders[index_].Kind() != ekDimAngle)
    return Beep();
  const double v = DimEditRecord.DoubleAt(DimValueOffset(ekDimAngle));
  long long d = static_cast<long long>(v);
  const double f = v - double(d);
  long long m = static_cast<long long>(f * 60);
  long long s = static_cast<long long>((f * 60 - double(m)) * 60 + 0.5);
  // Rounding to whole seconds carries, so that no 60 seconds or minutes remain.
  if (s >= 60) {
    s -= 60;
    ++m;
  }
  if (m >= 60) {
    m -= 60;
    ++d;
  }
  DimText->setText(QString::fromUtf8("%1°%2′%3″").arg(d).arg(m).arg(s));
}

double TDimEditDlg::GetNominalSize(std::int32_t index) const {
  if (!window_ || index < 0 || index >= window_->ElementCount) return 0;
  const int at = DimValueOffset(window_->ElementHeaders[index].Kind());
  return at < 0 ? 0 : window_->ElementRecords[index].DoubleAt(at);
}

void TDimEditDlg::FitClick(int fit) {
  if (!HiLimit->isEnabled() || !LoLimit->isEnabled()) return Beep();
  ClearFit();
  const double size = GetNominalSize(index_);
  if (DimTextAdd->isChecked()) SetMainText(MainText() + FitSymbolText(fit));
  if (!KousaAdd->isChecked()) return;
  const int step = FitSizeStep(size);
  HiLimit->setText(QString::fromStdString(FitUpperText(fit, step)));
  LoLimit->setText(QString::fromStdString(FitLowerText(fit, step)));
}

void TDimEditDlg::OkBtnClick() {
  TChildForm* w = window_;
  if (!w || index_ < 0 || index_ >= w->ElementCount) return reject();
  const EditSlots s = SlotsOf(w->ElementHeaders[index_].Kind());
  struct Edit {
    int slot;
    std::string text;
  };
  std::vector<Edit> edits;
  int entries = 0;  // new pool entries the changes need
  auto take = [&](int slot, const QLineEdit* field) {
    if (slot < 0) return;
    std::string text = CutSjis(ToSjis(field->text()), kMaxStoredText);
    if (text == GetPoolText(w, DimEditRecord.Int(slot))) return;
    if (!text.empty()) ++entries;
    edits.push_back({slot, std::move(text)});
  };
  take(s.main, DimText);
  take(s.aux, DimExt);
  take(s.upper, HiLimit);
  take(s.lower, LoLimit);
  // Old texts stay in the pool for undo; new ones need room, else nothing changes.
  if (entries > PoolRoom(w)) {
    WarnCapacity(w);
    return;
  }
  if (!edits.empty()) {
    ChangeInPlace(w, index_, [&](ElementData& r) {
      r = DimEditRecord;
      for (const Edit& e : edits) r.SetInt(e.slot, e.text.empty() ? -1 : AddPoolText(w, e.text));
    });
  }
  w->Modified = true;
  accept();
}

TDimEditDlg* DimEditDlg() {
  // Over the main window; made again should that window have taken it down.
  static QPointer<TDimEditDlg> dialog;
  if (!dialog) dialog = new TDimEditDlg(QApplication::activeWindow());
  return dialog;
}

int EditDimensionText(TChildForm* window, std::int32_t index) {
  TDimEditDlg* dialog = DimEditDlg();
  dialog->FormShow(window, index);
  return RunModal(*dialog);
}

}  // namespace korvo
