#pragma once
// The CAD document: what a decoder (DXF through its group pairs, DWG through
// the dwgread helper process, JWW) reads from a file, as blocks and entities
// in the file's own terms, and the helpers the decoders fill it with. The
// walk (files/import/CadWalk.h) places it.

#include "core/geometry/HatchLines.h"
#include "platform/BigBlocks.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class QString;

namespace korvo::cadkit {

enum class CadClass {
  Solid,  // SOLID and TRACE: corners 1, 2, 4, 3 run round the outline
  Line,
  Ellipse,
  Arc,
  Circle,
  Polyline,
  Text,
  Attdef,
  Insert,
  Dimension,
  Leader,
  Point,
  Face,  // 3DFACE: corners 1-4 in order round the outline, some edges hidden
  Spline,
  Hatch,
  Composite,  // a multi-line or multi-leader, which the walk strokes (CadComposite)
  Other
};

struct CadPoint {
  double x = 0, y = 0, z = 0;
};

// Colour index values with a meaning of their own.
inline constexpr int kByBlock = 0;
inline constexpr int kByLayer = 256;

// A name many entities carry (layer, line type): copies share one string
// instead of each holding its own. Made from and read as a std::string.
class CadName {
 public:
  CadName() = default;
  CadName(const std::string& text);
  const std::string& str() const;
  operator const std::string&() const { return str(); }
  bool operator==(const std::string& other) const { return str() == other; }

 private:
  std::shared_ptr<const std::string> text_;
};

struct CadEntity;
// Entities in drawing order; a long list in huge pages of its own.
using CadEntityList = std::vector<CadEntity, BigBlockAllocator<CadEntity>>;
struct CadComposite;
struct MLeaderContent;  // CadAnnotation.h
struct MLine;           // CadMLine.h
struct MLineStyle;

// A hatch: its loops and pattern in its own plane as the file gives them, and
// the pattern's pieces clipped to them, which the walk makes at its first
// visit for every place it is drawn (files/import/CadFigures.h).
struct CadHatch {
  HatchFill fill;
  // What the walk makes of the fill, shared by the entities that hold it.
  mutable std::vector<HatchPiece> pieces;
  mutable bool clipped = false;  // the walk has clipped it (or refused its pattern)
  mutable HatchClip clip;        // how the clip ended: a pattern refused lands the hatch as its boundary
};

// A value a reference gives an attribute definition of its block, by the
// definition's tag (both CP932), and its characters outside the code page,
// read "・" (CadDetail::dots).
struct TagValue {
  std::string tag, value;
  int dots = 0;
};

// What few entities carry, kept out of line so that the many lines, arcs and
// texts of a drawing stay small.
struct CadDetail {
  CadPoint corners[2];              // solid, face: third and fourth corner
  std::uint8_t hiddenEdges = 0;     // face: bit i hides the edge from corner i to the next
  CadPoint majorAxis;               // ellipse: end of the major axis from the centre
  double ratio = 1;                 // ellipse: minor to major
  std::vector<CadPoint> vertices;   // polyline; leader, the arrow's tip first; spline: control points
  std::vector<double> bulges;       // polyline: one per vertex (its segment to the next), or none
  bool splinePath = false;          // leader: its path a spline through its vertices
  // Spline: degree, knots, weights (none or one per control point), and fit
  // points with the end tangents when the file gives both.
  int degree = 3;
  std::vector<double> knots, weights;
  std::vector<CadPoint> fitPoints;
  bool tangents = false;
  CadPoint startTangent, endTangent;
  // Block references (INSERT, DIMENSION).
  std::string block;
  double xScale = 1, yScale = 1, zScale = 1;
  int columns = 1, rows = 1;
  double columnSpacing = 0, rowSpacing = 0;
  CadEntityList attribs;
  // A multi-leader's block: the value each attribute definition of the block
  // shows, by its tag, placed with the block as the definition stands.
  std::vector<TagValue> tagValues;
  double lineSpacing = 1;           // multi-line text: the factor on its standard line pitch
  // Single-line text: its justification (group codes 72 and 73), at the
  // alignment point the entity keeps as its second point. Any text: whether
  // its up lies on the right of its direction (seen from below).
  int horizontal = 0, vertical = 0;
  bool mirroredText = false;
  // A text: its characters outside the code page, read "・", told for each
  // copy of it that lands.
  int dots = 0;
  // A hatch that has other detail: read through CadEntity::Hatch.
  std::shared_ptr<const CadHatch> hatch;
  std::shared_ptr<const CadComposite> composite;
};

// An entity's line weight where its file gives none of its own: BYLAYER, or
// none given. A weight BYBLOCK takes its reference's; the default weight
// (DXF -3) is thin whatever the layer says.
inline constexpr std::uint8_t kNoLineWeight = 255;
inline constexpr std::uint8_t kByBlockLineWeight = 254;
inline constexpr std::uint8_t kDefaultLineWeight = 253;
// A line weight as a file gives it (DXF 370: hundredths of a millimetre 0-211,
// -1 BYLAYER, -2 BYBLOCK, -3 the default); anything else is none.
std::uint8_t LineWeightOf(int weight);

// An entity as the file has it, in its block's coordinates.
struct CadEntity {
  CadClass kind = CadClass::Other;
  int colorIndex = kByLayer;    // 0 BYBLOCK, 1-255, 256 BYLAYER
  std::int32_t trueColor = -1;  // 0x00BBGGRR when the entity has one
  bool closed = false;          // polyline
  // Seen from below (extrusion 0,0,-1): its own coordinates run with x along
  // the drawing's -x, and the walk places it so.
  bool flipped = false;
  // A multi-line text's attachment point, 1-9 (top, middle, bottom rows of
  // left, centre, right); 0 for a single-line text, placed by its start.
  std::uint8_t attachment = 0;
  // Hundredths of a millimetre (DXF 370, 0-211), or kNoLineWeight,
  // kByBlockLineWeight, kDefaultLineWeight.
  std::uint8_t lineWeight = kNoLineWeight;
  CadName layer;                // as the file has it (UTF-8 from DWG, decoded bytes from DXF)
  CadName lineType;             // name, "BYLAYER" or "BYBLOCK"; empty means BYLAYER
  CadPoint points[2];           // line ends, solid's first corners, centre, text position, insertion point, point
  double thickness = 0;
  double radius = 0;                    // leader: its arrowhead's size (0 none)
  double startAngle = 0, endAngle = 0;  // degrees (ellipse: parameters in radians)
  double rotation = 0, height = 0;      // degrees; text height
  std::string text;                     // CP932 bytes; '\n' between a multi-line text's paragraphs;
                                        // Other: the file's type name of a figure no import takes
                                        // (empty for what is no figure at all)

