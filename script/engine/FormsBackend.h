#pragma once
// What the forms and standard controls of scripts need of a widget layer. The
// engine stays free of widgets; script/ScriptForms implements this on Qt.
// Texts are script bytes (Shift-JIS).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvo {

enum class ControlKind { Form, Button, Edit, Label, Memo, CheckBox };

enum class ControlProp { Caption, Text, Left, Top, Width, Height, Visible, Checked, ModalResult };

class ScriptControl {
 public:
  virtual ~ScriptControl() = default;
  // Caption and Text.
  virtual std::string GetText(ControlProp prop) const = 0;
  virtual void SetText(ControlProp prop, const std::string& value) = 0;
  // Left, Top, Width, Height, Visible and Checked (0/1), ModalResult.
  virtual std::int32_t GetInt(ControlProp prop) const = 0;
  virtual void SetInt(ControlProp prop, std::int32_t value) = 0;
  // The lines of a memo.
  virtual std::vector<std::string> GetLines() const = 0;
  virtual void SetLines(const std::vector<std::string>& lines) = 0;
  virtual void Show() = 0;
  // Shows a form modally; the modal result it was closed with.
  virtual std::int32_t ShowModal() = 0;
  virtual void Close() = 0;
};

class FormsBackend {
 public:
  virtual ~FormsBackend() = default;
  // A new control placed on its owner's window (owner null: a top-level form).
  virtual std::unique_ptr<ScriptControl> CreateControl(ControlKind kind, ScriptControl* owner) = 0;
  virtual void ProcessMessages() = 0;
};

}  // namespace korvo
