/*
 * Checks how LoadSettings reads the program's ini file into the global settings: the defaults for
 * an empty or missing file, per-key range checks with their fallbacks, the skipping of malformed
 * lines, the warning for a bad Memory value, and a write-then-read round trip through
 * WriteSettings. The fixture writes Korvo6.ini into the test's program folder and points
 * IniFileName at it before loading. FixStartValues and LoadQuickTexts are checked against values
 * that the loaded settings imply.
 */
#include "shell/SettingsFile.h"

#include "core/Settings.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Sjis.h"

#include "common/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace korvo {
namespace {

class SettingsFileTest : public test::ProgramFolderTest {
 protected:
  // The text goes to disk as given, so tests can pass LF or CR LF line ends and raw bytes.
  void Load(const std::string& text) {
    WriteFile("Korvo6.ini", text);
    IniFileName = Path("Korvo6.ini");
    LoadSettings();
  }
};

TEST_F(SettingsFileTest, EmptyOrMissingFileGivesTheDefaults) {
  for (bool missing : {true, false}) {
    if (missing) {
      // A path inside a folder that does not exist must give the same defaults as an empty file.
      IniFileName = Path("none/Korvo6.ini");
      LoadSettings();
    } else {
      Load("");
    }
    EXPECT_EQ(Scale, 0.5);
    EXPECT_EQ(Grid, 10);
    EXPECT_EQ(ZoomFac, 2);
    EXPECT_EQ(ScrollFac, 200);
    EXPECT_EQ(Memory, 320000);
    EXPECT_EQ(AutoSave, 256);
    EXPECT_EQ(PaperSize, 3);
    EXPECT_EQ(TextSize, 3.2);
    EXPECT_EQ(TextSlantAngl, 3.0);
    EXPECT_EQ(BaudRate, 38400);
    EXPECT_EQ(PrnTrueType, 1);
    EXPECT_TRUE(ShowHint);
    EXPECT_TRUE(ColorPrint);
    EXPECT_EQ(StrSpace, 0.0);
    EXPECT_EQ(ScreenColor, 0xFAE6E6u);
    EXPECT_EQ(AutoPenText, 12);
    EXPECT_EQ(PlotterFile, "HPDJ430.PLT");
    EXPECT_EQ(PrnFont, "ＭＳ ゴシック");
    // Folder defaults are subfolders of ProgramFolder; NcViewTool alone defaults to empty.
    EXPECT_EQ(Dg4Folder, ProgramFolder + "DRAW");
    EXPECT_EQ(SymbolFolder, ProgramFolder + "SYMBOL");
    EXPECT_EQ(NcFolder, ProgramFolder + "NC");
    EXPECT_EQ(KvPrintFolder, ProgramFolder + "KVPRINT");
    EXPECT_EQ(NcViewTool, "");
  }
  // Neither a missing nor an empty file shows a box.
  EXPECT_TRUE(dialog_seam::Shown().empty());
}

TEST_F(SettingsFileTest, OutOfRangeValuesTakeTheirFallback) {
  // value reads the global after the load, so one table covers settings of different types, all
  // compared as double.
  struct Case {
    const char* section;
    const char* line;
    std::function<double()> value;
    double expected;
  };
  // Fallbacks can differ from defaults: DimOutLen=20 gives 3.0 and BaudRate=500 gives 9600, while
  // an unreadable Scale keeps 0.5. ScrollFac=$10 is read as hexadecimal, giving 16;
  // Memory=100000000 is accepted; ShowGrid=5 reads as 1 but ShowHint=2 falls back to 0.
  const Case cases[] = {
      {"DIM", "DimOutLen=20", [] { return DimOutLen; }, 3.0},
      {"DIM", "DimOverLen=0", [] { return DimOverLen; }, 1.0},
      {"TEXT", "TextSlantAngl=45", [] { return TextSlantAngl; }, 5.0},
      {"PLOTTER", "BaudRate=500", [] { return BaudRate; }, 9600},
      {"PRINTER", "TrueType=2", [] { return PrnTrueType; }, 0},
      {"CONFIG", "ShowHint=2", [] { return ShowHint; }, 0},
      {"PLOTTER", "StrSpace=0.005", [] { return StrSpace; }, 0.0},
      {"PLOTTER", "StrSpace=0.5", [] { return StrSpace; }, 0.5},
      {"PLOTTER", "Parity=2", [] { return Parity; }, 2},
      {"PLOTTER", "Parity=3", [] { return Parity; }, 0},
      {"CONFIG", "Skin=6", [] { return Skin; }, 6},
      {"CONFIG", "Skin=9", [] { return Skin; }, 0},
      {"CONFIG", "Skin=65542", [] { return Skin; }, 0},  // no wrap into the range
      {"CONFIG", "Memory=100000000", [] { return Memory; }, 100000000},
      {"CONFIG", "Scale=abc", [] { return Scale; }, 0.5},      // unreadable: the default
      {"CONFIG", "Scale=1e-5", [] { return Scale; }, 0.5},     // out of range: the fallback
      {"CONFIG", "Scale= 2.5 ", [] { return Scale; }, 2.5},
      {"config", "scale=7", [] { return Scale; }, 7},          // names are case-insensitive
      {"CONFIG", "ScrollFac=$10", [] { return ScrollFac; }, 16},
      {"CONFIG", "AutoPenDim=99", [] { return AutoPenDim; }, 3},  // no pen outside the palette
      {"CONFIG", "ScreenColor=16777215", [] { return ScreenColor; }, 0xFFFFFF},
      {"CONFIG", "ShowGrid=5", [] { return ShowGrid; }, 1},
  };
  for (const Case& c : cases) {
    // Each case loads a file that holds only its section header and its one line, with CR LF ends.
    Load(std::string("[") + c.section + "]\r\n" + c.line + "\r\n");
    EXPECT_EQ(c.value(), c.expected) << c.line;
  }
  EXPECT_TRUE(dialog_seam::Shown().empty());
}

TEST_F(SettingsFileTest, BadMemoryIsReportedAndReplaced) {
  // A refused Memory is reported in one warning box and replaced by the default 320000, unlike the
  // silent fallbacks above.
  Load("[CONFIG]\nMemory=500\n");
  EXPECT_EQ(Memory, 320000);
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown()[0].text, QString::fromUtf8("要素数パラメータが異常です。"));
  EXPECT_EQ(dialog_seam::Shown()[0].caption, QString::fromUtf8("警告"));
}

