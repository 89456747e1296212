// The designer without windows: a form document, the selection, placing components as a
// designer names them, moving, resizing and deleting them, and the object inspector's rows,
// read and set through the property editors. Every change is one step of undo and redo.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "FormDocument.h"
#include "platform/controls/Controls.h"

namespace designer {

using platform::TControl;
using platform::TPoint;
using platform::TRect;

// Puts the platform's own components on palette pages of their own ("Standard",
// "Additional", "Data Access", "Data Controls"), beside what the packages register.
void RegisterPlatformPalette();
// Registers the designer's own property editors: colours by name.
void RegisterDesignerEditors();

// One row of the object inspector: a property, or a member of a set property shown below
// it while the set is expanded (Member then names it, and Value is True or False).
struct TInspectorRow {
    String Property;
    String Member;
    String Value;         // the common value of the selected components; empty when they differ
    bool HasValueList = false;
    bool ReadOnly = false;
    bool IsSet = false;   // a set property, which expands into its members
    bool Expanded = false;
    String Caption() const { return Member.empty() ? Property : "  " + Member; }
};

class TDesigner {
  public:
    // The inspector's row of a component's name, which is no published property.
    static constexpr const char* NameProperty = "Name";

    // REQUIRES: Host outlives the designer, with the packages installed.
    explicit TDesigner(TDesignHost& Host);

    TFormDocument& Document() { return FDocument; }
    const TFormDocument& Document() const { return FDocument; }
    TDesignHost& Host() { return FHost; }
    TComponent* Form() const { return FDocument.Form(); }

    // ---- Selection ----
    // The selected components; the form when nothing else is.
    std::vector<TComponent*> Selection() const;
    bool IsSelected(const TComponent* Component) const;
    // Selects Component alone, or with Extend adds it or takes it out again.
    void Select(TComponent* Component, bool Extend = false);
    // Selects the components whose rectangles (ComponentRect) meet Rect, or with Extend
    // adds them to the selection.
    void SelectInRect(const TRect& Rect, bool Extend = false);
    void ClearSelection() { FSelection.clear(); }

    // ---- Where components are on the form ----
    // The rectangle of a component in form coordinates: a control's bounds, or the icon
    // of a component that shows none (data sources, tables, the title sort).
    TRect ComponentRect(const TComponent* Component) const;
    // The topmost component at a point of the form: icons first, then controls; the form
    // itself where there is none.
    TComponent* ComponentAt(TPoint P) const;
    // The components of the form that show as icons, in their order.
    std::vector<TComponent*> IconComponents() const;
    static constexpr int IconSize = 28;
    // How much of the form's width shows: the icons stand in a column at the right of what
    // shows. No limit at first.
    void SetShownWidth(int Value) { FShownWidth = Value; }

    // ---- Changes (each one step of the history) ----
    // Makes a component of ClassName, named as the designer names them, selects it alone
    // and returns it. A control takes Bounds, or its own size at Bounds' corner when
    // Bounds is empty. Fails with EDesignError for a class that cannot be made.
    TComponent* Place(const String& ClassName, const TRect& Bounds);
    // Moves the selected controls by (DX, DY).
    void MoveSelection(int DX, int DY);
    // Grows the selected controls by (DW, DH), never below one pixel.
    void ResizeSelection(int DW, int DH);
    // Gives a control new bounds.
    void SetBounds(TControl* Control, const TRect& Bounds);
    // Deletes the selected components (never the form).
    void DeleteSelection();
    void Undo();
    void Redo();

    // ---- The object inspector ----
    // The row of a single component's name, first of all, then the published properties
    // that every selected component has and that one editor can edit for all of them, in
    // the first one's order; the members of expanded sets follow their set.
    std::vector<TInspectorRow> InspectorRows() const;
    // Sets a row's value, typed or picked, on every selected component through the
    // property's editor (a member row includes or excludes its member; the name row
    // renames). Wrong input fails with EDesignError (a name that is no identifier or is
    // taken, with EComponentError), and every value stays as it was.
    void SetRowValue(const TInspectorRow& Row, const String& Value);
    // The values a row offers in its drop-down, in the order the editor asks for.
    std::vector<String> RowValues(const TInspectorRow& Row) const;
    // Shows or hides the members of a set row.
    void ToggleExpanded(const String& Property);

  private:
    void FormReplaced();
    // Runs a step of the history, keeping the selection on the same components.
    void KeepingSelection(const std::function<void()>& Step);
    std::vector<TComponent*> SelectedComponents() const;

    TDesignHost& FHost;
    TFormDocument FDocument;
    std::vector<String> FSelection;  // names, which outlive the form's being made anew
    std::set<String> FExpanded;
    int FShownWidth = 1 << 20;
};

// The selection names the components by their names; a component without a name (a part
// its owner makes) is no component of the form.
bool IsFormComponent(const TComponent* Component);

}  // namespace designer
