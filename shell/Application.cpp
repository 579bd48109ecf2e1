#include "shell/Application.h"

#include "platform/Dialogs.h"

#include <exception>

namespace korvo {

KorvoApplication::KorvoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KorvoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowExceptionBox(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowExceptionBox(QString());
  }
  return false;
}

void ShowExceptionBox(const QString& message) {
  MessageBox(message, QStringLiteral("KORVO6"), MsgIcon::Error, MsgButtons::Ok);
}

}  // namespace korvo
