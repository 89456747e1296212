// The designer's window: palette, form surface, object inspector, tool bar and status bar.
#include "DesignerWindow.h"

#include <algorithm>
#include <cstdlib>

#include "platform/controls/Canvas.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Input.h"
#include "platform/design/FormFiles.h"

namespace designer {

using namespace platform;

namespace {

// Height of the palette's tab strip; the entry buttons start just below it.
constexpr int TabHeight = 22;
constexpr int EntrySize = 30;
// Grips are 6 pixels square, 3 on each side of their centre.
constexpr int HandleSize = 6;
// Only moving looks at this threshold; band, place and resize drags act on any movement.
constexpr int DragThreshold = 2;  // pixels the mouse may move in a click
constexpr TColor SurfaceColor = 0x808080;
constexpr TColor HandleColor = clBlack;

// Shift may also be down, so Ctrl+Shift+S and Ctrl+Shift+Z still pass.
bool CtrlOnly(TShiftState Shift) {
    return Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
}

// The capitals of a class name without its leading T ("DS" for TDataSource), or its first
// letters when it has only one ("Tab" for TTable), for an icon without a bitmap.
String Initials(const String& ClassName) {
    // Scanning starts at index 1 to skip the leading T and stops at three capitals, so
    // TDBNavigator gives "DBN". With one capital or none, the three characters after the T are
    // used instead.
    String Result;
    for (size_t I = 1; I < ClassName.size() && Result.size() < 3; ++I)
        if (ClassName[I] >= 'A' && ClassName[I] <= 'Z')
            Result += ClassName[I];
    return Result.size() > 1 ? Result : ClassName.substr(1, 3);
}

String BaseName(const String& Path) {
    // Only '/' counts as a separator; a path without one is returned whole.
    size_t Slash = Path.find_last_of('/');
    return Slash == String::npos ? Path : Path.substr(Slash + 1);
}

}  // namespace

// ---- TTextButton ----

void TTextButton::Paint(TCanvas& Canvas) {
    TSpeedButton::Paint(Canvas);
    Canvas.Font.Assign(GetFont());
    Canvas.Brush.Style = bsClear;
    // A pressed button draws its caption one pixel right and down, which looks pushed in.
    int Shift = GetPressed() ? 1 : 0;
    Canvas.TextOut((GetWidth() - Canvas.TextWidth(GetText())) / 2 + Shift,
                   CenteredTextTop(Canvas, ClientRect()) + Shift, GetText());
    // The brush style goes back to solid because the canvas is shared with later painting.
    Canvas.Brush.Style = bsSolid;
}

// ---- TPaletteBar ----

TPaletteBar::TPaletteBar(TComponent* AOwner) : TControl(AOwner), FPages(PalettePages()) {
    SetColor(clBtnFace);
    // The bar is TabHeight + EntrySize + 6 = 58 pixels high.
    SetBounds(0, 0, 400, TabHeight + EntrySize + 6);
    // Bitmaps are loaded once here, keyed by class name. An entry whose load throws gets no
    // bitmap, so BitmapOf returns null for it and painting falls back to initials.
    for (const TPalettePage& Page : FPages)
        for (const TPaletteEntry& Entry : Page.Entries) {
            auto Bitmap = std::make_unique<TBitmap>();
            try {
                LoadPaletteBitmap(Entry, *Bitmap);
            } catch (const Exception&) {
                continue;  // drawn with the class's initials instead
            }
            FBitmaps[Entry.ComponentClass->Name()] = std::move(Bitmap);
        }
    // The system's own page comes first.
    for (int I = 0; I < PageCount(); ++I)
        if (PageName(I) == "Varn")
            FActivePage = I;
}

TPaletteBar::~TPaletteBar() = default;

void TPaletteBar::SetActivePage(int Index) {
    // An index out of range leaves the page as it was.
    if (Index < 0 || Index >= PageCount())
        return;
    FActivePage = Index;
    Invalidate();
}

void TPaletteBar::SetChosenClass(const String& ClassName) {
    FChosen = ClassName;
    Invalidate();
}

TRect TPaletteBar::TabRect(int Index) const {
    int Left = 2;
    // Tab widths are estimated at 7 pixels per character plus 16, with 2 pixels between tabs:
    // "Standard" is 72 wide, so the next tab starts at 2 + 74 = 76.
    for (int I = 0; I < Index; ++I)
        Left += static_cast<int>(PageName(I).size()) * 7 + 18;
    return {Left, 2, Left + static_cast<int>(PageName(Index).size()) * 7 + 16, TabHeight};
}

TRect TPaletteBar::EntryRect(int Index) const {
    // Entries stand in one row 32 pixels apart from x = 4: entry 2 spans 68 to 98 across and 25 to
    // 55 down.
    int Left = 4 + Index * (EntrySize + 2);
    return {Left, TabHeight + 3, Left + EntrySize, TabHeight + 3 + EntrySize};
}

const TBitmap* TPaletteBar::BitmapOf(const String& ClassName) const {
    auto It = FBitmaps.find(ClassName);
    return It == FBitmaps.end() ? nullptr : It->second.get();
}

void TPaletteBar::Paint(TCanvas& Canvas) {
    Canvas.Brush.Color = clBtnFace;
    Canvas.FillRect(ClientRect());
    Canvas.Font.Assign(GetFont());
    for (int I = 0; I < PageCount(); ++I) {
        TRect Tab = TabRect(I);
        bool Active = I == FActivePage;
        // The active tab is filled like the entry area, and its frame reaches one pixel lower than
        // the others.
        Canvas.Brush.Color = Active ? clWindow : clBtnFace;
        Canvas.FillRect(Tab);
        Canvas.Brush.Color = clGray;
        Canvas.FrameRect({Tab.Left, Tab.Top, Tab.Right, Tab.Bottom + (Active ? 1 : 0)});
        Canvas.Brush.Style = bsClear;
        Canvas.TextOut(Tab.Left + 8, CenteredTextTop(Canvas, Tab), PageName(I));
        Canvas.Brush.Style = bsSolid;
    }
    Canvas.Brush.Color = clWindow;
    Canvas.FillRect({0, TabHeight, GetWidth(), GetHeight()});
    // Without pages there are no entries, and FActivePage is used as an index only after this
    // check.
    if (FPages.empty())
        return;
    const TPalettePage& Page = FPages[static_cast<size_t>(FActivePage)];
    for (size_t I = 0; I < Page.Entries.size(); ++I) {
        const String& ClassName = Page.Entries[I].ComponentClass->Name();
        TRect R = EntryRect(static_cast<int>(I));
        // The chosen class's entry is drawn pressed.
        DrawButtonFace(Canvas, R, ClassName == FChosen);
        // A bitmap is centred in the entry; without one the class's initials are drawn.
        if (const TBitmap* Bitmap = BitmapOf(ClassName)) {
            Canvas.Draw(R.Left + (R.Width() - Bitmap->GetWidth()) / 2,
                        R.Top + (R.Height() - Bitmap->GetHeight()) / 2, *Bitmap);
        } else {
            Canvas.Brush.Style = bsClear;
            String Text = Initials(ClassName);
            Canvas.TextOut(R.Left + (R.Width() - Canvas.TextWidth(Text)) / 2,
                           CenteredTextTop(Canvas, R), Text);
            Canvas.Brush.Style = bsSolid;
        }
    }
}

void TPaletteBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    // Tabs are tested before entries, and a tab click only switches the page.
    for (int I = 0; I < PageCount(); ++I)
        if (TabRect(I).Contains({X, Y})) {
            SetActivePage(I);
            return;
        }
    if (FPages.empty())
        return;
    const TPalettePage& Page = FPages[static_cast<size_t>(FActivePage)];
    for (size_t I = 0; I < Page.Entries.size(); ++I)
        if (EntryRect(static_cast<int>(I)).Contains({X, Y})) {
            const String& ClassName = Page.Entries[I].ComponentClass->Name();
            // Clicking the chosen entry again clears the choice, so one click picks a class and
            // the next drops it.
            SetChosenClass(ClassName == FChosen ? String() : ClassName);
            return;
        }
}

