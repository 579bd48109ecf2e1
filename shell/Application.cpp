/*
 * Catches any exception thrown while an event is delivered, shows its message in an error box and
 * reports the event as unhandled, so the event loop keeps running.
 */
#include "shell/Application.h"

#include "platform/Dialogs.h"

#include <exception>
#include <new>

namespace korvo {

KorvoApplication::KorvoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KorvoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowExceptionBox(ExceptionMessage(e));
  } catch (...) {
    ShowExceptionBox(QString());
  }
  return false;
}

QString ExceptionMessage(const std::exception& e) {
  // A failed allocation shows kNoMemoryText; other messages are decoded from the local 8-bit
  // encoding.
  if (dynamic_cast<const std::bad_alloc*>(&e)) return QString::fromUtf8(kNoMemoryText);
  return QString::fromLocal8Bit(e.what());
}

void ShowExceptionBox(const QString& message) {
  MessageBox(message, QStringLiteral("KORVO6"), MsgIcon::Error, MsgButtons::Ok);
}

}  // namespace korvo
