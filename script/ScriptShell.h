#pragma once
// What the script functions and the script window need of the main window,
// which sits above this library: the shell installs these at start. Until
// then the calls do nothing (the values still change; only the tool bars and
// the editor panel do not show it).

#include <QString>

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
};
extern ScriptShellHooks ScriptShell;

}  // namespace korvo