void TPaletteBar::MouseMove(TShiftState Shift, int X, int Y) {
    TControl::MouseMove(Shift, X, Y);
    // Nothing is done when no one listens to OnHint.
    if (FPages.empty() || !OnHint)
        return;
    const TPalettePage& Page = FPages[static_cast<size_t>(FActivePage)];
    for (size_t I = 0; I < Page.Entries.size(); ++I)
        if (EntryRect(static_cast<int>(I)).Contains({X, Y})) {
            OnHint(Page.Entries[I].ComponentClass->Name());
            return;
        }
    // Empty text tells the listener the mouse is over no entry, which clears the status bar.
    OnHint("");
}

// ---- TFormSurface ----

TFormSurface::TFormSurface(TComponent* AOwner, TDesigner& Designer, TPaletteBar& Palette)
    : TWinControl(AOwner), FDesigner(Designer), FPalette(Palette) {
    SetColor(SurfaceColor);
}

std::vector<TRect> TFormSurface::Handles(const TRect& R) {
    int MidX = (R.Left + R.Right) / 2;
    int MidY = (R.Top + R.Bottom) / 2;
    // Grips run clockwise from the top-left corner, in the order the tables in ResizedRect use.
    // For R {10,10,50,30}, grip 1 is centred at (30,10) and covers {27,7,33,13}.
    const TPoint Centres[] = {{R.Left, R.Top},     {MidX, R.Top},    {R.Right, R.Top},
                              {R.Right, MidY},     {R.Right, R.Bottom}, {MidX, R.Bottom},
                              {R.Left, R.Bottom},  {R.Left, MidY}};
    std::vector<TRect> Result;
    for (TPoint C : Centres)
        Result.push_back({C.X - HandleSize / 2, C.Y - HandleSize / 2, C.X + HandleSize / 2,
                          C.Y + HandleSize / 2});
    return Result;
}

void TFormSurface::SetBounds(int Left, int Top, int Width, int Height) {
    TWinControl::SetBounds(Left, Top, Width, Height);
    // The shown width leaves FormOrigin.X free on both sides, which keeps the icon column inside
    // the surface.
    FDesigner.SetShownWidth(Width - 2 * FormOrigin.X);
}

void TFormSurface::PaintIcon(TCanvas& Canvas, TComponent* Component) {
    TRect R = FDesigner.ComponentRect(Component);
    DrawButtonFace(Canvas, R, false);
    const TClassInfo* Info = ClassInfoOf(Component);
    // The class name comes from the class information when there is any, else from the object, so
    // it matches the palette's bitmap keys.
    String ClassName = Info != nullptr ? Info->Name() : Component->ClassName();
    if (const TBitmap* Bitmap = FPalette.BitmapOf(ClassName)) {
        Canvas.Draw(R.Left + (R.Width() - Bitmap->GetWidth()) / 2,
                    R.Top + (R.Height() - Bitmap->GetHeight()) / 2, *Bitmap);
    } else {
        Canvas.Brush.Style = bsClear;
        // The initials are drawn in black whatever colour the font last had.
        Canvas.Font.SetColor(clBlack);
        String Text = Initials(ClassName);
        Canvas.TextOut(R.Left + (R.Width() - Canvas.TextWidth(Text)) / 2,
                       CenteredTextTop(Canvas, R), Text);
        Canvas.Brush.Style = bsSolid;
    }
}

