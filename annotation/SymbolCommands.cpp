#include "annotation/SymbolCommands.h"

#include "annotation/ElementChange.h"
#include "annotation/SymbolRegister.h"
#include "core/Child.h"
#include "core/input/CommandSteps.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementStore.h"
#include "core/view/FigurePainters.h"
#include "core/geometry/Geometry.h"
#include "core/Helpers.h"
#include "core/input/RubberBand.h"
#include "core/Settings.h"
#include "core/model/SymbolFile.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace korvo {

double SymbolPlaceAngle = 0.0;
double SymbolChangeScale = 1.0;
double SymbolChangeAngle = 0.0;

namespace {

constexpr std::int32_t kInsertOfPage = pfSymbol | pfCurrentPage;
constexpr double kMinScale = 0.01;
constexpr double kMaxScale = 100.0;

std::int32_t movedInsert = -1;  // the insert CmdSymbolMove carries

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

bool IsInsert(const TChildForm* form, std::int32_t i) {
  return i >= 0 && i < form->ElementCount && form->ElementHeaders[i].Kind() == ekSymbol;
}

const std::string& InsertName(const TChildForm* form, std::int32_t i) {
  return GetPoolText(form, form->ElementRecords[i].Int(kSymbolNameSlot));
}

// A step that waits for a placed symbol.
void AskInsert(TChildForm* form, const char* prompt, std::int32_t filter) {
  SetElementStep(form, prompt, filter);
  ShowLastValue(form, false, 0);
}

// The picked insert of a step that waits for one; -1 (after a beep) for any other event.
std::int32_t TakeInsert(const TChildForm* form, int event) {
  if (event == ceElement && IsInsert(form, form->PickedElement)) return form->PickedElement;
  Beep();
  return -1;
}

// A step that asks for a symbol name: typed, chosen in the symbol file dialog,
// or taken from a placed symbol of any shown page.
void AskSymbolName(TChildForm* form, const char* prompt) {
  SetPrompt(form, prompt);
  SetPickFilter(form, pfSymbol);
  SetInputFlags(form, ifText | ifSymbolFile);
}

bool EndsWithKvs(const std::string& name) {
  if (name.size() < 4) return false;
  const std::string tail = name.substr(name.size() - 4);
  return tail[0] == '.' && std::toupper(static_cast<unsigned char>(tail[1])) == 'K' &&
         std::toupper(static_cast<unsigned char>(tail[2])) == 'V' &&
         std::toupper(static_cast<unsigned char>(tail[3])) == 'S';
}

// The name an event of a name step gives; nothing after a beep or a message.
// Names an insert cannot keep (128 bytes or more) are refused here.
std::optional<std::string> TakeSymbolName(TChildForm* form, int event) {
  std::string name;
  switch (event) {
    case ceValue:
      name = InputText;
      if (!EndsWithKvs(name)) name += ".KVS";
      break;
    case ceFile:
      name = InputText;
      if (!NormalizeSymbolName(name)) {
        Warn("指定シンボルが見つかりません。");
        return std::nullopt;
      }
      break;
    case ceElement:
      if (!IsInsert(form, form->PickedElement)) {
        Beep();
        return std::nullopt;
      }
      name = InsertName(form, form->PickedElement);
      break;
    default: Beep(); return std::nullopt;
  }
  if (name.size() > kSymbolPathCapacity) {
    Warn("シンボルのパスが長すぎます。");
    return std::nullopt;
  }
  return name;
}

enum class SymbolFileState { Missing, Foreign, Symbol };

// Whether the named file opens and starts as a symbol file; only the magic is read.
SymbolFileState ProbeSymbolFile(const std::string& name) {
  const std::string path = SymbolPath(name);
  if (path.empty()) return SymbolFileState::Missing;
  std::ifstream in(path, std::ios::binary);
  if (!in) return SymbolFileState::Missing;
  char head[kSymbolMagicLength];
  in.read(head, sizeof head);
  if (in.gcount() != std::streamsize(sizeof head) || std::memcmp(head, kSymbolMagic, sizeof head) != 0)
    return SymbolFileState::Foreign;
  return SymbolFileState::Symbol;
}

// Stored names compared without regard to the case of their single-byte
// letters; double-byte characters (whose second byte may look like a letter)
// must match exactly.
bool SameSymbolName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (IsSjisLeadByte(ca)) {
      if (ca != cb || i + 1 >= a.size() || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (std::toupper(ca) != std::toupper(cb)) {
      return false;
    }
  }
  return true;
}

// A live, shown insert of the name on a page the test accepts.
template <typename PageTest>
std::vector<std::int32_t> InsertsNamed(const TChildForm* form, const std::string& name, PageTest onPage) {
  std::vector<std::int32_t> found;
  for (std::int32_t i = 0; i < form->ElementCount; ++i) {
    const ElementState state = form->ElementStates[i];
    if (form->ElementHeaders[i].Kind() != ekSymbol || (state & esDeleted) || !(state & esDisplayed)) continue;
    if (!onPage(form->ElementHeaders[i].Page())) continue;
    if (SameSymbolName(InsertName(form, i), name)) found.push_back(i);
  }
  return found;
}

// The angle of an angle step: typed degrees within ±360, or the direction of
// a picked line from its first end to its second.
bool TakeAngle(TChildForm* form, int event, double& angle) {
  if (event == ceValue) {
    if (std::fabs(InputValue) > 360) {
      Warn("角度設定範囲は ±360.0度です。");
      return false;
    }
    angle = DegToRadian(InputValue);
    return true;
  }
  const std::int32_t i = form->PickedElement;
  if (event == ceElement && i >= 0 && i < form->ElementCount && form->ElementHeaders[i].Kind() == ekLine) {
    const ElementData& d = form->ElementRecords[i];
    angle = PseudoAngleToRadian(DirectionToPseudoAngle(d.Double(0), d.Double(1), d.Double(2), d.Double(3)));
    return true;
  }
  Beep();
  return false;
}

void AskAngle(TChildForm* form, const char* prompt, double angle) {
  SetPrompt(form, prompt);
  SetPickFilter(form, pfLine);
  SetInputFlags(form, ifNumber);
  ShowLastValue(form, true, RadianToDeg(angle));
}

// A new insert as an undo step of its own. A full store or pool is told and
// adds nothing (false): an insert without its name would show nothing.
bool PlaceInsert(TChildForm* form, const std::string& name, double x, double y, double angle, double scale) {
  if (StoreFull(form) || TextPoolFull(form)) {
    WarnCapacity(form);
    return false;
  }
  const std::int32_t index = AppendSymbol(form, true, name, x, y, angle, scale);
  if (JournalElement(form, uaAdded, index)) CommitUndoStep(form);
  return true;
}

// The parts of an insert, as lines, circles and arcs of the current page in
// the insert's pen and each part's line type and width.
void ExplodeParts(TChildForm* form, std::int32_t insert, const std::vector<SymbolPart>& parts) {
  const ElementData& d = form->ElementRecords[insert];
  const double X = d.Double(0), Y = d.Double(1), a = d.Double(2), s = d.Double(3);
  const double cs = std::cos(a), sn = std::sin(a);
  auto place = [&](double x, double y, double& px, double& py) {
    if (a == 0) {
      px = X + s * x;
      py = Y + s * y;
    } else {
      px = X + s * (x * cs - y * sn);
      py = Y + s * (x * sn + y * cs);
    }
  };
  const std::int32_t savedType = CurrentLineType, savedPen = CurrentPen, savedWidth = CurrentLineWidth;
  CurrentPen = form->ElementHeaders[insert].Pen();
  bool journaled = false;
  for (const SymbolPart& p : parts) {
    CurrentLineType = p.linetype;
    CurrentLineWidth = p.widthFlag;
    double x1, y1, x2, y2;
    place(p.d[0], p.d[1], x1, y1);
    std::int32_t added = -1;
    switch (p.kind) {
      case spLine:
        place(p.d[2], p.d[3], x2, y2);
        added = AppendLine(form, true, x1, y1, x2, y2);
        break;
      case spCircle: added = AppendCircle(form, true, x1, y1, p.d[2] * s); break;
      case spArc: {
        double start = p.d[3] + a, end = p.d[4] + a;
        if (start < -kTwoPi) {
          start += kTwoPi;
          end += kTwoPi;
        } else if (end > kTwoPi) {
          start -= kTwoPi;
          end -= kTwoPi;
        }
        added = AppendArc(form, true, x1, y1, p.d[2] * s, start, end);
        break;
      }
      default: break;
    }
    if (JournalElement(form, uaGroupAdded, added)) journaled = true;
  }
  if (journaled) CommitUndoStep(form);
  CurrentLineType = savedType;
  CurrentPen = savedPen;
  CurrentLineWidth = savedWidth;
}

}  // namespace

