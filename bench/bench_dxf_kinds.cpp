// Import time of a 100,000-entity DXF made here of the kinds the imports
// once left out, in equal shares: ellipses and elliptic arcs, splines, hatches
// (solid and patterned), multi-line texts, points, leaders, inserts with
// attributes, polylines with bulges, multi-lines of a three-element style,
// multi-leaders showing a block with an attribute's value, and texts
// justified every way. Through both DXF imports into a drawing: the viewer's
// reader with its conversion, and the CAD-import layer with the walk.
// Run by hand: bench_dxf_kinds (the store takes two million elements).

#include "BenchSupport.h"
#include "core/Child.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadImport.h"
#include "files/DxfImport.h"
#include "files/viewer/CADPanel.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <string>

namespace korvo {
namespace {

constexpr int kEntities = 100000;
constexpr int kKinds = 11;

std::string KindsPath() {
  static QTemporaryDir dir;
  static const std::string path = [] {
    const std::string p = dir.path().toStdString() + "/KINDS.DXF";
    std::ofstream out(p, std::ios::binary);
    // Multi-leaders name the block by its record's handle, the attribute's
    // definition by its own.
    out << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
           "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n0\nBLOCK_RECORD\n5\n1F\n2\nTAGGED\n"
           "0\nENDTAB\n0\nENDSEC\n"
           "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nTAGGED\n70\n2\n10\n0\n20\n0\n"
           "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n0.4\n"
           "0\nATTDEF\n5\n20\n8\n0\n10\n0.5\n20\n0\n40\n0.25\n1\nA1\n3\nPART\n2\nPART\n70\n0\n"
           "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    char buf[4096];
    for (int i = 0; i < kEntities; ++i) {
      const double x = (i % 300) * 2.0, y = (i / 300) * 2.0;
      int n = 0;
      switch (i % kKinds) {
        case 0:  // full ellipse and elliptic arc in turn
          n = std::snprintf(buf, sizeof buf,
                            "0\nELLIPSE\n8\nE\n10\n%.6f\n20\n%.6f\n30\n0\n11\n0.8\n21\n0.3\n31\n0\n40\n0.5\n"
                            "41\n%s\n42\n%s\n",
                            x, y, i % 16 ? "0" : "5.5", i % 16 ? "6.283185307179586" : "1.2");
          break;
        case 1:  // cubic spline through six control points
          n = std::snprintf(buf, sizeof buf,
                            "0\nSPLINE\n8\nS\n70\n8\n71\n3\n72\n10\n73\n6\n74\n0\n"
                            "40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n2\n40\n3\n40\n3\n40\n3\n40\n3\n"
                            "10\n%.6f\n20\n%.6f\n30\n0\n10\n%.6f\n20\n%.6f\n30\n0\n10\n%.6f\n20\n%.6f\n30\n0\n"
                            "10\n%.6f\n20\n%.6f\n30\n0\n10\n%.6f\n20\n%.6f\n30\n0\n10\n%.6f\n20\n%.6f\n30\n0\n",
                            x, y, x + 0.3, y + 0.8, x + 0.6, y, x + 0.9, y + 0.8, x + 1.2, y, x + 1.5, y + 0.5);
          break;
        case 2:  // a square hatch: solid or in the ANSI31 pattern
          n = std::snprintf(buf, sizeof buf,
                            "0\nHATCH\n8\nH\n10\n0\n20\n0\n30\n0\n2\n%s\n70\n%d\n71\n0\n91\n1\n92\n7\n72\n0\n73\n1\n"
                            "93\n4\n10\n%.6f\n20\n%.6f\n10\n%.6f\n20\n%.6f\n10\n%.6f\n20\n%.6f\n10\n%.6f\n20\n%.6f\n"
                            "97\n0\n75\n0\n76\n1\n%s98\n0\n",
                            i % 32 == 2 ? "SOLID" : "ANSI31", i % 32 == 2 ? 1 : 0, x, y, x + 1.5, y, x + 1.5,
                            y + 1.5, x, y + 1.5,
                            i % 32 == 2 ? "" : "52\n0\n41\n1\n77\n0\n78\n1\n53\n45\n43\n0\n44\n0\n45\n-0.3\n46\n0.3\n79\n0\n");
          break;
        case 3:  // a two-line note with a code
          n = std::snprintf(buf, sizeof buf,
                            "0\nMTEXT\n8\nT\n10\n%.6f\n20\n%.6f\n40\n0.25\n41\n3\n71\n1\n1\n{\\fArial|b0;PART %d}\\PM%d x 1.5\n",
                            x, y, i, i % 20 + 3);
          break;
        case 4:
          n = std::snprintf(buf, sizeof buf, "0\nPOINT\n8\nP\n10\n%.6f\n20\n%.6f\n30\n0\n", x, y);
          break;
        case 5:  // a leader of three vertices with an arrowhead
          n = std::snprintf(buf, sizeof buf,
                            "0\nLEADER\n8\nL\n3\nStandard\n71\n1\n72\n0\n73\n3\n76\n3\n"
                            "10\n%.6f\n20\n%.6f\n30\n0\n10\n%.6f\n20\n%.6f\n30\n0\n10\n%.6f\n20\n%.6f\n30\n0\n",
                            x, y, x + 0.8, y + 0.8, x + 1.6, y + 0.8);
          break;
        case 6:  // an insert with its attribute
          n = std::snprintf(buf, sizeof buf,
                            "0\nINSERT\n8\nI\n66\n1\n2\nTAGGED\n10\n%.6f\n20\n%.6f\n"
                            "0\nATTRIB\n8\nI\n10\n%.6f\n20\n%.6f\n40\n0.25\n1\nP%d\n2\nPART\n70\n0\n0\nSEQEND\n8\nI\n",
                            x, y, x + 0.5, y, i);
          break;
        case 7:  // a polyline of four vertices, two segments bulged
          n = std::snprintf(buf, sizeof buf,
                            "0\nLWPOLYLINE\n8\nW\n90\n4\n70\n0\n10\n%.6f\n20\n%.6f\n42\n0.4\n10\n%.6f\n20\n%.6f\n"
                            "10\n%.6f\n20\n%.6f\n42\n-1\n10\n%.6f\n20\n%.6f\n",
                            x, y, x + 0.6, y, x + 0.6, y + 0.6, x, y + 0.6);
          break;
        case 8: {  // a multi-line of three vertices in the style's three elements, square and round caps
          const char* vertex = "11\n%.6f\n21\n%.6f\n31\n0\n12\n%s\n22\n%s\n32\n0\n13\n%s\n23\n%s\n33\n0\n"
                               "74\n2\n41\n%s\n41\n0\n75\n0\n74\n2\n41\n0\n41\n0\n75\n0\n"
                               "74\n2\n41\n%s\n41\n0\n75\n0\n";
          n = std::snprintf(buf, sizeof buf,
                            "0\nMLINE\n8\nM\n100\nAcDbMline\n2\nTHREE\n340\n30\n40\n0.5\n70\n1\n71\n1\n72\n3\n"
                            "73\n3\n10\n%.6f\n20\n%.6f\n30\n0\n210\n0\n220\n0\n230\n1\n",
                            x, y);
          n += std::snprintf(buf + n, sizeof buf - std::size_t(n), vertex, x, y, "1", "0", "0", "1", "0.5", "-0.25");
          n += std::snprintf(buf + n, sizeof buf - std::size_t(n), vertex, x + 1, y, "0", "1", "-0.7071067811865475",
                             "0.7071067811865475", "0.7071067811865475", "-0.3535533905932738");
          n += std::snprintf(buf + n, sizeof buf - std::size_t(n), vertex, x + 1, y + 0.8, "0", "1", "-1", "0", "0.5",
                             "-0.25");
          break;
        }
        case 9:  // a multi-leader showing the block, scaled and turned, its attribute given a value
          n = std::snprintf(buf, sizeof buf,
                            "0\nMULTILEADER\n8\nG\n100\nAcDbMLeader\n270\n2\n300\nCONTEXT_DATA{\n40\n1.0\n"
                            "10\n%.6f\n20\n%.6f\n30\n0\n41\n0.25\n140\n0.2\n145\n0.1\n174\n1\n175\n1\n"
                            "176\n0\n177\n0\n290\n0\n296\n1\n341\n1F\n14\n0\n24\n0\n34\n1\n"
                            "15\n%.6f\n25\n%.6f\n35\n0\n16\n0.5\n26\n0.5\n36\n0.5\n46\n0.3\n93\n-1056964608\n"
                            "110\n0\n120\n0\n130\n0\n111\n1\n121\n0\n131\n0\n112\n0\n122\n1\n132\n0\n297\n0\n"
                            "302\nLEADER{\n290\n1\n291\n1\n10\n%.6f\n20\n%.6f\n30\n0\n11\n1\n21\n0\n31\n0\n"
                            "90\n0\n40\n0.2\n304\nLEADER_LINE{\n10\n%.6f\n20\n%.6f\n30\n0\n91\n0\n305\n}\n"
                            "271\n0\n303\n}\n272\n9\n273\n9\n301\n}\n340\n2C\n90\n2147483647\n170\n1\n"
                            "91\n-1056964608\n171\n-2\n290\n1\n291\n1\n41\n0.2\n42\n0.2\n172\n1\n173\n1\n"
                            "95\n1\n174\n1\n175\n0\n92\n-1056964608\n292\n0\n344\n1F\n93\n-1056964608\n"
                            "10\n0.5\n20\n0.5\n30\n0.5\n43\n0\n176\n1\n293\n0\n330\n20\n177\n0\n44\n1.0\n"
                            "302\nP%d\n294\n0\n178\n0\n179\n1\n45\n1.0\n271\n0\n272\n9\n273\n9\n",
                            x + 0.8, y + 0.5, x + 1.2, y + 0.5, x + 0.8, y + 0.5, x, y, i);
          break;
        default:  // a text justified every way in turn, aligned and fit ones too
          n = std::snprintf(buf, sizeof buf,
                            "0\nTEXT\n8\nJ\n10\n%.6f\n20\n%.6f\n30\n0\n40\n0.25\n1\nJ%d\n50\n%d\n72\n%d\n"
                            "11\n%.6f\n21\n%.6f\n31\n0\n73\n%d\n",
                            x, y, i, i / kKinds % 4 * 30, i / kKinds % 6, x + 1.2, y + 0.2, i / (6 * kKinds) % 4);
          break;
      }
      out.write(buf, n);
    }
    out << "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n"
           "0\nMLINESTYLE\n5\n30\n100\nAcDbMlineStyle\n2\nTHREE\n70\n1042\n3\n\n62\n256\n51\n90\n52\n90\n71\n3\n"
           "49\n1\n62\n1\n6\nBYLAYER\n49\n0\n62\n256\n6\nBYLAYER\n49\n-0.5\n62\n3\n6\nBYBLOCK\n"
           "0\nENDSEC\n0\nEOF\n";
    return p;
  }();
  return path;
}

void Start() {
  bench::StartApplication("bench_dxf_kinds");
  ElementCapacity = 2000000;
  TextPoolCapacity = 400000;
}

// What an import made and what it left out, as the state's counters.
void Count(benchmark::State& state, const TChildForm& w, const ImportLeftOut& leftOut) {
  int left = 0;
  for (const auto& [kind, count] : leftOut) left += count;
  state.counters["elements"] = w.ElementCount;
  state.counters["left_out"] = left;
}

void BM_ViewerImportOfEveryKind(benchmark::State& state) {
  Start();
  const std::string path = KindsPath();
  TCADPanel panel;
  for (auto _ : state) {
    TChildForm w;
    bench::TimeViewerRead(state, panel, path);
    ImportLeftOut leftOut;
    ConvertPanelRecords(&w, panel, false, &leftOut);
    Count(state, w, leftOut);
  }
}
BENCHMARK(BM_ViewerImportOfEveryKind)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RescueImportOfEveryKind(benchmark::State& state) {
  Start();
  const std::string path = KindsPath();
  for (auto _ : state) {
    TChildForm w;
    const cadkit::CadLoad load = bench::TimePart(state, "read_ms", [&] { return cadkit::LoadDxf(path); });
    Count(state, w, ImportCadDocument(&w, load.doc, false, false).leftOut);
  }
}
BENCHMARK(BM_RescueImportOfEveryKind)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace korvo
