#pragma once
// The application object both the window and a conversion run under.

#include <QApplication>
#include <QString>

#include <exception>

namespace korvo {

// The application object: an exception that escapes an event handler is
// shown in a message box and the program goes on.
class KorvoApplication : public QApplication {
 public:
  KorvoApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// An exception's message as the user reads it: an allocation that failed is
// said in the program's words, not the library's.
QString ExceptionMessage(const std::exception& e);

// Shows an exception's message in the program's message box.
void ShowExceptionBox(const QString& message);

}  // namespace korvo
