// The PDF export judged by qpdf and poppler: page sizes and the mapping of
// paper millimetres to points, what is drawn and how, Japanese texts found
// again by pdftotext, sizes libharu refuses, and the message of a file that
// cannot be written.

#include "PrintTestSupport.h"
#include "common/HostileFigures.h"
#include "common/PrintedSheet.h"
#include "core/Settings.h"
#include "core/model/ElementStore.h"
#include "core/model/SymbolFile.h"
#include "files/import/CadImport.h"
#include "files/DxfImport.h"
#include "files/viewer/CADPanel.h"
#include "output/pdf/PdfExport.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace korvo {
namespace {

constexpr double kPi = std::numbers::pi;

struct Stroke {
  double x1, y1, x2, y2;
  double Length() const { return std::hypot(x2 - x1, y2 - y1); }
};

// Whether the page is dark about the point at (x, y) mm.
struct Probe {
  double x, y;
  bool dark;
};

// What a page's content stream holds, read back from qpdf's plain form.
struct PageContent {
  double width = 0, height = 0;
  std::vector<Stroke> lines;  // "m" then "l"
  int curves = 0;             // "c": arcs and circles
  int texts = 0;              // "Tj"
  std::vector<std::string> dashes, textMatrices, fontSizes;
};

class PdfExportTest : public test::PrintFixture {
 protected:
  void SetUp() override {
    PrintFixture::SetUp();
    dialog_seam::SetTestMode(true);
    dialog_seam::Clear();
    if (QStandardPaths::findExecutable("qpdf").isEmpty() || QStandardPaths::findExecutable("pdftotext").isEmpty())
      KORVO_MISSING("qpdf and poppler-utils are needed");
  }
  void TearDown() override {
    dialog_seam::Clear();
    PrintFixture::TearDown();
  }

  static std::string Run(const QString& program, const QStringList& args, int* code = nullptr) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(test::kPatienceMs)) << program.toStdString();
    if (code) *code = p.exitCode();
    return (p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
  }
  // Exports to name; qpdf --check must pass.
  std::string Export(const std::string& name) {
    const std::string path = Path(name);
    EXPECT_TRUE(ExportPdf(w.get(), path));
    int code = -1;
    const std::string check = Run("qpdf", {"--check", QString::fromStdString(path)}, &code);
    EXPECT_EQ(code, 0) << check;
    return path;
  }
  PageContent Read(const std::string& path) {
    const std::string plain = path + ".qdf";
    Run("qpdf", {"--qdf", "--object-streams=disable", QString::fromStdString(path), QString::fromStdString(plain)});
    const std::string text = ReadFile(plain.substr(Path("").size()));
    PageContent c;
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(/MediaBox \[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])")))
      c.width = std::stod(m[1]), c.height = std::stod(m[2]);
    // One operator a line, its operands before it.
    double mx = 0, my = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t blank = line.rfind(' ');
      const std::string name = blank == std::string::npos ? line : line.substr(blank + 1);
      const std::string args = blank == std::string::npos ? "" : line.substr(0, blank);
      double a = 0, b = 0;
      std::sscanf(args.c_str(), "%lf %lf", &a, &b);
      if (name == "m") mx = a, my = b;
      else if (name == "l") c.lines.push_back({mx, my, a, b});
      else if (name == "c") ++c.curves;
      else if (name == "d") c.dashes.push_back(args);
      else if (name == "Tj") ++c.texts;
      else if (name == "Tm") c.textMatrices.push_back(args);
      else if (name == "Tf") c.fontSizes.push_back(args);
    }
    return c;
  }
  // The page rendered by poppler at a point a pixel.
  QImage RenderAt72(const std::string& pdf, const char* name) {
    Run("pdftoppm", {"-r", "72", "-gray", "-png", "-singlefile", QString::fromStdString(pdf),
                     QString::fromStdString(Path(name))});
    return QImage(QString::fromStdString(Path(std::string(name) + ".png")));
  }
  // The darkest pixel within a pixel of the point at (x, y) mm.
  static int Darkest(const QImage& page, double x, double y) {
    const int px = int(std::lround(x * 72 / 25.4)), py = page.height() - int(std::lround(y * 72 / 25.4));
    int least = 255;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) least = std::min(least, qGray(page.pixel(px + dx, py + dy)));
    return least;
  }
  // The page's content streams as qpdf decodes them, in the order of its /Contents.
  static std::vector<std::string> PageStreams(const std::string& pdf) {
    QProcess p;
    p.start("qpdf", {"--json=2", "--json-key=pages", "--json-key=qpdf", "--json-stream-data=inline",
                     "--decode-level=generalized", QString::fromStdString(pdf)});
    EXPECT_TRUE(p.waitForFinished(30000));
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonObject objects = root["qpdf"].toArray().at(1).toObject();
    std::vector<std::string> streams;
    for (const QJsonValue ref : root["pages"].toArray().at(0).toObject()["contents"].toArray()) {
      const QJsonObject stream = objects["obj:" + ref.toString()].toObject()["stream"].toObject();
      streams.push_back(QByteArray::fromBase64(stream["data"].toString().toLatin1()).toStdString());
    }
    return streams;
  }
  void Note(const char* utf8, double x, double y, double size) {
    ElementData r{};
    r.SetFloat(0, float(x)), r.SetFloat(1, float(y)), r.SetFloat(2, 0), r.SetFloat(3, float(size));
    r.SetInt(4, AddPoolText(w.get(), ToSjis(QString::fromUtf8(utf8))));
    AppendNote(w.get(), false, ekNote, r);
  }
};

