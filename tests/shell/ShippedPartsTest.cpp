// The title frames and symbols that ship: the first start of a fresh program
// folder puts them into the title and symbol folders, where the program's own
// readers take every one of them; a user's file of the same name stays.

#include "ShellFixture.h"
#include "core/Settings.h"
#include "core/model/ElementRecords.h"
#include "core/model/SymbolFile.h"
#include "core/model/TitleFrame.h"
#include "shell/ShippedParts.h"
#include "core/Helpers.h"
#include "core/model/ElementStore.h"
#include "files/DrawingFile.h"
#include "files/dxf/DxfWriter.h"
#include "files/exchange/Bmi.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <unistd.h>

namespace korvo::test {
namespace {

using ShippedPartsTest = ShellTest;

QStringList Files(const std::string& folder, const char* pattern) {
  return QDir(QString::fromStdString(folder)).entryList({QString::fromLatin1(pattern)}, QDir::Files, QDir::Name);
}

// The extent of a set of points and circles.
struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void Add(double x, double y, double r = 0) {
    x0 = std::min(x0, x - r), y0 = std::min(y0, y - r);
    x1 = std::max(x1, x + r), y1 = std::max(y1, y + r);
  }
};

TEST_F(ShippedPartsTest, FirstStartFillsTheFoldersWithPartsTheReadersTake) {
  Open();
  const QStringList frames = Files(TitleFolder, "*.WK4");
  EXPECT_GE(frames.size(), 6);
  // The paper each frame is for, from its name: A0-A4 landscape, "TATE" portrait.
  for (const QString& name : frames) {
    SCOPED_TRACE(name.toStdString());
    const std::optional<TitleFrame> frame = LoadTitleFrame(TitleFolder + "/" + name.toStdString());
    ASSERT_TRUE(frame);
    const int size = name.mid(1, 1).toInt();
    ASSERT_TRUE(name.startsWith('A') && size >= 0 && size <= 4);
    const double papers[5][2] = {{1189, 841}, {841, 594}, {594, 420}, {420, 297}, {297, 210}};
    double w = papers[size][0], h = papers[size][1];
    if (name.contains("TATE")) std::swap(w, h);
    Box box;
    int lines = 0, notes = 0;
    for (const TitleFrameItem& item : frame->items) {
      const double* v = item.v;
      switch (item.header.Kind()) {
        case ekLine: box.Add(v[0], v[1]), box.Add(v[2], v[3]), ++lines; break;
        case ekCircle:
        case ekArc: box.Add(v[0], v[1], v[2]); break;
        case ekNote:
          EXPECT_FALSE(item.text.empty());
          EXPECT_GT(v[3], 1.0);
          box.Add(v[0], v[1]), ++notes;
          break;
        default: ADD_FAILURE() << "kind " << int(item.header.Kind());
      }
    }
    EXPECT_GT(lines, 30);
    EXPECT_GT(notes, 20);  // zone letters and numbers, the title block's labels
    // On the paper, reaching from one trimmed edge to the other (the centring marks).
    EXPECT_GE(box.x0, 0);
    EXPECT_GE(box.y0, 0);
    EXPECT_LE(box.x1, w);
    EXPECT_LE(box.y1, h);
    EXPECT_LT(box.x0, 1);
    EXPECT_LT(box.y0, 1);
    EXPECT_GT(box.x1, w - 1);
    EXPECT_GT(box.y1, h - 1);
  }

  const QStringList symbols = Files(SymbolFolder, "*.KVS");
  EXPECT_GE(symbols.size(), 30);
  for (const QString& name : symbols) {
    SCOPED_TRACE(name.toStdString());
    const std::optional<SymbolParts> parts = LoadSymbolParts(SymbolFolder + "/" + name.toStdString());
    ASSERT_TRUE(parts && parts->valid);
    ASSERT_FALSE(parts->parts.empty());
    Box box;
    for (const SymbolPart& p : parts->parts) {
      if (p.kind == spLine) {
        box.Add(p.d[0], p.d[1]), box.Add(p.d[2], p.d[3]);
      } else {
        box.Add(p.d[0], p.d[1], p.d[2]);
        EXPECT_GT(p.d[2], 0.1);
      }
    }
    // A few millimetres at scale 1, around the point it is placed by.
    EXPECT_GT(std::max(box.x1 - box.x0, box.y1 - box.y0), 3);
    EXPECT_LT(std::max(box.x1 - box.x0, box.y1 - box.y0), 40);
    EXPECT_TRUE(box.x0 <= 0.5 && box.x1 >= -0.5 && box.y0 <= 0.5 && box.y1 >= -0.5);
  }
}

// A note's box: the stroke font gives each character a square cell.
struct NoteBox {
  QString text;
  double x0, y0, x1, y1;
};

// Whether the segment passes through the inside of the box (Liang-Barsky).
bool Crosses(const double* v, const NoteBox& b) {
  constexpr double kIn = 0.05;
  double t0 = 0, t1 = 1;
  const double dx = v[2] - v[0], dy = v[3] - v[1];
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {v[0] - (b.x0 + kIn), (b.x1 - kIn) - v[0], v[1] - (b.y0 + kIn), (b.y1 - kIn) - v[1]};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  return t0 < t1;
}

// Every frame's title block holds the fields a draftsman looks for within
// 170 mm, the drawing number's field as high as the name's, the revision
// table above it; no label crosses a line or another label.
TEST_F(ShippedPartsTest, TitleBlocksHoldTheUsualFieldsWithoutOverlaps) {
  Open();
  for (const QString& name : Files(TitleFolder, "*.WK4")) {
    SCOPED_TRACE(name.toStdString());
    const std::optional<TitleFrame> frame = LoadTitleFrame(TitleFolder + "/" + name.toStdString());
    ASSERT_TRUE(frame);
    std::vector<const double*> lines;
    std::vector<NoteBox> notes;
    for (const TitleFrameItem& item : frame->items) {
      if (item.header.Kind() == ekLine) lines.push_back(item.v);
      if (item.header.Kind() != ekNote) continue;
      const QString text = FromSjis(item.text);
      notes.push_back({text, item.v[0], item.v[1], item.v[0] + text.size() * item.v[3], item.v[1] + item.v[3]});
    }
    for (std::size_t i = 0; i < notes.size(); ++i) {
      for (const double* v : lines)
        EXPECT_FALSE(Crosses(v, notes[i])) << notes[i].text.toStdString() << " crossed by a line";
      for (std::size_t j = i + 1; j < notes.size(); ++j) {
        const NoteBox &a = notes[i], &b = notes[j];
        EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1)
            << a.text.toStdString() << " over " << b.text.toStdString();
      }
    }
    auto find = [&](const char* utf8) -> const NoteBox* {
      for (const NoteBox& n : notes)
        if (n.text == QString::fromUtf8(utf8)) return &n;
      return nullptr;
    };
    // The height of the field whose corner label this is: down to the first
    // line across it.
    auto fieldHeight = [&](const NoteBox& label) {
      const double top = label.y1 + 1, x = label.x0;
      double below = -1e300;
      for (const double* v : lines)
        if (v[1] == v[3] && v[1] < label.y0 && std::min(v[0], v[2]) <= x && std::max(v[0], v[2]) >= x)
          below = std::max(below, v[1]);
      return top - below;
    };
    const NoteBox* company = find("会社名");
    ASSERT_NE(company, nullptr);
    const double left = company->x0 - 1;
    for (const char* label : {"品名", "数量", "記号", "訂正内容", "日付", "氏名", "材質", "尺度", "図名", "図番"}) {
      const NoteBox* n = find(label);
      ASSERT_NE(n, nullptr) << label;
      EXPECT_GE(n->x0, left) << label;
      EXPECT_LE(n->x1, left + 170) << label;
    }
    EXPECT_GE(fieldHeight(*find("図番")), fieldHeight(*find("図名")));
    EXPECT_GT(find("訂正内容")->y0, find("品名")->y0) << "the revisions above the block";
  }
}

