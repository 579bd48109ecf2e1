#pragma once
// The settings dialog "環境設定": every setting of the settings file on nine
// pages. Each showing reloads the file into the controls; 更新 checks the
// numbers that must be exact, writes every control back, reloads and applies
// the settings and repaints the active drawing. It also registers the drawing
// file type with the desktop and picks colours, folders and scripts.

#include <QColor>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QString>
#include <array>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace korvo {

// A group of radio buttons read and set by the index of the chosen one.
class RadioGroup : public QGroupBox {
 public:
  RadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent, const char* name);
  int ItemIndex() const;
  // An index beyond the last item chooses the last one.
  void SetItemIndex(int index);

 private:
  QButtonGroup* group_;
};

// A button showing a colour.
class ColourButton : public QPushButton {
 public:
  ColourButton(QWidget* parent, const QString& name);
  QColor Colour() const { return colour_; }
  void SetColour(const QColor& c);

 private:
  QColor colour_;
};

class TConfigDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TConfigDlg(QWidget* parent = nullptr);

  // ---- handlers ----
  void FormShow();
  void OkBtnClick();
  void ScriptAddBtnClick();
  void SetDG4Click();
  void ScreenColorClick(ColourButton* button);
  void ScreenColorDefClick(int row);

  // Shows the dialog modally.
  int Run();

  // ---- controls ----
  QTabWidget* PageControl = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CanBtn = nullptr;
  // 表示
  QLineEdit* Scale = nullptr;
  QLineEdit* Grid = nullptr;
  QCheckBox* ShowGrid = nullptr;
  RadioGroup* ShowHint = nullptr;
  QLineEdit* ZoomFac = nullptr;
  QLineEdit* ScrollFac = nullptr;
  QCheckBox* MaxMainWindow = nullptr;
  QCheckBox* MaxChildWindow = nullptr;
  QCheckBox* TextBoxDisp = nullptr;
  QComboBox* SkinComboBox = nullptr;
  RadioGroup* SlidePanelMode = nullptr;
  // 色: TempColor, ScreenColor, GridColor, TitleColor, TrapColor, HitColor,
  // XorColor, BackPageColor, SeekColor, with their standard-colour buttons.
  std::array<ColourButton*, 9> Colours{};
  std::array<ColourButton*, 9> DefaultColours{};
  QComboBox* AutoPenLine = nullptr;
  QComboBox* AutoPenDim = nullptr;
  QComboBox* AutoPenText = nullptr;
  QComboBox* AutoPenSymbol = nullptr;
  QCheckBox* BlackConvert = nullptr;
  QCheckBox* WhiteConvert = nullptr;
  // システム
  QLineEdit* Limit = nullptr;
  QLineEdit* AutoSave = nullptr;
  RadioGroup* PaperSize = nullptr;
  QPushButton* SetDG4 = nullptr;
  // 寸法線
  QLineEdit* ArrowWidth = nullptr;
  QLineEdit* ArrowHeight = nullptr;
  QLineEdit* DimOutLen = nullptr;
  QLineEdit* DimOverLen = nullptr;
  QLineEdit* DimSpace = nullptr;
  QLineEdit* DimTextShift = nullptr;
  RadioGroup* DimExp = nullptr;
  QCheckBox* DimSetCenter = nullptr;
  // 注記
  QLineEdit* TextSize = nullptr;
  QLineEdit* TextSlantAngl = nullptr;
  RadioGroup* TextSlantSwitch = nullptr;
  QPlainTextEdit* QuickText = nullptr;
  // プロッター
  QComboBox* PlotterFile = nullptr;
  RadioGroup* CommPort = nullptr;
  RadioGroup* BaudRate = nullptr;
  RadioGroup* Parity = nullptr;
  RadioGroup* ByteSize = nullptr;
  RadioGroup* StopBits = nullptr;
  RadioGroup* XFlow = nullptr;
  RadioGroup* FontType = nullptr;
  QLineEdit* StrFac = nullptr;
  QLineEdit* StrSpace = nullptr;
  QCheckBox* SpecialDimTextPen = nullptr;
  QComboBox* SpecialDimTextPenNo = nullptr;
  // プリンター
  RadioGroup* PrnLineWidth = nullptr;
  QLineEdit* PrnMoveX = nullptr;
  QLineEdit* PrnMoveY = nullptr;
  RadioGroup* PrnTrueType = nullptr;
  QComboBox* Font = nullptr;
  QCheckBox* ColorPrint = nullptr;
  // フォルダ
  QLineEdit* Dg4Folder = nullptr;
  QLineEdit* DxfFolder = nullptr;
  QLineEdit* BmiFolder = nullptr;
  QLineEdit* SymbolFolder = nullptr;
  QLineEdit* TitleFolder = nullptr;
  QLineEdit* KvPrintFolder = nullptr;
  QCheckBox* NonSymbolDialog = nullptr;
  // スクリプト
  QPlainTextEdit* ScriptList = nullptr;
  QPushButton* ScriptAddBtn = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Kept for the whole run, as the dialog is.
  QColor lastColour_;
};

// The baud rates of the dialog's list, by index.
inline constexpr int kBaudRates[10] = {1200, 2400, 4800, 9600, 14400, 38400, 56000, 115200, 128000, 256000};

// The Exec value of a desktop entry that runs the program with a file: the
// program's path quoted and escaped as desktop entries want, then %f.
QString DesktopExecLine(const QString& program);

// Registers the drawing file type (*.dg4) for the program in the user's data
// folder; false when any step failed.
bool RegisterDrawingFileType(const QString& program);

}  // namespace korvo
