#pragma once
// The main window: the MDI frame of the drawing windows with the ribbon of
// command pages, the tool strip, menus, tool bars, the sliding side panel with
// the quick page list, and the status bar. It implements what the drawing
// core needs of it (ShellLink) and routes every ribbon command to the active
// drawing window.

#include "core/ShellLink.h"
#include "platform/Dialogs.h"
#include "shell/TextSearch.h"

#include <QMainWindow>
#include <QRect>
#include <QPointer>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTableWidget;
class QThread;
class QToolBar;
class QToolButton;
class QButtonGroup;
class QHBoxLayout;
class QKeyEvent;
class QsciScintilla;

namespace korvo {

class TCADPanel;
class TChildForm;
class TTtTextDlg;
class TConfigDlg;

// The command code of the Script page: no command answers it.
inline constexpr std::int32_t NoCommand = 65535;

// Index of each ribbon page in PageLastCommand (Text stands before Dim there).
enum PageSlot : int {
  psPoint = 0,
  psLine = 1,
  psCircle = 2,
  psSymbol = 3,
  psText = 4,
  psDim = 5,
  psEdit = 6,
  psMove = 7,
  psCalc = 8,
};
// The last command chosen on each page, by PageSlot.
extern std::int32_t PageLastCommand[9];
// PageSlot of a RibbonPage.
int PageSlotOf(int ribbonPage);

// Registers the plot sub-function (the readiness question, the plot file and
// the sender).
void RegisterPlotSubFunction();

// The system information box's text, memory taken from /proc/meminfo's content.
QString SystemInfoText(const QString& meminfo);
// The help file in the program folder, whatever the case of its name; empty when none.
QString HelpFilePath();

// Where the first window opens on a screen's free area: 1200 x 800 in its
// middle where that fits with a window manager's frame around it, else
// maximised over the area less that frame.
struct FirstPlacement {
  QRect geometry;
  bool maximised = false;
};
FirstPlacement FirstWindowPlacement(const QRect& available);

class TKorvoForm;
// The program's main window (nullptr before it exists and after it is gone).
extern TKorvoForm* KorvoForm;

class TKorvoForm : public QMainWindow, public ShellLink {
  Q_OBJECT

 public:
  // argument: the drawing the program was started with (empty for none); it
  // is opened when the window is first shown.
  explicit TKorvoForm(const QString& argument = QString(), QWidget* parent = nullptr);
  // In place of opening the start's drawing, the first showing says why it cannot be opened.
  void RefuseArgument(const QString& why);
  ~TKorvoForm() override;

  // ---- fields ----
  // Always ten entries, newest first; an empty text is a free entry.
  std::array<std::string, 10> RecentFiles;
  // The plot sender, while one exists: closing is refused meanwhile.
  QPointer<QThread> PlotSender;
  // The hollow-letter dialog, made at its first showing.
  TTtTextDlg* TtTextDlg = nullptr;

  // ---- life cycle ----
  bool FormCloseQuery();
  void ApplySettings();

  // ---- drawing windows ----
  // Makes a new drawing window captioned with the path, the active one;
  // nullptr when its element store could not be allocated (the window has
  // closed itself then).
  TChildForm* CreateDrawingWindow(const std::string& path) override;
  TChildForm* ActiveDrawing() const;
  int DrawingCount() const;
  std::vector<TChildForm*> DrawingWindows() const;

  // ---- recent files ----
  void UpdateRecentFiles(const std::string& path);
  void OpenRecentFile(const std::string& path);
  void History0Click(int k);

  // ---- files handed over or dropped ----
  void WMCopyData(const QString& path);
  void WMDropFiles(const QStringList& paths);

  // ---- file commands ----
  void FileNewItemClick();
  void FileOpenItemClick();
  void AcOverWriteExecute();
  void AcOverWriteUpdate();
  void AcSaveAsExecute();
  // The print form for the current page, or for every used and shown page.
  void PrintBtnClick();
  void MultiPrintItemClick();
  void DataBasePackClick();
  // The hollow-letter dialog.
  void TtTextItemClick();
  void UpdateFileMenu();