void TFormSurface::PaintSelection(TCanvas& Canvas) {
    std::vector<TComponent*> Selected = FDesigner.Selection();
    // Grips are black when one component is selected and gray when several are; the form never
    // gets any.
    bool Single = Selected.size() == 1;
    for (TComponent* Component : Selected) {
        if (Component == FDesigner.Form())
            continue;
        for (const TRect& Handle : Handles(FDesigner.ComponentRect(Component))) {
            Canvas.Brush.Color = Single ? HandleColor : clGray;
            Canvas.FillRect(Handle);
        }
    }
}

TRect TFormSurface::ResizedRect() const {
    int DX = FDragNow.X - FDragStart.X;
    int DY = FDragNow.Y - FDragStart.Y;
    // The tables below choose which edges move for the grabbed grip. Grip 4, bottom-right, moves
    // Right and Bottom, so {10,10,50,30} dragged by (5,-3) becomes {10,10,55,27}; grip 7 moves
    // only Left. The result is not normalized here.
    TRect R = FResizeFrom;
    // Handles clockwise from the top-left: which edges each one moves.
    const bool Left[] = {true, false, false, false, false, false, true, true};
    const bool Top[] = {true, true, true, false, false, false, false, false};
    const bool Right[] = {false, false, true, true, true, false, false, false};
    const bool Bottom[] = {false, false, false, false, true, true, true, false};
    auto H = static_cast<size_t>(FHandle);
    if (Left[H])
        R.Left += DX;
    if (Top[H])
        R.Top += DY;
    if (Right[H])
        R.Right += DX;
    if (Bottom[H])
        R.Bottom += DY;
    return R;
}

void TFormSurface::Paint(TCanvas& Canvas) {
    Canvas.Brush.Color = SurfaceColor;
    Canvas.FillRect(ClientRect());
    auto* Form = dynamic_cast<TCustomForm*>(FDesigner.Form());
    if (Form == nullptr)
        return;
    // Until Restore, drawing uses form coordinates entered at FormOrigin, so the rectangles from
    // the designer are drawn as they are.
    TCanvas::TState Outer = Canvas.Save();
    Canvas.Enter(FormOrigin.X, FormOrigin.Y, Form->ClientRect());
    Form->PaintForm(Canvas);
    for (TComponent* Icon : FDesigner.IconComponents())
        PaintIcon(Canvas, Icon);
    PaintSelection(Canvas);
    Canvas.Brush.Color = clBlack;
    // The drag feedback is a frame: around the band or the component being placed, around each
    // selected component shifted by the drag, or around the resized rectangle.
    switch (FDrag) {
        case dgPlace:
        case dgBand:
            Canvas.FrameRect({std::min(FDragStart.X, FDragNow.X), std::min(FDragStart.Y, FDragNow.Y),
                              std::max(FDragStart.X, FDragNow.X), std::max(FDragStart.Y, FDragNow.Y)});
            break;
        case dgMove:
            for (TComponent* Component : FDesigner.Selection()) {
                if (Component == Form)
                    continue;
                TRect R = FDesigner.ComponentRect(Component);
                int DX = FDragNow.X - FDragStart.X;
                int DY = FDragNow.Y - FDragStart.Y;
                Canvas.FrameRect({R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY});
            }
            break;
        case dgResize:
            Canvas.FrameRect(ResizedRect());
            break;
        case dgNone:
            break;
    }
    Canvas.Restore(Outer);
    // The form's frame, just outside it.
    Canvas.Brush.Color = clBlack;
    // The frame is drawn after Restore, in surface coordinates, one pixel outside the form on
    // every side.
    Canvas.FrameRect({FormOrigin.X - 1, FormOrigin.Y - 1, FormOrigin.X + Form->GetWidth() + 1,
                      FormOrigin.Y + Form->GetHeight() + 1});
}

void TFormSurface::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TWinControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || FDesigner.Form() == nullptr)
        return;
    // Every drag point is kept in form coordinates, the ones ComponentRect uses.
    TPoint P = ToForm({X, Y});
    FDragStart = FDragNow = P;
    // A chosen palette class makes any press the start of a placement, and the selection is left
    // alone.
    if (!FPalette.GetChosenClass().empty()) {
        FDrag = dgPlace;
        return;
    }
    std::vector<TComponent*> Selected = FDesigner.Selection();
    // Only a single selected control can be resized. Icons and the form have no grips, and a grip
    // is hit within one pixel of its square.
    if (Selected.size() == 1 && dynamic_cast<TControl*>(Selected[0]) != nullptr &&
        Selected[0] != FDesigner.Form()) {
        std::vector<TRect> Handles = TFormSurface::Handles(FDesigner.ComponentRect(Selected[0]));
        for (size_t I = 0; I < Handles.size(); ++I) {
            TRect Grip = Handles[I];
            if (TRect{Grip.Left - 1, Grip.Top - 1, Grip.Right + 1, Grip.Bottom + 1}.Contains(P)) {
                FDrag = dgResize;
                FHandle = static_cast<int>(I);
                // The control being resized is remembered by name and looked up again when the
                // mouse comes up.
                FResizing = Selected[0]->GetName();
                FResizeFrom = FDesigner.ComponentRect(Selected[0]);
                return;
            }
        }
    }
    // A press on the form starts a band, and Shift toggles the component hit. Pressing an
    // unselected component selects it alone, while pressing a selected one keeps the whole
    // selection so the group moves together.
    TComponent* Hit = FDesigner.ComponentAt(P);
    if (Hit == FDesigner.Form()) {
        FDrag = dgBand;
    } else if (Shift.Contains(ssShift)) {
        FDesigner.Select(Hit, true);
        FDrag = dgNone;
    } else {
        if (!FDesigner.IsSelected(Hit))
            FDesigner.Select(Hit);
        FDrag = dgMove;
    }
    Changed();
}

