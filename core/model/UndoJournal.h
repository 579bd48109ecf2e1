#pragma once
// The undo and redo journal: every change to an element store is recorded,
// before it is made, as an 80-byte record in WORK/UNDO.DAT; undoing a step
// restores the recorded states and writes their inverse into WORK/REDO.DAT,
// redoing does the reverse. Records name elements by index, which stays valid
// because elements are never removed. One pair of files serves the active
// drawing window; the history is dropped whenever it could refer to another
// window or page.
//
// A step is one record with action 0-2, or any number of records written with
// the group actions 10-12. A new committed step drops the redo history: replaying
// older steps over newer edits would corrupt the drawing.

#include "core/model/ElementRecords.h"

#include <cstdint>
#include <cstdio>

namespace korvo {

class TDrawing;

enum UndoAction : std::uint8_t {
  uaAdded = 0,
  uaDeleted = 1,
  uaChanged = 2,
  uaGroupAdded = 10,
  uaGroupDeleted = 11,
  uaGroupChanged = 12,
};

// One journal record (80 bytes on disk, no header before record 0).
struct UndoRecord {
  std::int32_t Step;
  std::uint8_t Action;
  std::int32_t Index;
  ElementHeader Header;  // before the change (for an addition: as added)
  ElementData Data;
};
inline constexpr std::size_t kUndoRecordSize = 80;
void EncodeUndoRecord(const UndoRecord& record, std::uint8_t* out);
UndoRecord DecodeUndoRecord(const std::uint8_t* in);

// Closed undo and redo steps, and the records in each file (the next write position).
extern std::int32_t UndoSteps;
extern std::int32_t RedoSteps;
extern std::int32_t UndoRecords;
extern std::int32_t RedoRecords;
// Counts the times the history was dropped (ResetUndo, OpenUndoJournals): a
// caller that keeps a step open across events compares it to know whether its
// records are still there and still its drawing's.
extern std::uint32_t UndoJournalEpoch;

// Creates both journals empty in the WORK folder (at program start). A journal
// that cannot be created is reported once; undo and redo then refuse with a beep.
bool OpenUndoJournals();
// Closes both journals (at program end).
void CloseUndoJournals();
// True while both journals are open and every write has succeeded.
bool UndoJournalUsable();

// Drops the history of both journals.
void ResetUndo(TDrawing* window);
// Records the element's present state before a change. False only for index -1.
bool JournalElement(TDrawing* window, std::uint8_t action, std::int32_t index);
// Records a state the caller gives.
bool JournalRecord(TDrawing* window, std::uint8_t action, std::int32_t index,
                   const ElementHeader& header, const ElementData& record);
// Records the element's present state into the redo journal.
bool JournalRedoElement(TDrawing* window, std::uint8_t action, std::int32_t index);
// Closes the step: one more undo step, the redo history dropped, the drawing modified.
void CommitUndoStep(TDrawing* window);
// Drops the records written since the last closed step, for work given up
// before it was done: the next step never replays them.
void DiscardUncommittedRecords(TDrawing* window);
void UndoStep(TDrawing* window);
void RedoStep(TDrawing* window);

}  // namespace korvo
