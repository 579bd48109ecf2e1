#include "script/ScriptForms.h"

#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace korvo {

namespace {

// A script form: a dialog that remembers the modal result it was closed with.
class ScriptFormDialog : public QDialog {
 public:
  int modalResult = 0;
  void CloseWith(int result) {
    modalResult = result;
    if (isModal() && isVisible()) done(result);
    else hide();
  }
};

const char* kModalResult = "korvoModalResult";

class QtControl : public ScriptControl {
 public:
  QtControl(ControlKind kind, QWidget* parent) {
    switch (kind) {
      case ControlKind::Form: {
        auto* f = new ScriptFormDialog;
        f->resize(400, 300);
        w_ = f;
        break;
      }
      case ControlKind::Button: {
        auto* b = new QPushButton(parent);
        b->resize(75, 25);
        // A button with a modal result closes its form with it.
        QObject::connect(b, &QPushButton::clicked, b, [b] {
          int r = b->property(kModalResult).toInt();
          if (r == 0) return;
          if (auto* f = dynamic_cast<ScriptFormDialog*>(b->window())) f->CloseWith(r);
        });
        w_ = b;
        break;
      }
      case ControlKind::Edit: w_ = new QLineEdit(parent); w_->resize(121, 21); break;
      case ControlKind::Label: w_ = new QLabel(parent); w_->resize(65, 13); break;
      case ControlKind::Memo: w_ = new QPlainTextEdit(parent); w_->resize(185, 89); break;
      case ControlKind::CheckBox: w_ = new QCheckBox(parent); w_->resize(97, 17); break;
    }
  }
  ~QtControl() override {
    if (w_) delete w_.data();
  }

  QWidget* Widget() const { return w_.data(); }

  std::string GetText(ControlProp prop) const override {
    if (!w_) return {};
    QString t;
    if (auto* e = qobject_cast<QLineEdit*>(w_)) t = e->text();
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w_)) t = m->toPlainText().replace('\n', "\r\n");
    else if (auto* l = qobject_cast<QLabel*>(w_)) t = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w_)) t = b->text();
    else if (prop == ControlProp::Caption) t = w_->windowTitle();
    return ToSjis(t);
  }
  void SetText(ControlProp prop, const std::string& value) override {
    if (!w_) return;
    QString t = FromSjis(value);
    if (auto* e = qobject_cast<QLineEdit*>(w_)) e->setText(t);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w_)) m->setPlainText(t.replace("\r\n", "\n"));
    else if (auto* l = qobject_cast<QLabel*>(w_)) l->setText(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(w_)) b->setText(t);
    else if (prop == ControlProp::Caption) w_->setWindowTitle(t);
  }
  std::int32_t GetInt(ControlProp prop) const override {
    if (!w_) return 0;
    switch (prop) {
      case ControlProp::Left: return w_->x();
      case ControlProp::Top: return w_->y();
      case ControlProp::Width: return w_->width();
      case ControlProp::Height: return w_->height();
      case ControlProp::Visible: return !w_->isHidden();
      case ControlProp::Checked: {
        auto* c = qobject_cast<QCheckBox*>(w_);
        return c && c->isChecked();
      }
      case ControlProp::ModalResult:
        if (auto* f = dynamic_cast<ScriptFormDialog*>(w_.data())) return f->modalResult;
        return w_->property(kModalResult).toInt();
      default: return 0;
    }
  }
  void SetInt(ControlProp prop, std::int32_t v) override {
    if (!w_) return;
    switch (prop) {
      case ControlProp::Left: w_->move(v, w_->y()); break;
      case ControlProp::Top: w_->move(w_->x(), v); break;
      case ControlProp::Width: w_->resize(std::max(v, 0), w_->height()); break;
      case ControlProp::Height: w_->resize(w_->width(), std::max(v, 0)); break;
      case ControlProp::Visible: w_->setVisible(v != 0); break;
      case ControlProp::Checked:
        if (auto* c = qobject_cast<QCheckBox*>(w_)) c->setChecked(v != 0);
        break;
      case ControlProp::ModalResult:
        if (auto* f = dynamic_cast<ScriptFormDialog*>(w_.data())) {
          if (v != 0) f->CloseWith(v);
          else f->modalResult = 0;
        } else {
          w_->setProperty(kModalResult, v);
        }
        break;
      default: break;
    }
  }
  std::vector<std::string> GetLines() const override {
    std::vector<std::string> out;
    auto* m = qobject_cast<QPlainTextEdit*>(w_);
    if (!m) return out;
    QString t = m->toPlainText();
    if (t.isEmpty()) return out;
    if (t.endsWith('\n')) t.chop(1);
    for (const QString& line : t.split('\n')) out.push_back(ToSjis(line));
    return out;
  }
  void SetLines(const std::vector<std::string>& lines) override {
    auto* m = qobject_cast<QPlainTextEdit*>(w_);
    if (!m) return;
    QStringList list;
    for (const std::string& l : lines) list << FromSjis(l);
    m->setPlainText(list.join('\n'));
  }
  void Show() override {
    if (w_) w_->show();
  }
  std::int32_t ShowModal() override {
    auto* f = dynamic_cast<ScriptFormDialog*>(w_.data());
    if (!f) return 0;
    f->modalResult = 0;
    f->setModal(true);
    int r = RunModal(*f);
    f->setModal(false);
    if (f->modalResult == 0) f->modalResult = r == mrOk ? mrOk : mrCancel;
    return f->modalResult;
  }
  void Close() override {
    if (!w_) return;
    if (auto* f = dynamic_cast<ScriptFormDialog*>(w_.data())) f->CloseWith(mrCancel);
    else w_->hide();
  }

 private:
  QPointer<QWidget> w_;
};

class QtForms : public FormsBackend {
 public:
  std::unique_ptr<ScriptControl> CreateControl(ControlKind kind, ScriptControl* owner) override {
    QWidget* parent = nullptr;
    if (auto* o = dynamic_cast<QtControl*>(owner)) parent = o->Widget();
    if (kind == ControlKind::Form) parent = nullptr;
    return std::make_unique<QtControl>(kind, parent);
  }
  void ProcessMessages() override { QApplication::processEvents(); }
};

}  // namespace

FormsBackend& QtScriptForms() {
  static QtForms forms;
  return forms;
}

}  // namespace korvo