void TFormSurface::MouseMove(TShiftState Shift, int X, int Y) {
    TWinControl::MouseMove(Shift, X, Y);
    // Mouse moves matter only while a drag is going.
    if (FDrag == dgNone)
        return;
    FDragNow = ToForm({X, Y});
    Invalidate();
}

void TFormSurface::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TWinControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || FDrag == dgNone)
        return;
    FDragNow = ToForm({X, Y});
    // The drag ends before its action runs, so it is over even when the action throws.
    TDrag Drag = std::exchange(FDrag, dgNone);
    int DX = FDragNow.X - FDragStart.X;
    int DY = FDragNow.Y - FDragStart.Y;
    switch (Drag) {
        case dgPlace: {
            String ClassName = FPalette.GetChosenClass();
            // The palette choice is cleared before placing, so each pick places one component.
            FPalette.SetChosenClass("");
            // The bounds go out unnormalized; Place orders them and treats a tiny drag as a click.
            TRect Bounds{FDragStart.X, FDragStart.Y, FDragNow.X, FDragNow.Y};
            FDesigner.Place(ClassName, Bounds);
            break;
        }
        case dgMove:
            // A hand that shook while clicking moves nothing.
            if (std::abs(DX) > DragThreshold || std::abs(DY) > DragThreshold)
                FDesigner.MoveSelection(DX, DY);
            break;
        case dgResize:
            if (auto* Control = dynamic_cast<TControl*>(FDesigner.Form()->FindComponent(FResizing))) {
                TRect R = ResizedRect();
                // ResizedRect is in form coordinates while SetBounds takes the parent's, so the
                // parent's client origin is subtracted. With the parent at (100,50),
                // {120,60,200,90} becomes {20,10,100,40}.
                TPoint Parent = Control->GetParent() != nullptr
                                    ? Control->GetParent()->ClientToForm({0, 0})
                                    : TPoint{0, 0};
                // A resize that ends where it began adds no history step.
                if (!(R == FResizeFrom))
                    FDesigner.SetBounds(Control, {R.Left - Parent.X, R.Top - Parent.Y,
                                                  R.Right - Parent.X, R.Bottom - Parent.Y});
            }
            break;
        case dgBand:
            // With Shift the band adds to the selection instead of replacing it.
            FDesigner.SelectInRect({FDragStart.X, FDragStart.Y, FDragNow.X, FDragNow.Y},
                                   Shift.Contains(ssShift));
            break;
        case dgNone:
            break;
    }
    Changed();
}

void TFormSurface::DefaultKeyDown(Word& Key, TShiftState Shift) {
    int DX = Key == VK_LEFT ? -1 : Key == VK_RIGHT ? 1 : 0;
    int DY = Key == VK_UP ? -1 : Key == VK_DOWN ? 1 : 0;
    // Plain arrows move the selection one pixel and Shift+arrows resize it. Arrows with Ctrl or
    // Alt fall through to the shortcut handler.
    if ((DX != 0 || DY != 0) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
        if (Shift.Contains(ssShift))
            FDesigner.ResizeSelection(DX, DY);
        else
            FDesigner.MoveSelection(DX, DY);
        Key = 0;
        Changed();
        return;
    }
    // Delete acts only with no modifier held.
    if (Key == VK_DELETE && Shift.Bits() == 0) {
        FDesigner.DeleteSelection();
        Key = 0;
        Changed();
        return;
    }
    // Escape drops the palette choice, any drag and the selection all at once.
    if (Key == VK_ESCAPE) {
        FPalette.SetChosenClass("");
        FDrag = dgNone;
        FDesigner.ClearSelection();
        Key = 0;
        Changed();
        return;
    }
    // Other keys go to OnOtherKey first; a key it clears to 0 does not reach the default handling.
    if (OnOtherKey)
        OnOtherKey(Key, Shift);
    if (Key != 0)
        TWinControl::DefaultKeyDown(Key, Shift);
}

void TFormSurface::Changed() {
    // Listeners repaint more than the surface: the window's Changed refreshes the inspector and
    // the caption.
    Invalidate();
    if (OnChanged)
        OnChanged();
}

// ---- TInspector ----

TInspector::TInspector(TComponent* AOwner, TDesigner& Designer)
    : TWinControl(AOwner),
      FDesigner(Designer),
      FTextEditor(new TEdit(this)),
      FListEditor(new TComboBox(this)) {
    SetColor(clWindow);
    // Both editors live inside the inspector and stay hidden until a row is edited; at most one is
    // shown at a time.
    for (TWinControl* Editor : {static_cast<TWinControl*>(FTextEditor),
                                static_cast<TWinControl*>(FListEditor)}) {
        Editor->SetParent(this);
        Editor->Hide();
        Editor->OnKeyDown = [this](TObject*, Word& Key, TShiftState Shift) {
            EditorKeyDown(Key, Shift);
        };
        // Leaving an editor applies its text only while it is visible.
        Editor->OnExit = [this, Editor](TObject*) {
            if (Editor->GetVisible())
                Apply();
        };
    }
    FListEditor->SetDropDownCount(12);
    // Picking from the list applies the value at once, with no Return needed.
    FListEditor->OnClick = [this](TObject*) { Apply(); };
}