TEST_F(ShippedPartsTest, UsersFilesStayAndTheCopyIsMadeOnce) {
  // The user's names differ from the shipped ones in case only.
  WriteFile("TITLE/a3.wk4", "mine");
  WriteFile("SYMBOL/表面性状_基本.kvs", "mine too");
  Open();
  EXPECT_EQ(ReadFile("TITLE/a3.wk4"), "mine");
  EXPECT_EQ(ReadFile("SYMBOL/表面性状_基本.kvs"), "mine too");
  EXPECT_FALSE(Files(TitleFolder, "*.WK4").contains("A3.WK4", Qt::CaseSensitive));
  EXPECT_FALSE(Files(SymbolFolder, "*.KVS").contains(QString::fromUtf8("表面性状_基本.KVS"), Qt::CaseSensitive));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(TitleFolder + "/A4.WK4")));
  Destroy();

  // A shipped file the user deleted does not come back at the next start.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(TitleFolder + "/A4.WK4")));
  Open();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(TitleFolder + "/A4.WK4")));
}

// The shipped symbols are named in Japanese: placed by a typed name and from
// the dialog, they keep those names (Shift-JIS in the drawing) through a save
// and a reopen, and the DXF and BMI exports, which explode symbols, find them
// by those names and write their strokes.
TEST_F(ShippedPartsTest, JapaneseNamedSymbolsArePlacedSavedReopenedAndExported) {
  TKorvoForm* f = Open();
  const QStringList symbols = Files(SymbolFolder, "*.KVS");
  for (const char* name : {"表面性状_除去加工.KVS", "幾何公差_円筒度.KVS", "溶接_レ形.KVS"})
    EXPECT_TRUE(symbols.contains(QString::fromUtf8(name))) << name;
  f->FileNewItem->trigger();
  TChildForm* w = f->ActiveDrawing();
  ASSERT_NE(w, nullptr);
  auto place = [&](int event, const std::string& input, double x) {
    f->CommandButtonClick(3, 0);
    InputText = input;
    RouteEvent(w, event);
    InputValue = 0;
    RouteEvent(w, ceValue);
    CursorX = x, CursorY = 50;
    RouteEvent(w, ceValue);
  };
  dialog_seam::Clear();
  place(ceValue, U8ToSjis("幾何公差_円筒度"), 50);                     // typed
  place(ceFile, SymbolFolder + "/" + "溶接_レ形.KVS", 100);             // chosen in the dialog (a UTF-8 path)
  EXPECT_TRUE(dialog_seam::Shown().empty()) << dialog_seam::Shown()[0].text.toStdString();
  ASSERT_EQ(w->ElementCount, 2);
  const std::string names[2] = {U8ToSjis("幾何公差_円筒度.KVS"), U8ToSjis("溶接_レ形.KVS")};
  std::size_t parts = 0;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(w->ElementHeaders[i].Kind(), ekSymbol);
    EXPECT_EQ(GetPoolText(w, w->ElementRecords[i].Int(kSymbolNameSlot)), names[i]);
    parts += LoadSymbolParts(SymbolPath(names[i]))->parts.size();
  }

  ASSERT_TRUE(SaveDrawing(w, Path("DRAW/JP.DG4")));
  TChildForm reopened;
  ASSERT_TRUE(LoadDrawing(&reopened, Path("DRAW/JP.DG4"), false));
  ASSERT_EQ(reopened.ElementCount, 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(GetPoolText(&reopened, reopened.ElementRecords[i].Int(kSymbolNameSlot)), names[i]);

  WriteFile("DXF/JP.DXF", DxfFileText(&reopened, DxfOptions{}));
  const std::optional<QString> read = ReadByEzdxf(Path("DXF/JP.DXF"), "print(len(doc.modelspace()))");
  if (read) {
    EXPECT_EQ(read->trimmed().toULongLong(), parts);
  } else {
    std::cout << "ezdxf is missing: the DXF is not judged\n";
  }
  std::string bmi;
  for (int i = 0; i < 2; ++i) bmi += WriteBmiSymbol(names[i], 50.0 * (i + 1), 50, 0, 1);
  EXPECT_EQ(std::size_t(std::count(bmi.begin(), bmi.end(), '\n')), parts);
}

