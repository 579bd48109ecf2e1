#include "core/Settings.h"

namespace korvo {

std::string IniFileName;

double Scale = 0;
double Grid = 0;
bool ShowGrid = false;
bool ShowHint = false;
std::int16_t Skin = 0;
std::int16_t SlidePanelMode = 0;
double ZoomFac = 0;
std::int32_t ScrollFac = 0;
bool MaxMainWindow = false;
bool MaxChildWindow = false;
bool TextBoxDisp = false;
TColor TempColor = 0;
TColor ScreenColor = 0;
TColor GridColor = 0;
TColor TitleColor = 0;
TColor TrapColor = 0;
TColor HitColor = 0;
TColor XorColor = 0;
TColor BackPageColor = 0;
TColor SeekColor = 0;
std::int16_t AutoPenLine = 0;
std::int16_t AutoPenDim = 0;
std::int16_t AutoPenText = 0;
std::int16_t AutoPenSymbol = 0;
bool BlackConvert = false;
bool WhiteConvert = false;
std::int32_t Memory = 0;
std::int32_t AutoSave = 0;
std::int16_t PaperSize = 0;
bool NonSymbolDialog = false;

double ArrowWidth = 0;
double ArrowHeight = 0;
double DimOutLen = 0;
double DimOverLen = 0;
double DimSpace = 0;
double DimTextShift = 0;
std::int16_t DimExp = 0;
bool DimSetCenter = false;
bool SpecialDimTextPen = false;
std::int16_t SpecialDimTextPenNo = 0;

double TextSize = 0;
double TextSlantAngl = 0;
bool TextSlantSwitch = false;

std::string PlotterFile;
std::int32_t CommPort = 0;
std::int32_t BaudRate = 0;
std::int32_t Parity = 0;
std::int32_t ByteSize = 0;
std::int32_t StopBits = 0;
std::int16_t XFlow = 0;
std::int16_t FontType = 0;
double StrFac = 0;
double StrSpace = 0;

std::int32_t PrnLineWidth = 0;
std::int32_t PrnMoveX = 0;
std::int32_t PrnMoveY = 0;
std::int32_t PrnTrueType = 0;
std::string PrnFont;
bool ColorPrint = false;

std::string Dg4Folder;
std::string DxfFolder;
std::string BmiFolder;
std::string SymbolFolder;
std::string TitleFolder;
std::string KvPrintFolder;

std::string NcFolder;
std::string NcViewTool;

std::int32_t ElementCapacity = 0;
std::int32_t TextPoolCapacity = 0;
std::int32_t DimDecimals = 0;
double CurrentTextSize = 0;
double TextSlantFactor = 0;
std::int32_t TextSlantState = 0;

std::vector<std::string> QuickTextList;

}  // namespace korvo
