/*
 * Assembles a whole AutoCAD 2000 DXF file from entity text collected earlier. The constructor
 * reserves the handles that block records and entities must name before any table exists. NewBlock
 * and NewAnonymousBlock open blocks in blockText_, closing any open block first, while model space
 * collects in model_. Finish closes the last block and reserves the handles of the tables and
 * objects after every entity's. It then writes HEADER, an empty CLASSES, TABLES, BLOCKS, ENTITIES
 * and OBJECTS in that order, appending the collected text inside BLOCKS and ENTITIES. $HANDSEED is
 * read only after all handles are given out, so Finish must follow every entity written.
 */
#include "files/dxf/DxfR2000Document.h"

#include "core/model/ElementRecords.h"

#include <algorithm>
#include <cmath>

namespace korvo {

namespace {

// One row of the LTYPE table: the linetype code it stands for and the description written under
// group 3.
struct Ltype {
  int linetype;
  const char* description;
  // The print's dash lengths, in hundredths of an inch: dashes, then gaps
  // as negative values.
  std::vector<int> elements;
};

// Built once, on first use. Finish sizes the line type handles as this count plus two, for ByBlock
// and ByLayer, and Tables writes these rows from the third handle on, so this order fixes which
// handle each line type gets.
const std::vector<Ltype>& Ltypes() {
  static const std::vector<Ltype> types = {
      {ltSolid, "Solid line", {}},
      {ltDashed, "__ __ __ __", {24, -12}},
      {ltDotted, ". . . . . .", {4, -8}},
      {ltChain, "___ . ___ .", {32, -8, 8, -8}},
      {ltDoubleChain, "___ . . ___ . .", {32, -8, 8, -8, 8, -8}},
  };
  return types;
}

}  // namespace

// Because DxfHandles starts at 1, these six handles are 1 to 6. Block records and entities can
// therefore name model space, paper space and the two styles before any table is written.
DxfDocument::DxfDocument(const std::string& spillStem)
    : model_(DxfReals::Shortest, spillStem), blockText_(DxfReals::Shortest, spillStem) {
  // Handles named ahead of the walk; the tables' own follow when they are written.
  modelRecord_ = handles_.New();
  paperRecord_ = handles_.New();
  modelLayout_ = handles_.New();
  paperLayout_ = handles_.New();
  textStyle_ = handles_.New();
  dimStyle_ = handles_.New();
}

namespace {

// An object's opening: type, handle, owner and first subclass.
void Object(DxfGroupWriter& p, const char* type, unsigned handle, unsigned owner, const char* subclass) {
  // Group 5 carries the object's own handle and 330 its owner's; the root dictionary passes owner
  // 0.
  p.Pair("  0", type);
  p.Handle("  5", handle);
  p.Handle("330", owner);
  p.Pair("100", subclass);
}

// Every block is based at the origin on layer 0. Flag 70 is 1 only for anonymous blocks, and the
// name is written under both group 2 and group 3.
void BlockBegin(DxfGroupWriter& p, const DxfDocument::Block& b) {
  Object(p, "BLOCK", b.begin, b.record, "AcDbEntity");
  p.Pair("  8", "0");
  p.Pair("100", "AcDbBlockBegin");
  p.Pair("  2", b.name);
  p.Int(" 70", b.anonymous ? 1 : 0);
  p.Point(10, 0, 0);
  p.Pair("  3", b.name);
  p.Pair("  1", "");
}

// BLOCK and ENDBLK both name the block record as their owner, so the begin and end handles must
// come from the same Block.
void BlockEnd(DxfGroupWriter& p, const DxfDocument::Block& b) {
  Object(p, "ENDBLK", b.end, b.record, "AcDbEntity");
  p.Pair("  8", "0");
  p.Pair("100", "AcDbBlockEnd");
}

}  // namespace

DxfDocument::Block& DxfDocument::NewBlock(const std::string& name) { return NewBlock(name, false); }

// One counter serves every prefix and starts at 1: a first call with 'D' gives "*D1", and a
// following call with 'U' gives "*U2".
DxfDocument::Block& DxfDocument::NewAnonymousBlock(char prefix) {
  return NewBlock(std::string("*") + prefix + std::to_string(++anonymous_), true);
}

// All blocks share one writer, so the open block is ended first to keep each BLOCK and ENDBLK pair
// together in blockText_. The returned reference stays valid because emplace_back on a deque does
// not move earlier elements, and BlockEntities keeps a reference to the block's box.
DxfDocument::Block& DxfDocument::NewBlock(const std::string& name, bool anonymous) {
  EndBlock();
  Block& b = blocks_.emplace_back();
  b.name = name;
  b.anonymous = anonymous;
  b.record = handles_.New();
  b.begin = handles_.New();
  b.end = handles_.New();
  BlockBegin(blockText_, b);
  blockOpen_ = true;
  return b;
}

// Does nothing when no block is open, so NewBlock and Finish can both call it unconditionally.
void DxfDocument::EndBlock() {
  if (blockOpen_) BlockEnd(blockText_, blocks_.back());
  blockOpen_ = false;
}

namespace {

// The writer of one file's tables and sections.
class DocumentText {
 public:
  explicit DocumentText(DxfGroupWriter& out) : p(out) {}
  DxfGroupWriter& p;