// Page sizes and the mapping by paper: A0-A2 reduced onto A3 by their long
// side, A3 and A4 at full size, in either direction.
TEST_F(PdfExportTest, PageSizesAndScale) {
  struct Case {
    std::uint8_t paper, orientation;
    double drawScale;
    Stroke line;          // in drawing units
    double width, height; // of the PDF page
    Stroke expected;      // in points
    double tolerance = 0.01;
  } cases[] = {
      {paA3, orLandscape, 1, {0, 0, 100, 0}, 1190.55, 841.89, {0, 0, 283.46, 0}},
      {paA3, orLandscape, 1, {0, 0, 420, 297}, 1190.55, 841.89, {0, 0, 1190.55, 841.89}},
      // A2's short side is a little shorter than A3's, reduced.
      {paA2, orLandscape, 1, {0, 0, 594, 420}, 1190.55, 841.89, {0, 0, 1190.55, 841.89}, 0.1},
      {paA0, orLandscape, 0.5, {0, 0, 2378, 0}, 1190.55, 841.89, {0, 0, 1190.55, 0}},
      {paA4, orPortrait, 1, {10, 10, 110, 10}, 595.28, 841.89, {28.35, 28.35, 311.81, 28.35}},
      {paA3, orPortrait, 2, {0, 0, 50, 0}, 841.89, 1190.55, {0, 0, 283.46, 0}},
      // Far beyond what libharu writes: cut, in its own direction.
      {paA3, orLandscape, 1, {10, 10, 1e6, 10}, 1190.55, 841.89, {28.35, 28.35, 32000, 28.35}},
  };
  for (const Case& c : cases) {
    w->ElementCount = 0;
    w->Pages[0].Paper = c.paper;
    w->Pages[0].Orientation = c.orientation;
    w->Pages[0].DrawScale = c.drawScale;
    AppendLine(w.get(), false, c.line.x1, c.line.y1, c.line.x2, c.line.y2);
    const PageContent p = Read(Export("P.pdf"));
    SCOPED_TRACE(int(c.paper) * 10 + c.orientation);
    EXPECT_NEAR(p.width, c.width, 0.01);
    EXPECT_NEAR(p.height, c.height, 0.01);
    ASSERT_EQ(p.lines.size(), 1u);
    EXPECT_NEAR(p.lines[0].x1, c.expected.x1, c.tolerance);
    EXPECT_NEAR(p.lines[0].y1, c.expected.y1, c.tolerance);
    EXPECT_NEAR(p.lines[0].x2, c.expected.x2, c.tolerance);
    EXPECT_NEAR(p.lines[0].y2, c.expected.y2, c.tolerance);
  }
}

