#pragma once
// The one meter of an import's real work. Every unit is charged at the line
// that makes it, before it is made: a sample of a curve, an edge tested
// against a pattern line, a clipped piece, a figure copied into a placement,
// a line of a multi-line text's layout, an element landed in a store or a
// panel, a primitive a preview paints.
//
// Two things pay. What lands (an element in a store, a figure in a panel) is
// paid by the store it lands in, whose room the user sets; the work that lands
// nothing is paid by the file's bytes. A figure's making is paid by what it
// lands: the work charged since its visit began (its samples, its fit, the
// points of its placed copy, its text's bytes and layout), and the work
// carried to it (the reference that placed it and its cell of an array), is
// given back as its elements land, up to kLandedWorkPerElement an element,
// so that no figure makes unbounded work by landing one element. So a file
// whose figures fit the store lands whole whatever its size and however many
// copies its arrays make, in time that grows with the store (Memory) it
// fills, and a file whose work lands nothing stops where its bytes stop
// paying.

#include <cstdint>
#include <limits>

namespace korvo {

// Work that lands nothing a file may cause: this many units a byte of it ...
inline constexpr std::uint64_t kIdleWorkPerByte = 64;
// ... and never less than this.
inline constexpr std::uint64_t kLeastIdleWork = std::uint64_t(1) << 22;

// The weight of each kind of unit. One unit may cost what a file's megabyte
// pays for within the goals, 64 units a byte: 5 s of CPU makes 78 ns a unit,
// 1 GB makes 16 bytes (kUnitBytes). A kind of work weighs as many units as its
// dearer cost in those. bench_splines' BM_UnitCost measures the time a unit
// charged costs with the work that follows it (the samples' fit, the clip),
// in the build scripts/build makes, on a machine at load 40 of 8 cores:
//   curve of degree 2, 3, sampled and fitted   12, 11 ns a unit
//   curve of degree 20, sampled and fitted     30 ns a unit
//   hatch loop of spline edges clipped         61-65 ns a unit (the dearest)
//   arc of a hatch loop sampled                18 ns a unit
inline constexpr std::uint64_t kUnitBytes = 16;

// The units of so many bytes made or copied (a text's, a kept layout's).
constexpr std::uint64_t BytesWork(std::uint64_t bytes) { return bytes / kUnitBytes + (bytes % kUnitBytes != 0); }

// A point of a curve worked out: 2 units for the 32 bytes it holds (in the
// chords and their copy) below degree 4; a degree's basis takes its
// (degree + 1)^2 products, so that degree 20 weighs 10.
constexpr std::uint64_t CurvePointWork(int degree) {
  return 2 + std::uint64_t(degree > 3 ? degree * degree : 0) / 50;
}
// A piece of a curve kept to look at later (some 80 bytes).
inline constexpr std::uint64_t kCurvePieceWork = 5;
// A point of an arc or an ellipse of a hatch's loop (a sine and a cosine).
inline constexpr std::uint64_t kArcPointWork = 1;
// A chord of a hatch's loop kept for the clipping (88 bytes).
inline constexpr std::uint64_t kClipChordWork = 6;

// The work a landed element gives back at most: an element holds a bounded
// figure (a line's two points, a curve record's points, a note's 254 bytes),
// and the time goal of 5 s, at 78 ns a unit, over the default store of
// 320,000 elements allows some 200 units an element. A store of any size
// filled whole takes no more than this an element beside the idle work.
inline constexpr std::uint64_t kLandedWorkPerElement = 200;

// The store a conversion fills holds one element per this many bytes of the
// file, where that is more than the Memory setting's: a file of plain lines
// (some hundred bytes each) fits whole, and a user who wants more raises Memory.
inline constexpr std::uint64_t kFileBytesPerStoredElement = 16;

// The idle work a file of this many bytes pays for.
constexpr std::uint64_t IdleWorkOf(std::uint64_t fileBytes) {
  return fileBytes > (kLeastIdleWork / kIdleWorkPerByte) ? fileBytes * kIdleWorkPerByte : kLeastIdleWork;
}

class WorkMeter {
 public:
  // Why a meter stopped.
  enum class Stop : std::uint8_t {
    None,
    StoreFull,  // the store had no room for more: a larger store (Memory) takes more
    OverWork,   // the work that lands nothing passed what the file's bytes pay for
  };

  static constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

  // A meter for a file of fileBytes landing into a store of storeRoom elements.
  WorkMeter(std::uint64_t storeRoom, std::uint64_t fileBytes)
      : storeRoom_(storeRoom), idleRoom_(IdleWorkOf(fileBytes)) {}

  // Work about to be made; false, and the meter stopped, when the work that
  // has landed nothing would pass what the file pays for.
  bool Charge(std::uint64_t units) {
    if (stop_ != Stop::None) return false;
    if (units > idleLeft()) return Halt(Stop::OverWork);
    work_ += units;
    figureWork_ += units;
    return true;
  }

  // Work about to be made for the figure begun next, charged as Charge does:
  // placing a copy (a reference's visit, its cell of an array) is the making
  // of the copy's first figure, given back as that lands.
  bool ChargeAhead(std::uint64_t units) {
    if (!Charge(units)) return false;
    figureWork_ -= units;
    aheadWork_ += units;
    return true;
  }

  // A figure's visit begins: what is charged from here on, and what was
  // charged ahead for it, is its making, given back as it lands. What the
  // last figure left unlanded stays charged.
  void BeginFigure() {
    figureWork_ = aheadWork_;
    aheadWork_ = 0;
  }

  // Elements about to land; false, and the meter stopped, when the store has
  // no room for them. They give back the work charged for their figure, up to
  // kLandedWorkPerElement each. A figure whose work stopped the meter still
  // lands what it made instead (a hatch's boundary in place of its pattern);
  // the walk stops after it.
  bool Land(std::uint64_t elements) {
    if (stop_ == Stop::StoreFull) return false;
    if (elements > storeRoom_ - landed_) return Halt(Stop::StoreFull);
    landed_ += elements;
    const std::uint64_t back = elements > figureWork_ / kLandedWorkPerElement
                                   ? figureWork_
                                   : elements * kLandedWorkPerElement;
    figureWork_ -= back;
    givenBack_ += back;
    return true;
  }

  // The store filled elsewhere (its own room checks): told as the meter's stop.
  void StoreFilled() { Halt(Stop::StoreFull); }

  Stop stop() const { return stop_; }
  bool stopped() const { return stop_ != Stop::None; }
  // All the work charged, and the part of it landed elements gave back.
  std::uint64_t work() const { return work_; }
  std::uint64_t givenBack() const { return givenBack_; }
  std::uint64_t landed() const { return landed_; }
  std::uint64_t idle() const { return work_ - givenBack_; }
  std::uint64_t idleRoom() const { return idleRoom_; }
  // The work that may still land nothing: none once the meter stopped.
  std::uint64_t idleLeft() const { return stopped() || idle() >= idleRoom_ ? 0 : idleRoom_ - idle(); }
  std::uint64_t storeRoom() const { return storeRoom_; }

 private:
  bool Halt(Stop why) {
    if (stop_ == Stop::None) stop_ = why;
    return false;
  }

  std::uint64_t storeRoom_;
  std::uint64_t idleRoom_;
  std::uint64_t work_ = 0, landed_ = 0, givenBack_ = 0;
  std::uint64_t figureWork_ = 0;  // charged since the figure's visit began, not yet given back
  std::uint64_t aheadWork_ = 0;   // charged ahead for the figure begun next
  Stop stop_ = Stop::None;
};

}  // namespace korvo
