/*
 * Builds named malformed or oversized DXF and DWG-JSON inputs, each pushing an importer toward one
 * kind of runaway work. The cases are extreme spline weights and coordinates, hatches with
 * millions of pattern crossings, deep or long MTEXT stacking, huge multileader fields,
 * self-referencing or looping inserts, and nested inserts that multiply a few kilobytes. The small
 * helpers write DXF group pairs as text lines. Dxf wraps an optional BLOCKS section and an
 * ENTITIES section and ends the file, so every entity string must be whole pairs ending in a
 * newline. The JSON set repeats the insert and spline cases in a layers/blocks/entities shape.
 */
#include "fuzz/corpus/HostileInputs.h"

#include <initializer_list>

namespace korvo::fuzz {

namespace {

// DXF group pairs, one line each.
std::string Pairs(std::initializer_list<std::string> lines) {
  std::string s;
  // Every item gets its own newline, so codes and values alternate lines; {"0","LINE"} gives
  // "0\nLINE\n".
  for (const std::string& line : lines) s += line + "\n";
  return s;
}

std::string Dxf(const std::string& blocks, const std::string& entities) {
  // An empty blocks string leaves the BLOCKS section out entirely.
  return (blocks.empty() ? "" : "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n") + "0\nSECTION\n2\nENTITIES\n" +
         entities + "0\nENDSEC\n0\nEOF\n";
}

std::string Block(const std::string& name, const std::string& body) {
  // Each block sits on layer 0 with its base point at the origin; the body follows these header
  // pairs.
  return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n" + body + "0\nENDBLK\n";
}

std::string Insert(const std::string& name, int columns = 1, double spacing = 1) {
  // The one count goes to both 70 and 71 and the one spacing to both 44 and 45, so columns 1000
  // makes a 1000 by 1000 array of a million copies.
  return Pairs({"0", "INSERT", "8", "0", "2", name, "10", "0", "20", "0", "70", std::to_string(columns), "71",
                std::to_string(columns), "44", std::to_string(spacing), "45", std::to_string(spacing)});
}

const std::string kLine = Pairs({"0", "LINE", "8", "0", "10", "0", "20", "0", "11", "10", "21", "10"});

// A cubic spline of four control points, with weights when given.
std::string Spline(const std::string& x0, const std::string& x1, const std::vector<std::string>& weights = {}) {
  // Flag 12 adds the rational bit 4 to the planar 8 when weights are given. Degree 3, eight
  // clamped knots 0,0,0,0,1,1,1,1 and four control points.
  std::string s = Pairs({"0", "SPLINE", "8", "0", "70", weights.empty() ? "8" : "12", "71", "3", "72", "8", "73",
                         "4", "40", "0", "40", "0", "40", "0", "40", "0", "40", "1", "40", "1", "40", "1", "40", "1"});
  // The control points are the corners (x0,x0), (x1,x0), (x0,x1), (x1,x1); with x0 -1e15 and x1
  // 1e15 the spline spans 2e15 each way.
  const std::string xs[] = {x0, x1, x0, x1}, ys[] = {x0, x0, x1, x1};
  for (int i = 0; i < 4; ++i) {
    s += Pairs({"10", xs[i], "20", ys[i], "30", "0"});
    // Each weight follows its point's coordinates, so a non-empty weights vector must hold four
    // entries.
    if (!weights.empty()) s += Pairs({"41", weights[std::size_t(i)]});
  }
  return s;
}

// A hatch of one polyline loop through the points, hatched with lines at the
// angle and spacing given.
std::string PatternHatch(const std::vector<std::pair<double, double>>& loop, double angle, double spacing) {
  // The hatch is a USER pattern that is not solid (70 0). It has one polyline boundary path (91 1,
  // 92 2) that is closed and unbulged, and 93 gives its vertex count.
  std::string s = Pairs({"0", "HATCH", "8", "0", "10", "0", "20", "0", "30", "0", "210", "0", "220", "0", "230", "1",
                         "2", "USER", "70", "0", "71", "0", "91", "1", "92", "2", "72", "0", "73", "1", "93",
                         std::to_string(loop.size())});
  for (const auto& [x, y] : loop) s += Pairs({"10", std::to_string(x), "20", std::to_string(y)});
  // The angle is written as the hatch angle (52) and the pattern line angle (53). There is one
  // pattern line (78 1) whose offset 46 is the spacing, with no dashes and no seed points.
  return s + Pairs({"97", "0", "75", "0", "76", "0", "52", std::to_string(angle), "41", "1", "77", "0", "78", "1",
                    "53", std::to_string(angle), "43", "0", "44", "0", "45", "0", "46", std::to_string(spacing), "79",
                    "0", "98", "0"});
}

// An MTEXT whose text is given in chunks of at most 250 bytes, as a file carries it.
std::string MText(const std::string& text) {
  std::string s = Pairs({"0", "MTEXT", "8", "0", "10", "0", "20", "0", "40", "2.5", "71", "1"});
  std::size_t at = 0;
  // Full 250-byte chunks go out as code 3 while more than 250 bytes remain, and the rest is the
  // final code 1. For 500 bytes that is one 3 of 250 and a 1 of 250.
  for (; text.size() - at > 250; at += 250) s += Pairs({"3", text.substr(at, 250)});
  return s + Pairs({"1", text.substr(at)});
}

std::string MultiLeader(const std::string& attachment, const std::string& blockColor) {
  // Attachment (171) and block colour (93) are written exactly as given, so a value such as 1e300
  // lands in either field as text.
  return Pairs({"0", "MULTILEADER", "8", "0", "300", "CONTEXT_DATA{", "40", "1", "10", "0", "20", "0", "41", "2.5",
                "140", "1", "290", "1", "304", "X", "12", "5", "22", "5", "171", attachment, "296", "0", "93",
                blockColor, "302", "LEADER{", "10", "5", "20", "5", "304", "LEADER_LINE{", "10", "0", "20", "0",
                "305", "}", "303", "}", "301", "}"});
}

// The entities in a block inserted fan times by a block inserted fan times,
// levels deep, the last level in the drawing.
std::string Nested(const std::string& entities, int levels, int fan) {
  // B0 holds the entities, and each further block holds fan inserts of the one below. The last
  // level's inserts go into the drawing. With levels 3 and fan 100 that is B0, B1, B2 and 100
  // inserts of B2, so 100^3 copies.
  std::string blocks = Block("B0", entities), top;
  for (int level = 1; level <= levels; ++level) {
    std::string inserts;
    for (int i = 0; i < fan; ++i) inserts += Insert("B" + std::to_string(level - 1));
    if (level < levels) blocks += Block("B" + std::to_string(level), inserts);
    else top = inserts;
  }
  return Dxf(blocks, top);
}

// A polyline of the vertices given, or of as many at one point.
std::string Polyline(int vertices, bool onePoint) {
  // With onePoint every vertex is (1,1); otherwise x cycles 0..96 and y steps by 7 modulo 89, so
  // (0,0), (1,7), (2,14) and so on.
  std::string s = Pairs({"0", "LWPOLYLINE", "8", "0", "90", std::to_string(vertices)});
  for (int k = 0; k < vertices; ++k)
    s += Pairs({"10", onePoint ? "1" : std::to_string(k % 97), "20", onePoint ? "1" : std::to_string(k * 7 % 89)});
  return s;
}

}  // namespace

std::vector<NamedInput> HostileImportDxfs() {
  std::vector<NamedInput> out;
  // A multi-line whose second vertex comes between a parameter count and its parameter.
  out.push_back({"mline-vertex-parameter.dxf",
                 Dxf("", Pairs({"0", "MLINE", "8", "0", "2", "STANDARD", "71", "0", "72", "2", "73", "1", "10", "0",
                                "20", "0", "30", "0", "11", "0", "21", "0", "31", "0", "12", "1", "22", "0", "32", "0",
                                "13", "0", "23", "1", "33", "0", "74", "1", "11", "10", "21", "0", "31", "0", "41",
                                "0.5", "75", "0"}))});
  out.push_back({"spline-weights-1e300.dxf", Dxf("", Spline("0", "10", {"1e300", "1", "1e300", "1"}))});
  std::string huge;
  for (int i = 0; i < 10; ++i) huge += Spline("-1e15", "1e15");
  out.push_back({"splines-1e15.dxf", Dxf("", huge)});
  // Every edge of the loop crosses every line of the pattern.
  std::vector<std::pair<double, double>> zigzag;
  for (int i = 0; i < 400; ++i) zigzag.push_back({i * 0.5, i % 2 == 0 ? 0.0 : 10000.0});
  out.push_back({"hatch-crossings.dxf", Dxf("", PatternHatch(zigzag, 0, 1))});
  // Hatches each just under the pieces one hatch may make.
  std::string hatches;
  // A 1000-unit square at spacing 0.0051 gives about 196,000 pattern lines a hatch, some 78
  // million over the 400.
  for (int i = 0; i < 400; ++i) hatches += PatternHatch({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, 0, 0.0051);
  out.push_back({"hatches-under-budget.dxf", Dxf("", hatches)});
  std::vector<std::pair<double, double>> many;
  // x cycles 0..3999 and y rises one row every 4000 vertices, odd vertices half a unit higher, so
  // the loop sweeps back and forth over eight rows.
  for (int i = 0; i < 32000; ++i) many.push_back({double(i % 4000), double(i / 4000) + (i % 2) * 0.5});
  out.push_back({"hatch-loop-32000.dxf", Dxf("", PatternHatch(many, 45, 10))});
  std::string stacks;
  for (int i = 0; i < 30000; ++i) stacks += "\\S";
  // The text is 30000 openers before one 1^2;, 60004 bytes that MText writes as 240 chunks of 3
  // and a 4-byte 1.
  out.push_back({"mtext-nested-stacks.dxf", Dxf("", MText(stacks + "1^2;"))});
  std::string shallow;
  // 8000 complete stacks, each followed by a plain character.
  for (int i = 0; i < 8000; ++i) shallow += "\\Sa^b;x";
  out.push_back({"mtext-stacks.dxf", Dxf("", MText(shallow))});
  std::string empty;
  for (int i = 0; i < 20000; ++i) empty += "\\P";
  // 20000 paragraph breaks in block M, placed in a million copies by a 1000 by 1000 array.
  out.push_back({"mtext-empty-lines-arrayed.dxf", Dxf(Block("M", MText(empty)), Insert("M", 1000, 10))});
  out.push_back({"multileader-attachment-1e300.dxf", Dxf("", MultiLeader("1e300", "0"))});
  out.push_back({"multileader-block-color-1e300.dxf", Dxf("", MultiLeader("1", "1e300"))});
  // Inserts of a block in itself, two blocks in each other, and arrays of arrays.
  std::string self = kLine;
  // Block B holds a line and ten inserts of itself; the drawing inserts B once.
  for (int i = 0; i < 10; ++i) self += Insert("B");
  out.push_back({"insert-self.dxf", Dxf(Block("B", self), Insert("B"))});
  out.push_back({"insert-loop.dxf", Dxf(Block("A", kLine + Insert("B")) + Block("B", kLine + Insert("A")), Insert("A"))});
  // The drawing's 1000 by 1000 array of A, each a 1000 by 1000 array of empty E, asks for 10^12
  // visits that draw nothing.
  out.push_back({"insert-arrays.dxf", Dxf(Block("E", "") + Block("A", Insert("E", 1000)), kLine + Insert("A", 1000))});
  // An octagon filled solid, in five levels of eight inserts.
  std::string octagon = Pairs({"0", "HATCH", "8", "0", "70", "1", "91", "1", "92", "2", "72", "0", "73", "1", "93", "8"});
  // Each piece completes a "10 x 20 y" pair for the octagon's corners.
  for (const char* corner : {"3\n20\n0", "6\n20\n0", "9\n20\n3", "9\n20\n6", "6\n20\n9", "3\n20\n9", "0\n20\n6",
                             "0\n20\n3"})
    octagon += std::string("10\n") + corner + "\n";
  octagon += "97\n0\n";
  // Five levels of eight inserts place 8^5 = 32768 filled octagons.
  out.push_back({"hatches-nested.dxf", Nested(octagon, 5, 8)});
  // Inserts that multiply a few kilobytes past any store: polylines, points, nothing, a long text.
  out.push_back({"inserts-of-polylines.dxf", Nested(Polyline(400, false), 3, 100)});
  out.push_back({"inserts-of-points.dxf", Nested(Polyline(400, true), 3, 100)});
  // 100^5 inserts of an empty block.
  out.push_back({"inserts-of-nothing.dxf", Nested("", 5, 100)});
  out.push_back({"inserts-of-a-long-text.dxf",
                 Nested(Pairs({"0", "TEXT", "8", "0", "10", "0", "20", "0", "1", std::string(200000, 'x')}), 2, 60)});
  return out;
}

std::vector<NamedInput> HostileDwgJsons() {
  // One layer "0" in colour index 7 and the given blocks and entities.
  auto json = [](const std::string& blocks, const std::string& entities) {
    return R"({"layers":[{"name":"0","colorIndex":7}],"blocks":[)" + blocks + R"(],"entities":[)" + entities +
           "]}\n";
  };
  auto block = [](const std::string& name, const std::string& entities) {
    return R"({"name":")" + name + R"(","basePoint":{"x":0,"y":0,"z":0},"entities":[)" + entities + "]}";
  };
  auto insert = [](const std::string& name, int columns = 1) {
    // The columns value goes to both columnCount and rowCount, as in the DXF Insert.
    return R"({"type":"INSERT","layer":"0","name":")" + name + R"(","insertionPoint":{"x":0,"y":0},"columnCount":)" +
           std::to_string(columns) + R"(,"rowCount":)" + std::to_string(columns) +
           R"(,"columnSpacing":1,"rowSpacing":1})";
  };
  const std::string line = R"({"type":"LINE","layer":"0","startPoint":{"x":0,"y":0},"endPoint":{"x":10,"y":10}})";
  auto spline = [](const std::string& a, const std::string& b, const std::string& weights) {
    // Same corner layout as the DXF Spline, with the weights as raw JSON numbers; an empty string
    // gives an empty list.
    return R"({"type":"SPLINE","layer":"0","degree":3,"controlPoints":[{"x":)" + a + R"(,"y":)" + a +
           R"(},{"x":)" + b + R"(,"y":)" + a + R"(},{"x":)" + a + R"(,"y":)" + b + R"(},{"x":)" + b + R"(,"y":)" +
           b + R"(}],"knots":[0,0,0,0,1,1,1,1],"weights":[)" + weights + "]}";
  };
  std::vector<NamedInput> out;
  std::string self = line;
  for (int i = 0; i < 10; ++i) self += "," + insert("B");
  out.push_back({"insert-self.json", json(block("B", self), insert("B"))});
  out.push_back({"insert-loop.json",
                 json(block("A", line + "," + insert("B")) + "," + block("B", line + "," + insert("A")), insert("A"))});
  out.push_back({"insert-arrays.json", json(block("E", "") + "," + block("A", insert("E", 1000)),
                                            line + "," + insert("A", 1000))});
  out.push_back({"spline-weights-1e300.json", json("", spline("0", "10", "1e300,1,1e300,1"))});
  std::string huge;
  // A comma goes before every spline after the first, so the array stays valid JSON.
  for (int i = 0; i < 10; ++i) huge += (i ? "," : "") + spline("-1e15", "1e15", "");
  out.push_back({"splines-1e15.json", json("", huge)});
  return out;
}

}  // namespace korvo::fuzz
