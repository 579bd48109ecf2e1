#include "common/TestSupport.h"

#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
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

}  // namespace korvo::test