bool NormalizeSymbolName(std::string& name) {
  const QString folder = QDir(QString::fromStdString(SymbolFolder)).canonicalPath();
  const QString file = QFileInfo(QString::fromUtf8(name.data(), qsizetype(name.size()))).canonicalFilePath();
  if (folder.isEmpty() || file.isEmpty()) return false;
  const QString relative = QDir(folder).relativeFilePath(file);
  if (relative.isEmpty() || relative.startsWith(QStringLiteral("../")) || relative == QStringLiteral("..") ||
      QDir::isAbsolutePath(relative))
    return false;
  name = ToSjis(QString(relative).replace('/', '\\'));
  return true;
}

void CmdSymbolPlace(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskSymbolName(form, "配置シンボル名を入力して下さい。");
      ShowLastValue(form, false, 0);
      CommandStep = 1;
      break;
    case 1: {
      const std::optional<std::string> name = TakeSymbolName(form, event);
      if (!name) break;
      switch (ProbeSymbolFile(*name)) {
        case SymbolFileState::Missing: Warn("指定シンボルが見つかりません。"); return;
        case SymbolFileState::Foreign: Warn("シンボルのファイル形式が違います。"); return;
        case SymbolFileState::Symbol: break;
      }
      CurrentSymbolName = *name;
      AskAngle(form, "配置角度を入力して下さい、直線も引用できます。", SymbolPlaceAngle);
      CommandStep = 2;
      break;
    }
    case 2:
      if (!TakeAngle(form, event, SymbolPlaceAngle)) break;
      SetPrompt(form, "配置座標を入力して下さい。");
      SetPointStep(form);
      ShowLastValue(form, false, 0);
      CommandStep = 3;
      break;
    case 3: {
      double x, y;
      if (!TakePoint(form, event, x, y)) {
        Beep();
        break;
      }
      // Each further point places another copy.
      PlaceInsert(form, CurrentSymbolName, x, y, SymbolPlaceAngle, 1.0);
      break;
    }
    default: break;
  }
}

