// A customer's drawing in DXF colour 7, the colour that stands out from the
// background, imported on a fresh program folder: it stands out on the
// default screen as the line pen does and prints black, through each import;
// DXF読込み's preview shows it too.

#include "ShellFixture.h"
#include "common/PrintedSheet.h"
#include "core/Settings.h"
#include "core/view/Pens.h"
#include "files/viewer/CADDialog.h"
#include "output/pdf/PdfExport.h"
#include "platform/Dialogs.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QStandardPaths>
#include <QFile>
#include <cstdlib>
#include <iostream>
#include <functional>

namespace korvo::test {
namespace {

using ImportColourTest = ShellTest;

int Contrast(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Pixels of the image at least as far from the background as the given contrast.
int InkPixels(const QImage& image, QRgb background, int contrast) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += Contrast(image.pixel(x, y), background) >= contrast;
  return n;
}

// Pixels that are neither paper nor dark.
int PaleInk(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int g = qGray(image.pixel(x, y));
      n += g > 100 && g < 250;
    }
  return n;
}

struct ImportCase {
  const char* name;
  std::string file;
  std::function<void(TKorvoForm*)> run;
};

TEST_F(ImportColourTest, ColourSevenStandsOutOnScreenAndPrintsBlackThroughEveryImport) {
  const std::string library = "/usr/share/librecad/library/elektro/power/pe25.dxf";
  if (!QFile::exists(QString::fromStdString(library))) KORVO_MISSING("librecad-data is missing");
  TKorvoForm* f = Open();
  std::vector<ImportCase> cases = {
      {"DXF", library, [](TKorvoForm* f) { f->DxfIn->trigger(); }},
      {"rescue", library, [](TKorvoForm* f) { f->DxfIn2Click(); }},
  };
  // Without the DWG helper the other imports are still tried; on CI that fails.
  if (DwgUnready().empty())
    cases.push_back({"DWG", DwgCorpus() + "/2000_Line.dwg", [](TKorvoForm* f) { f->DwgInClick(); }});
  else if (OnCi())
    ADD_FAILURE() << "DWG import not tried: " << DwgUnready();
  else
    std::cout << "DWG import not tried: " << DwgUnready() << "\n";

  const bool pdftoppm = !QStandardPaths::findExecutable("pdftoppm").isEmpty();
  const QRgb background = ToQColor(Palette[pcScreen]).rgb();
  const int lineContrast = Contrast(ToQColor(Palette[AutoPenLine]).rgb(), background);
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.name);
    dialog_seam::Clear();
    dialog_seam::Push(QString::fromStdString(c.file));
    dialog_seam::Push(mrNo);
    c.run(f);
    Flush();
    TChildForm* w = f->ActiveDrawing();
    ASSERT_NE(w, nullptr);
    ASSERT_GT(w->ElementCount, 0);
    EXPECT_GT(InkPixels(w->BackBuffer, background, lineContrast), 20);

    QImage paper(1485, 1050, QImage::Format_RGB32);
    paper.fill(Qt::white);
    test::PrintSheet(w, &paper, 0.5);
    EXPECT_GT(InkPixels(paper, qRgb(255, 255, 255), 600), 20);
    EXPECT_EQ(PaleInk(paper), 0);

    if (!pdftoppm) continue;
    const std::string pdf = Path(std::string(c.name) + ".pdf");
    ASSERT_TRUE(ExportPdf(w, pdf));
    int code = 0;
    RunTool("pdftoppm", {"-r", "72", "-gray", "-png", "-singlefile", QString::fromStdString(pdf),
                         QString::fromStdString(Path(c.name))},
            code);
    const QImage page(QString::fromStdString(Path(std::string(c.name) + ".png")));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(InkPixels(page, qRgb(255, 255, 255), 600), 20);
  }
  if (!pdftoppm) KORVO_MISSING("pdftoppm is not installed: no PDF page was looked at");
}

// DXF読込み's preview of librecad-data drawings in colour 7 shows them on its
// white ground, on a fresh program folder, while the panel keeps colour 7
// for the import.
TEST_F(ImportColourTest, DxfPreviewShowsColourSevenOnItsGround) {
  Open();
  for (const char* file : {"/usr/share/librecad/library/kinetics/kin3.dxf",
                           "/usr/share/librecad/library/elektro/electro-vacuum-iso/Valve-ECL86.dxf"}) {
    if (!QFile::exists(QString::fromLatin1(file))) KORVO_MISSING("librecad-data is missing");
    SCOPED_TRACE(file);
    TCADOpenDialog dialog;  // as DXF読込み makes it
    dialog.resize(600, 400);
    dialog.show();
    emit dialog.currentChanged(QString::fromLatin1(file));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.ReadingOther(); }, 50000));
    const TCADPanel& preview = *dialog.Preview();
    QImage image(preview.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    dialog.Preview()->Render(painter);
    painter.end();
    EXPECT_GT(InkPixels(image, preview.Color.rgb(), 600), 200);
    int white = 0;
    for (int i = 0; i < preview.RecordLength(); ++i) white += preview.Entity(i).Color == 8;
    EXPECT_GT(white, preview.RecordLength() / 2);
  }
}

}  // namespace
}  // namespace korvo::test