TEST_F(SettingsFileTest, GarbageLinesAreSkipped) {
  // Text before any section, a line without '=', an empty key and a header missing its closing
  // bracket do not stop the load; Grid=2.5 after that header still takes effect.
  Load("garbage before any section\n[CONFIG\nGrid=2.5\n=7\nno equals sign\n[\x81\x40]\n\x90\x7D=1\n"
       "[TEXT]\r\nTextSize=5\r\nTextSize=9\r\n[FOLDER]\nDg4Folder=\nDxfFolder=\x90\x7D\x96\xCA\n");
  EXPECT_EQ(Grid, 2.5);
  EXPECT_EQ(TextSize, 5);  // the first of two equal keys
  EXPECT_EQ(Dg4Folder, "");  // present but empty stays empty
  EXPECT_EQ(DxfFolder, "図面");
  // None of these lines touches Scale, so it keeps its default.
  EXPECT_EQ(Scale, 0.5);
}

TEST_F(SettingsFileTest, StartValuesFollowTheSettings) {
  // FixStartValues derives run-time values: ElementCapacity takes Memory as is, TextSlantFactor is
  // tan(10°) = 0.17633 from TextSlantAngl, TextSlantState follows TextSlantSwitch, DimDecimals
  // follows DimExp and CurrentTextSize follows TextSize.
  Load("[CONFIG]\nMemory=1001\n[TEXT]\nTextSlantAngl=10\nTextSlantSwitch=1\nTextSize=5\n[DIM]\nDimExp=3\n");
  FixStartValues();
  EXPECT_EQ(ElementCapacity, 1001);
  EXPECT_EQ(TextPoolCapacity, 300);
  EXPECT_NEAR(TextSlantFactor, 0.17633, 1e-5);
  EXPECT_EQ(TextSlantState, 1);
  EXPECT_EQ(DimDecimals, 3);
  EXPECT_EQ(CurrentTextSize, 5);
}