// Rows are matched by property and member, so editing can follow a row whose index shifts when the
// list is rebuilt; -1 means it is gone.
int TInspector::RowIndex(const String& Property, const String& Member) const {
    for (size_t I = 0; I < FRows.size(); ++I)
        if (FRows[I].Property == Property && FRows[I].Member == Member)
            return static_cast<int>(I);
    return -1;
}

TRect TInspector::RowRect(int Index) const {
    // Row FTopRow sits right under the header; rows above it get negative tops.
    int Top = HeaderHeight + (Index - FTopRow) * RowHeight;
    return {0, Top, RowsWidth(), Top + RowHeight};
}

int TInspector::RowsShown() const {
    // At least one row counts as shown, even when the inspector is too short for one.
    return std::max(1, (GetHeight() - HeaderHeight) / RowHeight);
}

TRect TInspector::ScrollBarRect() const {
    return {GetWidth() - ScrollBarWidth, HeaderHeight, GetWidth(), GetHeight()};
}

void TInspector::SetTopRow(int Value) {
    // For example, 30 rows with 20 shown let the top row range from 0 to 10.
    int Last = std::max(0, static_cast<int>(FRows.size()) - RowsShown());
    FTopRow = std::clamp(Value, 0, Last);
    PlaceEditor();
    Invalidate();
}

void TInspector::Refresh() {
    FRows = FDesigner.InspectorRows();
    // The edited row is found again by its property and member; when it has gone, FEditedRow
    // becomes -1 and PlaceEditor hides both editors.
    FEditedRow = RowIndex(FEditedProperty, FEditedMember);
    FTopRow = std::clamp(FTopRow, 0, std::max(0, static_cast<int>(FRows.size()) - RowsShown()));
    PlaceEditor();
    Invalidate();
}

void TInspector::PlaceEditor() {
    // An edited row that is scrolled out of view has no editor; -1 never passes, since FTopRow is
    // never negative.
    bool Editing = FEditedRow >= FTopRow && FEditedRow < FTopRow + RowsShown();
    const TInspectorRow* Row = Editing ? &FRows[static_cast<size_t>(FEditedRow)] : nullptr;
    bool List = Editing && Row->HasValueList;
    FTextEditor->SetVisible(Editing && !List);
    FListEditor->SetVisible(List);
    if (!Editing)
        return;
    TRect R = RowRect(FEditedRow);
    TWinControl* Editor = List ? static_cast<TWinControl*>(FListEditor) : FTextEditor;
    // The editor covers the value column, one pixel higher and two taller than the row.
    Editor->SetBounds(NameWidth(), R.Top - 1, RowsWidth() - NameWidth(), RowHeight + 2);
    if (List) {
        FListEditor->GetItems()->Clear();
        for (const String& Value : FDesigner.RowValues(*Row))
            FListEditor->GetItems()->Add(Value);
        // The item index is -1 when the current value is not among the offered values; the text is
        // set either way.
        FListEditor->SetItemIndex(FListEditor->GetItems()->IndexOf(Row->Value));
        FListEditor->SetText(Row->Value);
    } else {
        FTextEditor->SetText(Row->Value);
        // The caret goes to the end of the value.
        FTextEditor->SetSelStart(static_cast<int>(Row->Value.size()));
    }
}

void TInspector::EditRow(int Index) {
    if (Index < 0 || Index >= static_cast<int>(FRows.size()))
        return;
    // The old row's text is applied first. That refreshes the rows, which may shrink the list, so
    // Index is checked again.
    if (Index != FEditedRow)
        Apply();
    if (Index >= static_cast<int>(FRows.size()))
        return;
    FEditedRow = Index;
    FEditedProperty = FRows[static_cast<size_t>(Index)].Property;
    FEditedMember = FRows[static_cast<size_t>(Index)].Member;
    // The view scrolls just far enough to bring the row into sight.
    if (Index < FTopRow)
        FTopRow = Index;
    else if (Index >= FTopRow + RowsShown())
        FTopRow = Index - RowsShown() + 1;
    PlaceEditor();
    TWinControl* Editor = FListEditor->GetVisible() ? static_cast<TWinControl*>(FListEditor)
                                                    : FTextEditor;
    if (Editor->CanFocus())
        Editor->SetFocus();
    Invalidate();
}

String TInspector::EditorText() const {
    return FListEditor->GetVisible() ? FListEditor->GetText() : FTextEditor->GetText();
}

void TInspector::Apply() {
    if (FEditedRow < 0)
        return;
    TInspectorRow Row = FRows[static_cast<size_t>(FEditedRow)];
    String Text = EditorText();
    // Nothing happens for unchanged text or a read-only row, or while FApplying is set, which
    // stops Apply from starting again while a value is being set.
    if (Text == Row.Value || Row.ReadOnly || FApplying)
        return;
    TFlagGuard Applying(FApplying);
    try {
        FDesigner.SetRowValue(Row, Text);
    } catch (const Exception& E) {
        // A failed value is reported in a dialog, and Refresh still runs so the row shows the
        // value the designer really has.
        MessageDlg(E.Message(), mtError, {mbOK}, 0);
    }
    Refresh();
    if (OnChanged)
        OnChanged();
}