// What is drawn: by page, kind and line type, with dash patterns set anew in
// every export and widths by the thick flag.
TEST_F(PdfExportTest, WhatIsDrawn) {
  w->Pages[0].Paper = paA3;
  w->PageUsed[1] = 1, w->PageShown[1] = 0;
  w->PageUsed[2] = 1, w->PageShown[2] = 1;
  auto on = [&](std::int32_t i, int page) { w->ElementHeaders[i].SetPage(std::uint8_t(page)); };
  auto type = [&](std::int32_t i, int t) { w->ElementHeaders[i].SetLineType(std::uint8_t(t)); };

  type(AppendLine(w.get(), false, 10, 10, 100, 10), ltDashed);
  on(AppendLine(w.get(), false, 10, 20, 100, 20), 1);  // hidden page
  on(AppendLine(w.get(), false, 10, 30, 100, 30), 2);  // shown page
  type(AppendLine(w.get(), false, 10, 40, 100, 40), ltConstruction);
  AppendLine(w.get(), false, 10, 50, 10.03, 50);  // 0.085 points
  AppendPoint(w.get(), false, 50, 50);
  const EllipseValues e{200, 100, 0, 20, 10, 0, 2 * kPi};
  type(AppendEllipse(w.get(), false, e), ltConstruction);  // 72 chords, solid
  // A bent arrow: its head and two shaft strokes.
  ElementData bent{};
  const float v[6] = {300, 100, 300, 150, 250, 120};
  for (int i = 0; i < 6; ++i) bent.SetFloat(i, v[i]);
  AppendNote(w.get(), false, ekArrow2, bent);
  // A symbol part of the thick line type: solid and thin.
  SymbolPart thick{spLine, ltThick, 1, {0, 0, 10, 0, 0}};
  WriteFile("SYMBOL/T.KVS", EncodeSymbolFile({thick}));
  AppendSymbol(w.get(), false, "T.KVS", 50, 200, 0, 1);
  AppendSymbol(w.get(), false, "NONE.KVS", 50, 220, 0, 1);  // nothing, not even its name
  // A curve of more than the 200 points the screen draws: whole, as the one
  // line its straight chords run along.
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i < 250; ++i) points.push_back({10.0f + float(i), 250.0f});
  test::AppendCurveChain(w.get(), points);

  for (int run = 0; run < 2; ++run) {
    const PageContent p = Read(Export("W.pdf"));
    ASSERT_EQ(p.lines.size(), 1u + 1u + 72u + 4u + 1u + 1u) << run;
    EXPECT_EQ(std::count_if(p.lines.begin(), p.lines.end(),
                            [](const Stroke& l) {
                              return std::fabs(l.x1 - 10 / 0.352778) < 0.01 && std::fabs(l.x2 - 259 / 0.352778) < 0.01;
                            }),
              1)
        << run;
    EXPECT_EQ(p.texts, 0) << run;
    ASSERT_GE(p.dashes.size(), 2u) << run;
    EXPECT_EQ(p.dashes[0], "[7 3 ] 0") << run;  // the first line of every export
    EXPECT_EQ(p.dashes[1], "[] 0") << run;
  }
}