  // The defaults when the entity has no detail.
  const CadDetail& Detail() const;
  // Made on first use.
  CadDetail& Detail();
  bool HasDetail() const { return detail_.Detail() != nullptr; }
  // Corner i (0-3) of a solid or face.
  const CadPoint& Corner(int i) const { return i < 2 ? points[i] : Detail().corners[i - 2]; }
  // A hatch's loops, pattern and pieces (kind Hatch), shared by its copies;
  // null for any other entity.
  const CadHatch* Hatch() const;
  void SetHatch(std::shared_ptr<const CadHatch> hatch);

 private:
  // A hatch with no other detail keeps its fill alone: a whole detail for
  // that one pointer made a file of many small hatches spend much of its
  // read on fresh pages.
  struct HatchOnly {
    std::shared_ptr<const CadHatch> hatch;
  };
  // The detail, or the hatch alone, told apart by the pointer's low bit
  // (both are aligned); copied with the entity.
  class DetailPtr {
   public:
    DetailPtr() = default;
    DetailPtr(const DetailPtr& o) {
      if (const CadDetail* d = o.Detail()) Set(new CadDetail(*d));
      if (const HatchOnly* h = o.Hatch()) Set(new HatchOnly(*h));
    }
    DetailPtr(DetailPtr&& o) noexcept : bits_(std::exchange(o.bits_, 0)) {}
    DetailPtr& operator=(const DetailPtr& o) {
      DetailPtr copy(o);
      std::swap(bits_, copy.bits_);
      return *this;
    }
    DetailPtr& operator=(DetailPtr&& o) noexcept {
      DetailPtr taken(std::move(o));
      std::swap(bits_, taken.bits_);
      return *this;
    }
    ~DetailPtr() {
      delete Detail();
      delete Hatch();
    }
    CadDetail* Detail() const { return bits_ & 1 ? nullptr : reinterpret_cast<CadDetail*>(bits_); }
    HatchOnly* Hatch() const { return bits_ & 1 ? reinterpret_cast<HatchOnly*>(bits_ - 1) : nullptr; }
    // Takes what it is given and drops what it held.
    void Set(CadDetail* d) { Replace(reinterpret_cast<std::uintptr_t>(d)); }
    void Set(HatchOnly* h) { Replace(reinterpret_cast<std::uintptr_t>(h) | 1); }

