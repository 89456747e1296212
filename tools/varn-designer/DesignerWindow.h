// The designer's window, made of the platform's controls: a tool bar, the component palette,
// the object inspector, the form surface and a status bar. It works headless; the command
// shows it in a real window, and tests drive it through the input layer.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "Designer.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/design/DesignIntf.h"

namespace designer {

using platform::TBitmap;
using platform::TCanvas;
using platform::TCustomForm;
using platform::TForm;
using platform::TPalettePage;
using platform::TShiftState;
using platform::TWinControl;
using platform::Word;

// A flat button with a caption, for the tool bar.
class TTextButton : public platform::TSpeedButton {
  public:
    using TSpeedButton::TSpeedButton;
    void Paint(TCanvas& Canvas) override;
};

// The component palette: a tab per page, and the page's components, each drawn with its
// palette bitmap. A click on an entry chooses its class for placing (a second click on it
// lets go); the entry under the mouse is told as a hint, its class name.
class TPaletteBar : public platform::TControl {
  public:
    explicit TPaletteBar(TComponent* AOwner);
    ~TPaletteBar() override;

    int PageCount() const { return static_cast<int>(FPages.size()); }
    const String& PageName(int Index) const { return FPages[static_cast<size_t>(Index)].Name; }
    int GetActivePage() const { return FActivePage; }
    // The entries of a page. REQUIRES: 0 <= Index < PageCount().
    const std::vector<platform::TPaletteEntry>& PageEntries(int Index) const {
        return FPages[static_cast<size_t>(Index)].Entries;
    }
    void SetActivePage(int Index);
    // The class chosen for placing, or empty.
    const String& GetChosenClass() const { return FChosen; }
    void SetChosenClass(const String& ClassName);
    // Where the tab of a page and the entries of the active page are, in client coordinates.
    TRect TabRect(int Index) const;
    TRect EntryRect(int Index) const;
    // The palette bitmap of a class, or null when its package has none.
    const TBitmap* BitmapOf(const String& ClassName) const;

    void Paint(TCanvas& Canvas) override;
    std::function<void(const String& Hint)> OnHint;

  protected:
    void MouseDown(platform::TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;

  private:
    std::vector<TPalettePage> FPages;
    std::map<String, std::unique_ptr<TBitmap>> FBitmaps;
    int FActivePage = 0;
    String FChosen;
};

// The form being designed, drawn as it will show, with the icons of its non-visual
// components, the handles of the selection and the rubber band. The mouse selects, moves,
// resizes and places; the arrow keys move (with Shift: resize) the selection, Delete
// deletes it.
class TFormSurface : public TWinControl {
  public:
    TFormSurface(TComponent* AOwner, TDesigner& Designer, TPaletteBar& Palette);

    // Where the form's corner stands on the surface.
    static constexpr TPoint FormOrigin{12, 12};
    // The point of the surface at a point of the designed form, and back.
    static TPoint ToSurface(TPoint P) { return {P.X + FormOrigin.X, P.Y + FormOrigin.Y}; }
    static TPoint ToForm(TPoint P) { return {P.X - FormOrigin.X, P.Y - FormOrigin.Y}; }
    // The eight handles of a component's rectangle (form coordinates), clockwise from the
    // top-left corner.
    static std::vector<TRect> Handles(const TRect& Rect);

    void SetBounds(int Left, int Top, int Width, int Height) override;
    void Paint(TCanvas& Canvas) override;
    // A change was made: the window brings the rest up to date.
    std::function<void()> OnChanged;
    // A key the surface does not use (shortcuts of the window).
    std::function<void(Word& Key, TShiftState Shift)> OnOtherKey;