void TInspector::EditorKeyDown(Word& Key, TShiftState Shift) {
    // Return and Escape are left to the list while it is dropped down. Escape puts the row's value
    // back through PlaceEditor.
    if (Key == VK_RETURN && Shift.Bits() == 0 && !FListEditor->GetDroppedDown()) {
        Apply();
        Key = 0;
    } else if (Key == VK_ESCAPE && !FListEditor->GetDroppedDown()) {
        PlaceEditor();
        Key = 0;
    } else if ((Key == VK_UP || Key == VK_DOWN) && FTextEditor->GetVisible()) {
        Apply();
        EditRow(FEditedRow + (Key == VK_UP ? -1 : 1));
        Key = 0;
    } else if (OnOtherKey) {
        OnOtherKey(Key, Shift);
    }
}

void TInspector::Paint(TCanvas& Canvas) {
    Canvas.Brush.Color = clWindow;
    Canvas.FillRect(ClientRect());
    Canvas.Font.Assign(GetFont());
    // The header names what is selected.
    std::vector<TComponent*> Selected = FDesigner.Selection();
    String Header;
    if (Selected.size() == 1) {
        const TClassInfo* Info = ClassInfoOf(Selected[0]);
        // The header shows the name and class of a single component, otherwise a count; "0
        // components selected" appears only when there is no form.
        Header = Selected[0]->GetName() + ": " + (Info ? Info->Name() : Selected[0]->ClassName());
    } else {
        Header = IntToStr(static_cast<int64_t>(Selected.size())) + " components selected";
    }
    TRect HeaderRect{0, 0, GetWidth(), HeaderHeight};
    DrawButtonFace(Canvas, HeaderRect, false);
    Canvas.Brush.Style = bsClear;
    Canvas.TextOut(6, CenteredTextTop(Canvas, HeaderRect), Header);
    // One row past the shown count is drawn so that a partly visible last row is painted too.
    size_t Last = std::min(FRows.size(), static_cast<size_t>(FTopRow + RowsShown() + 1));
    for (size_t I = static_cast<size_t>(FTopRow); I < Last; ++I) {
        const TInspectorRow& Row = FRows[I];
        TRect R = RowRect(static_cast<int>(I));
        bool Edited = static_cast<int>(I) == FEditedRow;
        Canvas.Brush.Style = bsSolid;
        Canvas.Brush.Color = Edited ? clHighlight : clBtnFace;
        Canvas.FillRect({0, R.Top, NameWidth(), R.Bottom});
        Canvas.Brush.Color = cl3DLight;
        Canvas.FillRect({0, R.Bottom - 1, RowsWidth(), R.Bottom});
        Canvas.FillRect({NameWidth() - 1, R.Top, NameWidth(), R.Bottom});
        Canvas.Brush.Style = bsClear;
        Canvas.Font.SetColor(Edited ? clHighlightText : clWindowText);
        // A set gets a + or - marker, a plain property is indented by two spaces and a set's
        // member by six.
        String Caption = Row.IsSet ? String(Row.Expanded ? "- " : "+ ") + Row.Property
                                   : Row.Member.empty() ? "  " + Row.Property
                                                        : "      " + Row.Member;
        Canvas.TextRect({2, R.Top, NameWidth() - 2, R.Bottom}, 2, CenteredTextTop(Canvas, R),
                        Caption);
        // Read-only values are drawn gray.
        Canvas.Font.SetColor(Row.ReadOnly ? clGrayText : clNavy);
        Canvas.TextRect({NameWidth() + 2, R.Top, RowsWidth() - 2, R.Bottom}, NameWidth() + 4,
                        CenteredTextTop(Canvas, R), Row.Value);
    }
    Canvas.Brush.Style = bsSolid;
    Canvas.Font.SetColor(clWindowText);
    if (HasScrollBar()) {
        double Hidden = static_cast<double>(FRows.size()) - RowsShown();
        // With 40 rows, 20 shown and the top row at 10, the thumb sits at 10 / 20 = 0.5 and covers
        // 20 / 40 = 0.5 of the bar.
        DrawVertScrollBar(Canvas, ScrollBarRect(), FTopRow / Hidden,
                          static_cast<double>(RowsShown()) / static_cast<double>(FRows.size()));
    }
}

void TInspector::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TWinControl::MouseDown(Button, Shift, X, Y);
    // Clicks on the header do nothing.
    if (Button != mbLeft || Y < HeaderHeight)
        return;
    if (HasScrollBar() && ScrollBarRect().Contains({X, Y})) {
        TRect Bar = ScrollBarRect();
        // A click in the scroll bar pages a whole screen of rows up or down, depending on which
        // half it lands in.
        bool Up = Y < Bar.Top + Bar.Height() / 2;
        SetTopRow(FTopRow + (Up ? -RowsShown() : RowsShown()));
        return;
    }
    int Index = FTopRow + (Y - HeaderHeight) / RowHeight;
    if (Index >= static_cast<int>(FRows.size()))
        return;
    const TInspectorRow& Row = FRows[static_cast<size_t>(Index)];
    // A click on a set's name expands or collapses it instead of starting an edit.
    if (Row.IsSet && X < NameWidth()) {
        FDesigner.ToggleExpanded(Row.Property);
        Refresh();
        return;
    }
    EditRow(Index);
}

// ---- TDesignerWindow ----

