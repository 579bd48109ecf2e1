// For every .dwg below a folder, by entity kind: how many the file holds, in
// model space and placed through block references (each placement counted),
// against how many of them land in the drawing as at least one element. An
// entity lands when the import gives it an element and every reference it is
// placed through finds its block. Run by hand:
//   sweep_dwg_kinds DIR READER [COUNTING_READER]
// READER is the dwgread script the import runs (tools/dwgread/dwgread.mjs of
// the tree built); the counts come from COUNTING_READER's output when given
// (a reader that names what READER may leave unnamed), else from READER's.
// Attributes are counted under their references, each once; attribute
// definitions inside blocks are templates and not counted.

#include "BenchSupport.h"
#include "core/Settings.h"
#include "core/model/Drawing.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadFigures.h"
#include "files/import/CadImport.h"
#include "files/import/CadWalk.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace korvo {
namespace {

constexpr int kMaxDepth = 16;
constexpr double kMaxPlacements = 1e6;  // per file: arrays of nested arrays stop here

struct Tally {
  double inFile = 0, inInserts = 0, landed = 0, landedInInserts = 0;
};

std::optional<QJsonObject> Read(const QString& script, const QString& file) {
  QProcess node;
  node.setStandardInputFile(QProcess::nullDevice());
  node.start("node", {"--liftoff-only", script, file});
  if (!node.waitForStarted(10000)) return std::nullopt;
  QByteArray out;
  while (node.state() != QProcess::NotRunning && node.waitForReadyRead(120000)) out += node.readAllStandardOutput();
  node.waitForFinished(5000);
  out += node.readAllStandardOutput();
  if (node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0) return std::nullopt;
  const QJsonDocument doc = QJsonDocument::fromJson(out);
  if (!doc.isObject()) return std::nullopt;
  return doc.object();
}

QString Upper(const QJsonValue& v) { return v.toString().toUpper(); }

std::map<QString, QJsonArray> Blocks(const QJsonObject& root) {
  std::map<QString, QJsonArray> out;
  for (const QJsonValue& v : root.value("blocks").toArray()) {
    const QJsonObject b = v.toObject();
    const QString name = Upper(b.value("name"));
    if (!name.startsWith("*MODEL_SPACE") && !name.startsWith("*PAPER_SPACE")) out[name] = b.value("entities").toArray();
  }
  return out;
}

class FileSweep {
 public:
  FileSweep(const QJsonObject& counted, const QJsonObject& landing, std::map<QString, Tally>& tallies, TDrawing& d)
      : countedBlocks_(Blocks(counted)), landingBlocks_(Blocks(landing)), blockList_(landing.value("blocks")),
        tallies_(tallies), d_(d) {
    for (const QJsonValue& b : blockList_.toArray()) blockNames_.append(QJsonObject{{"name", b["name"]}});
    const cadkit::CadLoad load = cadkit::ParseDwgJson(QJsonDocument(landing).toJson().toStdString());
    work_ = load.doc;
    Walk(counted.value("entities").toArray(), landing.value("entities").toArray(), "", 0, 1, true);
  }

 private:
  std::map<QString, QJsonArray> countedBlocks_, landingBlocks_;
  QJsonValue blockList_;  // the landing file's blocks, which a table finds by its block's handle
  QJsonArray blockNames_;  // the same blocks by name alone
  std::map<QString, Tally>& tallies_;
  TDrawing& d_;
  cadkit::CadDocument work_;
  std::map<std::pair<QString, int>, bool> lands_;
  double placements_ = 0;

  // Whether these entities, imported alone (with the file's blocks), give an element.
  bool Lands(const QJsonArray& entities) {
    // The names of the blocks tell a reference that its block is there; a
    // table finds its block by the handle its entities give.
    QJsonObject alone{{"entities", entities}, {"blocks", blockNames_}};
    if (entities.size() == 1 && entities[0]["type"] == "ACAD_TABLE") alone["blocks"] = blockList_;
    const cadkit::CadLoad one = cadkit::ParseDwgJson(QJsonDocument(alone).toJson().toStdString());
    if (!one.ok || one.doc.entities.empty()) return false;
    if (d_.ElementCount > ElementCapacity / 2) d_.ClearDocument();
    const int before = d_.ElementCount;
    // The copies share the figures the walk makes of the file's hatches and figures of figures.
    cadkit::MakeFigures(one.doc);
    work_.entities = one.doc.entities;
    WorkMeter walkMeter(WorkMeter::kUnbounded, work_.bytes);
    cadkit::Iterate(work_, [&](const cadkit::CadIterate& it, const cadkit::CadVisit& v) {
      return ImportCadEntity(&d_, it, v, false);
    }, walkMeter);
    return d_.ElementCount > before;
  }