  // ---- interchange: BMI in both precisions, NC programs ----
  void DxfInClick();
  void BmiInClick();
  void DxfIn2Click();
  void DwgInClick();
  void JwwInClick();
  void BmiOutClick();
  void DxfOutClick();
  void BmiDblInClick();
  void BmiDblOutClick();
  void NcDataInItemClick();
  // ---- hard copies: HP-GL files, PDF ----
  void HpglOutClick();
  void PdfItemClick();
  // The Tools menu's external programs.
  void KvViewItemClick();
  void KvPrintItemClick();
  void KvPrintDItemClick();
  void StartPrintTool(bool atOnce);
  // The tool strip's plot item: starts a plot, or asks to stop the one running.
  void PlotBtnClick();
  // The plot sender's image on the tool strip's plot item.
  void ShowPlotImage(int image);

  // ---- ribbon and command routing ----
  // The shared handler of a page's command buttons (Point1Click ... Calc1Click).
  void CommandButtonClick(int ribbonPage, int index);
  bool ToolPanelChanging(int toIndex);
  void ToolPanelChange(int index);
  void ToolSelectorSelect(int index);
  // Shortcut actions: F11, F12, Del, Ins, keypad divide, the key left of 1.
  enum Shortcut : int { scModyfy, scLineType, scDelete, scOffset, scLine2P, scSymbol, kShortcutCount };
  void ShortcutExecute(int shortcut);
  void ShortcutUpdate();
  void StatusBarPanelClick(int panel);
  void ToolPanelResize();

  // ---- quick page panel ----
  void RefreshPageView() override;
  void ClearPageView() override;
  void PageViewGridClickCell(int row, int column);
  // Scrolls the page list back to its left edge, now and after the running event.
  void KeepPageListAtLeftEdge();
  void AllPageShowClick();
  void AllPageNotShowClick();
  void BackColorCheckClick();

  // ---- the rest of ShellLink ----
  void ShowStatusPanel(int panel, const QString& text, int image) override;
  void DisableDrawingItems() override;
  void ShowLocalOriginTool(bool originSet) override;
  void SetTempImageBrush(std::uint32_t color) override;

  // ---- components ----
  QMdiArea* MdiArea = nullptr;
  QWidget* TopBand = nullptr;
  QWidget* AdvPanel5 = nullptr;
  QToolBar* ToolSelector = nullptr;
  std::vector<QAction*> ToolItems;
  QSplitter* TopSplitter = nullptr;
  QTabBar* ToolPanel = nullptr;
  QStackedWidget* ToolPages = nullptr;
  // Command buttons by RibbonPage, in code order.
  std::array<std::vector<QToolButton*>, 9> CommandButtons;
  std::array<QButtonGroup*, 9> ButtonGroups{};
  QToolBar* ScriptSelector = nullptr;
  QToolButton* ScriptEditBtn = nullptr;
  QToolButton* ScriptLoadBtn = nullptr;
  QToolButton* ScriptRunBtn = nullptr;
  QToolButton* ScriptStopBtn = nullptr;
  QToolButton* DimSetCenterBtn = nullptr;
  QToolButton* ExpButton = nullptr;
  QToolButton* SetOutScale = nullptr;
  QToolButton* SetTextSize = nullptr;
  QToolButton* TextSlantBtn = nullptr;
  QToolButton* CopyOn = nullptr;
  QToolButton* CopyOff = nullptr;
  QToolButton* TrapLineType = nullptr;
  QToolButton* TrapLineColor = nullptr;

  QDockWidget* SlidePanel = nullptr;
  QTableWidget* PageViewGrid = nullptr;
  QToolButton* ViewCheck = nullptr;
  QToolButton* BackColorCheck = nullptr;
  QToolButton* AllPageShow = nullptr;
  QToolButton* AllPageNotShow = nullptr;
  QToolButton* AutoScalePage = nullptr;

