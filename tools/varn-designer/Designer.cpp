// The designer's model: selection, placing, moving and the object inspector.
#include "Designer.h"

#include <algorithm>

#include "platform/design/DesignIntf.h"

namespace designer {

using namespace platform;

namespace {

// The colours that have a name, in the order the colour list offers them.
std::vector<TColor> NamedColors() {
    // The list is built anew on each call: the sixteen palette colours and clNone in a fixed
    // order, then whichever system colours ColorName can name.
    std::vector<TColor> Result;
    for (TColor Color : {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray,
                         clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite,
                         clNone})
        Result.push_back(Color);
    // System colours are tried as the 25 codes 0x80000000 to 0x80000018. Only those with a
    // non-empty name join the list, so the drop-down offers nothing that GetValue would show as a
    // bare number.
    for (uint32_t System = 0x80000000u; System <= 0x80000018u; ++System)
        if (!ColorName(static_cast<TColor>(System)).empty())
            Result.push_back(static_cast<TColor>(System));
    return Result;
}

// Colours: shown by name where they have one, else as a number; set by name or number.
class TColorProperty : public TIntegerProperty {
  public:
    using TIntegerProperty::TIntegerProperty;
    // paValueList is what InspectorRows reads to give the row a drop-down, which RowValues fills
    // from GetValues.
    TPropertyAttributes GetAttributes() const override {
        return {paMultiSelect, paValueList, paRevertable};
    }
    String GetValue() const override {
        // A colour with no name, such as any value outside NamedColors, falls back to the integer
        // editor's number text.
        String Name = ColorName(static_cast<TColor>(GetOrdValue()));
        return Name.empty() ? TIntegerProperty::GetValue() : Name;
    }
    // Names match case-insensitively after the input is trimmed, so " red " sets clRed. Text that
    // matches no name goes on to the integer editor, which reads it as a number.
    void SetValue(const String& Value) override {
        for (TColor Color : NamedColors())
            if (UpperCase(ColorName(Color)) == UpperCase(Trim(Value))) {
                SetOrdValue(Color);
                return;
            }
        TIntegerProperty::SetValue(Value);
    }
    // Names are offered in NamedColors order, which is the order the drop-down lists them.
    void GetValues(const TGetStrProc& Proc) const override {
        for (TColor Color : NamedColors())
            Proc(ColorName(Color));
    }
};

// A palette page's name and the class names wanted on it.
struct TPaletteGroup {
    const char* Page;
    std::vector<const char*> Classes;
};

// Classes are looked up by name at registration; a name that is not found or whose class cannot be
// created is left off its page.
const TPaletteGroup PlatformPalette[] = {
    {"Standard", {"TLabel", "TEdit", "TComboBox", "TPanel"}},
    {"Additional", {"TSpeedButton", "TStringGrid", "TStatusBar"}},
    {"Data Access", {"TDataSource", "TTable", "TQuery"}},
    {"Data Controls", {"TDBGrid", "TDBEdit", "TDBNavigator"}},
};

// The comparisons are strict, so rectangles that only touch along an edge do not meet: {0,0,10,10}
// and {10,0,20,10} fail at 10 < 10.
bool Meets(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Orders the corners whichever way a drag went: dragging from (50,40) to (10,20) gives
// {10,20,50,40}.
TRect Normalized(const TRect& R) {
    return {std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
            std::max(R.Top, R.Bottom)};
}

// The topmost showing control of Parent's children at P (in Parent's client coordinates),
// looking into containers; null when none.
TControl* ControlAtIn(const TWinControl& Parent, TPoint P) {
    // Children are walked from the last to the first, so the one painted last, on top, is found
    // first.
    for (int I = Parent.ControlCount() - 1; I >= 0; --I) {
        TControl* Child = Parent.Controls(I);
        // Hidden controls and controls without a name are passed over, so a hit is always
        // something the selection can name.
        if (!Child->GetVisible() || !IsFormComponent(Child) ||
            !Child->BoundsRect().Contains(P))
            continue;
        // The point is shifted into the container's client coordinates: P (30,20) in a container
        // at (10,5) becomes (20,15). When no inner control is hit, the container itself is the
        // answer.
        if (auto* Container = dynamic_cast<TWinControl*>(Child))
            if (TControl* Inner =
                    ControlAtIn(*Container, {P.X - Child->GetLeft(), P.Y - Child->GetTop()}))
                return Inner;
        return Child;
    }
    return nullptr;
}

}  // namespace

// A null component is never a form component.
bool IsFormComponent(const TComponent* Component) {
    return Component != nullptr && !Component->GetName().empty();
}

// Every group reaches RegisterComponents, even when none of its classes was found and its list is
// empty.
void RegisterPlatformPalette() {
    for (const TPaletteGroup& Group : PlatformPalette) {
        std::vector<const TClassInfo*> Classes;
        for (const char* Name : Group.Classes)
            if (const TClassInfo* Info = FindClassInfo(Name); Info != nullptr && Info->CanCreate())
                Classes.push_back(Info);
        RegisterComponents(Group.Page, Classes);
    }
}

// The editor is tied to the TColor integer type with no class and no property name given;
// NewPropertyEditor<TColorProperty> makes each instance.
void RegisterDesignerEditors() {
    RegisterPropertyEditor(IntegerType("TColor"), nullptr, "",
                           &NewPropertyEditor<TColorProperty>);
}

// FHost is declared before FDocument, so it is set before the document is built from the same
// host. The hook keeps the selection in step with each new form.
TDesigner::TDesigner(TDesignHost& Host) : FHost(Host), FDocument(Host) {
    FDocument.OnFormReplaced = [this] { FormReplaced(); };
}

void TDesigner::FormReplaced() {
    // Names that the new form still has stay selected; every name goes when there is no form.
    std::erase_if(FSelection, [this](const String& Name) {
        return Form() == nullptr || Form()->FindComponent(Name) == nullptr;
    });
}

// ---- Selection ----

std::vector<TComponent*> TDesigner::SelectedComponents() const {
    // Each stored name is resolved against the current form; a name with no component is skipped,
    // so the result can be shorter than FSelection.
    std::vector<TComponent*> Result;
    if (Form() == nullptr)
        return Result;
    for (const String& Name : FSelection)
        if (TComponent* Component = Form()->FindComponent(Name))
            Result.push_back(Component);
    return Result;
}

// Falling back to the form lets the inspector show the form's own properties when nothing is
// selected.
std::vector<TComponent*> TDesigner::Selection() const {
    std::vector<TComponent*> Result = SelectedComponents();
    if (Result.empty() && Form() != nullptr)
        Result.push_back(Form());
    return Result;
}

bool TDesigner::IsSelected(const TComponent* Component) const {
    std::vector<TComponent*> Selected = SelectedComponents();
    // Components are compared by pointer after their names have been resolved.
    return std::find(Selected.begin(), Selected.end(), Component) != Selected.end();
}

void TDesigner::Select(TComponent* Component, bool Extend) {
    // The selection is cleared before any check, so selecting the form, null or an unnamed part
    // without Extend leaves nothing selected.
    if (!Extend)
        FSelection.clear();
    if (Component == nullptr || Component == Form() || !IsFormComponent(Component))
        return;
    // With Extend a name already selected, compared case-insensitively, is taken out again, so a
    // second Shift-click undoes the first.
    auto It = std::find_if(FSelection.begin(), FSelection.end(), [&](const String& Name) {
        return SameText(Name, Component->GetName());
    });
    if (It != FSelection.end())
        FSelection.erase(It);
    else
        FSelection.push_back(Component->GetName());
}

void TDesigner::SelectInRect(const TRect& Rect, bool Extend) {
    if (!Extend)
        FSelection.clear();
    // The area is normalized so that a band dragged up or left selects the same components as one
    // dragged down or right.
    TRect Area = Normalized(Rect);
    // Form() is checked in the loop condition, so without a form the body never runs.
    for (int I = 0; Form() != nullptr && I < Form()->ComponentCount(); ++I) {
        TComponent* Component = Form()->Components(I);
        // Components already selected are not added a second time when Extend keeps the old
        // selection.
        if (IsFormComponent(Component) && !IsSelected(Component) &&
            Meets(ComponentRect(Component), Area))
            FSelection.push_back(Component->GetName());
    }
}

// ---- Geometry ----

std::vector<TComponent*> TDesigner::IconComponents() const {
    // Every named component that is not a control shows as an icon; its place in the form's
    // component list fixes its row in the icon column.
    std::vector<TComponent*> Result;
    for (int I = 0; Form() != nullptr && I < Form()->ComponentCount(); ++I) {
        TComponent* Component = Form()->Components(I);
        if (IsFormComponent(Component) && dynamic_cast<TControl*>(Component) == nullptr)
            Result.push_back(Component);
    }
    return Result;
}

TRect TDesigner::ComponentRect(const TComponent* Component) const {
    if (const auto* Control = dynamic_cast<const TControl*>(Component)) {
        // The control's client origin, turned into form coordinates, is its top-left corner on the
        // form.
        TPoint Corner = Control->ClientToForm({0, 0});
        return {Corner.X, Corner.Y, Corner.X + Control->GetWidth(),
                Corner.Y + Control->GetHeight()};
    }
    // Icons stand in a column along the right edge of what shows of the form.
    std::vector<TComponent*> Icons = IconComponents();
    // A component that is not among the icons gets Index equal to the icon count, the slot below
    // the last icon.
    auto It = std::find(Icons.begin(), Icons.end(), Component);
    int Index = static_cast<int>(It - Icons.begin());
    int FormWidth = 0;
    if (auto* FormControl = dynamic_cast<const TControl*>(Form()))
        FormWidth = FormControl->GetWidth();
    // With a form 400 wide shown 300 wide, Left = min(400, 300) - 28 - 8 = 264; it never goes
    // below 0.
    int Left = std::max(0, std::min(FormWidth, FShownWidth) - IconSize - 8);
    // Icons start 8 pixels down and 34 apart, so the third icon (Index 2) has Top = 8 + 2 * 34 =
    // 76.
    int Top = 8 + Index * (IconSize + 6);
    return {Left, Top, Left + IconSize, Top + IconSize};
}

TComponent* TDesigner::ComponentAt(TPoint P) const {
    // Icons are tested before controls, last first, so an icon lying over a control is the one
    // hit.
    std::vector<TComponent*> Icons = IconComponents();
    for (auto It = Icons.rbegin(); It != Icons.rend(); ++It)
        if (ComponentRect(*It).Contains(P))
            return *It;
    // The point, in form coordinates, is used as the root's client coordinates.
    if (auto* Root = dynamic_cast<TWinControl*>(Form()))
        if (TControl* Control = ControlAtIn(*Root, P))
            return Control;
    // The form is the answer when nothing else is hit, and also when it is no TWinControl.
    return Form();
}

// ---- Changes ----

TComponent* TDesigner::Place(const String& ClassName, const TRect& Bounds) {
    String Name;
    // The component is found again afterwards by the name captured here, not by the pointer
    // CreateComponent returned.
    FDocument.Change([&] {
        TComponent* Component = FHost.CreateComponent(ClassName);
        Name = Component->GetName();
        if (auto* Control = dynamic_cast<TControl*>(Component)) {
            TRect R = Normalized(Bounds);
            // A drag under 2 pixels either way counts as a click. The control keeps its own size
            // there, or 121 by 25 when it has none: a click at (40,60) gives {40,60,161,85}.
            if (R.Width() < 2 || R.Height() < 2) {
                int Width = Control->GetWidth() > 0 ? Control->GetWidth() : 121;
                int Height = Control->GetHeight() > 0 ? Control->GetHeight() : 25;
                R = {R.Left, R.Top, R.Left + Width, R.Top + Height};
            }
            Control->SetBounds(R.Left, R.Top, R.Width(), R.Height());
        }
    });
    // The new component becomes the only selected one.
    FSelection = {Name};
    return Form()->FindComponent(Name);
}

void TDesigner::SetBounds(TControl* Control, const TRect& Bounds) {
    // The rectangle is normalized before the change, and width and height are held at one pixel or
    // more, so a handle dragged past the opposite edge flips the control instead of making it
    // negative.
    TRect R = Normalized(Bounds);
    FDocument.Change([&] {
        Control->SetBounds(R.Left, R.Top, std::max(1, R.Width()), std::max(1, R.Height()));
    });
}

void TDesigner::MoveSelection(int DX, int DY) {
    // Only controls move; icon components keep the places ComponentRect computes for them. Left
    // and Top are relative to each control's parent.
    FDocument.Change([&] {
        for (TComponent* Component : SelectedComponents())
            if (auto* Control = dynamic_cast<TControl*>(Component))
                Control->SetBounds(Control->GetLeft() + DX, Control->GetTop() + DY,
                                   Control->GetWidth(), Control->GetHeight());
    });
}

void TDesigner::ResizeSelection(int DW, int DH) {
    // Each control is clamped on its own: a width of 3 with DW -5 becomes 1.
    FDocument.Change([&] {
        for (TComponent* Component : SelectedComponents())
            if (auto* Control = dynamic_cast<TControl*>(Component))
                Control->SetBounds(Control->GetLeft(), Control->GetTop(),
                                   std::max(1, Control->GetWidth() + DW),
                                   std::max(1, Control->GetHeight() + DH));
    });
}

void TDesigner::DeleteSelection() {
    // With nothing selected, or no selected name found, no change is recorded and the history
    // gains no step.
    std::vector<TComponent*> Doomed = SelectedComponents();
    if (Doomed.empty())
        return;
    FDocument.Change([&] {
        // Deleting a container may take the controls on it along: each one is looked up
        // again by its name before it is deleted.
        for (const String& Name : FSelection)
            if (TComponent* Component = Form()->FindComponent(Name))
                delete Component;
    });
    // The selection is emptied only after the change has run.
    FSelection.clear();
}

void TDesigner::Undo() {
    // Undo runs through KeepingSelection so the selection follows its components even when the
    // step renames them.
    KeepingSelection([this] { FDocument.Undo(); });
}

void TDesigner::Redo() {
    KeepingSelection([this] { FDocument.Redo(); });
}

void TDesigner::KeepingSelection(const std::function<void()>& Step) {
    // A selected component that has no name after the step was renamed by it: it is the
    // one at its place in the form.
    std::vector<std::pair<String, int>> Places;
    // Each selected name is paired with its index in the form's component list before the step,
    // matched case-insensitively.
    for (const String& Name : FSelection)
        for (int I = 0; I < Form()->ComponentCount(); ++I)
            if (SameText(Form()->Components(I)->GetName(), Name))
                Places.emplace_back(Name, I);
    Step();
    FSelection.clear();
    for (const auto& Place : Places) {
        TComponent* Component = Form()->FindComponent(Place.first);
        // The index is used only while it is still inside the list. For example, if the step turns
        // Button1 at index 3 into OK, Button1 is not found and Components(3), OK, is selected.
        if (Component == nullptr && Place.second < Form()->ComponentCount())
            Component = Form()->Components(Place.second);
        // The IsSelected check keeps a component that two names led to from being selected twice.
        if (IsFormComponent(Component) && !IsSelected(Component))
            FSelection.push_back(Component->GetName());
    }
}

// ---- The object inspector ----

std::vector<TInspectorRow> TDesigner::InspectorRows() const {
    std::vector<TInspectorRow> Rows;
    std::vector<TComponent*> Selected = Selection();
    // The list is empty only when there is no form.
    if (Selected.empty())
        return Rows;
    // A single component's name comes first; references to it follow a new one.
    if (Selected.size() == 1) {
        // The name row needs no property editor; SetRowValue recognises it by NameProperty.
        TInspectorRow Name;
        Name.Property = NameProperty;
        Name.Value = Selected[0]->GetName();
        Rows.push_back(Name);
    }
    // Rows follow the first selected component's class. A property for which GetPropertyEditor
    // throws EDesignError with this selection gets no row.
    for (const TPropertyInfo* Property : ClassInfoOf(Selected[0])->Properties()) {
        std::unique_ptr<TPropertyEditor> Editor;
        try {
            Editor = GetPropertyEditor(Selected, Property->Name);
        } catch (const EDesignError&) {
            continue;
        }
        TPropertyAttributes Attributes = Editor->GetAttributes();
        TInspectorRow Row;
        Row.Property = Property->Name;
        // When the selected components differ, the value is left empty and shows as blank.
        Row.Value = Editor->AllEqual() ? Editor->GetValue() : String();
        Row.HasValueList = Attributes.Contains(paValueList);
        Row.ReadOnly = Attributes.Contains(paReadOnly);
        Row.IsSet = Property->Type.Kind == tkSet;
        // FExpanded holds property names across selections, so a set expanded on one component is
        // expanded on any other with a property of that name.
        Row.Expanded = Row.IsSet && FExpanded.count(Property->Name) != 0;
        Rows.push_back(Row);
        if (!Row.Expanded)
            continue;
        // A member's ordinal is its place in EnumNames and its bit in the integer value: for the
        // value 5 (binary 101), members 0 and 2 are True and member 1 is False.
        for (size_t Ordinal = 0; Ordinal < Property->Type.EnumNames.size(); ++Ordinal) {
            TInspectorRow Member;
            Member.Property = Property->Name;
            Member.Member = Property->Type.EnumNames[Ordinal];
            Member.HasValueList = true;
            std::vector<bool> Has;
            for (TComponent* Component : Selected)
                Has.push_back(((ValueAsInteger(Property->Get(Component), Property->Name) >>
                                Ordinal) & 1) != 0);
            // adjacent_find with not_equal_to finds the first pair of components that differ;
            // finding none means they all agree, and Has[0] holds the common answer.
            bool Same = std::adjacent_find(Has.begin(), Has.end(), std::not_equal_to<>()) ==
                        Has.end();
            Member.Value = Same ? (Has[0] ? "True" : "False") : "";
            Rows.push_back(Member);
        }
    }
    return Rows;
}

std::vector<String> TDesigner::RowValues(const TInspectorRow& Row) const {
    // Member rows always offer False and True; other rows ask the host only when the editor gave a
    // value list.
    if (!Row.Member.empty())
        return {"False", "True"};
    if (!Row.HasValueList)
        return {};
    return FHost.GetPropertyValues(Selection(), Row.Property);
}

void TDesigner::SetRowValue(const TInspectorRow& Row, const String& Value) {
    std::vector<TComponent*> Selected = Selection();
    if (Row.Property == NameProperty && Selected.size() == 1) {
        TComponent* Component = Selected[0];
        String Old = Component->GetName();
        // A component without a name would be no component of the form.
        if (Trim(Value).empty())
            throw EDesignError("A component of the form needs a name");
        FDocument.Change([&] { Component->SetName(Trim(Value)); });
        // The selection keeps names, so the old name, matched case-insensitively, is replaced by
        // the name the component now has.
        for (String& Name : FSelection)
            if (SameText(Name, Old))
                Name = Component->GetName();
        return;
    }
    if (Row.Member.empty()) {
        // A whole-property row goes to the host for all selected components in one change.
        FDocument.Change([&] { FHost.SetPropertyValue(Selected, Row.Property, Value); });
        return;
    }
    // The text is read as a Boolean first: text that is neither value is rejected before anything
    // changes, and 1 means include.
    int Include = EnumFromText(BooleanType(), Value);
    if (Include < 0)
        throw EDesignError("Invalid value '" + Value + "' for " + Row.Member);
    FDocument.Change([&] {
        for (TComponent* Component : Selected) {
            const TPropertyInfo* Property = ClassInfoOf(Component)->FindProperty(Row.Property);
            // The ordinal is looked up in each component's own class information.
            int Ordinal = EnumFromText(Property->Type, Row.Member);
            int64_t Bits = ValueAsInteger(Property->Get(Component), Property->Name);
            // One bit is set or cleared: including ordinal 1 in 5 (101) gives 7; excluding ordinal
            // 0 from 5 gives 4.
            Bits = Include == 1 ? Bits | (int64_t{1} << Ordinal) : Bits & ~(int64_t{1} << Ordinal);
            // The new bits are written back as set text through an editor for this one component,
            // the same path typed text takes.
            GetPropertyEditor({Component}, Row.Property)
                ->SetValue(SetToText(Property->Type, Bits, ","));
        }
    });
}

void TDesigner::ToggleExpanded(const String& Property) {
    // erase returns 0 when the name was not there, and then it is inserted instead.
    if (!FExpanded.erase(Property))
        FExpanded.insert(Property);
}

}  // namespace designer
