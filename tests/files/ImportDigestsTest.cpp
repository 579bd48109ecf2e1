// Files that import well import the same: every DXF fixture of tests/data and
// a sample of librecad-data (each chosen for a kind the imports bring), read by
// both DXF imports with layers to pages, written as drawing files whose bytes
// must hash as tests/data/import_digests.txt records. A change that mends an
// import changes some digests on purpose; KORVO_UPDATE_DIGESTS=1 rewrites the
// record, whose diff then shows which files the mend touched.

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "files/DrawingFile.h"
#include "files/import/CadImport.h"
#include "files/DxfImport.h"
#include "files/viewer/CADPanel.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace korvo {
namespace {

constexpr char kLibrecad[] = "/usr/share/librecad/library/";
// The files of librecad-data that the recall sample judges (tests/files/dxf_recall_sample.py).
const char* const kLibrecadSample[] = {
    "plan/architect/Table-coffee-E.dxf", "elektro/grounding/gr1.dxf",
    "elektro/motor/gen1.dxf",            "plan/air_water/aw19.dxf",
    "elektro/grounding/point.dxf",       "plan/vegetation/v29.dxf",
    "misc/a3.dxf",                       "kinetics/kin39.dxf",
    "plan/air_water/aw21.dxf",           "elektro/opto/ve16.dxf",
    "elektro/electro-vacuum-iso/Valve-ECF80.dxf", "plan/architect/Complete-Lib-V.dxf",
    "block/blk1.dxf",                    "elektro/transformer/at2.dxf",
};

// FNV-1a of a file's bytes, in hexadecimal.
std::string Digest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::uint64_t h = 14695981039346656037ull;
  for (char c; in.get(c);) h = (h ^ std::uint8_t(c)) * 1099511628211ull;
  std::ostringstream out;
  out << std::hex << h;
  return out.str();
}

class ImportDigestsTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    test::SetImportDefaults(400000);
    TextPoolCapacity = 120000;
  }

  // The drawing file an import makes of the file, hashed.
  template <class Import>
  std::string Imported(const std::string& file, const char* name, Import import) {
    std::unique_ptr<TDrawing> d = test::EmptyDrawing();
    import(d.get(), file);
    const std::string out = Path(std::string(name) + ".DG4");
    EXPECT_TRUE(WriteDrawingFile(d.get(), out)) << file;
    return Digest(out);
  }

  std::string Digests(const std::string& file) {
    const std::string viewer = Imported(file, "VIEWER", [](TDrawing* d, const std::string& path) {
      TCADPanel panel;
      std::string error;
      panel.ReadDXF(path, error);
      ConvertPanelRecords(d, panel, true);
    });
    const std::string rescue = Imported(file, "RESCUE", [](TDrawing* d, const std::string& path) {
      ImportCadInto(d, path, true);
    });
    return viewer + " " + rescue;
  }
};

TEST_F(ImportDigestsTest, FixturesAndLibrecadSampleImportAsRecorded) {
  const QString data = QString::fromStdString(test::DataPath(""));
  std::vector<std::pair<std::string, std::string>> files;  // name in the record, path
  for (QDirIterator it(data, {"*.dxf"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString path = it.next();
    files.emplace_back(QDir(data).relativeFilePath(path).toStdString(), path.toStdString());
  }
  std::sort(files.begin(), files.end());
  const bool librecad = QFileInfo::exists(QString::fromLatin1(kLibrecad) + kLibrecadSample[0]);
  if (librecad)
    for (const char* name : kLibrecadSample) files.emplace_back(std::string("librecad/") + name, kLibrecad + std::string(name));

  const std::string record = test::DataPath("import_digests.txt");
  if (std::getenv("KORVO_UPDATE_DIGESTS")) {
    std::ofstream out(record, std::ios::binary);
    for (const auto& [name, path] : files) out << name << " " << Digests(path) << "\n";
    GTEST_SKIP() << "rewrote " << record;
  }
  std::map<std::string, std::string> recorded;
  std::ifstream in(record);
  for (std::string line; std::getline(in, line);) {
    const std::size_t space = line.find(' ');
    if (space != std::string::npos) recorded[line.substr(0, space)] = line.substr(space + 1);
  }
  ASSERT_FALSE(recorded.empty()) << record;
  for (const auto& [name, path] : files) {
    const auto it = recorded.find(name);
    ASSERT_NE(it, recorded.end()) << name << " has no digests: run with KORVO_UPDATE_DIGESTS=1";
    EXPECT_EQ(Digests(path), it->second) << name << " (viewer import, then rescue read)";
  }
  if (!librecad) KORVO_MISSING("librecad-data is not installed: only the fixtures were compared");
}

}  // namespace
}  // namespace korvo