  QToolBar* PenStyleToolBar = nullptr;
  QToolBar* LineWidthToolBar = nullptr;
  QToolBar* ColorToolBar = nullptr;
  QToolBar* QuickViewToolBar = nullptr;
  QToolBar* ShowToolBar = nullptr;
  // Solid, Dash, Dot, DashDot, DashDotDot, TempLine.
  std::array<QToolButton*, 6> LineTypeButtons{};
  QToolButton* Dot1 = nullptr;
  QToolButton* Dot2 = nullptr;
  // Pen0 ... Pen15, then AutoPen.
  std::array<QToolButton*, 17> PenButtons{};
  // View1 ... View5.
  std::array<QToolButton*, 5> ViewButtons{};
  QToolButton* DimShowBtn = nullptr;
  QToolButton* TextShowBtn = nullptr;

  // Status bar panels 0-7; panels 1 and 3 are buttons.
  std::array<QWidget*, 8> StatusPanels{};
  std::array<QLabel*, 8> StatusTexts{};

  QMenu* FileMenu = nullptr;
  QMenu* TrainMenu = nullptr;
  QMenu* EditMenu = nullptr;
  QMenu* DispMenu = nullptr;
  QMenu* ToolMenu = nullptr;
  QMenu* ViewMenu = nullptr;
  QMenu* WindowMenu = nullptr;
  QMenu* HelpMenu = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* FileExitItem = nullptr;
  QAction* DxfIn2 = nullptr;      // hidden; its key is DxfIn2Key
  QAction* DxfIn2Key = nullptr;
  QAction* AcCut = nullptr;
  QAction* AcCopy = nullptr;
  QAction* AcPaste = nullptr;
  QAction* AcUndo = nullptr;
  QAction* AcRedo = nullptr;
  QAction* AcConfig = nullptr;
  QAction* AllZoom = nullptr;
  QAction* ViewUndo = nullptr;
  QAction* ViewRedo = nullptr;
  QAction* AcPage = nullptr;
  QAction* AcScriptWindow = nullptr;
  QAction* AcScriptRun = nullptr;
  QAction* DimShowItem = nullptr;
  QAction* TextShowItem = nullptr;
  // AcPenStyleToolBar, AcLineWidthToolBar, AcColorToolBar, AcQuickViewToolVer, AcShowToolBar.
  std::array<QAction*, 5> ToolBarActions{};
  QAction* FileNewItem = nullptr;
  QAction* FileOpenItem = nullptr;
  QAction* FileCloseItem = nullptr;
  QAction* AcOverWrite = nullptr;
  QAction* AcSaveAs = nullptr;
  QAction* DataBasePack = nullptr;
  QAction* PdfItem = nullptr;
  QAction* WindowCascadeItem = nullptr;
  QAction* WindowTileItem = nullptr;
  QAction* WindowArrangeItem = nullptr;
  QAction* WindowMinimizeItem = nullptr;
  std::array<QAction*, 10> History{};
  std::array<QAction*, kShortcutCount> ShortcutActions{};

  // Folders the drawing dialogs start in.
  QString DG4OpenFolder;
  QString DG4SaveFolder;
  QString KVSOpenFolder;
  // Folders the BMI dialogs start in; they follow the last file chosen.
  QString BmiOpenFolder;
  QString BmiSaveFolder;
  // The DXF imports' dialogs start where the last DXF file was read or written.
  QString DxfOpenFolder;
  // The hidden viewer that reads DXF files for the import.
  TCADPanel* CADPanel = nullptr;
  QAction* DxfIn = nullptr;

