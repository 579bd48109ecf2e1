#pragma once
// One global per key of the settings file, named after its key, and the start
// values fixed from them once per run. The shell's loader fills them; every
// other part of the program reads them directly.
//
// Folder and file settings hold UTF-8 paths (the file stores Shift-JIS);
// PrnFont is a font face name; quick texts are Shift-JIS drawing texts.

#include "core/Color.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvo {

// The settings file of the program folder.
inline constexpr const char* SettingsFile = "Korvo6.ini";
extern std::string IniFileName;

// CONFIG
extern double Scale;
extern double Grid;
extern bool ShowGrid;
extern bool ShowHint;
extern std::int16_t Skin;
extern std::int16_t SlidePanelMode;
extern double ZoomFac;
extern std::int32_t ScrollFac;
extern bool MaxMainWindow;
extern bool MaxChildWindow;
extern bool TextBoxDisp;
extern TColor TempColor;
extern TColor ScreenColor;
extern TColor GridColor;
extern TColor TitleColor;
extern TColor TrapColor;
extern TColor HitColor;
extern TColor XorColor;
extern TColor BackPageColor;
extern TColor SeekColor;
extern std::int16_t AutoPenLine;
extern std::int16_t AutoPenDim;
extern std::int16_t AutoPenText;
extern std::int16_t AutoPenSymbol;
extern bool BlackConvert;
extern bool WhiteConvert;
extern std::int32_t Memory;
extern std::int32_t AutoSave;
extern std::int16_t PaperSize;
extern bool NonSymbolDialog;

// DIM
extern double ArrowWidth;
extern double ArrowHeight;
extern double DimOutLen;
extern double DimOverLen;
extern double DimSpace;
extern double DimTextShift;
extern std::int16_t DimExp;
extern bool DimSetCenter;
extern bool SpecialDimTextPen;
extern std::int16_t SpecialDimTextPenNo;

// TEXT
extern double TextSize;
extern double TextSlantAngl;
extern bool TextSlantSwitch;

// PLOTTER
extern std::string PlotterFile;
extern std::int32_t CommPort;
extern std::int32_t BaudRate;
extern std::int32_t Parity;
extern std::int32_t ByteSize;
extern std::int32_t StopBits;
extern std::int16_t XFlow;
extern std::int16_t FontType;
extern double StrFac;
extern double StrSpace;

// PRINTER
extern std::int32_t PrnLineWidth;
extern std::int32_t PrnMoveX;
extern std::int32_t PrnMoveY;
extern std::int32_t PrnTrueType;
extern std::string PrnFont;
extern bool ColorPrint;

// FOLDER
extern std::string Dg4Folder;
extern std::string DxfFolder;
extern std::string BmiFolder;
extern std::string SymbolFolder;
extern std::string TitleFolder;
extern std::string KvPrintFolder;

// CAM
extern std::string NcFolder;
extern std::string NcViewTool;

// Start values, fixed when the main window is first shown.
extern std::int32_t ElementCapacity;   // elements per drawing window
extern std::int32_t TextPoolCapacity;  // texts per drawing window
extern std::int32_t DimDecimals;
extern double CurrentTextSize;
extern double TextSlantFactor;
extern std::int32_t TextSlantState;

// The quick texts of the input line (Shift-JIS), built at the first showing.
extern std::vector<std::string> QuickTextList;

}  // namespace korvo