// Notes and dimension texts in Japanese come back through pdftotext; half-width
// letters come out full width.
TEST_F(PdfExportTest, JapaneseTextsAreFoundAgain) {
  w->Pages[0].Paper = paA3;
  Note("部品図 ねじ", 20, 200, 5);
  Note("A-10", 20, 150, 5);
  ElementData dim{};
  const float v[8] = {150, 60, 100, 50, 200, 50, 0, 1};
  for (int i = 0; i < 8; ++i) dim.SetFloat(i, v[i]);
  dim.SetInt(10, AddPoolText(w.get(), ToSjis(QString::fromUtf8("１００キリ"))));
  dim.SetInt(11, -1), dim.SetInt(12, -1);
  AppendDimension(w.get(), false, ekDimLinear, dim);
  const std::string path = Export("J.pdf");
  const QString text = QString::fromStdString(Run("pdftotext", {QString::fromStdString(path), "-"}));
  EXPECT_TRUE(text.contains(QString::fromUtf8("部品図"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("ねじ"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("Ａ\u2212１０"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("１００キリ"))) << text.toStdString();
}

// Sweeps and sizes libharu refuses still give a valid file: a whole turn in
// two halves, a zero sweep and a zero radius left out, a text above 600
// points kept at its size by the text matrix, a text of no size left out.
TEST_F(PdfExportTest, SizesLibharuRefuses) {
  w->Pages[0].Paper = paA3;
  // Stored as damaged files may hold them.
  auto arc = [&](double r, double start, double end) {
    ElementData& d = w->ElementRecords[AppendArc(w.get(), false, 100, 100, 1, 0, 1)];
    d.SetDouble(2, r), d.SetDouble(3, start), d.SetDouble(4, end);
  };
  arc(20, 0, 2 * kPi);
  arc(20, 1, 1);
  arc(20, 0, 7 * kPi);
  arc(0, 0, kPi / 2);
  Note("大", 20, 20, 300);  // 850 points
  Note("無", 20, 20, 0);
  Note("無", 20, 20, -2);
  const PageContent p = Read(Export("S.pdf"));
  EXPECT_EQ(p.curves, 4 + 4);  // libharu draws each quarter as one curve
  ASSERT_EQ(p.texts, 1);
  ASSERT_EQ(p.fontSizes.size(), 1u);
  EXPECT_EQ(p.fontSizes[0].substr(p.fontSizes[0].find(' ') + 1), "600");
  double a = 0;
  std::sscanf(p.textMatrices[0].c_str(), "%lf", &a);
  EXPECT_NEAR(a * 600, 300 / (25.4 / 72), 0.1);
}

// Figures of damaged drawings: nothing but numbers readers take reaches the
// page (PDF readers need take no more than +-32767, and no NaN), qpdf passes
// the file and poppler draws it without a complaint; the sheet's own line is
// still drawn.
TEST_F(PdfExportTest, HostileFiguresLeaveOnlyNumbersReadersTake) {
  w->Pages[0].Paper = paA3;
  AppendLine(w.get(), false, 20, 20, 120, 20);
  static const std::regex token(R"(<[0-9A-F]*>|[^\s\[\]<>]+)");
  static const std::regex number(R"(-?[0-9]+(\.[0-9]+)?)");
  static const std::set<std::string> operators = {"m", "l", "c", "S", "w", "d", "BT", "Tf", "Tm", "Tj", "ET"};
  for (const test::HostileFigure& row : test::kHostileFigures) {
    SCOPED_TRACE(row.what);
    for (std::int32_t i = 1; i < w->ElementCount; ++i) w->ElementStates[i] |= esDeleted;
    ASSERT_GE(test::AppendHostileFigure(w.get(), row), 0);
    const std::string path = Export("H.pdf");
    const PageContent p = Read(path);
    ASSERT_FALSE(p.lines.empty());
    EXPECT_NEAR(p.lines[0].Length(), 100 / (25.4 / 72), 0.01);
    const std::string qdf = ReadFile("H.pdf.qdf");
    const std::size_t from = qdf.find("stream\n", qdf.find("%% Contents for page 1"));
    ASSERT_NE(from, std::string::npos);
    const std::string content = qdf.substr(from + 7, qdf.find("endstream", from) - from - 7);
    for (auto it = std::sregex_iterator(content.begin(), content.end(), token); it != std::sregex_iterator(); ++it) {
      const std::string t = it->str();
      if (t.front() == '<' || t.front() == '/' || operators.count(t)) continue;
      ASSERT_TRUE(std::regex_match(t, number)) << "not a number: " << t;
      EXPECT_LE(std::fabs(std::stod(t)), 32767) << t;
    }
    int code = -1;
    const std::string errors = Run("pdftoppm", {"-r", "9", "-png", QString::fromStdString(path),
                                                QString::fromStdString(Path("H"))}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(errors, "");
  }
}

// The page rendered by poppler at a point a pixel: strokes of changing pens
// around a text, a circle and a quarter arc are dark where they were drawn
// and nowhere else.
TEST_F(PdfExportTest, StrokesLandWhereDrawn) {
  if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) KORVO_MISSING("pdftoppm is needed");
  w->Pages[0].Paper = paA3;
  AppendLine(w.get(), false, 20, 20, 120, 20);
  w->ElementHeaders[AppendLine(w.get(), false, 20, 40, 120, 40)].SetLineType(ltDashed);
  w->ElementHeaders[AppendLine(w.get(), false, 20, 60, 120, 60)].SetThick(true);
  Note("図", 20, 80, 5);
  AppendCircle(w.get(), false, 200, 150, 40);
  AppendArc(w.get(), false, 300, 150, 30, 0, kPi / 2);
  const QImage page = RenderAt72(Export("R.pdf"), "R");
  ASSERT_FALSE(page.isNull());
  const Probe probes[] = {
      {70, 20, true},   {125, 20, false}, {20.5, 40, true}, {70, 60, true}, {125, 60, false},
      {200, 150, false},
      {240, 150, true}, {200, 190, true}, {160, 150, true}, {200, 110, true},
      {200 + 40 * std::cos(kPi / 4), 150 + 40 * std::sin(kPi / 4), true},
      {200 + 40 * std::cos(5 * kPi / 4), 150 + 40 * std::sin(5 * kPi / 4), true},
      {300 + 30 * std::cos(kPi / 4), 150 + 30 * std::sin(kPi / 4), true},
      {300 + 30 * std::cos(5 * kPi / 4), 150 + 30 * std::sin(5 * kPi / 4), false},
      {300 + 25 * std::cos(kPi / 4), 150 + 25 * std::sin(kPi / 4), false},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(Darkest(page, p.x, p.y) < 160, p.dark) << p.x << ", " << p.y << ": " << Darkest(page, p.x, p.y);
}

// Circles and arcs beyond the numbers readers take are cut into chords only
// where they can reach the page: circles passing the page within those
// numbers (once cut into chords all along their part there) leave a few
// chords each, and a far circle and far arcs crossing the page are drawn
// where they cross and end where they end.
TEST_F(PdfExportTest, FarFiguresAreChordedWhereTheyCanReachThePage) {
  if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) KORVO_MISSING("pdftoppm is needed");
  w->Pages[0].Paper = paA3;
  // Rims 3 to 5 m above the page, 100 m and more from their centres.
  constexpr int kPassing = 20;
  for (int i = 0; i < kPassing; ++i) AppendCircle(w.get(), false, 210, -1e5, 1e5 + 3000 + 100 * i);
  EXPECT_LE(Read(Export("P.pdf")).lines.size(), 8u * kPassing);

  // A rim across the page at y = 150, a far arc across it at x = 200, and
  // one ending on it, from y = 100 to about y = 200.
  AppendCircle(w.get(), false, 210, -1e7, 1e7 + 150);
  AppendArc(w.get(), false, -1e6, 150, 1e6 + 200, -0.01, 0.01);
  AppendArc(w.get(), false, -1e6, 100, 1e6 + 300, 0, 1e-4);
  const std::string pdf = Export("F.pdf");
  EXPECT_LE(Read(pdf).lines.size(), 8u * kPassing + 30);
  const QImage page = RenderAt72(pdf, "F");
  ASSERT_FALSE(page.isNull());
  const Probe probes[] = {
      {20, 150, true},  {210, 150, true},  {400, 150, true},  {210, 145, false}, {210, 155, false},
      {200, 20, true},  {200, 280, true},  {195, 80, false},  {205, 80, false},
      {300, 110, true}, {300, 190, true},  {300, 90, false},  {300, 210, false}, {100, 250, false},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(Darkest(page, p.x, p.y) < 160, p.dark) << p.x << ", " << p.y << ": " << Darkest(page, p.x, p.y);
}

// A dense curve prints whole: its chords shorter than a tenth of a point are
// joined with their neighbours, not dropped one by one. The ink of the PDF,
// of the image print and of the print's traced path (the preview's and the
// printer's) lies within 2 px of each other at 200 dpi, both ways.
class DenseCurvesTest : public PdfExportTest {
 protected:
  static constexpr double kDpi = 200;
  static constexpr int kWidth = 2339, kHeight = 1654;  // A4 landscape at 200 dpi

  // The print of page 0 on an image (traced: through a picture, as the
  // preview and the printer take it).
  QImage Print(bool traced) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPicture picture;
    test::PrintSheet(w.get(), traced ? static_cast<QPaintDevice*>(&picture) : &image, kDpi / 254);
    if (traced) {
      QPainter onto(&image);
      onto.drawPicture(0, 0, picture);
    }
    return image;
  }
  // The share of a's inked pixels that have ink of b within 2 px.
  static double Covered(const QImage& a, const QImage& b, int& inked) {
    auto ink = [](const QImage& image, int x, int y) {
      return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 192;
    };
    int near = 0;
    inked = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        if (!ink(a, x, y)) continue;
        ++inked;
        bool found = false;
        for (int dy = -2; dy <= 2 && !found; ++dy)
          for (int dx = -2; dx <= 2 && !found; ++dx) found = ink(b, x + dx, y + dy);
        near += found;
      }
    return inked ? double(near) / inked : 0;
  }
  void ExpectWhole(const char* what) {
    SCOPED_TRACE(what);
    Run("pdftoppm", {"-r", "200", "-gray", "-png", "-singlefile", QString::fromStdString(Export("D.pdf")),
                     QString::fromStdString(Path("D"))});
    const QImage pdf(QString::fromStdString(Path("D.png")));
    ASSERT_EQ(pdf.size(), QSize(kWidth, kHeight));
    const QImage image = Print(false), traced = Print(true);
    const std::pair<const char*, const QImage*> pairs[] = {{"image print", &image}, {"traced print", &traced}};
    for (const auto& [name, print] : pairs) {
      int printInk = 0, pdfInk = 0;
      EXPECT_GE(Covered(*print, pdf, printInk), 0.99) << name << " ink missing from the PDF";
      EXPECT_GE(Covered(pdf, *print, pdfInk), 0.99) << "PDF ink missing from the " << name;
      EXPECT_GT(printInk, 30) << name;
    }
  }
};

TEST_F(DenseCurvesTest, ACurveOf200PointsIn5mmPrintsWhole) {
  if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) KORVO_MISSING("pdftoppm is needed");
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i < 200; ++i) {
    const double t = i / 199.0;
    points.emplace_back(float(100 + 5 * t), float(100 + 0.8 * std::sin(4 * kPi * t)));
  }
  test::AppendCurveChain(w.get(), points);
  ExpectWhole("200 points");
}