  // ---- edit actions, windows and views (EditActions.cpp) ----
  void AcUndoExecute();
  void AcRedoExecute();
  void AcCutExecute();
  void AcCopyExecute();
  void AcPasteExecute();
  void FileCloseItemClick();
  void FileExitItemClick();
  void WindowCascadeItemClick();
  void WindowTileItemClick();
  void WindowArrangeItemClick();
  void WindowMinimizeItemClick();
  // Lists the open drawings at the end of the Window menu.
  void WindowMenuShow();
  void WinMoveBtnClick();
  void BoxZoomBtnClick();
  void LocalPosBtnClick();
  void AllZoomExecute();
  void ViewUndoExecute();
  void ViewRedoExecute();
  // Stored view n (0-4): right button or Shift stores, else restores.
  void View1MouseDown(int n, Qt::MouseButton button, Qt::KeyboardModifiers shift);
  void ViewMove1Click(int n);
  void ViewSave1Click(int n);

  // Enabled states and ticks of the actions, run whenever the program goes idle.
  void UpdateActions();

  // ---- drawing attributes and display switches (Attributes.cpp) ----
  void SolidClick(int lineType);
  // The context menu's line type items by their order (太線 sets the thick width).
  void PopSolidClick(int item);
  void Dot1Click(int width);
  void Pen0Click(int pen);
  void PopPen0Click(int pen);
  void DimShowBtnClick();
  void TextShowBtnClick();
  void DimSetCenterBtnClick();
  // Dimension decimals 0-3 (Exp1 ... Exp1000).
  void Exp1Click(int decimals);
  void SetOutScaleClick();
  void TextSlantBtnClick();
  void SetTextSizeClick();
  void CopyOnClick();
  void CopyOffClick();
  void TrapLineTypeClick();
  void TrapLineColorClick();

  // ---- the Script page (ScriptCommands.cpp) ----
  // Connects the page's buttons and keys and gives the script functions the
  // tool bars, the help and the editor panel.
  void ConnectScriptPage();
  void AcScriptWindowExecute();
  void ScriptLoadBtnClick();
  void AcScriptRunExecute();
  void ScriptStopBtnClick();
  void ScriptSelectorSelect(QAction* item);
  // The Script page's controls and the menus a run disables.
  void EnableScriptControls(bool enabled);
  // The attribute tool bars show the current line type, width and pen.
  void ShowAttributes();

  // ---- dialogs, tools and information (EditActions.cpp) ----
  TConfigDlg* ConfigDlg = nullptr;
  void AcConfigExecute();
  void SpecBtnClick();
  void AcPageExecute();
  void HelpAboutItemClick();
  void OpenHelpClick();
  void BackUpDelClick();
  void SystemEnvClick();
  void RunEnvClick();
  // The text of the run status box.
  QString RunStatusText() const;
  // Writes the page report into the side panel's editor and rolls it out.
  void ShowPageReport(const QString& text);

  // ---- information and editor panels (EditorPanels.cpp) ----
  // Puts a report before the first line of the information panel and rolls the panel out.
  void InsertInfoReport(const QString& text) override;
  // The tool bars show the current line type, width and pen after a command changed them.
  void ShowDrawingAttributes() override;
  void InfoCleanerClick();
  void EditFileNewClick();
  void EditFileOpenClick();
  void EditFileSaveClick();
  void EditFileSaveAsClick();
  void EditFindClick();
  void EditFindNextClick();
  void EditReplaceClick();
  void EditPrintClick();
  void WhatsNewItemClick();
  // Searches the editor for FindText from its selection; selects the hit, or beeps.
  bool FindInEditor();
  // Both editors: a double click selects the word at the caret; the wheel over
  // the focused editor scrolls one more line besides its own scrolling.
  void EditorDblClick(QsciScintilla* editor);
  void EditorMouseWheel(QsciScintilla* editor, int delta);
  void BindEditorHandlers(QsciScintilla* editor);
  // Puts a text the program made into the editor, which is then untitled;
  // when the editor's text is modified it asks first, as New does. False
  // when the user kept the text.
  bool PutEditorText(const QString& text);
  // The file line: the path of the file the editor holds.
  QString EditorFileName() const;

