#pragma once
// The script window: the editor of script files (Pascal-like text, ".pas",
// kept in the Script folder) with its menus, and the runs it hands to the
// script host. It never starts a run itself: the main window does, and shows
// this window again after an error.

#include "script/ScriptHost.h"

#include <QDialog>
#include <QString>
#include <cstdint>

class QAction;
class QLabel;
class QMenuBar;
class QsciScintilla;

namespace korvo {

// Search option bits shared with the editor panel's search.
enum ScriptSearchOption : std::uint32_t {
  ssDown = 1u << 0,
  ssReplaceAll = 1u << 5,
  ssReplaceConfirm = 1u << 6,
};

class TScriptDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TScriptDlg(QWidget* parent = nullptr);

  QMenuBar* MainMenu1 = nullptr;
  QsciScintilla* Edit = nullptr;
  QLabel* StatusBar1 = nullptr;
  QAction* FileOpen = nullptr;
  QAction* SaveItem = nullptr;
  QAction* SaveAsItem = nullptr;
  QAction* ExitItem = nullptr;
  QAction* DeleteLineItem = nullptr;
  QAction* ShiftBS = nullptr;
  QAction* ShiftDel = nullptr;
  QAction* FindItem = nullptr;
  QAction* ReplaceItem = nullptr;
  QAction* FindNextItem = nullptr;

  // Text of the last find or replace in this window and its replacement.
  QString FindText;
  QString ReplaceText;

  // Runs the editor text against the window; true when the run ended
  // normally or was stopped by the user.
  bool ExecuteScript(TChildForm* window);
  // Asks the running script (or the given window) to stop.
  void StopScript(TChildForm* window);
  // Asks about unsaved text, then loads a chosen script file.
  void LoadScriptFile();
  // Loads a file into the editor (its bytes as CP932), caption = path; false
  // after a warning when it cannot be read.
  bool LoadFile(const QString& path);
  bool Running() const { return TheScriptHost().Running; }

  void SaveItemClick();
  void SaveAsItemClick();
  void FindClick();
  void FindNextClick();
  void ReplaceClick();
  bool FindInEditor();
  void ExitClick();
  void DeleteLineItemClick();
  void ShiftBSClick();
  void ShiftDelClick();

  // The editor text as the engine and the files get it: CP932 with CR LF.
  std::string ScriptBytes() const;
  // Places the caret on the character at a byte offset of ScriptBytes().
  void ShowErrorAt(int byteOffset);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool SaveTo(const QString& path);
  std::uint32_t& Options();
  std::uint32_t ownOptions_ = ssDown;
};

// The program's one script window.
TScriptDlg& ScriptDlg();

}  // namespace korvo
