#include "script/engine/IfPasScript.h"
#include "script/engine/LibSupport.h"
#include "script/engine/Libraries.h"
#include "platform/SjisLead.h"

#include <algorithm>

namespace korvo {

using pascal::Object;

namespace {


// Case-insensitive for ASCII letters; double-byte characters compare by bytes.
int CompareText(const std::string& a, const std::string& b) {
  std::size_t n = std::min(a.size(), b.size());
  bool trail = false;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (!trail) {
      if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
      if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    }
    if (x != y) return x < y ? -1 : 1;
    trail = !trail && IsSjisLeadByte(x);
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

const char* kSortedRefused = "Operation not allowed on sorted list";

// The list of self, loaded from its memo when it is a memo's Lines.
std::uint16_t Load(Object& self, StringListData*& d) {
  d = dynamic_cast<StringListData*>(self.data.get());
  if (!d) return kErrClassNotCreated;
  if (d->proxy) {
    auto memo = d->memo.lock();
    auto* cd = memo && !memo->freed ? dynamic_cast<ControlData*>(memo->data.get()) : nullptr;
    if (!cd) return kErrClassFreed;
    d->items = cd->control->GetLines();
  }
  return 0;
}

void Store(StringListData* d) {
  if (!d->proxy) return;
  auto memo = d->memo.lock();
  if (auto* cd = memo ? dynamic_cast<ControlData*>(memo->data.get()) : nullptr) cd->control->SetLines(d->items);
}

std::string JoinText(const std::vector<std::string>& items) {
  std::string t;
  for (const std::string& s : items) t += s + "\r\n";
  return t;
}

std::vector<std::string> SplitText(const std::string& t) {
  std::vector<std::string> out;
  std::string cur;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' || t[i] == '\n') {
      out.push_back(cur);
      cur.clear();
      if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
    } else {
      cur += t[i];
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

void SortItems(std::vector<std::string>& items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
}

using Handler = std::function<std::uint16_t(TIfPasScript&, StringListData*, TIfVariant*, TIfList&)>;

// Wraps a list operation: load, run, store back when it changed the list.
pascal::MethodFn ListOp(Handler h, bool changes) {
  return [h = std::move(h), changes](TIfPasScript& e, Object& self, TIfVariant* r, TIfList& a) -> std::uint16_t {
    StringListData* d = nullptr;
    if (std::uint16_t c = Load(self, d)) return c;
    std::uint16_t c = h(e, d, r, a);
    if (c == 0 && changes) Store(d);
    return c;
  };
}

bool InRange(const StringListData* d, std::int32_t i) {
  return i >= 0 && static_cast<std::size_t>(i) < d->items.size();
}

}  // namespace

pascal::ClassInfo* StringsClass(TIfPasScript& engine) {
  if (const pascal::Type* t = engine.FindType("TSTRINGS"); t && t->cls) {
    return const_cast<pascal::ClassInfo*>(t->cls);
  }
  const pascal::Type* tInt = TIfPasScript::IntegerType();
  const pascal::Type* tStr = TIfPasScript::StringType();
  pascal::ClassInfo* cls = engine.AddClass("TStrings", nullptr);
  lib::AddMethod(engine, cls, "function Add(S: String): Integer",
                 ListOp([](TIfPasScript&, StringListData* d, TIfVariant* r, TIfList& a) -> std::uint16_t {
                   std::string s = GetString(VM_Get(a, 0));
                   auto at = d->items.end();
                   if (d->sorted) {
                     at = std::upper_bound(d->items.begin(), d->items.end(), s,
                                           [](const std::string& x, const std::string& y) { return CompareText(x, y) < 0; });
                   }
                   at = d->items.insert(at, s);
                   SetInteger(r, static_cast<std::int32_t>(at - d->items.begin()));
                   return 0;
                 }, true));
  lib::AddMethod(engine, cls, "procedure Insert(Index: Integer; S: String)",
                 ListOp([](TIfPasScript& e, StringListData* d, TIfVariant*, TIfList& a) -> std::uint16_t {
                   if (d->sorted) return lib::Fail(e, kSortedRefused);
                   std::int32_t i = GetInteger(VM_Get(a, 0));
                   if (i < 0 || static_cast<std::size_t>(i) > d->items.size()) return kErrOutOfRange;
                   d->items.insert(d->items.begin() + i, GetString(VM_Get(a, 1)));
                   return 0;
                 }, true));
  lib::AddMethod(engine, cls, "procedure Delete(Index: Integer)",
                 ListOp([](TIfPasScript&, StringListData* d, TIfVariant*, TIfList& a) -> std::uint16_t {
                   std::int32_t i = GetInteger(VM_Get(a, 0));
                   if (!InRange(d, i)) return kErrOutOfRange;
                   d->items.erase(d->items.begin() + i);
                   return 0;
                 }, true));
  lib::AddMethod(engine, cls, "procedure Clear",
                 ListOp([](TIfPasScript&, StringListData* d, TIfVariant*, TIfList&) -> std::uint16_t {
                   d->items.clear();
                   return 0;
                 }, true));
  lib::AddMethod(engine, cls, "function IndexOf(S: String): Integer",
                 ListOp([](TIfPasScript&, StringListData* d, TIfVariant* r, TIfList& a) -> std::uint16_t {
                   std::string s = GetString(VM_Get(a, 0));
                   std::int32_t found = -1;
                   for (std::size_t i = 0; i < d->items.size() && found < 0; ++i) {
                     if (CompareText(d->items[i], s) == 0) found = static_cast<std::int32_t>(i);
                   }
                   SetInteger(r, found);
                   return 0;
                 }, false));
  lib::AddProp(cls, "Count", tInt,
               ListOp([](TIfPasScript&, StringListData* d, TIfVariant* r, TIfList&) -> std::uint16_t {
                 SetInteger(r, static_cast<std::int32_t>(d->items.size()));
                 return 0;
               }, false),
               nullptr);
  lib::AddProp(cls, "Strings", tStr,
               ListOp([](TIfPasScript&, StringListData* d, TIfVariant* r, TIfList& a) -> std::uint16_t {
                 std::int32_t i = GetInteger(VM_Get(a, 0));
                 if (!InRange(d, i)) return kErrOutOfRange;
                 SetString(r, d->items[static_cast<std::size_t>(i)]);
                 return 0;
               }, false),
               ListOp([](TIfPasScript& e, StringListData* d, TIfVariant*, TIfList& a) -> std::uint16_t {
                 std::int32_t i = GetInteger(VM_Get(a, 0));
                 if (!InRange(d, i)) return kErrOutOfRange;
                 if (d->sorted) return lib::Fail(e, kSortedRefused);
                 d->items[static_cast<std::size_t>(i)] = GetString(VM_Get(a, 1));
                 return 0;
               }, true),
               tInt, true);
  lib::AddProp(cls, "Text", tStr,
               ListOp([](TIfPasScript&, StringListData* d, TIfVariant* r, TIfList&) -> std::uint16_t {
                 SetString(r, JoinText(d->items));
                 return 0;
               }, false),
               ListOp([](TIfPasScript&, StringListData* d, TIfVariant*, TIfList& a) -> std::uint16_t {
                 d->items = SplitText(GetString(VM_Get(a, 0)));
                 if (d->sorted) SortItems(d->items);
                 return 0;
               }, true));
  return cls;
}

void RegisterStringList(TIfPasScript& engine) {
  pascal::ClassInfo* strings = StringsClass(engine);
  pascal::ClassInfo* cls = engine.AddClass("TStringList", strings);
  cls->creatable = true;
  cls->ctor = [](TIfPasScript&, Object& self, TIfList&) -> std::uint16_t {
    self.data = std::make_unique<StringListData>();
    return 0;
  };
  lib::AddMethod(engine, cls, "procedure Sort",
                 ListOp([](TIfPasScript&, StringListData* d, TIfVariant*, TIfList&) -> std::uint16_t {
                   SortItems(d->items);
                   return 0;
                 }, true));
  lib::AddProp(cls, "Sorted", TIfPasScript::BooleanType(),
               ListOp([](TIfPasScript&, StringListData* d, TIfVariant* r, TIfList&) -> std::uint16_t {
                 SetBoolean(r, d->sorted);
                 return 0;
               }, false),
               ListOp([](TIfPasScript&, StringListData* d, TIfVariant*, TIfList& a) -> std::uint16_t {
                 d->sorted = GetBoolean(VM_Get(a, 0));
                 if (d->sorted) SortItems(d->items);
                 return 0;
               }, true));
}

}  // namespace korvo