  protected:
    void MouseDown(platform::TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(platform::TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DefaultKeyDown(Word& Key, TShiftState Shift) override;

  private:
    enum TDrag { dgNone, dgPlace, dgMove, dgResize, dgBand };
    void PaintIcon(TCanvas& Canvas, TComponent* Component);
    void PaintSelection(TCanvas& Canvas);
    // The rectangle a resize drag gives the control now.
    TRect ResizedRect() const;
    void Changed();
    TDesigner& FDesigner;
    TPaletteBar& FPalette;
    TDrag FDrag = dgNone;
    TPoint FDragStart;  // form coordinates
    TPoint FDragNow;
    int FHandle = -1;
    TRect FResizeFrom;
    String FResizing;  // the name of the control being resized
};

// The object inspector: the selected components' published properties, a row each, names
// on the left and values on the right. A click on a row puts the value editor over it: an
// edit box, or a combo box with the editor's value list; Return (or picking from the list)
// sets the value, Escape takes the typed text back. A click on a set's name opens or closes
// its members.
class TInspector : public TWinControl {
  public:
    TInspector(TComponent* AOwner, TDesigner& Designer);

    // Reads the rows anew (after a change or another selection).
    void Refresh() override;
    const std::vector<TInspectorRow>& Rows() const { return FRows; }
    // The row of a property (and member), or -1.
    int RowIndex(const String& Property, const String& Member = "") const;
    // Where a row is, in client coordinates (above or below the client area when it is
    // scrolled out of sight).
    TRect RowRect(int Index) const;
    // The first row shown, and how many rows fit. While there are more rows than fit, a
    // scroll bar at the right scrolls a page at a click above or below its thumb.
    int GetTopRow() const { return FTopRow; }
    void SetTopRow(int Value);
    int RowsShown() const;
    bool HasScrollBar() const { return static_cast<int>(FRows.size()) > RowsShown(); }
    TRect ScrollBarRect() const;
    // Puts the editor on a row, with the row's value.
    void EditRow(int Index);
    int GetEditedRow() const { return FEditedRow; }
    platform::TEdit& TextEditor() { return *FTextEditor; }
    platform::TComboBox& ListEditor() { return *FListEditor; }
    // Sets the edited row's value from its editor when it was changed; wrong input is told
    // in a message box and the editor shows the value kept. Leaving the row or the editor
    // applies too.
    void Apply();

    void Paint(TCanvas& Canvas) override;
    static constexpr int RowHeight = 19;
    static constexpr int HeaderHeight = 22;
    std::function<void()> OnChanged;
    std::function<void(Word& Key, TShiftState Shift)> OnOtherKey;

  protected:
    void MouseDown(platform::TMouseButton Button, TShiftState Shift, int X, int Y) override;

  private:
    void PlaceEditor();
    void EditorKeyDown(Word& Key, TShiftState Shift);
    String EditorText() const;
    int NameWidth() const { return RowsWidth() / 2; }
    int RowsWidth() const { return GetWidth() - (HasScrollBar() ? platform::ScrollBarWidth : 0); }
    TDesigner& FDesigner;
    std::vector<TInspectorRow> FRows;
    int FEditedRow = -1;
    int FTopRow = 0;
    bool FApplying = false;  // Apply is setting a value (its message box may take the focus)
    String FEditedProperty;
    String FEditedMember;
    platform::TEdit* FTextEditor;
    platform::TComboBox* FListEditor;
};

// The whole window. Its caption names the file and marks unsaved changes with "*".
class TDesignerWindow : public TForm {
  public:
    TDesignerWindow(TComponent* AOwner, TDesigner& Designer);
    // Gives the designer back what the window hooked into it.
    ~TDesignerWindow() override;

    TPaletteBar& Palette() { return *FPalette; }
    TFormSurface& Surface() { return *FSurface; }
    TInspector& Inspector() { return *FInspector; }
    platform::TStatusBar& StatusBar() { return *FStatusBar; }
    // The tool bar's buttons by caption ("Open", "Save", ...), or null.
    TTextButton* Button(const String& Caption) const;

    // The file commands; those that throw the form away ask first (MessageDlg) when it
    // has unsaved changes, and a No saves nothing, a Cancel does nothing.
    void NewForm();
    // Asks for the file name in the prompt line of the window, then opens or saves.
    void AskOpen();
    void AskSaveAs();
    void Save();
    void OpenFile(const String& Path);
    void SaveAs(const String& Path);
    // The designed form, live: read from its text as a program reads it, shown by
    // OnShowForm (the command's window); the last one made is kept until the next, which
    // replaces it only once its CloseQuery agrees (its pending changes posted).
    void RunForm();
    TCustomForm* RunningForm() const { return FRunning; }
    std::function<void(TCustomForm& Form)> OnShowForm;
    // Whether unsaved changes may be thrown away: true without any, else as the user
    // answers (Yes saves first).
    bool MayDiscard();
    // The window closes only when the changes may be thrown away.
    bool CloseQuery() override;
    // Grows or shrinks the window so that the designed form shows whole, within
    // MaxWidth x MaxHeight.
    void FitToForm(int MaxWidth, int MaxHeight);
    // Brings caption, inspector and status up to date after a change.
    void Changed();
    // The window's shortcuts: Ctrl+Z, Ctrl+Y, Ctrl+S, Ctrl+O, Ctrl+N, F9.
    void ShortcutKey(Word& Key, TShiftState Shift);

  private:
    enum TPromptAction { paNone, paOpen, paSaveAs };
    TTextButton* AddButton(const String& Caption, std::function<void()> Action);
    void ShowPrompt(TPromptAction Action, const String& Question);
    void PromptKeyDown(Word& Key, TShiftState Shift);
    // Runs a command; an error is told in a message box.
    void Guarded(const std::function<void()>& Command);
    void WatchForm();
    TDesigner& FDesigner;
    platform::TPanel* FToolBar;
    TPaletteBar* FPalette;
    TInspector* FInspector;
    TFormSurface* FSurface;
    platform::TStatusBar* FStatusBar;
    platform::TPanel* FPrompt;
    platform::TLabel* FPromptLabel;
    platform::TEdit* FPromptEdit;
    TPromptAction FPromptAction = paNone;
    std::vector<TTextButton*> FButtons;
    std::function<void()> FOuterFormReplaced;  // the document's handler before the window's
    std::unique_ptr<TComponent> FRunOwner;
    TCustomForm* FRunning = nullptr;  // owned by FRunOwner
};

}  // namespace designer
