#include "core/model/UndoJournal.h"

#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/Helpers.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <algorithm>
#include <string>
#include <vector>

namespace korvo {

std::int32_t UndoSteps = 0;
std::int32_t RedoSteps = 0;
std::int32_t UndoRecords = 0;
std::int32_t RedoRecords = 0;
std::uint32_t UndoJournalEpoch = 0;

namespace {

std::FILE* UndoFile = nullptr;
std::FILE* RedoFile = nullptr;
bool journalBroken = false;
bool journalReported = false;
// Undo records up to the last closed step; those after it belong to the open step.
std::int32_t committedUndoRecords = 0;

// A journal that cannot be created or written is reported once per run.
void JournalFailed(const std::string& path, const char* what) {
  journalBroken = true;
  if (journalReported) return;
  journalReported = true;
  WarningBox(QString::fromStdString(path) + QString::fromUtf8(what) +
             QString::fromUtf8("\n元に戻す・やり直しは使えません。"));
}

// Each journal streams through a buffer of its own: a step over a whole
// drawing holds tens of megabytes of records, which then reach the file in
// few large writes instead of one per 4 KB.
constexpr std::size_t kStreamBuffer = std::size_t(1) << 20;
char undoBuffer[kStreamBuffer];
char redoBuffer[kStreamBuffer];

std::string UndoPath() { return ProgramPath(kWorkDir, "UNDO.DAT"); }
std::string RedoPath() { return ProgramPath(kWorkDir, "REDO.DAT"); }

// Where each journal's stream stands after its last write, so that records
// written one after the other need no seek (a seek empties the stream's
// buffer); -1 after a read or a failure.
long undoAt = -1, redoAt = -1;
long& StreamPosition(std::FILE* f) { return f == UndoFile ? undoAt : redoAt; }

bool WriteRecordAt(std::FILE* f, std::int32_t n, const UndoRecord& r) {
  std::uint8_t buf[kUndoRecordSize];
  EncodeUndoRecord(r, buf);
  long& at = StreamPosition(f);
  const long offset = long(n) * long(kUndoRecordSize);
  const bool written = (at == offset || std::fseek(f, offset, SEEK_SET) == 0) &&
                       std::fwrite(buf, 1, sizeof buf, f) == sizeof buf;
  at = written ? offset + long(sizeof buf) : -1;
  return written;
}

// Appends a record to one journal; a failed write breaks the journal.
void Append(std::FILE* f, std::int32_t& records, const UndoRecord& r) {
  if (!WriteRecordAt(f, records, r)) {
    JournalFailed(f == UndoFile ? UndoPath() : RedoPath(), " に書き込めません。");
    return;
  }
  ++records;
}

// A step's records reach the file once, when the step closes; a failed
// flush breaks the journal as a failed write does.
void FlushJournal(std::FILE* f) {
  if (!UndoJournalUsable()) return;
  if (std::fflush(f) != 0) {
    StreamPosition(f) = -1;
    JournalFailed(f == UndoFile ? UndoPath() : RedoPath(), " に書き込めません。");
  }
}

UndoRecord StateOf(const TDrawing* window, std::int32_t step, std::uint8_t action, std::int32_t index) {
  return UndoRecord{step, action, index, window->ElementHeaders[index], window->ElementRecords[index]};
}

bool ValidIndex(const TDrawing* window, std::int32_t index) {
  return index >= 0 && index < window->ElementSlots;
}

std::uint8_t Inverse(std::uint8_t action, bool group) {
  switch (action % 10) {
    case uaAdded: return group ? uaGroupDeleted : uaDeleted;
    case uaDeleted: return group ? uaGroupAdded : uaAdded;
    default: return group ? uaGroupChanged : uaChanged;
  }
}

void SetDeleted(TDrawing* window, std::int32_t index, bool deleted) {
  std::int32_t last = ChainEnd(window, index);
  for (std::int32_t i = index; i <= last; ++i) {
    if (deleted)
      window->ElementStates[i] |= esDeleted;
    else
      window->ElementStates[i] &= ~esDeleted;
  }
}

// Takes the newest step of one journal back and writes its inverse into the
// other: the common body of undo and redo.
void ReplayStep(TDrawing* window, std::FILE* from, std::int32_t& fromSteps, std::int32_t& fromRecords,
                std::FILE* to, std::int32_t& toSteps, std::int32_t& toRecords) {
  if (!UndoJournalUsable() || fromSteps == 0) {
    Beep();
    return;
  }
  // The step's records run from the first one carrying its number to the
  // end: room for all of them is taken once that one is found, as a step of
  // a whole drawing holds hundreds of thousands.
  std::vector<UndoRecord> records;
  std::int32_t first = -1;
  std::uint8_t buf[kUndoRecordSize];
  StreamPosition(from) = -1;
  if (std::fseek(from, 0, SEEK_SET) != 0) return;
  for (std::int32_t n = 0; n < fromRecords; ++n) {
    if (std::fread(buf, 1, sizeof buf, from) != sizeof buf) break;
    UndoRecord r = DecodeUndoRecord(buf);
    if (first < 0 && r.Step == fromSteps - 1) {
      first = n;
      records.reserve(std::size_t(fromRecords - n));
    }
    if (first >= 0) records.push_back(r);
  }
  if (first < 0) return;

  bool group = records.front().Action >= uaGroupAdded;
  std::int32_t written = 0;
  // Newest first, so that an element recorded twice in one step ends in its oldest state.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    const UndoRecord& r = *it;
    std::uint8_t kind = r.Action % 10;
    if (r.Action > uaGroupChanged || kind > uaChanged || !ValidIndex(window, r.Index) ||
        r.Index >= window->ElementCount)
      continue;
    std::int32_t before = toRecords;
    Append(to, toRecords, StateOf(window, toSteps, Inverse(r.Action, group), r.Index));
    written += toRecords - before;
    if (kind == uaAdded) {
      SetDeleted(window, r.Index, true);
      window->HideElement(r.Index);
    } else if (kind == uaDeleted) {
      SetDeleted(window, r.Index, false);
      window->ShowAsRepainted(r.Index);
    } else {
      window->HideElement(r.Index);
      window->ElementHeaders[r.Index] = r.Header;
      window->ElementRecords[r.Index] = r.Data;
      window->ShowAsRepainted(r.Index);
    }
  }
  FlushJournal(to);
  fromRecords = first;
  --fromSteps;
  if (written > 0) ++toSteps;
  committedUndoRecords = UndoRecords;
  window->Modified = true;
  window->ViewChanged();
  window->StepReplayed();
}

}  // namespace

