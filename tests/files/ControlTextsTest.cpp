// Texts holding line breaks and other control characters (DWG texts, MTEXT
// paragraphs and scripts bring them) through every file the program writes:
// each file stays well-formed, no text ends a record, a card, a key line or
// the file, and each reader gives the text back as closely as its format can
// carry it. DXF is judged by ezdxf too, PDF by qpdf and pdftotext.

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/model/ElementStore.h"
#include "core/model/TitleFrame.h"
#include "files/DrawingFile.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/dxf/DxfWriter.h"
#include "files/exchange/Bmi.h"
#include "files/exchange/BmiDouble.h"
#include "files/import/CadWalk.h"
#include "files/viewer/CADPanel.h"
#include "output/pdf/PdfExport.h"
#include "platform/Dialogs.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <QStandardPaths>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace korvo {
namespace {

using namespace std::string_literals;

struct ControlText {
  const char* what;
  std::string text;  // Shift-JIS
  std::string dxf;   // read back from DXF by our readers and ezdxf
  std::string bmi;   // a dimension's (and a single-byte note's) text read back from BMI
  std::string bmw;   // a dimension's text read back from BMW
  const char* pdf;   // UTF-8, the line pdftotext gives, a run of blanks as one
};

// What the readers of each format give back: DXF carries every control
// character in caret notation; BMI cards and BMW key lines take them as
// blanks (the card reader ends a text at two blanks), PDF as full-width
// blanks, as the screen leaves a blank cell. A NUL becomes a blank as the
// text enters the drawing, since the drawing file ends a text at its NUL.
const std::vector<ControlText>& Rows() {
  static const std::string japanese = U8ToSjis("タソ表");  // second bytes 0x5E, 0x5C, 0x5C
  static const std::string injected = "A\nPONT         1.0         1.0\nLINE\n STXY 0,0\n EDXY 9,9";
  static const std::vector<ControlText> rows = {
      {"LF", "A\nB", "A\nB", "A B", "A B", "Ａ Ｂ"},
      {"CR", "A\rB", "A\rB", "A B", "A B", "Ａ Ｂ"},
      {"CR LF", "A\r\nB", "A\r\nB", "A", "A  B", "Ａ Ｂ"},
      {"NUL", "A\0B"s, "A B", "A B", "A B", "Ａ Ｂ"},
      {"ETX", "A\x03" "B", "A\x03" "B", "A B", "A B", "Ａ Ｂ"},
      {"TAB", "A\tB", "A\tB", "A B", "A B", "Ａ Ｂ"},
      {"ESC and US", "A\x1B" "B\x1F" "C", "A\x1B" "B\x1F" "C", "A B C", "A B C", "Ａ Ｂ Ｃ"},
      {"DEL", "A\x7F" "B", "A\x7F" "B", "A B", "A B", "Ａ Ｂ"},
      {"carets", "x^2^", "x^2^", "x^2^", "x^2^", "ｘ＾２＾"},
      {"Japanese", japanese + "\n^J", japanese + "\n^J", japanese + " ^J", japanese + " ^J", "タソ表 ＾Ｊ"},
      {"end of file", "0\n  0\nEOF", "0\n  0\nEOF", "0", "0   0 EOF", "０ ０ ＥＯＦ"},
      {"records", injected, injected, "A PONT", "A PONT         1.0         1.0 LINE  STXY 0,0  EDXY 9,9",
       "Ａ ＰＯＮＴ １．０ １．０ ＬＩＮＥ ＳＴＸＹ ０，０ ＥＤＸＹ ９，９"},
      // A lead byte before a line break is no character.
      {"lead byte and LF", "A\x82\nB", "A\nB", "A", "A", "Ａ"},
  };
  return rows;
}

// The text as the drawing keeps it.
std::string Stored(std::string text) {
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

class ControlTextsTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 200;
    TextPoolCapacity = 100;
    Scale = 1.0;
    PaperSize = 3;
    test::SetDefaultAttributes();
    test::SetAnnotationDefaults();
    dialog_seam::Clear();
    DimShowChecked = TextShowChecked = true;
    w = NewWindow();
  }