   private:
    static_assert(alignof(CadDetail) > 1 && alignof(HatchOnly) > 1);
    void Replace(std::uintptr_t bits) {
      DetailPtr old;
      old.bits_ = std::exchange(bits_, bits);
    }
    std::uintptr_t bits_ = 0;
  };
  DetailPtr detail_;
};

// A figure of figures as the file gives it: a multi-line (its vertices and
// its style, or none) or a multi-leader (its content, its text decoded), and
// the lines, arcs, leaders, texts and block reference the walk makes of it
// once, each with the layer, colour and line type of common.
struct CadComposite {
  CadEntity common;
  std::shared_ptr<const MLine> mline;
  std::shared_ptr<const MLineStyle> style;
  std::shared_ptr<const MLeaderContent> mleader;
  CadEntityList figures;
};

struct CadLayer {
  int colorIndex = 7;  // 0-255, negative for a layer turned off (set through LayerColorIndex)
  std::int32_t trueColor = -1;
  std::string lineType;
  // Hundredths of a millimetre (0-211), or kDefaultLineWeight: what its
  // BYLAYER figures weigh.
  std::uint8_t lineWeight = kDefaultLineWeight;
  bool frozen = false;
  bool Off() const { return colorIndex < 0; }
  // What DXF readers leave undrawn: a layer off or frozen.
  bool Hidden() const { return Off() || frozen; }
};

struct CadBlock {
  CadPoint base;
  CadEntityList entities;
};

// The page a file gives a layer of its own (a JWW drawing's group g, layer l
// on page 16 g + l), set up when the first of its entities lands there.
struct CadLayerPage {
  int page = 0;
  std::string name;      // CP932
  double drawScale = 1;  // paper millimetres per drawing unit
  int paper = 3;         // A0-A4 as 0-4, landscape
  bool shown = true;
};

// A layer the reading named otherwise than its file: the file's name (UTF-8)
// and the one it came in by (CP932).
struct CadLayerRename {
  std::string from, to;
};

struct CadDocument {
  std::map<std::string, CadLayer> layers;  // by upper-cased name
  std::vector<CadLayerRename> layerRenames;  // in the order met
  std::vector<std::string> layerNames;     // the layer table's names as the file gives them, in its order
  // By layer name as the entities carry it: the pages that layers spread to
  // instead of one page per layer met.
  std::map<std::string, CadLayerPage, std::less<>> layerPages;
  std::map<std::string, CadBlock> blocks;  // by upper-cased name
  CadEntityList entities;         // model space in drawing order
  bool partial = false;                    // the reader passed over damage
  // The reader left out copies of figures past the work the file's bytes pay
  // for: told as too much, as a walk that runs out of work is, not as damage.
  bool overWork = false;
  CadPoint extMin;                         // the header's lower extents corner ($EXTMIN)
  // The line of a DXF text where reading met damage first (a pair it cannot
  // read, or the end before the end mark); 0 for a whole file.
  int damagedAtLine = 0;
  // What reading the texts lost: multi-line texts' underline, overline and
  // strike-through switches. Characters outside the code page are kept by
  // their texts (CadDetail::dots), told as the texts land.
  int textStrokes = 0;
  // The line type kConstructionLineType draws construction lines: a Jw_cad
  // drawing's line type 9. A DXF or DWG line type of that name is read by
  // its name as any other.
  bool constructionLines = false;
  // What the walk makes once of what the decoders keep as the file gives it
  // (files/import/CadFigures.h): the hatches in the file's order, and the
  // figures of figures. Copies of the document share them. bytes: the
  // file's size, which pays for the work that lands nothing (WorkMeter).
  std::size_t bytes = 0;
  std::vector<std::shared_ptr<CadHatch>> hatches;
  std::vector<std::shared_ptr<CadComposite>> composites;
  std::shared_ptr<std::once_flag> figuresMade = std::make_shared<std::once_flag>();
};

// The work one visit of the entity costs: one, and one more for each item
// whose count the file sets (vertices, knots, hatch pieces and edges, a
// reference's block name) and for each textBytes bytes of its text, rounded
// up, since a visit goes through them all whether it makes elements of them
// or not; a figure of figures costs what the figures the walk made of it
// cost.
std::uint64_t WalkWork(const CadEntity& e, std::uint64_t textBytes = 1);

// Why a decoder cannot read path as a file: 「ファイルがありません」 where
// nothing is there, 「ファイルではありません」 for a folder, a FIFO or a device;
// empty for a regular file. The path is taken as its bytes, a name in another
// encoding than UTF-8 (Shift-JIS, from Windows) too.
std::string WhyNoFile(const std::string& path);

// The kind under which a reference to a block the file lacks is left out.
inline constexpr char kMissingBlockKind[] = "INSERT (no block)";
// The kinds (UTF-8, as the notice shows them) under which a decoder tells
// what it leaves out on purpose: a figure of paper space, an invisible one,
// and the copies of an R1.x array (REPEAT), whose figures come in once.
inline constexpr char kPaperSpaceKind[] = "ペーパー空間の図形";
inline constexpr char kInvisibleKind[] = "非表示の図形";
// The kind under which a reading that keeps the file's layers on one page
// leaves out the figures of a layer the file turns off.
inline constexpr char kHiddenLayerKind[] = "非表示レイヤの図形";
inline constexpr char kRepeatKind[] = "REPEAT の配列 (1 つ目だけ読込み)";

// The standard colour of an index 1-255 as 0x00BBGGRR (8 grey 128, 9 grey 192).
std::uint32_t AciColor(int index);
// A layer's colour index as the file gives it: the index, negative for a layer
// turned off, when its magnitude is 0-255; anything else names no colour and
// gives the default 7.
int LayerColorIndex(int index);
// Line style code of a line type name: 0 solid, 1 dashed, 2 dotted, 3 chain, 4 double chain.
int LinetypeCode(const std::string& name);
// The line type of a document's construction lines (see CadDocument::constructionLines), style code 6.
inline constexpr char kConstructionLineType[] = "CONSTRUCTION";
inline constexpr int kConstructionStyle = 6;

// The result of loading a file.
struct CadLoad {
  bool ok = false;
  std::string reason;  // UTF-8, for the message when not ok
  bool crashed = false;  // the helper died, hung or failed on its own (not a refusal of the file)
  CadDocument doc;
};

std::string UpperName(const std::string& name);

// A name as layer names are compared: each character's simple case folding
// (one character for one, so "Straße" and "STRASSE" differ), in UTF-32.
std::u32string FoldedName(const QString& name);

// The names a reading gives a file's layers. Names that differ only by case
// (equal once folded, FoldedName) are one layer (the formats' rule), named as
// first met. A name whose Shift-JIS form (characters the code page lacks read
// "・", cut to kMaxStoredText bytes) would meet another layer's takes "_2",
// "_3"... within that length, so that no two layers merge; each layer whose
// name changed is kept in the document's layerRenames.
class CadLayerNaming {
 public:
  explicit CadLayerNaming(CadDocument& doc) : doc_(doc) {}
  // file: the name as the file gives it; shown: its Shift-JIS form.
  const std::string& Name(const QString& file, const std::string& shown);
  // The names tried against those given so far: about one a layer, where
  // trying every suffix from "_2" would be one a layer of the same stem.
  std::size_t Tried() const { return tried_; }

