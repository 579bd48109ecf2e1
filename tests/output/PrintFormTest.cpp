// The print form and printing to PDF through QPrinter: the sheets recorded
// for one or all pages, the paper of the current page, the caption, the job
// title, zoom, the SVG file, and the PDF parsed back (its page size and the
// length of a known line).

#include "PrintTestSupport.h"
#include "core/input/Command.h"
#include "core/model/ElementStore.h"
#include "core/Settings.h"
#include "output/PrintForm.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QProcess>

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace korvo {
namespace {

QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(test::kPatienceMs);
  return QString::fromUtf8(p.readAllStandardOutput());
}

class PrintFormTest : public test::PrintFixture {
 protected:
  // Prints page 0 into a PDF file through QPrinter.
  std::string PrintPdf() {
    const std::string path = Path("page.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter(&printer);
    PaintPrintSheet(ctx, painter, w.get(), 0, false, w->Pages[0], printer.logicalDpiX(), printer.logicalDpiY());
    painter.end();
    return path;
  }

  // The PDF's page content as qpdf writes it out plain.
  std::string PlainContent(const QString& pdf) {
    RunTool("qpdf", {"--qdf", "--object-streams=disable", pdf, QString::fromStdString(Path("page.qdf"))});
    return ReadFile("page.qdf");
  }

  // How many times the content holds the operator op at a line's end.
  static long Operators(const std::string& content, const char* op) {
    const std::regex pattern(std::string("\\s") + op + "\\n");
    return long(std::distance(std::sregex_iterator(content.begin(), content.end(), pattern), std::sregex_iterator()));
  }
};

TEST_F(PrintFormTest, PdfKeepsPaperSizeAndScale) {
  AppendLine(w.get(), false, 10, 10, 110, 10);
  PrnTrueType = 1;
  PrnFont = "IPAGothic";
  ElementData note{};
  note.SetFloat(0, 20), note.SetFloat(1, 100), note.SetFloat(2, 0), note.SetFloat(3, 5);
  note.SetInt(4, AddPoolText(w.get(), "KORVO"));
  AppendNote(w.get(), false, ekNote, note);
  const QString pdf = QString::fromStdString(PrintPdf());
  PrnTrueType = 0;

  const QString info = RunTool("pdfinfo", {pdf});
  ASSERT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
  const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
  ASSERT_TRUE(size.hasMatch()) << info.toStdString();
  EXPECT_NEAR(size.captured(1).toDouble(), 841.89, 0.5);
  EXPECT_NEAR(size.captured(2).toDouble(), 595.28, 0.5);

  // The outline text is text in the PDF, in its full-width form.
  EXPECT_TRUE(RunTool("pdftotext", {pdf, "-"}).contains(QStringLiteral("ＫＯＲＶＯ")));

  // Rendered back at 254 dpi a pixel is 0.1 mm.
  const QString ppm = QString::fromStdString(Path("page"));
  RunTool("pdftoppm", {"-r", "254", "-gray", "-singlefile", pdf, ppm});
  QImage image(ppm + ".pgm");
  ASSERT_FALSE(image.isNull());
  ASSERT_NEAR(image.width(), 2970, 1);
  int bestRun = 0, bestRow = -1;
  for (int y = 1900; y < 2100 && y < image.height(); ++y) {
    int run = 0;
    for (int x = 0; x < image.width(); ++x) run += qGray(image.pixel(x, y)) < 128;
    if (run > bestRun) bestRun = run, bestRow = y;
  }
  EXPECT_NEAR(bestRow, 2000, 2);
  // In points: 100 mm within 0.1 mm, plus at most the pen width of 0.2 mm for the caps.
  const double points = bestRun * 72.0 / 254.0, expected = 100 / 25.4 * 72, tenth = 0.1 / 25.4 * 72;
  EXPECT_GE(points, expected - tenth);
  EXPECT_LE(points, expected + 3 * tenth);
}

// Through QPrinter (the print dialog's path) the pieces reach the PDF
// engine as paths: a circle is one curve, lines of two widths in one colour
// set the pen once a width, and poppler draws the sheet the image print
// draws, but for the grey edges of its anti-aliasing (and the curve lies
// within a pixel of the image's chords).
TEST_F(PrintFormTest, PdfPrintIsOnePathAPenAndTheImagesDrawing) {
  for (int i = 0; i < 100; ++i) {
    CurrentLineWidth = i % 2;
    CurrentLineType = i % 7 == 3 ? ltDashed : ltSolid;
    AppendLine(w.get(), false, 20, 20 + i * 1.5, 120, 30 + i * 1.5);
  }
  CurrentLineWidth = 0, CurrentLineType = ltSolid;
  AppendCircle(w.get(), false, 200, 100, 40);
  AppendArc(w.get(), false, 200, 100, 30, 0.5, 4);
  const QString pdf = QString::fromStdString(PrintPdf());
  const std::string content = PlainContent(pdf);
  auto count = [&](const char* op) { return Operators(content, op); };
  EXPECT_LE(count("w"), 3);
  // 86 solid lines, 14 dashed ones of 11 or 12 dashes, the circle and the arc.
  EXPECT_GE(count("m"), 86 + 14 * 11 + 2);
  EXPECT_LE(count("m"), 86 + 14 * 12 + 2);

  RunTool("pdftoppm", {"-r", "254", "-gray", "-singlefile", pdf, QString::fromStdString(Path("page"))});
  const QImage printed(QString::fromStdString(Path("page.pgm")));
  ASSERT_NEAR(printed.width(), 2970, 1);
  ASSERT_NEAR(printed.height(), 2100, 1);
  QImage image(printed.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    PrintRenderContext sheet;
    PaintPrintSheet(sheet, painter, w.get(), 0, false, w->Pages[0], 254, 254);
  }
  // Ink of one within a pixel of ink of the other, both ways.
  auto inkNear = [](const QImage& page, int x, int y, int darkest) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (page.valid(x + dx, y + dy) && qGray(page.pixel(x + dx, y + dy)) <= darkest) return true;
    return false;
  };
  int inked = 0, missing = 0, extra = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const bool ink = qGray(image.pixel(x, y)) < 128;
      inked += ink;
      if (ink && !inkNear(printed, x, y, 224)) ++missing;
      if (qGray(printed.pixel(x, y)) < 96 && !inkNear(image, x, y, 127)) ++extra;
    }
  EXPECT_GT(inked, 20000);
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(extra, 0);
}