void CmdSymbolMove(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskInsert(form, "再配置シンボルを選択して下さい。", kInsertOfPage);
      CommandStep = 1;
      break;
    case 1: {
      const std::int32_t i = TakeInsert(form, event);
      if (i < 0) break;
      movedInsert = i;
      form->ExcludedElement = i;
      SetPrompt(form, "移動先座標を入力して下さい。");
      SetPointStep(form);
      DrawElement(form, i, pcScreen);
      TrackSymbol(form, rfStart | rfDraw, CursorX, CursorY, i);
      CommandStep = 2;
      break;
    }
    case 2: {
      double x, y;
      if (!TakePoint(form, event, x, y)) {
        Beep();
        break;
      }
      if (!IsInsert(form, movedInsert)) {
        ResetCommand(form, -1);
        break;
      }
      if (JournalElement(form, uaChanged, movedInsert)) CommitUndoStep(form);
      EraseRubberBand(form);
      form->ElementRecords[movedInsert].SetDouble(0, x);
      form->ElementRecords[movedInsert].SetDouble(1, y);
      RedrawElement(form, movedInsert);
      form->ExcludedElement = -1;
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdSymbolScale(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "変更倍率を入力して下さい。");
      SetValueStep(form);
      ShowLastValue(form, true, SymbolChangeScale);
      CommandStep = 1;
      break;
    case 1:
      if (event != ceValue) {
        Beep();
        break;
      }
      // Kept even when refused: the refused value is the one offered again.
      SymbolChangeScale = InputValue;
      if (SymbolChangeScale < kMinScale || SymbolChangeScale > kMaxScale) {
        ShowLastValue(form, true, SymbolChangeScale);
        Warn("倍率設定範囲は 0.01～100 倍です。");
        break;
      }
      AskInsert(form, "倍率変更シンボルを選択して下さい。", kInsertOfPage);
      CommandStep = 2;
      break;
    case 2: {
      const std::int32_t i = TakeInsert(form, event);
      if (i < 0) break;
      ChangeInPlace(form, i, [](ElementData& d) { d.SetDouble(3, SymbolChangeScale); });
      break;
    }
    default: break;
  }
}

void CmdSymbolRotate(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskAngle(form, "変更配置角度を入力して下さい。", SymbolChangeAngle);
      CommandStep = 1;
      break;
    case 1:
      if (!TakeAngle(form, event, SymbolChangeAngle)) break;
      AskInsert(form, "角度変更シンボルを選択して下さい。", kInsertOfPage);
      CommandStep = 2;
      break;
    case 2: {
      const std::int32_t i = TakeInsert(form, event);
      if (i < 0) break;
      ChangeInPlace(form, i, [](ElementData& d) { d.SetDouble(2, SymbolChangeAngle); });
      break;
    }
    default: break;
  }
}

