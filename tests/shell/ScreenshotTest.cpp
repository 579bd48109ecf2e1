// A picture of the main window with a drawing, taken from a real X server
// (Xvfb) and kept in the build tree as an artefact of the test run. It is not
// compared with anything; it shows what the program looks like.

#include "ShellFixture.h"
#include "core/model/ElementStore.h"
#include "core/view/Repaint.h"
#include "core/view/ViewFit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <cstdlib>

namespace korvo::test {
namespace {

constexpr const char* kTargetVariable = "KORVO_SCREENSHOT_PNG";

using ScreenshotTest = ShellTest;

// Runs inside Xvfb only: draws and saves the picture.
TEST_F(ScreenshotTest, MainWindowUnderX) {
  const char* target = std::getenv(kTargetVariable);
  if (!target || QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "runs only under Xvfb";
  TKorvoForm* f = Open();
  f->resize(1280, 800);
  f->FileNewItem->trigger();
  TChildForm* w = f->ActiveDrawing();
  ASSERT_NE(w, nullptr);
  w->parentWidget()->showMaximized();
  // A flange: outline, bolt circle and centre lines.
  AppendLine(w, false, 60, 60, 360, 60);
  AppendLine(w, false, 360, 60, 360, 240);
  AppendLine(w, false, 360, 240, 60, 240);
  AppendLine(w, false, 60, 240, 60, 60);
  AppendCircle(w, false, 210, 150, 70);
  AppendCircle(w, false, 210, 150, 30);
  for (int k = 0; k < 6; ++k) {
    double a = k * 3.14159265358979 / 3;
    AppendCircle(w, false, 210 + 50 * std::cos(a), 150 + 50 * std::sin(a), 6);
  }
  CurrentLineType = 3;
  AppendLine(w, false, 120, 150, 300, 150);
  AppendLine(w, false, 210, 60, 210, 240);
  CurrentLineType = 0;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  FitPaperView(w);
  RepaintDrawing(w, false);
  while (t.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

  QImage shot = f->windowHandle()->screen()->grabWindow(f->winId()).toImage();
  if (shot.isNull()) shot = f->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromLocal8Bit(target)).absolutePath()));
  ASSERT_TRUE(shot.save(QString::fromLocal8Bit(target), "PNG"));
}

// Runs inside Xvfb only: the program started with a drawing as its argument,
// shown as it comes up, without any repaint asked for.
TEST_F(ScreenshotTest, OpenedByArgumentUnderX) {
  const char* target = std::getenv(kTargetVariable);
  if (!target || QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "runs only under Xvfb";
  const std::string path = Path("FLANGE.DG4");
  std::vector<std::array<double, 4>> lines = {{60, 60, 360, 60}, {360, 60, 360, 240}, {360, 240, 60, 240},
                                              {60, 240, 60, 60}, {120, 150, 300, 150}, {210, 60, 210, 240}};
  for (int k = 0; k < 12; ++k) {
    const double a = k * 3.14159265358979 / 6, b = (k + 1) * 3.14159265358979 / 6;
    lines.push_back({210 + 70 * std::cos(a), 150 + 70 * std::sin(a), 210 + 70 * std::cos(b), 150 + 70 * std::sin(b)});
  }
  WriteDrawing(path, lines);
  TKorvoForm* f = Open(QString::fromStdString(path));
  ASSERT_EQ(f->DrawingCount(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return BufferShowsLine(f->ActiveDrawing(), 60, 60, 360, 60); }, kPatienceMs));

  QImage shot = f->windowHandle()->screen()->grabWindow(f->winId()).toImage();
  if (shot.isNull()) shot = f->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromLocal8Bit(target)).absolutePath()));
  ASSERT_TRUE(shot.save(QString::fromLocal8Bit(target), "PNG"));
}

// Runs one of the tests above under Xvfb, when xvfb-run is there, and keeps
// its picture under build/screenshots.
void ShootUnderX(const char* innerTest, const char* file) {
  if (std::getenv(kTargetVariable)) GTEST_SKIP() << "the inner run";
  QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
  if (xvfb.isEmpty()) KORVO_MISSING("xvfb-run is not installed");
  QString png = QCoreApplication::applicationDirPath() + "/../screenshots/" + QString::fromLatin1(file);
  QFile::remove(png);
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kTargetVariable), png);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1400x900x24"),
                   QCoreApplication::applicationFilePath(),
                   QStringLiteral("--gtest_filter=ScreenshotTest.") + QString::fromLatin1(innerTest)});
  ASSERT_TRUE(run.waitForStarted(10000));
  ASSERT_TRUE(run.waitForFinished(2 * kPatienceMs));
  QByteArray output = run.readAll();
  ASSERT_EQ(run.exitCode(), 0) << output.constData();
  QImage image(png);
  ASSERT_FALSE(image.isNull()) << output.constData();
  EXPECT_GE(image.width(), 800);
  ::testing::Test::RecordProperty("screenshot", QDir(png).absolutePath().toStdString());
}

TEST(Screenshot, MainWindowWithADrawing) { ShootUnderX("MainWindowUnderX", "main-window.png"); }

TEST(Screenshot, DrawingOpenedByItsArgument) { ShootUnderX("OpenedByArgumentUnderX", "opened-by-argument.png"); }

}  // namespace
}  // namespace korvo::test