// A solid circle wholly on the paper reaches the PDF as the engine's own
// curves; a dashed one keeps the dashes laid along its chords, and one the
// paper's edge cuts stays in chords cut there.
TEST_F(PrintFormTest, PdfPrintHandsSolidCirclesOnThePaperAsCurves) {
  AppendCircle(w.get(), false, 60, 100, 40);
  CurrentLineType = ltDashed;
  AppendCircle(w.get(), false, 160, 100, 40);
  CurrentLineType = ltSolid;
  AppendCircle(w.get(), false, 0, 100, 40);
  const std::string content = PlainContent(QString::fromStdString(PrintPdf()));
  auto count = [&](const char* op) { return Operators(content, op); };
  // A quarter turn a curve, the first one split where the arc starts at most.
  EXPECT_GE(count("c"), 4);
  EXPECT_LE(count("c"), 5);
  // 2513 units of circumference in dashes of 61 and gaps of 30: 27 or 28
  // dashes, each a move, beside one move for each solid circle.
  EXPECT_GE(count("m"), 2 + 27);
  EXPECT_LE(count("m"), 2 + 28 + 1);
}

TEST_F(PrintFormTest, AllPagesRecordUsedAndShownPagesOnTheCurrentPaper) {
  w->Pages[0].Paper = paA3;
  w->Pages[0].Orientation = orLandscape;
  w->Pages[3] = w->Pages[0];
  w->Pages[3].Paper = paA4;
  w->Pages[3].Orientation = orPortrait;
  w->Pages[1] = w->Pages[0];
  w->PageUsed[1] = 1, w->PageShown[1] = 0;
  w->PageUsed[3] = w->PageShown[3] = 1;
  w->PageShown[2] = 1;  // shown but unused
  w->setWindowTitle("/home/user/DRAW/PLAN.DG4");

  TPrintForm form;
  form.Window = w.get();
  form.AllPages = true;
  form.FormShow();
  EXPECT_EQ(form.RecordedPages, (std::vector<int>{0, 3}));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("印刷プレビュー [A3-横]"));
  EXPECT_EQ(form.PaperWidth, 4200);
  EXPECT_EQ(form.PaperHeight, 2970);
  EXPECT_FALSE(form.ClipItem->isVisible());
  EXPECT_FALSE(form.MetaFileItem->isVisible());
  EXPECT_EQ(form.ThumbnailPreview1->count(), 2);
  EXPECT_EQ(form.JobTitle(), QStringLiteral("ZentoＣＡＤ( PLAN.DG4 )"));
  EXPECT_EQ(form.StatusPanels[2]->text(), QStringLiteral("横"));

  form.ZoomClick(50);
  const double half = form.PP->zoomFactor();
  form.ZoomClick(100);
  EXPECT_DOUBLE_EQ(form.PP->zoomFactor(), 2 * half);

  // Printing through the print dialog into a PDF file: two A3 landscape
  // sheets. The dialog proposes the drawing's own name in its folder, not the
  // last drawing's file nor a name made of the job title.
  const QString pdf = QString::fromStdString(Path("all.pdf"));
  form.Printer.setOutputFormat(QPrinter::PdfFormat);
  form.Printer.setOutputFileName(QString::fromStdString(Path("OTHER.pdf")));
  QString proposed, field;
  dialog_seam::Push(DialogHandler([&](QDialog& d) {
    proposed = form.Printer.outputFileName();
    if (auto* file = d.findChild<QLineEdit*>(QStringLiteral("filename"))) field = file->text();
    form.Printer.setOutputFileName(pdf);
    return int(mrOk);
  }));
  form.PrintItemClick();
  EXPECT_EQ(proposed, QStringLiteral("/home/user/DRAW/PLAN.pdf"));
  EXPECT_EQ(field, proposed);
  const QString info = RunTool("pdfinfo", {pdf});
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
  EXPECT_TRUE(info.contains("(A3)") && info.contains("1191 x 842")) << info.toStdString();
}