  static std::unique_ptr<TChildForm> NewWindow() {
    auto window = test::NewPagedWindow(400, 300);
    window->FormResize();
    return window;
  }

  std::int32_t Note(std::int32_t kind, const std::string& text, float y) {
    ElementData note{};
    note.SetFloat(0, 20);
    note.SetFloat(1, y);
    note.SetFloat(2, kind == ekNote ? 0 : 30);
    note.SetFloat(3, kind == ekNote ? 3.5f : y + 5);
    note.SetInt(4, AddPoolText(w.get(), text));
    return AppendNote(w.get(), false, kind, note);
  }
  std::int32_t Linear(const std::string& text) {
    ElementData dim{};
    const float values[] = {5, 10, 0, 0, 10, 0, 0, 1};
    for (int k = 0; k < 8; ++k) dim.SetFloat(k, values[k]);
    for (int k = 11; k < 16; ++k) dim.SetInt(k, -1);  // words 8-9 the value 0, no tolerances
    dim.SetInt(10, AddPoolText(w.get(), text));
    return AppendDimension(w.get(), false, ekDimLinear, dim);
  }
  // One note a row, from the bottom up.
  void NotesOfEveryRow() {
    for (std::size_t r = 0; r < Rows().size(); ++r) ASSERT_GE(Note(ekNote, Rows()[r].text, 20 + 15 * float(r)), 0);
  }
  std::string TextOf(const TDrawing* d, std::int32_t i, int slot) const {
    return GetPoolText(d, d->ElementRecords[i].Int(slot));
  }

  std::unique_ptr<TChildForm> w;
};

TEST_F(ControlTextsTest, DxfKeepsEveryTextInCaretNotationForEzdxfAndBothOwnReaders) {
  NotesOfEveryRow();
  const std::string path = Path("NOTES.DXF");
  ASSERT_TRUE(WriteDxfFile(w.get(), path, DxfOptions{}));
  std::string bytes;
  ASSERT_TRUE(ReadRegularFile(path, bytes));
  const std::string end = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  ASSERT_GE(bytes.size(), end.size());
  EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
  EXPECT_EQ(bytes.find(end), bytes.size() - end.size()) << "no text ends the file early";

  std::vector<std::string> expected;
  for (const ControlText& row : Rows()) expected.push_back(row.dxf);

  TCADPanel panel;
  std::string error;
  panel.ReadDXF(path, error);
  EXPECT_EQ(error, "");
  std::vector<std::string> viewer;
  for (std::int32_t i = 0; i < panel.RecordLength(); ++i) {
    int kind = 0, style = 0, width = 0, color = 0;
    std::string layer, text;
    double x, y, angle, height;
    ASSERT_TRUE(panel.ReadHeader(i, kind, style, width, color, layer));
    EXPECT_EQ(kind, int(etText)) << "entity " << i;
    EXPECT_EQ(layer, "0");
    if (kind == etText && panel.ReadText(i, x, y, angle, height, text)) viewer.push_back(text);
  }
  EXPECT_EQ(viewer, expected);

  const cadkit::CadLoad load = cadkit::LoadDxf(path);
  ASSERT_TRUE(load.ok) << load.reason;
  std::vector<std::string> imported;
  WorkMeter walkMeter(WorkMeter::kUnbounded, load.doc.bytes);
  cadkit::Iterate(load.doc, [&](const cadkit::CadIterate&, const cadkit::CadVisit& v) {
    EXPECT_EQ(v.entity->kind, cadkit::CadClass::Text);
    imported.push_back(v.entity->text);
    return true;
  }, walkMeter);
  EXPECT_EQ(imported, expected);

  // ezdxf reads the file strictly and audits it; its own caret decoding
  // gives each text back.
  const std::optional<QString> out = test::ReadByEzdxf(
      path,
      "from ezdxf.tools.text import caret_decode\n"
      "msp = list(doc.modelspace())\n"
      "if any(e.dxftype() != 'TEXT' for e in msp): sys.exit('a record of a text')\n"
      "print(' '.join(caret_decode(e.dxf.text).encode('cp932', 'surrogateescape').hex() for e in msp))\n");
  if (!out) KORVO_MISSING("python3 with ezdxf is not installed");
  const QStringList hex = out->trimmed().split(' ');
  ASSERT_EQ(std::size_t(hex.size()), expected.size()) << out->toStdString();
  for (std::size_t r = 0; r < expected.size(); ++r)
    EXPECT_EQ(QByteArray::fromHex(hex[qsizetype(r)].toLatin1()).toStdString(), expected[r]) << Rows()[r].what;
}

