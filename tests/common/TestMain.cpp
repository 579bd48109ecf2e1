// Test main shared by every suite: a real application object under the offscreen
// platform, numbers in the "C" locale, and the dialog layer in test mode so that
// queued answers stand in for the person at the keyboard.

#include "platform/Dialogs.h"

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  korvo::dialog_seam::SetTestMode(true);
  return RUN_ALL_TESTS();
}