  QWidget* InfoPanel = nullptr;
  QToolButton* InfoCleaner = nullptr;
  QsciScintilla* InfoEditor = nullptr;
  QWidget* EditPanel = nullptr;
  QLabel* AdvPanel4 = nullptr;  // the file line
  QToolButton* EditFileNew = nullptr;
  QToolButton* EditFileOpen = nullptr;
  QToolButton* EditFileSave = nullptr;
  QToolButton* EditFind = nullptr;
  QToolButton* EditFindNext = nullptr;
  QToolButton* EditReplace = nullptr;
  QToolButton* EditPrint = nullptr;
  QToolButton* EditFileSaveAs = nullptr;
  QsciScintilla* Editor = nullptr;
  FileDialogOptions TextOpenDialog;
  FileDialogOptions TextSaveDialog;
  // The search state, kept for the run.
  QString FindText;
  QString ReplaceText;
  SearchOptionSet SearchOptions = sfrDown;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool KeypadDivide(QObject* watched, const QKeyEvent* key);
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // A new drawing window for an import of the file at path, captioned with
  // its import name, page 0 fresh; null when it could not be made.
  TChildForm* NewImportWindow(const std::string& path);
  void ImportBmi(bool doublePrecision);
  // Asks whether layers go to pages, then ImportCadFile.
  void ImportCad(const QString& path);
  void ImportCadFile(const QString& path, bool layersToPages);
  void ExportBmi(bool doublePrecision);
  void FitFirstSize();
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void BuildMenus();
  void BuildTopBand();
  void BuildRibbonPage(int ribbonPage);
  void BuildScriptPage();
  void BuildToolBars();
  void BuildSidePanel();
  QWidget* BuildInfoPanel();
  QWidget* BuildEditPanel();
  // Asks before the editor's modified text is dropped; true to go on.
  bool MayDropEditorText();
  // Writes the editor's text to path; a failure is told and changes nothing.
  bool SaveEditorText(const QString& path);
  void BuildStatusBar();
  void LoadScriptButtons();
  // A new drawing's untitled name that no open window and no file uses.
  std::string NewDrawingName() const;
  // Opens a file into a new window as the command line, drops and hand-overs
  // do; the window is closed when the load fails. True when loaded.
  bool OpenDrawingFile(const std::string& path);
  // The load into a just-made window: closes it when the load failed, and
  // renames it to a new untitled name when the load was cut at the capacity.
  bool LoadIntoNewWindow(TChildForm* window, const std::string& path);
  void CloseDrawingWindow(TChildForm* window);
  void SetPageRow(int row, int page, bool shown);
  int ActivePageIndex() const;
  void ShowRibbonPage(int index, bool runChange);

  // Cut, copy and paste: sub-functions of the active drawing.
  void StartEditSubFunction(int code);
  void BuildPopupMenu();
  // The attribute buttons of the Dim, Text and Move pages, and the Move page's trap buttons.
  void AddRibbonExtras(int ribbonPage, QWidget* page, QHBoxLayout* layout);
  void AddTrapButtons(QWidget* page, QHBoxLayout* layout);
  // The display switches' two views follow DimShowChecked and TextShowChecked.
  void ShowSwitches();
  // The context menu's and the stored-view buttons' mouse presses.
  bool ViewButtonPressed(QObject* watched, QEvent* event);
  // The tool bar of a Display menu item (0-4).
  QToolBar* ToolBarOf(int i) const;

  QLabel* promptPicture_ = nullptr;
  std::vector<QAction*> windowItems_;
  QString argument_;
  // Why the drawing named at the start cannot be opened: said at the first showing.
  QString refusal_;
  bool shown_ = false;
  bool destroyed_ = false;
  int shownPage_ = 0;
};

}  // namespace korvo
