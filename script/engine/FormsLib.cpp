#include "script/engine/IfPasScript.h"
#include "script/engine/LibSupport.h"
#include "script/engine/Libraries.h"

namespace korvo {

using pascal::ClassInfo;
using pascal::Object;

namespace {

ScriptControl* ControlOf(Object& self) {
  auto* d = dynamic_cast<ControlData*>(self.data.get());
  return d ? d->control.get() : nullptr;
}

using ControlFn = std::function<std::uint16_t(ScriptControl&, TIfVariant*, TIfList&)>;

pascal::MethodFn OnControl(ControlFn fn) {
  return [fn = std::move(fn)](TIfPasScript&, Object& self, TIfVariant* r, TIfList& a) -> std::uint16_t {
    ScriptControl* c = ControlOf(self);
    if (!c) return kErrClassFreed;
    return fn(*c, r, a);
  };
}

void TextProp(ClassInfo* cls, const char* name, ControlProp prop) {
  lib::AddProp(cls, name, TIfPasScript::StringType(),
               OnControl([prop](ScriptControl& c, TIfVariant* r, TIfList&) -> std::uint16_t {
                 SetString(r, c.GetText(prop));
                 return 0;
               }),
               OnControl([prop](ScriptControl& c, TIfVariant*, TIfList& a) -> std::uint16_t {
                 c.SetText(prop, GetString(VM_Get(a, 0)));
                 return 0;
               }));
}

void IntProp(ClassInfo* cls, const char* name, ControlProp prop, const pascal::Type* type) {
  lib::AddProp(cls, name, type,
               OnControl([prop](ScriptControl& c, TIfVariant* r, TIfList&) -> std::uint16_t {
                 SetInteger(r, c.GetInt(prop));
                 return 0;
               }),
               OnControl([prop](ScriptControl& c, TIfVariant*, TIfList& a) -> std::uint16_t {
                 c.SetInt(prop, GetInteger(VM_Get(a, 0)));
                 return 0;
               }));
}

// TComponent and TControl: the owner type of constructors and the common
// position, size and visibility.
ClassInfo* ControlClass(TIfPasScript& engine) {
  if (const pascal::Type* t = engine.FindType("TCONTROL"); t && t->cls) return const_cast<ClassInfo*>(t->cls);
  ClassInfo* component = engine.AddClass("TComponent", nullptr);
  ClassInfo* control = engine.AddClass("TControl", component);
  const pascal::Type* tInt = TIfPasScript::IntegerType();
  IntProp(control, "Left", ControlProp::Left, tInt);
  IntProp(control, "Top", ControlProp::Top, tInt);
  IntProp(control, "Width", ControlProp::Width, tInt);
  IntProp(control, "Height", ControlProp::Height, tInt);
  IntProp(control, "Visible", ControlProp::Visible, TIfPasScript::BooleanType());
  lib::AddMethod(engine, control, "procedure Show", OnControl([](ScriptControl& c, TIfVariant*, TIfList&) -> std::uint16_t {
    c.Show();
    return 0;
  }));
  return control;
}

// A creatable control class: Create(AOwner) places the control on its owner.
ClassInfo* ControlKindClass(TIfPasScript& engine, FormsBackend& backend, const char* name, ControlKind kind) {
  ClassInfo* base = ControlClass(engine);
  ClassInfo* cls = engine.AddClass(name, base);
  cls->creatable = true;
  pascal::Param owner;
  owner.name = "AOWNER";
  owner.type = engine.FindType("TCOMPONENT");
  cls->ctorParams.push_back(owner);
  FormsBackend* be = &backend;
  cls->ctor = [be, kind](TIfPasScript&, Object& self, TIfList& a) -> std::uint16_t {
    Object* owner = GetObject(VM_Get(a, 0));
    ScriptControl* ownerControl = nullptr;
    if (owner) {
      if (owner->freed) return kErrClassFreed;
      ownerControl = ControlOf(*owner);
    }
    auto data = std::make_unique<ControlData>();
    data->control = be->CreateControl(kind, ownerControl);
    if (!data->control) return kErrNotSupported;
    self.data = std::move(data);
    if (owner) owner->owned.push_back(self.weak_from_this());
    return 0;
  };
  return cls;
}

}  // namespace

void RegisterFormsLibrary(TIfPasScript& engine, FormsBackend& backend) {
  ClassInfo* form = ControlKindClass(engine, backend, "TForm", ControlKind::Form);
  TextProp(form, "Caption", ControlProp::Caption);
  IntProp(form, "ModalResult", ControlProp::ModalResult, TIfPasScript::IntegerType());
  lib::AddMethod(engine, form, "function ShowModal: Integer", OnControl([](ScriptControl& c, TIfVariant* r, TIfList&) -> std::uint16_t {
    SetInteger(r, c.ShowModal());
    return 0;
  }));
  lib::AddMethod(engine, form, "procedure Close", OnControl([](ScriptControl& c, TIfVariant*, TIfList&) -> std::uint16_t {
    c.Close();
    return 0;
  }));
  FormsBackend* be = &backend;
  lib::Add(engine, "procedure ProcessMessages", [be](TIfPasScript&, TIfVariant*, TIfList&) -> std::uint16_t {
    be->ProcessMessages();
    return 0;
  });
}

void RegisterStdControlsLibrary(TIfPasScript& engine, FormsBackend& backend) {
  const pascal::Type* tInt = TIfPasScript::IntegerType();
  ClassInfo* button = ControlKindClass(engine, backend, "TButton", ControlKind::Button);
  TextProp(button, "Caption", ControlProp::Caption);
  IntProp(button, "ModalResult", ControlProp::ModalResult, tInt);
  ClassInfo* edit = ControlKindClass(engine, backend, "TEdit", ControlKind::Edit);
  TextProp(edit, "Text", ControlProp::Text);
  ClassInfo* label = ControlKindClass(engine, backend, "TLabel", ControlKind::Label);
  TextProp(label, "Caption", ControlProp::Caption);
  ClassInfo* check = ControlKindClass(engine, backend, "TCheckBox", ControlKind::CheckBox);
  TextProp(check, "Caption", ControlProp::Caption);
  IntProp(check, "Checked", ControlProp::Checked, TIfPasScript::BooleanType());
  ClassInfo* memo = ControlKindClass(engine, backend, "TMemo", ControlKind::Memo);
  TextProp(memo, "Text", ControlProp::Text);
  ClassInfo* strings = StringsClass(engine);
  lib::AddProp(memo, "Lines", strings->type,
               [strings](TIfPasScript& e, Object& self, TIfVariant* r, TIfList&) -> std::uint16_t {
                 if (!ControlOf(self)) return kErrClassFreed;
                 auto lines = e.NewObject(strings);
                 auto data = std::make_unique<StringListData>();
                 data->proxy = true;
                 data->memo = self.weak_from_this();
                 lines->data = std::move(data);
                 r->cell->o = std::move(lines);
                 return 0;
               },
               {});
}

}  // namespace korvo