// Three splines of 30 mm, one of control points and two of fit points, as
// each DXF import brings them in.
TEST_F(DenseCurvesTest, ThreeSplinesPrintWholeFromEitherImport) {
  if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) KORVO_MISSING("pdftoppm is needed");
  const std::string dxf = Path("SPLINES.dxf");
  int code = 0;
  const std::optional<std::string> made = test::RunTool(
      test::SystemPython3(),
      {"-c",
       "import ezdxf, sys\n"
       "doc = ezdxf.new('R2000'); msp = doc.modelspace()\n"
       "msp.add_open_spline([(20, 20), (30, 40), (40, 0), (50, 20)], degree=3)\n"
       "msp.add_spline([(20, 60), (27, 70), (35, 55), (42, 68), (50, 60)])\n"
       "s = msp.add_spline([(20, 100), (30, 110), (40, 95), (50, 105)])\n"
       "s.dxf.start_tangent = (0, 1, 0); s.dxf.end_tangent = (1, -1, 0)\n"
       "doc.saveas(sys.argv[1])\n",
       QString::fromStdString(dxf)},
      code);
  if (!made || code != 0) KORVO_MISSING("python3 with ezdxf is needed");
  const PageRecord page = w->Pages[0];
  for (const bool viewer : {true, false}) {
    Roomier(20000);
    if (viewer) {
      TCADPanel panel;
      std::string error;
      panel.ReadDXF(dxf, error);
      ASSERT_EQ(error, "");
      ASSERT_TRUE(ConvertPanelRecords(w.get(), panel, false));
    } else {
      ASSERT_TRUE(ImportCadInto(w.get(), dxf, false).read);
    }
    ASSERT_GT(w->ElementCount, 2);
    // An import sets its page up as a new drawing's: the fixture's sheet again.
    w->Pages[0] = page;
    ExpectWhole(viewer ? "DXF読込み" : "DXF救済読込み");
  }
}