// A symbol folder that takes no file: the first start says so in one
// message naming the folder, the second start of the same release says nothing.
TEST_F(ShippedPartsTest, AReadOnlySymbolFolderIsToldAtTheFirstStartOnly) {
  // Permissions bind everyone but root; no one creates a file in /proc/self.
  const std::string folder = geteuid() == 0 ? std::string("/proc/self") : Path("RO");
  if (geteuid() != 0) {
    QDir().mkpath(QString::fromStdString(folder));
    QFile::setPermissions(QString::fromStdString(folder), QFile::ReadOwner | QFile::ExeOwner);
  }
  WriteFile("Korvo6.ini", "[FOLDER]\r\nSymbolFolder=" + folder + "\r\n");
  auto told = [] {
    int n = 0;
    for (const ShownBox& box : dialog_seam::Shown()) n += box.text.contains(QString::fromUtf8("に書き込めません"));
    return n;
  };
  Open();
  ASSERT_EQ(told(), 1);
  EXPECT_EQ(dialog_seam::Shown().back().text, QString::fromStdString(folder) + QString::fromUtf8(" に書き込めません。"));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(TitleFolder + "/A3.WK4")));
  Destroy();
  dialog_seam::Clear();
  Open();
  EXPECT_EQ(told(), 0);
  if (geteuid() != 0) QFile::setPermissions(QString::fromStdString(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Releases of shipped files, each a folder SHIPPED<n> of its own, installed by
// direct calls into a program folder whose settings are set by the test.
class ShippedReleasesTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    IniFileName = Path("Korvo6.ini");
    TitleFolder = Path("TITLE");
    SymbolFolder = Path("SYMBOL");
    QDir().mkpath(QString::fromStdString(TitleFolder));
    QDir().mkpath(QString::fromStdString(SymbolFolder));
  }
  void TearDown() override {
    IniFileName.clear(), TitleFolder.clear(), SymbolFolder.clear();
    ProgramFolderTest::TearDown();
  }
  // A release: files by "TITLE/NAME" or "SYMBOL/NAME" and their bytes.
  QString Release(int n, const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string folder = "SHIPPED" + std::to_string(n);
    for (const auto& [name, bytes] : files) WriteFile(folder + "/" + name, bytes);
    QDir().mkpath(QString::fromStdString(Path(folder + "/TITLE")));
    QDir().mkpath(QString::fromStdString(Path(folder + "/SYMBOL")));
    return QString::fromStdString(Path(folder));
  }
  bool Exists(const std::string& relative) const { return QFile::exists(QString::fromStdString(Path(relative))); }
};