void EncodeUndoRecord(const UndoRecord& r, std::uint8_t* out) {
  le::PutInt32(out, r.Step);
  out[4] = r.Action;
  out[5] = out[6] = out[7] = 0;
  le::PutInt32(out + 8, r.Index);
  std::memcpy(out + 12, r.Header.bytes, 4);
  std::memcpy(out + 16, r.Data.bytes, 64);
}

UndoRecord DecodeUndoRecord(const std::uint8_t* in) {
  UndoRecord r;
  r.Step = le::GetInt32(in);
  r.Action = in[4];
  r.Index = le::GetInt32(in + 8);
  std::memcpy(r.Header.bytes, in + 12, 4);
  std::memcpy(r.Data.bytes, in + 16, 64);
  return r;
}

bool OpenUndoJournals() {
  CloseUndoJournals();
  journalBroken = false;
  journalReported = false;
  UndoSteps = RedoSteps = UndoRecords = RedoRecords = 0;
  ++UndoJournalEpoch;
  committedUndoRecords = 0;
  QDir().mkpath(QString::fromStdString(ProgramPath(kWorkDir)));
  UndoFile = std::fopen(UndoPath().c_str(), "w+b");
  if (!UndoFile) {
    JournalFailed(UndoPath(), " を作成できません。");
    return false;
  }
  std::setvbuf(UndoFile, undoBuffer, _IOFBF, sizeof undoBuffer);
  RedoFile = std::fopen(RedoPath().c_str(), "w+b");
  if (!RedoFile) {
    JournalFailed(RedoPath(), " を作成できません。");
    return false;
  }
  std::setvbuf(RedoFile, redoBuffer, _IOFBF, sizeof redoBuffer);
  return true;
}

void CloseUndoJournals() {
  undoAt = redoAt = -1;
  if (UndoFile) std::fclose(UndoFile);
  if (RedoFile) std::fclose(RedoFile);
  UndoFile = RedoFile = nullptr;
}

bool UndoJournalUsable() { return UndoFile && RedoFile && !journalBroken; }

void ResetUndo(TDrawing*) {
  UndoSteps = RedoSteps = UndoRecords = RedoRecords = 0;
  ++UndoJournalEpoch;
  committedUndoRecords = 0;
}

bool JournalElement(TDrawing* window, std::uint8_t action, std::int32_t index) {
  if (!ValidIndex(window, index)) return false;
  return JournalRecord(window, action, index, window->ElementHeaders[index], window->ElementRecords[index]);
}

// While the journal is unusable an edit still counts as journaled, so that its
// step closes and the drawing is marked modified; only undo and redo refuse.
bool JournalRecord(TDrawing* window, std::uint8_t action, std::int32_t index,
                   const ElementHeader& header, const ElementData& record) {
  (void)window;
  if (index < 0) return false;
  if (!UndoJournalUsable()) return true;
  Append(UndoFile, UndoRecords, UndoRecord{UndoSteps, action, index, header, record});
  return true;
}

bool JournalRedoElement(TDrawing* window, std::uint8_t action, std::int32_t index) {
  if (!ValidIndex(window, index)) return false;
  if (!UndoJournalUsable()) return true;
  Append(RedoFile, RedoRecords, StateOf(window, RedoSteps, action, index));
  return true;
}

void CommitUndoStep(TDrawing* window) {
  FlushJournal(UndoFile);
  committedUndoRecords = UndoRecords;
  ++UndoSteps;
  RedoSteps = 0;
  RedoRecords = 0;
  window->Modified = true;
}

void DiscardUncommittedRecords(TDrawing*) { UndoRecords = std::min(UndoRecords, committedUndoRecords); }

void UndoStep(TDrawing* window) {
  ReplayStep(window, UndoFile, UndoSteps, UndoRecords, RedoFile, RedoSteps, RedoRecords);
}

void RedoStep(TDrawing* window) {
  ReplayStep(window, RedoFile, RedoSteps, RedoRecords, UndoFile, UndoSteps, UndoRecords);
}

}  // namespace korvo
