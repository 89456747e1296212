// The designer host: package installation, the designed form and property editing.
#include "platform/design/DesignHost.h"

#include <algorithm>
#include <utility>

#include "platform/controls/Controls.h"
#include "platform/design/FormFiles.h"

namespace platform {

// The owner has no owner of its own and is set to designing before any form is created under it.
TDesignHost::TDesignHost() : FDesigner(std::make_unique<TComponent>(nullptr)) {
    FDesigner->SetDesigning(true);
}

TDesignHost::~TDesignHost() {
    // The form goes first, since its components may be of classes from the packages unloaded next.
    FreeForm();
    // UninstallPackage erases the module from FPackages, so the loop ends; taking back() unloads
    // in reverse install order.
    while (!FPackages.empty())
        UninstallPackage(FPackages.back());
}

// ---- Packages ----

TModule TDesignHost::InstallPackage(const String& NameOrPath) {
    TModule Module = LoadPackage(NameOrPath);
    if (std::find(FPackages.begin(), FPackages.end(), Module) != FPackages.end()) {
        // The duplicate load is released before throwing, so the installed package keeps its
        // single load.
        UnloadPackage(Module);
        throw EDesignError("Package " + NameOrPath + " is installed already");
    }
    try {
        TPackageInfo Info = GetPackageInfo(Module);
        if (Info.Flags.Contains(pfRunOnly))
            throw EDesignError("Package " + Info.Name() + " is run-only and cannot be installed");
        // While Scope lives, whatever the Register calls register is owned by Module; the previous
        // owner comes back when it ends.
        TRegistrationScope Scope(Module);
        for (const String& Unit : Info.OwnUnits())
            if (void* Register = FindPackageSymbol(Module, Unit + "_Register"))
                reinterpret_cast<void (*)()>(Register)();
    } catch (...) {
        UnregisterModuleClasses(Module);
        UnloadPackage(Module);
        throw;
    }
    // A package is recorded only after all its registrations succeeded.
    FPackages.push_back(Module);
    return Module;
}

void TDesignHost::UninstallPackage(TModule Module) {
    FreeForm();
    UnregisterModuleClasses(Module);
    UnloadPackage(Module);
    std::erase(FPackages, Module);
}

TResource TDesignHost::FindPackageResource(const String& Name) const {
    for (TModule Module : FPackages)
        if (TResource Resource = FindResource(Module, Name); Resource.Found())
            return Resource;
    return {};
}

// ---- The form ----

void TDesignHost::FreeForm() {
    // FForm is nulled before the delete.
    delete std::exchange(FForm, nullptr);
}

TComponent* TDesignHost::NewForm(const String& FormClass) {
    const TClassInfo* Info = FindClassInfo(FormClass);
    if (Info == nullptr || !Info->CanCreate())
        throw EDesignError("Class " + FormClass + " cannot be made");
    // The old form is freed only after the class check passes, so a refused class leaves the form
    // as it was.
    FreeForm();
    FForm = Info->Create(FDesigner.get());
    FForm->SetName("Form1");
    return FForm;
}

TComponent* TDesignHost::LoadForm(const String& Text) {
    // The new form is read beside the old one under an owner of its own, so that it may
    // bear the old one's name.
    auto Designer = std::make_unique<TComponent>(nullptr);
    Designer->SetDesigning(true);
    // A read error throws here, before FreeForm, so the old form and its owner stay.
    TComponent* Form = ReadFormText(Text, Designer.get(), true);
    FreeForm();
    // Assigning the new owner destroys the previous one, after its form was freed above.
    FDesigner = std::move(Designer);
    FForm = Form;
    return FForm;
}

String TDesignHost::NewComponentName(const TClassInfo& Info) const {
    String Base = Info.Name();
    // "TButton" becomes "Button"; a class named just "T" keeps its name, since the length must
    // exceed one.
    if (Base.size() > 1 && (Base[0] == 'T' || Base[0] == 't'))
        Base.erase(0, 1);
    for (int Number = 1;; ++Number) {
        String Name = Base + IntToStr(Number);
        // The form is the owner, not one of its own components, so its name is compared
        // separately, without regard to case. With base "Form" and a form named Form1, this tries
        // Form1, skips it and returns Form2.
        if (FForm->FindComponent(Name) == nullptr && UpperCase(FForm->GetName()) != UpperCase(Name))
            return Name;
    }
}

TComponent* TDesignHost::CreateComponent(const String& ClassName) {
    if (FForm == nullptr)
        throw EDesignError("There is no form to put a " + ClassName + " on");
    const TClassInfo* Info = FindClassInfo(ClassName);
    if (Info == nullptr || !Info->CanCreate())
        throw EDesignError("Class " + ClassName + " cannot be made");
    // The new component is owned by the form, so freeing the form frees it.
    TComponent* Component = Info->Create(FForm);
    Component->SetName(NewComponentName(*Info));
    auto* Control = dynamic_cast<TControl*>(Component);
    auto* Parent = dynamic_cast<TWinControl*>(FForm);
    // Only a control gets a parent, and only when the form is a windowed control.
    if (Control != nullptr && Parent != nullptr)
        Control->SetParent(Parent);
    return Component;
}

// ---- Properties ----

String TDesignHost::GetPropertyValue(const std::vector<TComponent*>& Selection,
                                     const String& Property) const {
    std::unique_ptr<TPropertyEditor> Editor = GetPropertyEditor(Selection, Property);
    // With differing values the designer shows an empty field.
    return Editor->AllEqual() ? Editor->GetValue() : String();
}

void TDesignHost::SetPropertyValue(const std::vector<TComponent*>& Selection,
                                   const String& Property, const String& Value) {
    std::unique_ptr<TPropertyEditor> Editor = GetPropertyEditor(Selection, Property);
    if (Editor->GetAttributes().Contains(paReadOnly))
        throw EDesignError("Property " + Property + " is read-only");
    // The length is compared with the editor's limit, 255 unless the editor overrides
    // GetEditLimit.
    if (static_cast<int64_t>(Value.size()) > Editor->GetEditLimit())
        throw EDesignError("The value of " + Property + " is longer than " +
                           IntToStr(Editor->GetEditLimit()) + " characters");
    Editor->SetValue(Value);
}

std::vector<String> TDesignHost::GetPropertyValues(const std::vector<TComponent*>& Selection,
                                                   const String& Property) const {
    std::unique_ptr<TPropertyEditor> Editor = GetPropertyEditor(Selection, Property);
    TPropertyAttributes Attributes = Editor->GetAttributes();
    if (!Attributes.Contains(paValueList))
        throw EDesignError("Property " + Property + " has no value list");
    TStringList Values;
    // Values are collected into a string list so that they can be sorted before being copied out.
    Editor->GetValues([&Values](const String& Value) { Values.Add(Value); });
    if (Attributes.Contains(paSortList))
        Values.Sort();
    std::vector<String> Result;
    for (int I = 0; I < Values.Count(); ++I)
        Result.push_back(Values[I]);
    return Result;
}

}  // namespace platform
