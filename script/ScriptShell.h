#pragma once
// What the script functions and the script window need of the main window,
// which sits above this library: the shell installs these at start. Until
// then the calls do nothing (the values still change; only the tool bars and
// the editor panel do not show it).

#include <QString>
#include <cstdint>

class QWidget;

namespace korvo {

class TChildForm;

struct ScriptShellHooks {
  // The attribute tool bars show CurrentLineType, CurrentLineWidth and CurrentPen.
  void (*ShowAttributes)() = nullptr;
  // The editor panel: its status line gets the caption and the editor is emptied.
  void (*InitEditor)(const QString& caption) = nullptr;
  // The editor panel: one more last line.
  void (*Writeln)(const QString& line) = nullptr;
  // The help's table of contents.
  void (*OpenHelp)() = nullptr;
  // The find and replace dialogs of the editor panel, with the program-wide
  // search options; true when confirmed (the texts and options updated).
  bool (*FindDialog)(QWidget* parent, QString& text, std::uint32_t& options) = nullptr;
  bool (*ReplaceDialog)(QWidget* parent, QString& text, QString& replacement, std::uint32_t& options) = nullptr;
  // The editor panel's search: from the selection (UTF-16 positions), true with the hit.
  bool (*Search)(const QString& text, int selStart, int selLength, const QString& what, std::uint32_t options,
                 int& foundStart, int& foundLength) = nullptr;
  // The program-wide search options the main window's text panel shares.
  std::uint32_t* SearchOptions = nullptr;
};
extern ScriptShellHooks ScriptShell;

}  // namespace korvo