TDesignerWindow::TDesignerWindow(TComponent* AOwner, TDesigner& Designer)
    : TForm(AOwner), FDesigner(Designer) {
    SetBounds(0, 0, 1120, 640);
    SetColor(clBtnFace);
    FToolBar = new TPanel(this);
    FToolBar->SetParent(this);
    FToolBar->SetBevelOuter(bvNone);
    FToolBar->SetBounds(0, 0, GetWidth(), 28);
    FToolBar->SetAlign(alTop);
    AddButton("New", [this] { NewForm(); });
    AddButton("Open", [this] { AskOpen(); });
    AddButton("Save", [this] { Save(); });
    AddButton("Save As", [this] { AskSaveAs(); });
    AddButton("Undo", [this] { FDesigner.Undo(); });
    AddButton("Redo", [this] { FDesigner.Redo(); });
    AddButton("Run", [this] { RunForm(); });

    FPalette = new TPaletteBar(this);
    FPalette->SetParent(this);
    FPalette->SetAlign(alTop);
    FStatusBar = new TStatusBar(this);
    FStatusBar->SetParent(this);
    FStatusBar->SetSimplePanel(true);
    FPrompt = new TPanel(this);
    FPrompt->SetParent(this);
    FPrompt->SetBounds(0, 0, GetWidth(), 30);
    FPrompt->SetAlign(alBottom);
    FPrompt->Hide();
    FPromptLabel = new TLabel(this);
    FPromptLabel->SetParent(FPrompt);
    FPromptLabel->SetBounds(8, 8, 90, 16);
    FPromptEdit = new TEdit(this);
    FPromptEdit->SetParent(FPrompt);
    FPromptEdit->SetBounds(100, 4, 600, 22);
    FPromptEdit->OnKeyDown = [this](TObject*, Word& Key, TShiftState Shift) {
        PromptKeyDown(Key, Shift);
    };
    FInspector = new TInspector(this, Designer);
    FInspector->SetParent(this);
    FInspector->SetBounds(0, 0, 340, 400);
    FInspector->SetAlign(alLeft);
    FSurface = new TFormSurface(this, Designer, *FPalette);
    FSurface->SetParent(this);
    FSurface->SetAlign(alClient);

    // The surface and the inspector share one shortcut handler, so shortcuts work wherever the
    // focus is.
    auto Shortcut = [this](Word& Key, TShiftState Shift) { ShortcutKey(Key, Shift); };
    FSurface->OnOtherKey = Shortcut;
    FInspector->OnOtherKey = Shortcut;
    FSurface->OnChanged = [this] { Changed(); };
    FInspector->OnChanged = [this] { Changed(); };
    FPalette->OnHint = [this](const String& Hint) {
        FStatusBar->SetSimpleText(Hint.empty() ? String() : Hint);
    };
    // The designer's own handler is kept and called first, so the selection is pruned before the
    // new form is watched. The destructor puts the kept handler back.
    FOuterFormReplaced = Designer.Document().OnFormReplaced;
    Designer.Document().OnFormReplaced = [this] {
        if (FOuterFormReplaced)
            FOuterFormReplaced();
        WatchForm();
    };
    WatchForm();
    Changed();
    SetActiveControl(FSurface);
}

TDesignerWindow::~TDesignerWindow() {
    FDesigner.Document().OnFormReplaced = FOuterFormReplaced;
    // The form stops calling back into a window that is going away.
    if (auto* Form = dynamic_cast<TCustomForm*>(FDesigner.Form()))
        Form->OnInvalidate = nullptr;
}

TTextButton* TDesignerWindow::AddButton(const String& Caption, std::function<void()> Action) {
    auto* Button = new TTextButton(this);
    Button->SetParent(FToolBar);
    // Buttons line up left to right, 64 wide and 2 apart, with the first at x = 4.
    int Left = FButtons.empty() ? 4 : FButtons.back()->GetLeft() + FButtons.back()->GetWidth() + 2;
    Button->SetBounds(Left, 3, 64, 22);
    Button->SetText(Caption);
    Button->OnClick = [this, Action = std::move(Action)](TObject*) {
        // The action runs guarded, and the window refreshes whether or not it threw.
        Guarded(Action);
        Changed();
    };
    FButtons.push_back(Button);
    return Button;
}

TTextButton* TDesignerWindow::Button(const String& Caption) const {
    for (TTextButton* Button : FButtons)
        if (Button->GetText() == Caption)
            return Button;
    // Null means no button has that caption.
    return nullptr;
}

void TDesignerWindow::FitToForm(int MaxWidth, int MaxHeight) {
    auto* Form = dynamic_cast<TControl*>(FDesigner.Form());
    if (Form == nullptr)
        return;
    // FitToForm's MaxWidth must be at least 800 and MaxHeight at least 560, since std::clamp needs
    // its upper bound not below its lower.
    int Around = 2 * TFormSurface::FormOrigin.X;
    int Width = FInspector->GetWidth() + Form->GetWidth() + Around;
    // The window's height minus the surface's height is what the tool bar, palette and status bar
    // take up; the form and its margins are added to that.
    int Height = GetHeight() - FSurface->GetHeight() + Form->GetHeight() + Around;
    SetBounds(GetLeft(), GetTop(), std::clamp(Width, 800, MaxWidth),
              std::clamp(Height, 560, MaxHeight));
}

void TDesignerWindow::WatchForm() {
    if (auto* Form = dynamic_cast<TCustomForm*>(FDesigner.Form()))
        Form->OnInvalidate = [this](TObject*) { FSurface->Invalidate(); };
}

void TDesignerWindow::Changed() {
    const TFormDocument& Document = FDesigner.Document();
    // The caption shows the file's base name, or "(new form)", and a star while the document is
    // modified.
    String File = Document.FileName().empty() ? String("(new form)") : BaseName(Document.FileName());
    SetCaption("Varn Designer - " + File + (Document.Modified() ? " *" : ""));
    FInspector->Refresh();
    FSurface->Invalidate();
}

