#include "common/TestSupport.h"

#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <fstream>
#include <sstream>

namespace korvo::test {

void ProgramFolderTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  savedFolder_ = ProgramFolder;
  ProgramFolder = dir_.path().toStdString() + "/";
  dialog_seam::Clear();
}

void ProgramFolderTest::TearDown() {
  ProgramFolder = savedFolder_;
  dialog_seam::Clear();
}

std::string ProgramFolderTest::Path(const std::string& relative) const {
  return dir_.path().toStdString() + "/" + relative;
}

void ProgramFolderTest::WriteFile(const std::string& relative, const std::string& bytes) const {
  std::string path = Path(relative);
  QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ProgramFolderTest::ReadFile(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string DataPath(const std::string& name) { return std::string(KORVO_TEST_DATA) + "/" + name; }

const std::string& DwgCorpus() {
  static const std::string folder = [] {
    QDir up(KORVO_TEST_DATA "/../..");
    for (int level = 0; level < 3; ++level) {
      if (!up.cdUp()) break;
      if (up.exists("shared/fixtures/dwg")) return up.absoluteFilePath("shared/fixtures/dwg").toStdString();
    }
    return std::string();
  }();
  return folder;
}

std::string DwgUnready() {
  if (DwgCorpus().empty()) return "no DWG corpus in shared/fixtures/dwg up to three folders above the project";
  if (QStandardPaths::findExecutable("node").isEmpty()) return "no Node.js";
  if (!QFileInfo::exists(KORVO_TEST_DATA "/../../tools/dwgread/node_modules/@mlightcad/libredwg-web"))
    return "tools/dwgread/node_modules absent (scripts/setup not run)";
  return {};
}

}  // namespace korvo::test