  void Object(const char* type, unsigned handle, unsigned owner, const char* subclass) {
    korvo::Object(p, type, handle, owner, subclass);
  }
  void Section(const char* name) {
    p.Pair("  0", "SECTION");
    p.Pair("  2", name);
  }
  void EndSection() { p.Pair("  0", "ENDSEC"); }
  // Tables are written with owner handle 0, and their row count goes under group 70.
  void Table(const char* name, unsigned handle, int count) {
    p.Pair("  0", "TABLE");
    p.Pair("  2", name);
    p.Handle("  5", handle);
    p.Handle("330", 0);
    p.Pair("100", "AcDbSymbolTable");
    p.Int(" 70", count);
  }
  void Record(const char* type, unsigned handle, unsigned table, const char* subclass) {
    p.Pair("  0", type);
    // DIMSTYLE records carry their handle under group 105; every other record type uses group 5.
    p.Handle(std::string_view(type) == "DIMSTYLE" ? "105" : "  5", handle);
    p.Handle("330", table);
    p.Pair("100", "AcDbSymbolTableRecord");
    p.Pair("100", subclass);
  }
  void Variable(const char* name) { p.Pair("  9", name); }
  // Entries are written as name (3) and handle (350) pairs, in the order given.
  void Dictionary(unsigned handle, unsigned owner, std::initializer_list<std::pair<const char*, unsigned>> entries) {
    Object("DICTIONARY", handle, owner, "AcDbDictionary");
    p.Int("281", 1);
    for (const auto& [name, entry] : entries) {
      p.Pair("  3", name);
      p.Handle("350", entry);
    }
  }
  // An order of 0 marks the model layout, the only layout whose first group 70 is 1024; the paper
  // layout gets 0. The closing 330 ties the layout back to its block record.
  void Layout(unsigned handle, unsigned owner, const char* name, int order, unsigned record) {
    Object("LAYOUT", handle, owner, "AcDbPlotSettings");
    p.Pair("  1", "");
    p.Pair("  2", "none_device");
    p.Pair("  4", "");
    p.Pair("  6", "");
    for (const char* code : {" 40", " 41", " 42", " 43", " 44", " 45", " 46", " 47", " 48", " 49", "140", "141"})
      p.Real(code, 0);
    p.Real("142", 1);
    p.Real("143", 1);
    p.Int(" 70", order == 0 ? 1024 : 0);
    p.Int(" 72", 1);
    p.Int(" 73", 0);
    p.Int(" 74", 5);
    p.Pair("  7", "");
    p.Int(" 75", 16);
    p.Int(" 76", 0);
    p.Int(" 77", 2);
    p.Int(" 78", 300);
    p.Real("147", 1);
    p.Real("148", 0);
    p.Real("149", 0);
    p.Pair("100", "AcDbLayout");
    p.Pair("  1", name);
    p.Int(" 70", 1);
    p.Int(" 71", order);
    p.Point(10, 0, 0);
    p.Real(" 11", 420);
    p.Real(" 21", 297);
    p.Point(12, 0, 0);
    p.Point(14, 1e20, 1e20);
    p.Point(15, -1e20, -1e20);
    p.Real("146", 0);
    p.Point(13, 0, 0);
    p.Point(16, 1, 0);
    p.Point(17, 0, 1);
    p.Int(" 76", 1);
    p.Handle("330", record);
  }
};

}  // namespace

// The handles of the tables and objects, given out when the file is finished.
struct DxfDocument::Handles {
  // These handles are taken after every entity has its own, so all of them lie above the handles
  // in the collected text. ltypeCount and layerCount fix how many LTYPE and LAYER rows Tables may
  // index.
  explicit Handles(DxfHandles& h, std::size_t ltypeCount, std::size_t layerCount) {
    for (unsigned* t : {&vportTable, &ltypeTable, &layerTable, &styleTable, &viewTable, &ucsTable, &appidTable,
                        &dimstyleTable, &recordTable, &vport, &appid, &standardStyle, &root, &groups, &layouts,
                        &modelBegin, &modelEnd, &paperBegin, &paperEnd})
      *t = h.New();
    for (std::size_t i = 0; i < ltypeCount; ++i) ltypes.push_back(h.New());
    for (std::size_t i = 0; i < layerCount; ++i) layers.push_back(h.New());
  }
  unsigned vportTable, ltypeTable, layerTable, styleTable, viewTable, ucsTable, appidTable, dimstyleTable,
      recordTable;
  unsigned vport, appid, standardStyle;
  unsigned root, groups, layouts;
  unsigned modelBegin, modelEnd, paperBegin, paperEnd;
  std::vector<unsigned> ltypes, layers;
};

// $HANDSEED must lie above every handle in the file. That is why Header runs only after Finish has
// built Handles, which takes the last handles.
void DxfDocument::Header(DxfGroupWriter& p, const Sheet& sheet, const DxfBox& box) {
  DocumentText d(p);
  d.Section("HEADER");
  d.Variable("$ACADVER");
  p.Pair("  1", "AC1015");
  d.Variable("$DWGCODEPAGE");
  p.Pair("  3", "ANSI_932");
  d.Variable("$INSBASE");
  p.Point(10, 0, 0);
  d.Variable("$EXTMIN");
  p.Point(10, box.minX, box.minY);
  d.Variable("$EXTMAX");
  p.Point(10, box.maxX, box.maxY);
  // The paper: its place in the drawing, and its size for plotting.
  if (!sheet.limits.Empty()) {
    d.Variable("$LIMMIN");
    p.Real(" 10", sheet.limits.minX);
    p.Real(" 20", sheet.limits.minY);
    d.Variable("$LIMMAX");
    p.Real(" 10", sheet.limits.maxX);
    p.Real(" 20", sheet.limits.maxY);
    d.Variable("$PLIMMIN");
    p.Real(" 10", 0);
    p.Real(" 20", 0);
    d.Variable("$PLIMMAX");
    p.Real(" 10", sheet.paperWidth);
    p.Real(" 20", sheet.paperHeight);
  }
  d.Variable("$LTSCALE");
  p.Real(" 40", sheet.ltscale);
  d.Variable("$TEXTSTYLE");
  p.Pair("  7", "KORVO");
  d.Variable("$DIMSTYLE");
  p.Pair("  2", "Standard");
  d.Variable("$MEASUREMENT");
  p.Int(" 70", 1);
  d.Variable("$INSUNITS");
  p.Int(" 70", 4);  // millimetres
  d.Variable("$LWDISPLAY");
  p.Int("290", 1);
  d.Variable("$HANDSEED");
  p.Handle("  5", handles_.Next());
  d.EndSection();
}

// Writes the tables in this order: VPORT, LTYPE, LAYER, STYLE, VIEW, UCS, APPID, DIMSTYLE,
// BLOCK_RECORD. h.layers and off are indexed in step with layers, and h.ltypes must hold two more
// handles than Ltypes().
void DxfDocument::Tables(DxfGroupWriter& p, const Handles& h, const std::vector<std::string>& allLayers,
                         const std::vector<bool>& off, const Sheet& sheet, const DxfBox& box) {
  DocumentText d(p);
  d.Section("TABLES");
  d.Table("VPORT", h.vportTable, 1);
  d.Record("VPORT", h.vport, h.vportTable, "AcDbViewportTableRecord");
  p.Pair("  2", "*Active");
  p.Int(" 70", 0);
  p.Real(" 10", 0), p.Real(" 20", 0), p.Real(" 11", 1), p.Real(" 21", 1);
  // The view over the extents; halves first, as far-off extents overflow.
  p.Real(" 12", box.minX / 2 + box.maxX / 2), p.Real(" 22", box.minY / 2 + box.maxY / 2);
  p.Real(" 13", 0), p.Real(" 23", 0), p.Real(" 14", 10), p.Real(" 24", 10), p.Real(" 15", 10), p.Real(" 25", 10);
  p.Real(" 16", 0), p.Real(" 26", 0), p.Real(" 36", 1), p.Real(" 17", 0), p.Real(" 27", 0), p.Real(" 37", 0);
  // The height covers the larger of the box's height and its width divided by the 1.5 aspect of
  // group 41, with 10% margin at each side, and is never below 2.2. A box 300 wide and 100 high
  // gives max(50, 100, 0.5) * 2.2 = 220.
  const double viewHeight = std::max({box.maxY / 2 - box.minY / 2, (box.maxX / 2 - box.minX / 2) / 1.5, 0.5}) * 2.2;
  // Extents near the limits of double can overflow the product; the height is then written as
  // 1e300, so the group stays finite.
  p.Real(" 40", std::isfinite(viewHeight) ? viewHeight : 1e300);
  p.Real(" 41", 1.5);
  p.Real(" 42", 50);
  p.Real(" 43", 0), p.Real(" 44", 0), p.Real(" 50", 0), p.Real(" 51", 0);
  p.Int(" 71", 0), p.Int(" 72", 1000), p.Int(" 73", 1), p.Int(" 74", 3), p.Int(" 75", 0), p.Int(" 76", 0),
      p.Int(" 77", 0), p.Int(" 78", 0);
  p.Pair("  0", "ENDTAB");

  d.Table("LTYPE", h.ltypeTable, int(h.ltypes.size()));
  // Group 40 is the pattern's total length and each 49 is one element, at 0.254 mm per hundredth
  // of an inch. For example, dashed {24, -12} gives 6.096 and -3.048, with a total of 9.144.
  auto ltype = [&](unsigned handle, const char* name, const char* description, const std::vector<int>& elements) {
    d.Record("LTYPE", handle, h.ltypeTable, "AcDbLinetypeTableRecord");
    p.Pair("  2", name);
    p.Int(" 70", 0);
    p.Pair("  3", description);
    p.Int(" 72", 65);
    p.Int(" 73", int(elements.size()));
    double length = 0;
    for (const int e : elements) length += std::abs(e) * 0.254;
    p.Real(" 40", length);
    for (const int e : elements) {
      p.Real(" 49", e * 0.254);
      p.Int(" 74", 0);
    }
  };
  // ByBlock and ByLayer take the first two handles, with empty patterns, ahead of the rows from
  // Ltypes().
  ltype(h.ltypes[0], "ByBlock", "", {});
  ltype(h.ltypes[1], "ByLayer", "", {});
  for (std::size_t i = 0; i < Ltypes().size(); ++i)
    ltype(h.ltypes[i + 2], DxfR2000Linetype(Ltypes()[i].linetype), Ltypes()[i].description, Ltypes()[i].elements);
  p.Pair("  0", "ENDTAB");

  // Every layer is colour 7 and Continuous. A negative colour marks a layer as off, so an off
  // layer is written as -7.
  d.Table("LAYER", h.layerTable, int(allLayers.size()));
  for (std::size_t i = 0; i < allLayers.size(); ++i) {
    d.Record("LAYER", h.layers[i], h.layerTable, "AcDbLayerTableRecord");
    p.Pair("  2", allLayers[i]);
    p.Int(" 70", 0);
    p.Int(" 62", off[i] ? -7 : 7);
    p.Pair("  6", "Continuous");
    p.Int("370", -3);
  }
  p.Pair("  0", "ENDTAB");

  // Standard, plus the KORVO style that every TEXT and MTEXT and $TEXTSTYLE name.
  d.Table("STYLE", h.styleTable, 2);
  auto style = [&](unsigned handle, const char* name, const char* font) {
    d.Record("STYLE", handle, h.styleTable, "AcDbTextStyleTableRecord");
    p.Pair("  2", name);
    p.Int(" 70", 0);
    p.Real(" 40", 0);
    p.Real(" 41", 1);
    p.Real(" 50", 0);
    p.Int(" 71", 0);
    p.Real(" 42", 3.2);
    p.Pair("  3", font);
    p.Pair("  4", "");
  };
  style(h.standardStyle, "Standard", "txt");
  // Texts are Japanese: a font that holds the code page's characters.
  style(textStyle_, "KORVO", "msgothic.ttc");
  p.Pair("  0", "ENDTAB");

  d.Table("VIEW", h.viewTable, 0);
  p.Pair("  0", "ENDTAB");
  d.Table("UCS", h.ucsTable, 0);
  p.Pair("  0", "ENDTAB");

  d.Table("APPID", h.appidTable, 1);
  d.Record("APPID", h.appid, h.appidTable, "AcDbRegAppTableRecord");
  p.Pair("  2", "ACAD");
  p.Int(" 70", 0);
  p.Pair("  0", "ENDTAB");

  // The Sheet's sizes go into the single Standard style, which every DIMENSION names under group
  // 3.
  d.Table("DIMSTYLE", h.dimstyleTable, 1);
  p.Pair("100", "AcDbDimStyleTable");
  d.Record("DIMSTYLE", dimStyle_, h.dimstyleTable, "AcDbDimStyleTableRecord");
  p.Pair("  2", "Standard");
  p.Int(" 70", 0);
  p.Real(" 41", sheet.arrow);
  p.Real(" 42", sheet.offset);
  p.Real(" 44", sheet.extension);
  p.Real("140", sheet.text);
  p.Real("144", sheet.measureScale);
  p.Real("147", sheet.gap);
  p.Int(" 73", 0);   // texts along the line, inside
  p.Int(" 74", 0);   // and outside
  p.Int(" 77", 1);   // above the line
  p.Int(" 78", 8);   // no trailing zeros
  p.Int("271", sheet.decimals);
  p.Handle("340", textStyle_);
  p.Pair("  0", "ENDTAB");

  // The model and paper space records come first, two more rows than blocks_. Only these two name
  // a layout; other block records name layout 0.
  d.Table("BLOCK_RECORD", h.recordTable, int(blocks_.size() + 2));
  auto record = [&](unsigned handle, const std::string& name, unsigned layout) {
    d.Record("BLOCK_RECORD", handle, h.recordTable, "AcDbBlockTableRecord");
    p.Pair("  2", name);
    p.Handle("340", layout);
    p.Int(" 70", 0);
    p.Int("280", 1);
    p.Int("281", 0);
  };
  record(modelRecord_, "*Model_Space", modelLayout_);
  record(paperRecord_, "*Paper_Space", paperLayout_);
  for (const Block& b : blocks_) record(b.record, b.name, 0);
  p.Pair("  0", "ENDTAB");
  d.EndSection();
}

void DxfDocument::Finish(DxfGroupWriter& out, const std::vector<std::string>& layers, const std::vector<bool>& off,
                         const Sheet& sheet) {
  // The last block's ENDBLK must reach blockText_ before that text is appended below.
  EndBlock();
  // Layer 0 is always there, off only where a hidden page is named so.
  std::vector<std::string> allLayers{"0"};
  std::vector<bool> allOff{false};
  // A layer named "0" folds into the first entry instead of being listed twice, and the other
  // layers keep their order. For example, layers {"A", "0"} with off {true, true} give {"0", "A"}
  // with {true, true}. off needs one entry for each layer.
  for (std::size_t k = 0; k < layers.size(); ++k) {
    if (layers[k] == "0") allOff[0] = off[k];
    else allLayers.push_back(layers[k]), allOff.push_back(off[k]);
  }
  const Handles h(handles_, Ltypes().size() + 2, allLayers.size());
  // When nothing was drawn, the header and view use a zero box at the origin instead of the
  // infinite bounds of an empty DxfBox.
  const DxfBox box = extents_.Empty() ? DxfBox{0, 0, 0, 0} : extents_;
  DocumentText d(out);
  Header(out, sheet, box);
  d.Section("CLASSES");
  d.EndSection();
  Tables(out, h, allLayers, allOff, sheet, box);

  d.Section("BLOCKS");
  // Both spaces get an empty BLOCK and ENDBLK pair, using the handles reserved in Handles; their
  // entities go in ENTITIES instead.
  for (const Block& space : {Block{"*Model_Space", false, modelRecord_, h.modelBegin, h.modelEnd, {}},
                             Block{"*Paper_Space", false, paperRecord_, h.paperBegin, h.paperEnd, {}}}) {
    BlockBegin(out, space);
    BlockEnd(out, space);
  }
  out.Append(blockText_);
  d.EndSection();

  d.Section("ENTITIES");
  out.Append(model_);
  d.EndSection();

  d.Section("OBJECTS");
  // The root dictionary, owned by 0, lists the group and layout dictionaries. The layout
  // dictionary names both layouts reserved by the constructor, whose block records point back at
  // them.
  d.Dictionary(h.root, 0, {{"ACAD_GROUP", h.groups}, {"ACAD_LAYOUT", h.layouts}});
  d.Dictionary(h.groups, h.root, {});
  d.Dictionary(h.layouts, h.root, {{"Layout1", paperLayout_}, {"Model", modelLayout_}});
  d.Layout(modelLayout_, h.layouts, "Model", 0, modelRecord_);
  d.Layout(paperLayout_, h.layouts, "Layout1", 1, paperRecord_);
  d.EndSection();
  out.Pair("  0", "EOF");
}

}  // namespace korvo