// A page whose content passes a piece (a megabyte) goes out as an array of
// streams, each ending between whole paths and text objects: decoded and put
// together they are the content one stream held before, and the spill beside
// the output leaves nothing behind.
TEST_F(PdfExportTest, ALargePageGoesOutInPiecesWithTheContentOfOne) {
  w->Pages[0].Paper = paA3;
  TextPoolCapacity = 300;
  Roomier(21000);
  for (int i = 0; i < 10000; ++i) {
    const double x = 10 + i % 90 * 4.4, y = 10 + i / 90 * 2.5;
    AppendCircle(w.get(), false, x, y, 1.2);
    AppendLine(w.get(), false, x - 1, y, x + 1, y + 0.5);
    if (i % 50 == 0) Note("部品A-1", x, y, 2);
  }
  const std::vector<std::string> pieces = PageStreams(Export("L.pdf"));
  ASSERT_GE(pieces.size(), 2u);
  std::string content;
  for (const std::string& piece : pieces) {
    EXPECT_TRUE(piece.ends_with("S\n") || piece.ends_with("ET\n")) << piece.substr(std::max<std::size_t>(piece.size(), 40) - 40);
    content += piece;
  }
  EXPECT_EQ(test::Digest(content), "9c38cfa268363d8f");
  EXPECT_EQ(QDir(QString::fromStdString(Path(""))).entryList({"L.pdf*"}, QDir::Files | QDir::Hidden),
            QStringList{"L.pdf"});
}