TEST_F(ShippedReleasesTest, AFreshFolderTakesEachReleasesNewFilesAndKeepsTheUsersChoices) {
  const QString first = Release(1, {{"TITLE/A3.WK4", "a3 v1"}, {"TITLE/A4.WK4", "a4 v1"}, {"SYMBOL/S.KVS", "s v1"}});
  EXPECT_TRUE(InstallShippedParts(first).empty());
  EXPECT_EQ(ReadFile("TITLE/A3.WK4"), "a3 v1");
  EXPECT_EQ(ReadFile("SYMBOL/S.KVS"), "s v1");

  // The user deletes one and changes another; the next release ships new
  // versions of all three and a new file.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(Path("TITLE/A4.WK4"))));
  WriteFile("SYMBOL/S.KVS", "mine");
  const QString second = Release(2, {{"TITLE/A3.WK4", "a3 v2"}, {"TITLE/A4.WK4", "a4 v2"},
                                     {"SYMBOL/S.KVS", "s v2"}, {"SYMBOL/NEW.KVS", "new"}});
  EXPECT_TRUE(InstallShippedParts(second).empty());
  EXPECT_EQ(ReadFile("TITLE/A3.WK4"), "a3 v2") << "unchanged since installed: the new version";
  EXPECT_FALSE(Exists("TITLE/A4.WK4")) << "deleted by the user";
  EXPECT_EQ(ReadFile("SYMBOL/S.KVS"), "mine") << "changed by the user";
  EXPECT_EQ(ReadFile("SYMBOL/NEW.KVS"), "new");
  // A start with nothing new changes nothing.
  EXPECT_TRUE(InstallShippedParts(second).empty());
  EXPECT_FALSE(Exists("TITLE/A4.WK4"));
  EXPECT_EQ(ReadFile("SYMBOL/S.KVS"), "mine");
}