// On an image the pieces of one pen are drawn in another order than the
// drawing's; the sheet must still be the image of every piece drawn in turn:
// runs of elements in four colours lying over one another, both widths,
// every line type and a text between them. At 300 dpi both pens are wider
// than a pixel; at 254 dpi the thin pen and at 127 dpi the thick one are
// exactly one pixel wide, a line whose end pixels depend on the piece drawn
// before it.
TEST_F(PrintFormTest, ImageSheetIsItsPiecesDrawnInTurn) {
  ColorPrint = true;
  const TColor colours[4] = {0x0000FF, 0x00C000, 0xFF0000, 0x00FFFF};
  for (int pen = 1; pen <= 4; ++pen) Palette[pen] = colours[pen - 1];
  for (int i = 0; i < 180; ++i) {
    CurrentPen = 1 + i / 45;
    CurrentLineType = i % 5;
    CurrentLineWidth = i / 15 % 2;
    const double x = 20 + (i * 37) % 250, y = 20 + (i * 53) % 170;
    switch (i % 3) {
      case 0: AppendLine(w.get(), false, x, y, 290 - x, 200 - y); break;
      case 1: AppendCircle(w.get(), false, 148, 105, 20 + (i * 7) % 120); break;
      default: AppendArc(w.get(), false, x, y, 30 + i % 40, i * 0.1, i * 0.1 + 4); break;
    }
  }
  ElementData note{};
  note.SetFloat(0, 60), note.SetFloat(1, 100), note.SetFloat(2, 0.3f), note.SetFloat(3, 8);
  note.SetInt(4, AddPoolText(w.get(), "PRINT 12"));
  CurrentPen = 2;
  AppendNote(w.get(), false, ekNote, note);
  Render();
  ASSERT_GT(canvas.lines.size(), 10000u);

  for (const double dpi : {300.0, 254.0, 127.0}) {
    SCOPED_TRACE(dpi);
    QImage expected(int(2970 / 254.0 * dpi + 0.5), int(2100 / 254.0 * dpi + 0.5), QImage::Format_RGB32);
    QImage actual = expected;
    expected.fill(Qt::white), actual.fill(Qt::white);
    {
      QPainter painter(&expected);
      painter.scale(dpi / 254, dpi / 254);
      // Each run of pieces in one pen in one call, as they came.
      std::vector<QLine> run;
      for (std::size_t i = 0; i < canvas.lines.size(); ++i) {
        const test::CanvasLine& l = canvas.lines[i];
        run.emplace_back(l.x1, l.y1, l.x2, l.y2);
        const bool last = i + 1 == canvas.lines.size() || canvas.lines[i + 1].color != l.color ||
                          canvas.lines[i + 1].width != l.width;
        if (!last) continue;
        painter.setPen(QPen(ToQColor(l.color), l.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawLines(run.data(), int(run.size()));
        run.clear();
      }
    }
    {
      QPainter painter(&actual);
      PrintRenderContext sheet;
      PaintPrintSheet(sheet, painter, w.get(), 0, false, w->Pages[0], dpi, dpi);
    }
    std::set<QRgb> inks;
    for (int y = 0; y < expected.height(); ++y)
      for (int x = 0; x < expected.width(); ++x) inks.insert(expected.pixel(x, y));
    for (TColor c : colours) EXPECT_TRUE(inks.count(ToQColor(c).rgb())) << c;
    int differ = 0;
    for (int y = 0; y < expected.height(); ++y)
      for (int x = 0; x < expected.width(); ++x) differ += expected.pixel(x, y) != actual.pixel(x, y);
    EXPECT_EQ(differ, 0);
  }
}

TEST_F(PrintFormTest, OnePageOffersClipboardAndSvg) {
  AppendLine(w.get(), false, 10, 10, 110, 10);
  SubFunction = 0;
  bool checked = false;
  dialog_seam::Push(DialogHandler([&](QDialog& d) {
    auto& form = static_cast<TPrintForm&>(d);
    EXPECT_EQ(form.RecordedPages, std::vector<int>{0});
    EXPECT_TRUE(form.ClipItem->isVisible());
    EXPECT_FALSE(form.ThumbnailPreview1->isVisibleTo(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("印刷プレビュー [A4-横]"));
    // The page as an SVG file.
    dialog_seam::Push(QString::fromStdString(Path("page.svg")));
    form.MetaFileItemClick();
    // The page to the clipboard as an image of the sheet's proportions.
    form.ClipItemClick();
    const QImage image = QApplication::clipboard()->image();
    EXPECT_FALSE(image.isNull());
    EXPECT_NEAR(double(image.width()) / image.height(), 297.0 / 210.0, 0.01);
    checked = true;
    return int(mrCancel);
  }));
  ShowPrintForm(w.get(), false);
  EXPECT_TRUE(checked);
  // Printing is no sub-function.
  EXPECT_EQ(SubFunction, 0);
  const std::string svg = ReadFile("page.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("viewBox=\"0 0 2970 2100\""), std::string::npos);
  EXPECT_NE(svg.find("M100 2000 L1100 2000"), std::string::npos) << svg;
}

}  // namespace
}  // namespace korvo