void TDesignerWindow::Guarded(const std::function<void()>& Command) {
    try {
        Command();
    } catch (const Exception& E) {
        // Exceptions derived from Exception become error dialogs; any others pass on.
        MessageDlg(E.Message(), mtError, {mbOK}, 0);
    }
}

bool TDesignerWindow::MayDiscard() {
    TFormDocument& Document = FDesigner.Document();
    if (!Document.Modified())
        return true;
    String File = Document.FileName().empty() ? String("the new form") : Document.FileName();
    switch (MessageDlg("Save the changes to " + File + "?", mtConfirmation, mbYesNoCancel, 0)) {
        case mrYes:
            // Yes on a form without a file name only opens the Save As prompt, which finishes
            // later, so the caller's action is cancelled for now.
            if (Document.FileName().empty()) {
                AskSaveAs();
                return false;
            }
            Document.Save();
            return true;
        case mrNo:
            return true;
        default:
            return false;
    }
}

// The base CloseQuery is asked first; when it refuses, the user is never asked about saving.
bool TDesignerWindow::CloseQuery() {
    return TForm::CloseQuery() && MayDiscard();
}

void TDesignerWindow::NewForm() {
    if (MayDiscard())
        FDesigner.Document().New();
    // The window is refreshed even when the user kept the old form.
    Changed();
}

void TDesignerWindow::ShowPrompt(TPromptAction Action, const String& Question) {
    FPromptAction = Action;
    FPromptLabel->SetCaption(Question);
    // The prompt starts with the current file name and the caret at its end.
    FPromptEdit->SetText(FDesigner.Document().FileName());
    FPromptEdit->SetSelStart(static_cast<int>(FPromptEdit->GetText().size()));
    FPrompt->Show();
    FPromptEdit->SetFocus();
}

void TDesignerWindow::AskOpen() {
    if (MayDiscard())
        ShowPrompt(paOpen, "Open file:");
}

void TDesignerWindow::AskSaveAs() {
    ShowPrompt(paSaveAs, "Save as:");
}

void TDesignerWindow::PromptKeyDown(Word& Key, TShiftState) {
    // Only Return and Escape end the prompt; other keys go on to the edit.
    if (Key != VK_RETURN && Key != VK_ESCAPE)
        return;
    // The action is taken and reset before it runs, so the prompt cannot act twice.
    TPromptAction Action = std::exchange(FPromptAction, paNone);
    String Path = Trim(FPromptEdit->GetText());
    FPrompt->Hide();
    FSurface->SetFocus();
    // Escape, or an empty path, just closes the prompt.
    if (Key == VK_RETURN && !Path.empty())
        Guarded([&] {
            if (Action == paOpen)
                OpenFile(Path);
            else if (Action == paSaveAs)
                SaveAs(Path);
        });
    Key = 0;
    Changed();
}

void TDesignerWindow::OpenFile(const String& Path) {
    // Failures propagate to the caller; from the prompt, Guarded reports them.
    FDesigner.Document().Open(Path);
    FStatusBar->SetSimpleText("Opened " + Path);
    Changed();
}

void TDesignerWindow::SaveAs(const String& Path) {
    FDesigner.Document().SaveAs(Path);
    FStatusBar->SetSimpleText("Saved " + Path);
    Changed();
}

void TDesignerWindow::Save() {
    // A form that has no file name yet is saved through the Save As prompt.
    if (FDesigner.Document().FileName().empty())
        AskSaveAs();
    else
        SaveAs(FDesigner.Document().FileName());
}

void TDesignerWindow::RunForm() {
    // The form run before goes as a closing form goes: its pending changes posted first,
    // and when that fails it stays, saying why.
    if (FRunning != nullptr && !FRunning->CloseQuery())
        return;
    // FRunning is cleared before the old owner is replaced, since assigning FRunOwner releases the
    // owner held before.
    FRunning = nullptr;
    FRunOwner = std::make_unique<TComponent>(nullptr);
    // The form is built from the document's current text, so unsaved edits run too.
    TComponent* Root = ReadFormText(FDesigner.Document().Text(), FRunOwner.get());
    FRunning = dynamic_cast<TCustomForm*>(Root);
    // A root that is no TCustomForm is not shown.
    if (FRunning != nullptr && OnShowForm)
        OnShowForm(*FRunning);
}

void TDesignerWindow::ShortcutKey(Word& Key, TShiftState Shift) {
    std::function<void()> Command;
    // F9 runs the form only with no modifier held. Ctrl+Z undoes, Ctrl+Y or Ctrl+Shift+Z redoes,
    // Ctrl+S saves and Ctrl+Shift+S saves as.
    if (Key == VK_F9 && Shift.Bits() == 0)
        Command = [this] { RunForm(); };
    else if (CtrlOnly(Shift) && Key == 'Z' && !Shift.Contains(ssShift))
        Command = [this] { FDesigner.Undo(); };
    else if (CtrlOnly(Shift) && (Key == 'Y' || (Key == 'Z' && Shift.Contains(ssShift))))
        Command = [this] { FDesigner.Redo(); };
    else if (CtrlOnly(Shift) && Key == 'S')
        Command = Shift.Contains(ssShift) ? std::function<void()>([this] { AskSaveAs(); })
                                          : std::function<void()>([this] { Save(); });
    else if (CtrlOnly(Shift) && Key == 'O')
        Command = [this] { AskOpen(); };
    else if (CtrlOnly(Shift) && Key == 'N')
        Command = [this] { NewForm(); };
    // A key that is no shortcut is left untouched for the caller.
    if (!Command)
        return;
    Key = 0;
    Guarded(Command);
    Changed();
}

}  // namespace designer
