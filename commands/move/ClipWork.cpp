/*
 * Implements cut, copy and paste as sub-functions that each ask for one base point and then run
 * once. Cut and copy serialise the current page's trapped elements, or all of its elements when
 * the user agrees, into the work file, with points made relative to the base point. Cut then
 * deletes what was written as one undo step. Paste parses the same layout back, moves the points
 * to the pasting point, adds each element's texts to the form's pool and journals everything added
 * as one undo step.
 */
#include "commands/move/ClipWork.h"

#include "commands/move/ElementPoints.h"
#include "core/Child.h"
#include "core/Helpers.h"
#include "core/input/Command.h"
#include "core/input/CommandSteps.h"
#include "core/model/ElementStore.h"
#include "core/model/KindFacts.h"
#include "core/model/UndoJournal.h"
#include "core/view/Repaint.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <QString>
#include <cstring>
#include <string>
#include <vector>

namespace korvo {

namespace {

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

// Curves and hatching are the kinds whose records chain through the continuation flag; Paste keeps
// that flag only for these two.
bool IsChainKind(int kind) { return kind == ekCurve || kind == ekHatch; }

// One entry: header, body with relative points, then the texts of its used slots.
void AppendEntry(const TChildForm* form, std::int32_t i, double bx, double by, std::string& out) {
  // The record is copied, so shifting its points by (−bx, −by) leaves the drawing as it is. For
  // example, a point (120, 50) with base (100, 40) is written as (20, 10).
  const ElementHeader& h = form->ElementHeaders[i];
  const KindFacts* facts = FactsOf(h.Kind());
  ElementData d = form->ElementRecords[i];
  MapPoints(h.Kind(), h.Count(), d, [&](double& x, double& y) { x -= bx, y -= by; });
  out.append(reinterpret_cast<const char*>(h.bytes), 4);
  out.append(reinterpret_cast<const char*>(d.bytes), std::size_t(facts->BodySize));
  // Each used text slot (index not −1) is written as a length byte that counts the closing NUL,
  // then the text cut by CutSjis to kMaxStoredText, then that NUL. An unused slot writes nothing,
  // and Paste reads the slots in the same order.
  for (int slot : facts->TextSlots) {
    if (d.Int(slot) == -1) continue;
    const std::string text = CutSjis(GetPoolText(form, d.Int(slot)), kMaxStoredText);
    out.push_back(char(std::uint8_t(text.size() + 1)));
    out.append(text);
    out.push_back('\0');
  }
}

// Writes the selected elements of the current page; the records written (a
// chain's every record), or nothing when the user declined or writing failed.
void CutOrCopy(TChildForm* form, bool cut, double bx, double by) {
  // An element counts only when it is not deleted and lies on the current page.
  auto live = [form](std::int32_t i) {
    return !(form->ElementStates[i] & esDeleted) && form->ElementHeaders[i].Page() == form->CurrentPage;
  };
  bool anyTrapped = false;
  for (std::int32_t i = 0; i < form->ElementCount && !anyTrapped; ++i)
    anyTrapped = live(i) && (form->ElementStates[i] & esTrapped);
  // When nothing on the page is trapped, the whole page is taken, but only after a yes.
  if (!anyTrapped &&
      QuestionBox(QString::fromUtf8(cut ? "トラップ要素が見つかりません\n すべて切り取りますか"
                                        : "トラップ要素が見つかりません\n すべてコピーしますか")) != mrYes)
    return;
  std::string bytes;
  std::vector<std::int32_t> written;
  for (std::int32_t i = 0; i < form->ElementCount; ++i) {
    // A chain is judged by its first record and written whole, and jumping to its last record
    // keeps its later records from being judged alone. Kinds without KindFacts are skipped.
    const std::int32_t last = ChainEnd(form, i);
    if (live(i) && (!anyTrapped || (form->ElementStates[i] & esTrapped)) && FactsOf(form->ElementHeaders[i].Kind())) {
      for (std::int32_t j = i; j <= last; ++j) {
        AppendEntry(form, j, bx, by, bytes);
        written.push_back(j);
      }
    }
    i = last;
  }
  // If the file cannot be written, nothing is deleted, even for a cut.
  if (!WriteFileSafely(ClipWorkFile(), bytes)) {
    Warn(cut ? "切り取りに失敗しました" : "コピーに失敗しました");
    return;
  }
  if (!cut) return;
  // Cut deletes exactly the records written and untraps them, journalling each so that one undo
  // brings all of them back.
  for (std::int32_t j : written) {
    JournalElement(form, uaGroupDeleted, j);
    form->ElementStates[j] = (form->ElementStates[j] & ~esTrapped) | esDeleted;
  }
  if (!written.empty()) CommitUndoStep(form);
  RepaintDrawing(form, true);
}

// Reads the work file into the current page at (bx, by).
void Paste(TChildForm* form, double bx, double by) {
  std::string bytes;
  // A work file that cannot be read is reported as having no stored elements.
  if (!ReadRegularFile(ClipWorkFile(), bytes)) {
    Warn("保管要素が有りません");
    return;
  }
  std::size_t at = 0;
  // Copies n bytes at the read position and advances it, or returns false without moving when
  // fewer than n bytes remain.
  auto take = [&](void* to, std::size_t n) {
    if (bytes.size() - at < n) return false;
    std::memcpy(to, bytes.data() + at, n);
    at += n;
    return true;
  };
  bool added = false;
  bool chainOpen = false;
  int chainKind = -1;
  const char* problem = nullptr;
  while (at < bytes.size()) {
    ElementHeader h{};
    ElementData d{};
    // The kind is read from the header's first byte, still at the read position.
    const int kind = bytes[at] & 0xFF;
    const KindFacts* facts = FactsOf(kind);
    // An entry is refused when its header or body is short, or its kind is unknown. It is also
    // refused when it has another kind inside an open chain, or when it is a curve or hatching
    // record with a count outside 1 to its per-record limit.
    if (!take(h.bytes, 4) || !facts || (chainOpen && kind != chainKind) ||
        (kind == ekCurve && (h.Count() < 1 || h.Count() > kCurvePointsPerRecord)) ||
        (kind == ekHatch && (h.Count() < 1 || h.Count() > kHatchSegmentsPerRecord)) ||
        !take(d.bytes, std::size_t(facts->BodySize))) {
      problem = "保管ファイルが壊れています";
      break;
    }
    std::vector<std::pair<int, std::string>> texts;
    for (int slot : facts->TextSlots) {
      if (d.Int(slot) == -1) continue;
      std::uint8_t n = 0;
      std::string text;
      // A zero length byte or a length running past the file's end marks the file as broken. The
      // text keeps only what comes before its first NUL.
      if (!take(&n, 1) || n == 0 || bytes.size() - at < n) {
        problem = "保管ファイルが壊れています";
        break;
      }
      text.assign(bytes.data() + at, n);
      at += n;
      text.resize(std::strlen(text.c_str()));
      texts.emplace_back(slot, std::move(text));
    }
    if (problem) break;
    std::int32_t textCount = 0;
    for (const auto& t : texts) textCount += t.second.empty() ? 0 : 1;
    // Nothing is journalled for an element that does not fit with its texts.
    if (StoreFull(form) || textCount > PoolRoom(form)) {
      problem = "図面要素数が設定より多過ぎるので\n読み込みを途中で打切ります";
      break;
    }
    MapPoints(kind, h.Count(), d, [&](double& x, double& y) { x += bx, y += by; });
    for (const auto& [slot, text] : texts) d.SetInt(slot, AddPoolText(form, text));
    h.SetPage(std::uint8_t(form->CurrentPage));
    // Continuation is cleared on other kinds, so a stray flag cannot join them to the entry that
    // follows.
    if (!IsChainKind(kind)) h.SetContinuation(0);
    const std::int32_t v = form->ElementCount;
    form->ElementHeaders[v] = h;
    form->ElementRecords[v] = d;
    form->ElementStates[v] = esDisplayed;
    ++form->ElementCount;
    JournalElement(form, uaGroupAdded, v);
    added = true;
    // While this flag is set, the next entry must continue the chain with the same kind.
    chainOpen = h.Continues();
    chainKind = kind;
  }
  // A chain cut short ends at its last record read.
  if (chainOpen && added) form->ElementHeaders[form->ElementCount - 1].SetContinuation(0);
  if (added) CommitUndoStep(form);
  RepaintDrawing(form, true);
  // The warning comes after the repaint, so whatever was pasted is already on screen.
  if (problem) Warn(problem);
}

void StartStep(TChildForm* form, const char* prompt) {
  SetPrompt(form, prompt);
  SetPointStep(form);
  SubFunctionStep = 1;
}

enum class Clip { Cut, Copy, Paste };

void RunClip(TChildForm* form, int event, Clip which) {
  switch (SubFunctionStep) {
    case 0:
      StartStep(form, which == Clip::Cut    ? " 切り取り基準座標を入力して下さい"
                      : which == Clip::Copy ? " コピー基準座標を入力して下さい"
                                            : " 貼り付け座標を入力して下さい");
      break;
    case 1: {
      double x = 0, y = 0;
      // When no point is given, the function returns quietly and the step keeps waiting.
      if (!TakePoint(form, event, x, y)) return;
      if (which == Clip::Paste)
        Paste(form, x, y);
      else
        CutOrCopy(form, which == Clip::Cut, x, y);
      EndSubFunction(form);
      break;
    }
    // Any other step just ends the sub-function.
    default: EndSubFunction(form);
  }
}

}  // namespace

std::string ClipWorkFile() { return ProgramPath(kWorkDir, "WORP.KV4"); }

void CmdCut(TChildForm* form, int event) { RunClip(form, event, Clip::Cut); }
void CmdCopy(TChildForm* form, int event) { RunClip(form, event, Clip::Copy); }
void CmdPaste(TChildForm* form, int event) { RunClip(form, event, Clip::Paste); }

void RegisterClipSubFunctions() {
  RegisterSubFunction(sfCut, CmdCut);
  RegisterSubFunction(sfCopy, CmdCopy);
  RegisterSubFunction(sfPaste, CmdPaste);
}

}  // namespace korvo
