#include "shell/WindowStart.h"

#include "platform/Dialogs.h"
#include "shell/Application.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace korvo {

namespace {

// The folder of this program's own file, from the kernel rather than from
// argv[0], which the caller chooses; empty when it cannot be told.
std::string OwnFolder() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || std::size_t(n) >= path.size()) return {};
  path.resize(std::size_t(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

int StartWindowProgram(int argc, char** argv) {
  const std::string folder = OwnFolder();
  const std::string window = folder + kWindowProgram;
  if (!folder.empty()) {
    std::vector<char*> arguments(argv, argv + argc);
    if (arguments.empty()) arguments.push_back(nullptr);
    arguments[0] = const_cast<char*>(window.c_str());
    arguments.push_back(nullptr);
    ::execv(window.c_str(), arguments.data());
  }
  const int error = folder.empty() ? ENOENT : errno;
  const QString text = QString::fromUtf8("%1 を起動できないため、ウィンドウを開けません (%2)。")
                           .arg(QString::fromStdString(window), QString::fromLocal8Bit(std::strerror(error)));
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  KorvoApplication app(argc, argv);
  MessageBox(text, QStringLiteral("KORVO6"), MsgIcon::Error, MsgButtons::Ok);
  return 1;
}

}  // namespace korvo