  void Count(const QString& kind, int depth, double times, bool landed) {
    Tally& t = tallies_[kind];
    (depth == 0 ? t.inFile : t.inInserts) += times;
    if (landed) (depth == 0 ? t.landed : t.landedInInserts) += times;
  }

  // block: the upper-cased name of the block the lists belong to ("" for model
  // space); chain: every reference above found its block.
  void Walk(const QJsonArray& counted, const QJsonArray& landing, const QString& block, int depth, double times,
            bool chain) {
    for (int i = 0; i < counted.size(); ++i) {
      const QJsonObject e = counted[i].toObject();
      const QJsonObject land = i < landing.size() ? landing[i].toObject() : QJsonObject{};
      const QString kind = e.value("type").toString();
      const bool same = land.value("type").toString() == kind;
      if (e.value("isInPaperSpace").toBool() || !e.value("isVisible").toBool(true) || kind == "VIEWPORT") continue;
      // Attributes stand twice in model space: they are counted under their reference.
      if (kind == "ATTRIB" || (kind == "ATTDEF" && depth > 0)) continue;
      if (kind != "INSERT") {
        const auto key = std::make_pair(block, i);
        auto memo = lands_.find(key);
        if (memo == lands_.end()) memo = lands_.emplace(key, same && Lands(QJsonArray{land})).first;
        Count(kind, depth, times, chain && memo->second);
        continue;
      }
      const auto found = landingBlocks_.find(Upper(land.value("name")));
      const bool resolves = same && found != landingBlocks_.end();
      Count(kind, depth, times, chain && resolves);
      const QJsonArray attribs = e.value("attribs").toArray(), landAttribs = land.value("attribs").toArray();
      for (int k = 0; k < attribs.size(); ++k) {
        // The reference alone with this attribute and no block: what lands is the attribute.
        QJsonObject bare = land;
        bare["name"] = "";
        bare["attribs"] = QJsonArray{k < landAttribs.size() ? landAttribs[k] : QJsonValue()};
        Count("ATTRIB", depth, times, chain && same && k < landAttribs.size() && Lands(QJsonArray{bare}));
      }
      const auto inner = countedBlocks_.find(Upper(e.value("name")));
      if (inner == countedBlocks_.end() || depth >= kMaxDepth) continue;
      const double copies = std::max(1, e.value("columnCount").toInt()) * double(std::max(1, e.value("rowCount").toInt()));
      if (placements_ + times * copies > kMaxPlacements) continue;
      placements_ += times * copies;
      Walk(inner->second, resolves ? found->second : QJsonArray{}, inner->first, depth + 1, times * copies,
           chain && resolves);
    }
  }
};

}  // namespace
}  // namespace korvo

int main(int argc, char** argv) {
  using namespace korvo;
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: sweep_dwg_kinds DIR READER [COUNTING_READER]\n");
    return 1;
  }
  bench::StartApplication(argv[0]);
  TextPoolCapacity = int(0.3 * bench::kElements);
  const QString reader = QString::fromLocal8Bit(argv[2]);
  const QString counter = argc == 4 ? QString::fromLocal8Bit(argv[3]) : reader;
  const QStringList files = bench::DwgFiles(argv[1]);
  std::map<QString, Tally> tallies;
  TDrawing d;
  d.AllocateStore();
  d.ClearDocument();
  int read = 0, unread = 0;
  for (const QString& file : files) {
    const std::optional<QJsonObject> landing = Read(reader, file);
    const std::optional<QJsonObject> counted = counter == reader ? landing : Read(counter, file);
    if (!landing || !counted) {
      ++unread;
      std::printf("%s: not read\n", qPrintable(file));
      continue;
    }
    ++read;
    FileSweep(*counted, *landing, tallies, d);
    std::fflush(stdout);
  }
  std::printf("%d files read, %d not\n", read, unread);
  std::printf("%-16s %10s %10s %10s %10s\n", "kind", "in file", "landed", "in inserts", "landed");
  for (const auto& [kind, t] : tallies)
    std::printf("%-16s %10.0f %10.0f %10.0f %10.0f\n", qPrintable(kind), t.inFile, t.landed, t.inInserts,
                t.landedInInserts);
  return 0;
}