TEST_F(PdfExportTest, AFileThatCannotBeWrittenIsReported) {
  WriteFile("FILE", "x");
  const struct {
    const char* path;
    int error;
  } cases[] = {{"FILE/X.pdf", ENOTDIR}, {"NOFOLDER/X.pdf", ENOENT}};
  for (const auto& c : cases) {
    dialog_seam::Clear();
    EXPECT_FALSE(ExportPdf(w.get(), Path(c.path)));
    ASSERT_EQ(dialog_seam::Shown().size(), 1u);
    const QString reason = QString::fromLocal8Bit(std::strerror(c.error));
    EXPECT_EQ(dialog_seam::Shown()[0].text.toStdString(),
              Path(c.path) + " に書き込めません。\n(" + reason.toStdString() + ")");
  }
}

// When writing fails (here past a file size the process may not exceed, as
// where the file system fills), the message names the output and the
// system's reason, whichever write failed first: the spill's (which has no
// name), the output's amid the document or at its end behind a spill, or the
// output's where the page needed none. None leaves a file behind, and none
// is taken for written.
TEST_F(PdfExportTest, WriteFailuresNameTheOutputAndTheirReason) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("OUT"))));
  const std::string path = Path("OUT/L.pdf");
  const auto left = [&] {
    return QDir(QString::fromStdString(Path("OUT"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
  };
  const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
  const QString told = QString::fromStdString(path) + QString::fromUtf8(" に書き込めません。\n(%1)").arg(reason);
  w->Pages[0].Paper = paA3;
  const struct {
    const char* what;
    int circles;
    std::int64_t spare;  // the limit: bytes below the whole file, or with spare < 0 the limit itself
  } cases[] = {
      {"the spill fails", 10000, -1000},
      {"the output fails behind the spill", 6000, 20000},
      {"the output fails at its end", 6000, 100},
      {"no spill, the output fails", 10, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Roomier(21000);
    for (int i = 0; i < c.circles; ++i) {
      const double x = 10 + i % 90 * 4.4, y = 10 + i / 90 * 2.5;
      AppendCircle(w.get(), false, x, y, 1.2);
      AppendLine(w.get(), false, x - 1, y, x + 1, y + 0.5);
    }
    unsigned long error = 0;
    const std::optional<std::string> bytes = PdfDocumentBytes(w.get(), error);
    ASSERT_TRUE(bytes);
    const std::int64_t size = std::int64_t(bytes->size());
    dialog_seam::Clear();
    const bool written =
        test::UnderFileSizeLimit(c.spare < 0 ? -c.spare : size - c.spare, [&] { return ExportPdf(w.get(), path); });
    EXPECT_FALSE(written);
    ASSERT_EQ(dialog_seam::Shown().size(), 1u);
    EXPECT_EQ(dialog_seam::Shown()[0].text.toStdString(), told.toStdString());
    EXPECT_EQ(left(), QStringList());
  }
  ASSERT_TRUE(ExportPdf(w.get(), path));
  EXPECT_EQ(left(), QStringList("L.pdf"));
}

}  // namespace
}  // namespace korvo
