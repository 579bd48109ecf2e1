#pragma once
// What the drawing core needs of the main window and of the libraries above it.
// Core cannot include them, so it declares this interface; the shell installs
// its implementation at start. Until then (and in tests of the core alone) the
// defaults stand: nothing is shown and no page list exists.

#include <QString>
#include <cstdint>
#include <string>

namespace korvo {

class TChildForm;

class ShellLink {
 public:
  virtual ~ShellLink() = default;
  // Shows a text in a panel of the main window's status bar (image: prompt icon 0-2).
  virtual void ShowStatusPanel(int panel, const QString& text, int image);
  // Rebuilds the quick page list from the active drawing window.
  virtual void RefreshPageView();
  // Empties the quick page list.
  virtual void ClearPageView();
  // The last drawing window is closing: the file close and save items and the
  // window arrangement items are disabled.
  virtual void DisableDrawingItems();
  // Item 9 of the tool selector shows the local-origin image (31) or the normal one (9).
  virtual void ShowLocalOriginTool(bool originSet);
  // The background brush of the main window's scratch image.
  virtual void SetTempImageBrush(std::uint32_t color);
  // Makes a drawing window with that caption, which becomes the active one;
  // nullptr when none could be made (or there is no main window).
  virtual TChildForm* CreateDrawingWindow(const std::string& caption);
  // Puts a report (UTF-8 lines ending in CR LF) before the first line of the
  // information panel and rolls the panel out.
  virtual void InsertInfoReport(const QString& text);
  // The current line type, pen or width changed: the tool bars show them.
  virtual void ShowDrawingAttributes();
};

// The installed link; a default one when the shell has not installed its own.
ShellLink& Shell();
// Installs the shell's link (nullptr restores the default); the caller keeps ownership.
void SetShellLink(ShellLink* link);

// Set by a drawing window whose element store could not be allocated; the
// main window clears it before creating a window and tests it afterwards.
extern bool ChildAllocFailed;

// Writes a drawing window as a drawing file (the automatic backup uses it).
// The files library installs it; without it nothing is written and the result is false.
using DrawingFileWriter = bool (*)(TChildForm* window, const std::string& path);
extern DrawingFileWriter DrawingWriter;

}  // namespace korvo