TEST_F(SettingsFileTest, WrittenSettingsReadBackTheSame) {
  // Load("") sets every setting to its default first, so the written file holds defaults plus the
  // values changed below.
  Load("");
  Scale = 0.25;
  Grid = 3.2;
  ShowGrid = true;
  Skin = 4;
  ZoomFac = 1.5;
  TrapColor = 0x123456;
  Memory = 5000;
  DimOutLen = 7.5;
  TextSlantSwitch = true;
  PlotterFile = "図面.PLT";
  BaudRate = 19200;
  StrSpace = 0.05;
  PrnMoveX = -30;
  PrnFont = "IPAGothic";
  Dg4Folder = ProgramFolder + "図面";
  NonSymbolDialog = true;
  IniFile ini(IniFileName);
  ASSERT_TRUE(WriteSettings(ini));

  // The written bytes are loaded again through Load, which writes them back to the same file and
  // reads them.
  Load(ReadFile("Korvo6.ini"));
  EXPECT_EQ(Scale, 0.25);
  EXPECT_EQ(Grid, 3.2);
  EXPECT_TRUE(ShowGrid);
  EXPECT_EQ(Skin, 4);
  EXPECT_EQ(ZoomFac, 1.5);
  EXPECT_EQ(TrapColor, 0x123456u);
  EXPECT_EQ(Memory, 5000);
  EXPECT_EQ(DimOutLen, 7.5);
  EXPECT_TRUE(TextSlantSwitch);
  EXPECT_EQ(PlotterFile, "図面.PLT");
  EXPECT_EQ(BaudRate, 19200);
  EXPECT_EQ(StrSpace, 0.05);
  EXPECT_EQ(PrnMoveX, -30);
  EXPECT_EQ(PrnFont, "IPAGothic");
  EXPECT_EQ(Dg4Folder, ProgramFolder + "図面");
  EXPECT_TRUE(NonSymbolDialog);
  // Shift-JIS on disk, CR LF line ends, plain key=value.
  const std::string raw = ReadFile("Korvo6.ini");
  EXPECT_NE(raw.find("PlotterFile=\x90\x7D\x96\xCA.PLT\r\n"), std::string::npos);
  EXPECT_NE(raw.find("[CONFIG]\r\nScale=0.25\r\n"), std::string::npos);
  EXPECT_EQ(raw.find("NcFolder"), std::string::npos);  // the CAM keys are only read
}

TEST_F(SettingsFileTest, QuickTexts) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  };
  // An empty file gives two built-in texts, QuickTextCount=3 with QuickText1 absent fills that
  // slot with DUMMY, and a negative count gives an empty list.
  const Case cases[] = {
      {"", {U8ToSjis("頻度の高い注記をここに登録しておくと、楽らくです。"),
            U8ToSjis("入力時入力ボックスの下矢印を押すと、選択できます。")}},
      {"[TEXT]\nQuickTextCount=3\nQuickText0=M6\nQuickText2=\x90\x7D\n", {"M6", "DUMMY", "\x90\x7D"}},
      {"[TEXT]\nQuickTextCount=-1\n", {}},
  };
  for (const Case& c : cases) {
    WriteFile("q.ini", c.text);
    LoadQuickTexts(IniFile(Path("q.ini")));
    EXPECT_EQ(QuickTextList, c.expected) << c.text;
  }
  WriteFile("q.ini", "[TEXT]\nQuickTextCount=2000000000\n");
  LoadQuickTexts(IniFile(Path("q.ini")));
  // A count of 2000000000 is capped, giving exactly 10000 entries.
  EXPECT_EQ(QuickTextList.size(), 10000u);
}

}  // namespace
}  // namespace korvo