// A folder installed by the release that recorded one flag: what that release
// shipped is taken as installed (a file gone was deleted, one there may have
// been changed), and only the files it did not ship arrive.
TEST_F(ShippedReleasesTest, AFolderOfTheFlagReleaseTakesOnlyTheFilesNewSince) {
  WriteFile("Korvo6.ini", "[CONFIG]\r\nShippedParts=1\r\n");
  WriteFile("TITLE/A3.WK4", "changed by the user");
  WriteFile("SYMBOL/WELD_J.KVS", "as installed");
  // TITLE/A4.WK4 was deleted by the user.
  const QString release = Release(1, {{"TITLE/A3.WK4", "a3 v2"}, {"TITLE/A4.WK4", "a4 v2"},
                                      {"SYMBOL/WELD_J.KVS", "j v2"}, {"SYMBOL/NEW.KVS", "new"}});
  EXPECT_TRUE(InstallShippedParts(release).empty());
  EXPECT_EQ(ReadFile("TITLE/A3.WK4"), "changed by the user");
  EXPECT_FALSE(Exists("TITLE/A4.WK4"));
  EXPECT_EQ(ReadFile("SYMBOL/WELD_J.KVS"), "as installed");
  EXPECT_EQ(ReadFile("SYMBOL/NEW.KVS"), "new");
}

// An empty or relative folder setting would be wherever the program started:
// the install waits, and a later start with the folder named does it.
TEST_F(ShippedReleasesTest, AnEmptyOrRelativeSettingWaitsForALaterStart) {
  const QString release = Release(1, {{"TITLE/A3.WK4", "a3"}, {"SYMBOL/S.KVS", "s"}});
  const std::string title = TitleFolder, symbol = SymbolFolder;
  for (const std::string& setting : {std::string(), std::string("TITLE")}) {
    SCOPED_TRACE(setting);
    TitleFolder = SymbolFolder = setting;
    EXPECT_TRUE(InstallShippedParts(release).empty());
    EXPECT_FALSE(Exists("TITLE/A3.WK4"));
    EXPECT_FALSE(QFile::exists("TITLE/A3.WK4") || QFile::exists("A3.WK4"));
  }
  TitleFolder = title, SymbolFolder = symbol;
  EXPECT_TRUE(InstallShippedParts(release).empty());
  EXPECT_EQ(ReadFile("TITLE/A3.WK4"), "a3");
  EXPECT_EQ(ReadFile("SYMBOL/S.KVS"), "s");
}

// A folder that takes no file is told once a release, and the copy is tried
// again at every start.
TEST_F(ShippedReleasesTest, AReadOnlyFolderIsToldOnceARelease) {
  const QString first = Release(1, {{"SYMBOL/S.KVS", "s"}});
  const QString second = Release(2, {{"SYMBOL/S.KVS", "s v2"}});
  const QFile::Permissions writable = QFile::permissions(QString::fromStdString(SymbolFolder));
  // Permissions bind everyone but root; no one creates a file in /proc/self.
  if (geteuid() == 0)
    SymbolFolder = "/proc/self";
  else
    QFile::setPermissions(QString::fromStdString(SymbolFolder), QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_EQ(InstallShippedParts(first), std::vector<std::string>{SymbolFolder});
  EXPECT_TRUE(InstallShippedParts(first).empty()) << "the second start of the release";
  EXPECT_EQ(InstallShippedParts(second), std::vector<std::string>{SymbolFolder});
  // Writable again: the copy is made.
  QFile::setPermissions(QString::fromStdString(Path("SYMBOL")), writable);
  SymbolFolder = Path("SYMBOL");
  EXPECT_TRUE(InstallShippedParts(second).empty());
  EXPECT_EQ(ReadFile("SYMBOL/S.KVS"), "s v2");
}

}  // namespace
}  // namespace korvo::test