// A double-byte pair the code page leaves unassigned has no character for a
// reader that decodes the code page, which then takes its second byte 0x5E for
// a caret and "^@" for a NUL: the writer gives such a pair as the sign of a
// missing character, an assigned pair ("タ" is 0x83 0x5E) as it is.
TEST_F(ControlTextsTest, DxfGivesNoReaderACaretFromAnUnassignedPair) {
  const std::string ta = U8ToSjis("タ"), missing = U8ToSjis("・");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"A\x85^@B", "A" + missing + "@B"},
      {"\x82^J", missing + "J"},
      {ta + "@" + ta + "_", ta + "@" + ta + "_"},
  };
  for (std::size_t r = 0; r < cases.size(); ++r) ASSERT_GE(Note(ekNote, cases[r].first, 20 + 15 * float(r)), 0);
  const std::string path = Path("PAIRS.DXF");
  ASSERT_TRUE(WriteDxfFile(w.get(), path, DxfOptions{}));
  TCADPanel panel;
  std::string error;
  panel.ReadDXF(path, error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(panel.RecordLength(), std::int32_t(cases.size()));
  for (std::size_t r = 0; r < cases.size(); ++r) {
    double x, y, angle, height;
    std::string text;
    ASSERT_TRUE(panel.ReadText(std::int32_t(r), x, y, angle, height, text));
    EXPECT_EQ(text, cases[r].second) << r;
  }
  const std::optional<QString> out = test::ReadByEzdxf(
      path,
      "from ezdxf.tools.text import caret_decode\n"
      "print(' '.join(caret_decode(e.dxf.text).encode('cp932', 'surrogateescape').hex() for e in doc.modelspace()))\n");
  if (!out) KORVO_MISSING("python3 with ezdxf is not installed");
  const QStringList hex = out->trimmed().split(' ');
  ASSERT_EQ(std::size_t(hex.size()), cases.size()) << out->toStdString();
  for (std::size_t r = 0; r < cases.size(); ++r)
    EXPECT_EQ(QByteArray::fromHex(hex[qsizetype(r)].toLatin1()).toStdString(), cases[r].second) << r;
}

// A card or key line per text, whatever it holds: the reader finds exactly
// the elements written, in order, with the text as its format takes it.
TEST_F(ControlTextsTest, BmiAndBmwCardsHoldTheirTextsWhole) {
  for (const ControlText& row : Rows()) {
    SCOPED_TRACE(row.what);
    w->ClearDocument();
    ASSERT_GE(Note(ekNote, row.text, 20), 0);
    ASSERT_GE(Linear(row.text), 0);
    ASSERT_GE(Note(ekLeaderNote, row.text, 40), 0);  // written full width; the reader passes it over
    ASSERT_GE(AppendLine(w.get(), false, 0, 0, 50, 0), 0);

    const std::string cards = EncodeBmi(w.get());
    ASSERT_TRUE(WriteFileSafely(Path("T.BMI"), cards));
    auto bmi = NewWindow();
    ASSERT_TRUE(ReadBmiInto(bmi.get(), Path("T.BMI")));
    ASSERT_EQ(bmi->ElementCount, 3) << cards;
    EXPECT_EQ(bmi->ElementHeaders[0].Kind(), ekNote);
    EXPECT_EQ(bmi->ElementHeaders[1].Kind(), ekDimLinear);
    EXPECT_EQ(bmi->ElementHeaders[2].Kind(), ekLine);
    const bool wide = row.bmi.find('\x83') != std::string::npos;
    EXPECT_EQ(TextOf(bmi.get(), 0, 4), wide ? ToFullWidth(row.bmi) : row.bmi);
    EXPECT_EQ(TextOf(bmi.get(), 1, 10), row.bmi);

    const std::string keys = EncodeBmiDouble(w.get());
    ASSERT_TRUE(WriteFileSafely(Path("T.BMW"), keys));
    auto bmw = NewWindow();
    ASSERT_TRUE(ReadBmiDoubleInto(bmw.get(), Path("T.BMW")));
    ASSERT_EQ(bmw->ElementCount, 2) << keys;
    EXPECT_EQ(bmw->ElementHeaders[0].Kind(), ekDimLinear);
    EXPECT_EQ(bmw->ElementHeaders[1].Kind(), ekLine);
    EXPECT_EQ(TextOf(bmw.get(), 0, 10), row.bmw);
    EXPECT_TRUE(dialog_seam::Shown().empty());
  }
}