void CmdSymbolFlip(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskInsert(form, "180ﾟ反転シンボルを選択して下さい。", kInsertOfPage);
      CommandStep = 1;
      break;
    case 1: {
      const std::int32_t i = TakeInsert(form, event);
      if (i < 0) break;
      ChangeInPlace(form, i, [](ElementData& d) {
        double a = d.Double(2) + kPi;
        if (a > kTwoPi) a -= kTwoPi;
        if (std::fabs(a) < 0.00005 || a == kTwoPi) a = 0;
        d.SetDouble(2, a);
      });
      break;
    }
    default: break;
  }
}

void CmdSymbolQuote(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskInsert(form, "座標引用するシンボルを選択して下さい。", pfSymbol);
      CommandStep = 1;
      break;
    case 1: {
      const std::int32_t i = TakeInsert(form, event);
      if (i < 0) break;
      if (form->ElementHeaders[i].Page() == form->CurrentPage) {
        Warn("実行ページ以外の要素を選択して下さい。");
        break;
      }
      CurrentSymbolName = InsertName(form, i);
      AskSymbolName(form, "配置するシンボル名を入力して下さい。");
      CommandStep = 2;
      break;
    }
    case 2: {
      const std::optional<std::string> name = TakeSymbolName(form, event);
      if (!name) break;
      if (ProbeSymbolFile(*name) == SymbolFileState::Missing) {
        Warn("指定シンボルが検索できません。");
        break;
      }
      const std::vector<std::int32_t> quoted = InsertsNamed(form, CurrentSymbolName, [form](int page) {
        return page != form->CurrentPage && form->PageShown[page];
      });
      for (std::int32_t i : quoted) {
        const ElementData& d = form->ElementRecords[i];
        if (!PlaceInsert(form, *name, d.Double(0), d.Double(1), 0.0, 1.0)) break;
      }
      if (quoted.empty()) Warn("引用するシンボルが検索できません。");
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdSymbolReplace(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskInsert(form, "置換えるシンボルを選択して下さい。", kInsertOfPage);
      CommandStep = 1;
      break;
    case 1: {
      const std::int32_t i = TakeInsert(form, event);
      if (i < 0) break;
      CurrentSymbolName = InsertName(form, i);
      AskSymbolName(form, "置換後のシンボル名を入力して下さい。");
      CommandStep = 2;
      break;
    }
    case 2: {
      const std::optional<std::string> name = TakeSymbolName(form, event);
      if (!name) break;
      if (SymbolPath(*name).empty()) {
        Warn("指定シンボルが検索できません。");
        break;
      }
      const std::vector<std::int32_t> found =
          InsertsNamed(form, CurrentSymbolName, [form](int page) { return page == form->CurrentPage; });
      if (found.empty()) {
        Warn("置換するシンボルが検索できません。");
      } else if (PoolRoom(form) < std::int32_t(found.size())) {
        // Each insert takes a pool entry of its own: all or none.
        WarnCapacity(form);
      } else {
        bool journaled = false;
        for (std::int32_t i : found)
          journaled |= ChangeElement(form, i, uaGroupChanged, [&](ElementData& d) {
            d.SetInt(kSymbolNameSlot, AddPoolText(form, *name));
          });
        if (journaled) CommitUndoStep(form);
      }
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdSymbolExplode(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskInsert(form, "分解するシンボルを選択して下さい。", kInsertOfPage);
      CommandStep = 1;
      break;
    case 1: {
      const std::int32_t i = TakeInsert(form, event);
      if (i < 0) break;
      const std::optional<SymbolParts> parts = LoadSymbolParts(SymbolPath(InsertName(form, i)));
      if (!parts) {
        Warn("指定シンボルがオープンできません。");
        break;
      }
      if (!parts->valid) {
        Warn("シンボルのファイル形式が違います。");
        break;
      }
      // Every part must fit before anything changes: a half exploded symbol
      // would lose the rest of its parts.
      if (StoreRoom(form) < std::int32_t(parts->parts.size())) {
        WarnCapacity(form);
        break;
      }
      if (JournalElement(form, uaDeleted, i)) CommitUndoStep(form);
      DrawElement(form, i, pcScreen);
      form->ElementStates[i] |= esDeleted;
      ExplodeParts(form, i, parts->parts);
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void RegisterSymbolPlacementCommands() {
  RegisterCommand(768, CmdSymbolPlace);
  RegisterCommand(769, CmdSymbolMove);
  RegisterCommand(770, CmdSymbolScale);
  RegisterCommand(771, CmdSymbolRotate);
  RegisterCommand(772, CmdSymbolFlip);
  RegisterCommand(773, CmdSymbolQuote);
  RegisterCommand(774, CmdSymbolReplace);
  RegisterCommand(775, CmdSymbolExplode);
}

}  // namespace korvo
