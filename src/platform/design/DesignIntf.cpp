// The palette and property-editor registries, and the default property editors.
#include "platform/design/DesignIntf.h"

#include <algorithm>
#include <tuple>

namespace platform {

namespace {

// One RegisterPropertyEditor call. Names are stored upper-cased so that matching ignores case; a
// null ComponentClass applies to components of any class.
struct TEditorRegistration {
    TTypeKind Kind;
    String TypeName;  // upper-cased
    const TClassInfo* ComponentClass;
    String PropertyName;  // upper-cased; empty for every property of the type
    TPropertyEditorClass EditorClass;
    TModule Module;
};

// Pages keep their creation order. RegisteringModule is 0 while no TRegistrationScope is open.
struct TDesignRegistry {
    std::vector<TPalettePage> Pages;
    std::vector<TEditorRegistration> Editors;
    TModule RegisteringModule = 0;
};

TDesignRegistry& Registry() {
    // A function-local static, built on first use.
    static TDesignRegistry Instance;
    return Instance;
}

TModule OwnerModule(const void* Caller) {
    TModule Scope = Registry().RegisteringModule;
    // An open scope decides the owner; otherwise it is the module whose code holds the caller's
    // address.
    return Scope != 0 ? Scope : ModuleOf(Caller);
}

void RemoveFromPalette(const TClassInfo* ComponentClass) {
    // The class leaves every page; pages left empty here are dropped by the caller.
    for (TPalettePage& Page : Registry().Pages)
        std::erase_if(Page.Entries,
                      [&](const TPaletteEntry& E) { return E.ComponentClass == ComponentClass; });
}

TPropertyEditorClass DefaultEditorClass(TTypeKind Kind) {
    switch (Kind) {
        // Kinds not listed fall through to the string editor below.
        case tkInteger:
            return &NewPropertyEditor<TIntegerProperty>;
        case tkBoolean:
        case tkEnumeration:
            return &NewPropertyEditor<TEnumProperty>;
        case tkString:
            return &NewPropertyEditor<TStringProperty>;
        case tkSet:
            return &NewPropertyEditor<TSetProperty>;
        case tkClass:
            return &NewPropertyEditor<TComponentProperty>;
        case tkStrings:
            return &NewPropertyEditor<TStringsProperty>;
        case tkCollection:
            return &NewPropertyEditor<TCollectionProperty>;
    }
    return &NewPropertyEditor<TStringProperty>;
}

TPropertyEditorClass EditorClassFor(const TClassInfo* ComponentClass,
                                    const TPropertyInfo& Property) {
    TPropertyEditorClass Registered = FindPropertyEditor(ComponentClass, Property);
    // A registered editor wins over the default for the property's type kind.
    return Registered != nullptr ? Registered : DefaultEditorClass(Property.Type.Kind);
}

[[noreturn]] void InvalidValue(const String& Value, const String& Property) {
    throw EDesignError("Invalid value '" + Value + "' for property " + Property);
}

}  // namespace

// ---- Registrations ----

TRegistrationScope::TRegistrationScope(TModule Module) : FOuter(Registry().RegisteringModule) {
    // Scopes nest: each saves the owner in force and its destructor restores it, so an inner scope
    // ends back in the outer one.
    Registry().RegisteringModule = Module;
}

TRegistrationScope::~TRegistrationScope() {
    Registry().RegisteringModule = FOuter;
}

void UnregisterModuleClasses(TModule Module) {
    TDesignRegistry& R = Registry();
    for (TPalettePage& Page : R.Pages)
        std::erase_if(Page.Entries,
                      [Module](const TPaletteEntry& E) { return E.Module == Module; });
    // Pages emptied by the removal are dropped, so no empty page remains.
    std::erase_if(R.Pages, [](const TPalettePage& Page) { return Page.Entries.empty(); });
    // Editor registrations of the module go too, so lookups fall back to other registrations or to
    // the defaults.
    std::erase_if(R.Editors, [Module](const TEditorRegistration& E) { return E.Module == Module; });
}

// ---- Palette ----

void RegisterComponents(const String& Page, const std::vector<const TClassInfo*>& Classes) {
    // The return address identifies the module that called, used when no scope is open.
    TModule Module = OwnerModule(__builtin_extract_return_addr(__builtin_return_address(0)));
    // A null class refuses the whole call before the palette changes.
    if (std::find(Classes.begin(), Classes.end(), nullptr) != Classes.end())
        throw EDesignError("RegisterComponents() A class for page " + Page + " is not registered");
    TDesignRegistry& R = Registry();
    for (const TClassInfo* ComponentClass : Classes)
        RemoveFromPalette(ComponentClass);
    auto It = std::find_if(R.Pages.begin(), R.Pages.end(),
                           [&](const TPalettePage& P) { return P.Name == Page; });
    if (It == R.Pages.end())
        It = R.Pages.insert(R.Pages.end(), TPalettePage{Page, {}});
    for (const TClassInfo* ComponentClass : Classes)
        It->Entries.push_back({ComponentClass, Module});
    // Pages emptied by the moves are dropped. So is the named page when Classes is empty and the
    // page was just made.
    std::erase_if(R.Pages, [](const TPalettePage& P) { return P.Entries.empty(); });
}

std::vector<TPalettePage> PalettePages() {
    // A copy is returned, so later registrations do not change what the caller holds.
    return Registry().Pages;
}

void LoadPaletteBitmap(const TPaletteEntry& Entry, TBitmap& Bitmap) {
    // The bitmap is the resource named by the upper-cased class name, in the module that
    // registered the entry.
    Bitmap.LoadFromResourceName(Entry.Module, UpperCase(Entry.ComponentClass->Name()));
}

// ---- Property editor registry ----

void RegisterPropertyEditor(const TTypeInfo& PropertyType, const TClassInfo* ComponentClass,
                            const String& PropertyName, TPropertyEditorClass EditorClass) {
    TModule Module = OwnerModule(__builtin_extract_return_addr(__builtin_return_address(0)));
    // Registrations are only appended; a later one can outrank an earlier one in
    // FindPropertyEditor.
    Registry().Editors.push_back({PropertyType.Kind, UpperCase(PropertyType.Name), ComponentClass,
                                  UpperCase(PropertyName), EditorClass, Module});
}

TPropertyEditorClass FindPropertyEditor(const TClassInfo* ComponentClass,
                                        const TPropertyInfo& Property) {
    const TEditorRegistration* Best = nullptr;
    // A registration for a deeper class ranks higher; one for any class ranks below all (depth
    // -1); at equal depth, a named property beats a type-wide one.
    auto Rank = [](const TEditorRegistration& E) {
        int Depth = E.ComponentClass == nullptr ? -1 : E.ComponentClass->Depth();
        return std::make_tuple(Depth, !E.PropertyName.empty());
    };
    for (const TEditorRegistration& E : Registry().Editors) {
        // The type kind and name must match; the component's class must inherit from the
        // registered class, unless that class is null; and the property name must match, unless it
        // is empty.
        bool Fits =
            E.Kind == Property.Type.Kind && E.TypeName == UpperCase(Property.Type.Name) &&
            (E.ComponentClass == nullptr ||
             (ComponentClass != nullptr && ComponentClass->InheritsFrom(E.ComponentClass))) &&
            (E.PropertyName.empty() || E.PropertyName == UpperCase(Property.Name));
        // The >= lets a later registration of equal rank replace an earlier one. Registering X for
        // TControl and then Y for TButton on a TButton picks Y; registering both for TButton also
        // picks Y, the later one.
        if (Fits && (Best == nullptr || Rank(E) >= Rank(*Best)))
            Best = &E;
    }
    return Best == nullptr ? nullptr : Best->EditorClass;
}

std::unique_ptr<TPropertyEditor> GetPropertyEditor(const std::vector<TComponent*>& Selection,
                                                   const String& PropertyName) {
    if (Selection.empty())
        throw EDesignError("No component is selected");
    // Every selected component must have the property and be edited by one editor class.
    const TPropertyInfo* Property = nullptr;
    TPropertyEditorClass EditorClass = nullptr;
    for (TComponent* Component : Selection) {
        const TClassInfo* Info = ClassInfoOf(Component);
        // A component whose class information is unknown is treated as lacking the property.
        const TPropertyInfo* Own = Info == nullptr ? nullptr : Info->FindProperty(PropertyName);
        if (Own == nullptr)
            throw EDesignError(Component->GetName() + " has no property " + PropertyName);
        TPropertyEditorClass OwnEditor = EditorClassFor(Info, *Own);
        if (Property == nullptr) {
            Property = Own;
            EditorClass = OwnEditor;
        } else if (OwnEditor != EditorClass || Own != Property) {
            // One editor reads and sets the property of every component through one
            // description: a property of the same name declared by unrelated classes is
            // another property.
            throw EDesignError("Property " + PropertyName +
                               " cannot be edited for these components together");
        }
    }
    // The editor, if it allows the selection.
    std::unique_ptr<TPropertyEditor> Editor = EditorClass(*Property, Selection);
    // One component is always allowed; several need paMultiSelect.
    if (Selection.size() > 1 && !Editor->GetAttributes().Contains(paMultiSelect))
        throw EDesignError("Property " + PropertyName +
                           " cannot be edited for several components at once");
    return Editor;
}

// ---- TPropertyEditor ----

TPropertyEditor::TPropertyEditor(const TPropertyInfo& Property, std::vector<TComponent*> Components)
    : FProperty(&Property), FComponents(std::move(Components)) {
    // Every editor holds at least one component.
    Assert(!FComponents.empty(), "TPropertyEditor() No component to edit");
}

TPropertyAttributes TPropertyEditor::GetAttributes() const {
    // The base editor does not allow several components at once.
    return {paRevertable};
}

// The base editor offers no values.
void TPropertyEditor::GetValues(const TGetStrProc&) const {}

// Compares each component's value with the first; a single component always counts as all equal.
bool TPropertyEditor::AllEqual() const {
    TPropertyValue First = GetPropValue(0);
    for (int I = 1; I < PropCount(); ++I)
        if (GetPropValue(I) != First)
            return false;
    return true;
}

int TPropertyEditor::GetEditLimit() const {
    return 255;
}

TComponent* TPropertyEditor::GetComponent(int Index) const {
    // Throws EListError for an index outside 0 to PropCount() − 1.
    if (Index < 0 || Index >= PropCount())
        throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    return FComponents[static_cast<size_t>(Index)];
}

TPropertyValue TPropertyEditor::GetPropValue(int Index) const {
    return FProperty->Get(GetComponent(Index));
}

void TPropertyEditor::SetPropValue(const TPropertyValue& Value) {
    // Setting writes the one value to every selected component.
    for (TComponent* Component : FComponents)
        FProperty->Set(Component, Value);
}

String TPropertyEditor::GetStrValue() const {
    return ValueAsString(GetPropValue(), GetName());
}

void TPropertyEditor::SetStrValue(const String& Value) {
    SetPropValue(Value);
}

int64_t TPropertyEditor::GetOrdValue() const {
    return ValueAsInteger(GetPropValue(), GetName());
}

void TPropertyEditor::SetOrdValue(int64_t Value) {
    SetPropValue(Value);
}

// ---- Default editors ----

TPropertyAttributes TStringProperty::GetAttributes() const {
    return {paMultiSelect, paRevertable};
}

String TStringProperty::GetValue() const {
    return GetStrValue();
}

void TStringProperty::SetValue(const String& Value) {
    SetStrValue(Value);
}

TPropertyAttributes TIntegerProperty::GetAttributes() const {
    return {paMultiSelect, paRevertable};
}

String TIntegerProperty::GetValue() const {
    return IntToStr(GetOrdValue());
}

void TIntegerProperty::SetValue(const String& Value) {
    // Trimming allows surrounding spaces, so " 42 " is taken as 42.
    String Text = Trim(Value);
    size_t Used = 0;
    int64_t Number = 0;
    try {
        // std::stoll throws for text that starts with no number and for a number outside int64_t;
        // both become InvalidValue.
        Number = std::stoll(Text, &Used, 10);
    } catch (const std::exception&) {
        InvalidValue(Value, GetName());
    }
    // Used counts the characters parsed, so "12ab" stops at 2 and is refused. The number must also
    // lie within the type's MinValue to MaxValue range.
    if (Used != Text.size() || Number < GetPropInfo().Type.MinValue ||
        Number > GetPropInfo().Type.MaxValue)
        InvalidValue(Value, GetName());
    SetOrdValue(Number);
}

TPropertyAttributes TEnumProperty::GetAttributes() const {
    return {paMultiSelect, paValueList, paSortList, paRevertable};
}

String TEnumProperty::GetValue() const {
    TPropertyValue Value = GetPropValue();
    // A boolean held as bool maps false to ordinal 0 and true to ordinal 1.
    if (const bool* Flag = std::get_if<bool>(&Value))
        return EnumToText(GetPropInfo().Type, *Flag ? 1 : 0);
    return EnumToText(GetPropInfo().Type, ValueAsInteger(Value, GetName()));
}

void TEnumProperty::SetValue(const String& Value) {
    int Ordinal = EnumFromText(GetPropInfo().Type, Value);
    // A negative ordinal means the text named no value of the type.
    if (Ordinal < 0)
        InvalidValue(Value, GetName());
    // A boolean property is written as bool (ordinal 1 is true), any other enumeration as an
    // ordinal.
    if (GetPropInfo().Type.Kind == tkBoolean)
        SetPropValue(Ordinal == 1);
    else
        SetOrdValue(Ordinal);
}

void TEnumProperty::GetValues(const TGetStrProc& Proc) const {
    for (const String& Name : EnumValueNames(GetPropInfo().Type))
        Proc(Name);
}

TPropertyAttributes TSetProperty::GetAttributes() const {
    return {paMultiSelect, paRevertable};
}

String TSetProperty::GetValue() const {
    return SetToText(GetPropInfo().Type, GetOrdValue(), ",");
}

void TSetProperty::SetValue(const String& Value) {
    int64_t Bits = 0;
    try {
        // Only EConvertError becomes InvalidValue; any other exception passes through.
        Bits = SetFromText(GetPropInfo().Type, Value);
    } catch (const EConvertError&) {
        InvalidValue(Value, GetName());
    }
    SetOrdValue(Bits);
}

TPropertyAttributes TComponentProperty::GetAttributes() const {
    return {paMultiSelect, paValueList, paSortList, paRevertable};
}

std::vector<TComponent*> TComponentProperty::Candidates() const {
    std::vector<TComponent*> Result;
    // The candidates are the named components owned by the first selected component's owner that
    // are instances of the property's class. An unknown class or a component without an owner
    // gives none.
    const TClassInfo* Wanted = FindClassInfo(GetPropInfo().Type.ClassName);
    TComponent* Form = GetComponent(0)->GetOwner();
    if (Wanted == nullptr || Form == nullptr)
        return Result;
    for (int I = 0; I < Form->ComponentCount(); ++I) {
        TComponent* Candidate = Form->Components(I);
        if (!Candidate->GetName().empty() && Wanted->IsInstance(Candidate))
            Result.push_back(Candidate);
    }
    return Result;
}

String TComponentProperty::GetValue() const {
    TComponent* Component = ValueAsComponent(GetPropValue(), GetName());
    return Component == nullptr ? "" : Component->GetName();
}

void TComponentProperty::SetValue(const String& Value) {
    // Blank text clears the reference.
    if (Trim(Value).empty()) {
        SetPropValue(static_cast<TComponent*>(nullptr));
        return;
    }
    for (TComponent* Candidate : Candidates())
        if (UpperCase(Candidate->GetName()) == UpperCase(Trim(Value))) {
            SetPropValue(Candidate);
            return;
        }
    InvalidValue(Value, GetName());
}

void TComponentProperty::GetValues(const TGetStrProc& Proc) const {
    for (TComponent* Candidate : Candidates())
        Proc(Candidate->GetName());
}

TPropertyAttributes TStringsProperty::GetAttributes() const {
    return {paDialog, paRevertable};
}

String TStringsProperty::GetValue() const {
    // A fixed text is shown in place of the lines.
    return "(TStrings)";
}

void TStringsProperty::SetValue(const String& Value) {
    TStringList Lines;
    // The text is split into lines, and the property receives them as a list of strings.
    Lines.SetText(Value);
    std::vector<String> Strings;
    for (int I = 0; I < Lines.Count(); ++I)
        Strings.push_back(Lines[I]);
    SetPropValue(Strings);
}

TPropertyAttributes TCollectionProperty::GetAttributes() const {
    // paReadOnly makes SetPropertyValue refuse the property; SetValue also always throws.
    return {paDialog, paReadOnly};
}

String TCollectionProperty::GetValue() const {
    return "(" + GetPropInfo().Type.Name + ")";
}

void TCollectionProperty::SetValue(const String& Value) {
    InvalidValue(Value, GetName());
}

}  // namespace platform
