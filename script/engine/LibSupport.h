#pragma once
// Small helpers shared by the engine's libraries.

#include "script/engine/FormsBackend.h"
#include "script/engine/IfPasScript.h"

#include <functional>
#include <string>

namespace korvo {

// FloatToStr and StrToFloat of scripts, independent of the C locale.
std::string FloatToText(double v);
double TextToFloat(const std::string& text);

namespace lib {

using Fn = std::function<std::uint16_t(TIfPasScript& engine, TIfVariant* result, TIfList& args)>;

inline void Add(TIfPasScript& engine, const char* head, Fn fn) {
  engine.AddLibraryFunction(
      [fn = std::move(fn)](TIfPasScript& e, void*, const TIfProcRec&, TIfVariant* r, TIfList& a) {
        return fn(e, r, a);
      },
      head);
}

inline TIfVariant* Arg(TIfList& args, int i) { return VM_Get(args, i); }

// A method of a class, declared by its head.
inline void AddMethod(TIfPasScript& engine, pascal::ClassInfo* cls, const char* head, pascal::MethodFn fn) {
  pascal::NativeMethod m;
  engine.ParseHead(head, m.name, m.params, m.result);
  m.fn = std::move(fn);
  cls->methods.push_back(std::move(m));
}

inline void AddProp(pascal::ClassInfo* cls, const char* name, const pascal::Type* type,
                    pascal::MethodFn get, pascal::MethodFn set, const pascal::Type* index = nullptr,
                    bool isDefault = false) {
  pascal::NativeProp p;
  p.name = pascal::UpperAscii(name);
  p.type = type;
  p.index = index;
  p.get = std::move(get);
  p.set = std::move(set);
  p.isDefault = isDefault;
  cls->props.push_back(std::move(p));
}

}  // namespace lib

// The lines of a string list, or of a memo (its Lines property).
struct StringListData : pascal::NativeData {
  std::vector<std::string> items;
  bool sorted = false;
  bool proxy = false;                  // the lines live in memo's control
  std::weak_ptr<pascal::Object> memo;
};

// A control of a script form.
struct ControlData : pascal::NativeData {
  std::unique_ptr<ScriptControl> control;
};

// TStrings, the base of TStringList and the type of TMemo.Lines; registered on
// first use.
pascal::ClassInfo* StringsClass(TIfPasScript& engine);

namespace lib {

// A run-time fault with its message (error 32777).
inline std::uint16_t Fail(TIfPasScript& engine, const std::string& message) {
  engine.SetErrorString(message);
  return kErrRunTime;
}

}  // namespace lib
}  // namespace korvo
