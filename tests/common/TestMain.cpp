// Test main shared by every suite: a real application object under the offscreen
// platform, numbers in the "C" locale, and the dialog layer in test mode so that
// queued answers stand in for the person at the keyboard.

#include "platform/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // The offscreen screen is a common desktop's, 1920 x 1080, rather than the
  // platform's own 800 x 600, which the main window would not fit.
  QTemporaryDir screens;
  const QString config = screens.filePath("screens.json");
  QFile file(config);
  const bool written =
      file.open(QIODevice::WriteOnly) &&
      file.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                 R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") > 0;
  file.close();
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (written && (!platform || !std::strcmp(platform, "offscreen")))
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit().constData(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  korvo::dialog_seam::SetTestMode(true);
  return RUN_ALL_TESTS();
}