 private:
  CadDocument& doc_;
  std::size_t tried_ = 0;
  std::unordered_map<std::u32string, std::string> byFileName_;  // by the file's name folded
  std::unordered_set<std::u32string> taken_;                    // the names given, folded
  // By a suffix's stem, folded: the suffix number below which every name of
  // that stem is taken, so that each name's search starts where the last
  // one of its stem ended instead of at "_2".
  std::unordered_map<std::u32string, int> nextSuffix_;
};

// Marks a text as multi-line with the file's attachment point and line
// spacing factor; values outside their ranges (1-9; 0.25-4) take the
// defaults top left and 1.
void SetMultiLine(CadEntity& e, int attachment, double lineSpacing);

// A point of an entity's own coordinate system, given by its extrusion
// direction (the arbitrary axis rule), in world coordinates; an attribute of
// a mirrored insert stands in one whose x axis points the other way.
CadPoint OcsToWcs(const CadPoint& normal, const CadPoint& p);
// The world direction (radians) of a direction angle of that system.
double OcsAngleToWcs(const CadPoint& normal, double radians);

// Sets a text entity's count of characters read "・" (CadDetail::dots).
void SetTextDots(CadEntity& e, int dots);

// Makes the entity a hatch of the fill, kept in the document for the walk to
// clip its pattern; one without loops stays no figure.
void SetHatch(CadDocument& doc, CadEntity& e, HatchFill fill);

// Makes the entity, which holds the layer, colour and line type the file
// gives it, a multi-line of the style (none: the file names none it has) or
// a multi-leader, kept in the document for the walk to stroke.
void SetMultiLineFigure(CadDocument& doc, CadEntity& e, std::shared_ptr<const MLine> mline,
                        std::shared_ptr<const MLineStyle> style);
void SetMultiLeaderFigure(CadDocument& doc, CadEntity& e, std::shared_ptr<const MLeaderContent> content);

// Appends the points after `from` up to `to` along the arc that a polyline
// bulge describes (only `to` for a straight segment).
void AppendBulge(std::vector<CadPoint>& out, const CadPoint& from, const CadPoint& to, double bulge);

// Whether an extrusion direction turns the entity's own x into the drawing's -x.
inline bool FlippedExtrusion(double z) { return z < 0; }

}  // namespace korvo::cadkit