// Length-prefixed texts carry control characters as they are: the drawing
// file (read by the program and by the preview's reader) and the title frame
// file give each text back, a NUL as the blank the drawing keeps.
TEST_F(ControlTextsTest, DrawingAndTitleFrameFilesKeepTheTextsAsTheyAre) {
  NotesOfEveryRow();
  ASSERT_GE(AppendLine(w.get(), false, 0, 0, 50, 0), 0);
  const std::string drawing = Path("NOTES.DG4");
  ASSERT_TRUE(WriteDrawingFile(w.get(), drawing));
  auto back = NewWindow();
  ASSERT_TRUE(ReadDrawing(back.get(), drawing));
  ASSERT_EQ(back->ElementCount, w->ElementCount);
  TCADPanel preview;
  EXPECT_EQ(preview.ReadDG4(drawing, false), "");
  std::vector<std::string> previewTexts;
  for (std::int32_t i = 0; i < preview.RecordLength(); ++i) {
    int kind = 0, style = 0, width = 0, color = 0;
    double x, y, angle, height;
    std::string layer, text;
    if (preview.ReadHeader(i, kind, style, width, color, layer) && kind == etText &&
        preview.ReadText(i, x, y, angle, height, text))
      previewTexts.push_back(text);
  }
  const std::optional<TitleFrame> frame = ParseTitleFrame(EncodeTitleFrame(w.get()));
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->items.size(), Rows().size() + 1);
  ASSERT_EQ(previewTexts.size(), Rows().size());
  for (std::size_t r = 0; r < Rows().size(); ++r) {
    SCOPED_TRACE(Rows()[r].what);
    const std::string expected = Stored(Rows()[r].text);
    EXPECT_EQ(TextOf(back.get(), std::int32_t(r), 4), expected);
    EXPECT_EQ(previewTexts[r], FullWidthText(expected));
    EXPECT_EQ(frame->items[r].text, expected);
  }
  EXPECT_EQ(back->ElementHeaders[Rows().size()].Kind(), ekLine);
  EXPECT_EQ(frame->items.back().header.Kind(), ekLine);
}

// PDF texts are hex strings, so nothing ends the page's content; a control
// character no longer ends its text there but takes a blank's cell.
TEST_F(ControlTextsTest, PdfShowsEveryTextWithBlanksForControlCharacters) {
  NotesOfEveryRow();
  unsigned long error = 0;
  const std::optional<std::string> bytes = PdfDocumentBytes(w.get(), error);
  ASSERT_TRUE(bytes) << error;
  const std::string path = Path("NOTES.PDF");
  ASSERT_TRUE(WriteFileSafely(path, *bytes));
  int code = 0;
  const std::optional<std::string> check = test::RunTool(QStandardPaths::findExecutable(QStringLiteral("qpdf")),
                                                         {"--check", QString::fromStdString(path)}, code);
  if (!check) KORVO_MISSING("qpdf is not installed");
  EXPECT_EQ(code, 0) << *check;
  const std::optional<std::string> text =
      test::RunTool(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
                    {QStringLiteral("-raw"), QString::fromStdString(path), QStringLiteral("-")}, code);
  if (!text) KORVO_MISSING("pdftotext is not installed");
  EXPECT_EQ(code, 0);
  // pdftotext gives the texts in the order drawn, one a line.
  QStringList expected;
  for (const ControlText& row : Rows()) expected << QString::fromUtf8(row.pdf);
  EXPECT_EQ(QString::fromStdString(*text).trimmed().split('\n'), expected);
}

}  // namespace
}  // namespace korvo
