// Labels, edit boxes and combo boxes.
#pragma once

#include <algorithm>
#include <memory>

#include "platform/controls/Controls.h"

namespace platform {

// The bytes of one character as key presses bring them, a byte a press (a UTF-8 character
// takes up to four): an edit inserts the character whole once its last byte came, so that its
// text, and what its OnChange sees, never holds half a character.
class TTypedCharacter {
  public:
    // The whole character that Key ends (Key itself for a one-byte character); empty while
    // the character waits for more of its bytes.
    String Take(char Key);

  private:
    String FBytes;  // the character's bytes so far
};

// ---- Painting shared by the controls ----

enum TArrowDirection : uint8_t { adUp, adDown, adRight };

// A frame two pixels wide just inside Rect, lit from the top left: sunken (an edit box, a
// pressed button) or raised (a button at rest).
void DrawEdge3D(TCanvas& Canvas, const TRect& Rect, bool Sunken);
// A button face filling Rect: the face colour inside a raised or sunken edge.
void DrawButtonFace(TCanvas& Canvas, const TRect& Rect, bool Pressed);
// A small solid triangle, five pixels high at most, centred on (X, Y).
void DrawArrow(TCanvas& Canvas, int X, int Y, TArrowDirection Direction);
// A vertical scroll bar filling Rect: an arrow button at each end and between them a
// thumb whose top lies at Position (0 the top, 1 the bottom of the track) and whose height
// is Proportion of the track (at least a few pixels). Both are clamped to [0, 1].
void DrawVertScrollBar(TCanvas& Canvas, const TRect& Rect, double Position, double Proportion);
// The width of the scroll bars the controls draw.
constexpr int ScrollBarWidth = 16;
// The height of a line of text in the canvas's font.
int LineHeight(TCanvas& Canvas);
// Where text of the canvas's font starts so that it stands in the middle of Rect's height.
int CenteredTextTop(TCanvas& Canvas, const TRect& Rect);

// A single-line edit box. Typing inserts at the caret (at the end unless moved); every
// change of the text, typed or set, calls Change.
class TCustomEdit : public TWinControl {
  public:
    explicit TCustomEdit(TComponent* AOwner);
    void SetText(const String& Value) override;
    int GetSelStart() const { return FSelStart; }
    // Moves the caret; the selection is cleared.
    void SetSelStart(int Value);
    // The number of bytes selected from SelStart on; a change of the text or a key clears it.
    int GetSelLength() const { return FSelLength; }
    void SetSelLength(int Value);
    // The most characters typing may make the text hold; 0 for no limit. Text set from
    // code is not cut.
    int GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value) { FMaxLength = std::max(0, Value); }

    // Background, sunken frame, the text scrolled so the caret shows, the selection, and
    // the caret while focused; in UTF-8 both stand on whole characters.
    void Paint(TCanvas& Canvas) override;

    TNotifyEvent OnChange;

  protected:
    // The text changed; the inherited one fires OnChange.
    virtual void Change();
    void DefaultKeyDown(Word& Key, TShiftState Shift) override;
    void DefaultKeyPress(char& Key) override;

  private:
    int FSelStart = 0;
    int FSelLength = 0;
    int FMaxLength = 0;
    TTypedCharacter FTyped;
};

class TEdit : public TCustomEdit {
  public:
    using TCustomEdit::TCustomEdit;
};

// A combo box with an edit part and a drop-down list (Items). Picking an entry, with the
// mouse or with the arrow keys, shows it in the edit part and calls Click; typing into the
// edit part calls Change (setting the text from code does not).
class TCustomComboBox : public TWinControl {
  public:
    explicit TCustomComboBox(TComponent* AOwner);
    ~TCustomComboBox() override;

    TStrings* GetItems() const { return FItems.get(); }
    int GetItemIndex() const { return FItemIndex; }
    // Selects an entry (-1: none) and shows its text; no Click.
    void SetItemIndex(int Value);
    void SetText(const String& Value) override;
    int GetSelStart() const { return FSelStart; }

    bool GetDroppedDown() const { return FDroppedDown; }
    // Opening the list calls DropDown first, as the user's opening does.
    void SetDroppedDown(bool Value);
    // The number of lines the open list shows at most.
    int GetDropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int Value);

    // The edit part with its text and the drop-down button.
    void Paint(TCanvas& Canvas) override;
    // While dropped down: the list below the box, DropDownCount lines at most, the entry
    // of ItemIndex highlighted, and a scroll bar when there are more entries than lines.
    void PaintOverlay(TCanvas& Canvas) override;
    // The open list's rectangle below the box, and the entry at a point of the box's client
    // coordinates within it (-1 when none).
    TRect DropDownRect() const;
    int ItemAtPoint(TPoint P) const;
    // The first entry the open list shows.
    int GetTopIndex() const { return FTopIndex; }

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;

  protected:
    friend class TInput;
    // The list is about to open; the inherited one fires OnDropDown.
    virtual void DropDown();
    virtual void Change();
    void DefaultKeyDown(Word& Key, TShiftState Shift) override;
    void DefaultKeyPress(char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  private:
    void SelectByUser(int Index);
    // The lines the open list shows, and the height of one.
    int ListLines() const;
    int ItemHeight() const;
    // Scrolls the open list so that ItemIndex is among its lines.
    void ShowItemIndex();
    std::unique_ptr<TStringList> FItems;
    int FItemIndex = -1;
    int FSelStart = 0;
    TTypedCharacter FTyped;
    bool FDroppedDown = false;
    int FDropDownCount = 8;
    int FTopIndex = 0;
};

class TComboBox : public TCustomComboBox {
  public:
    using TCustomComboBox::TCustomComboBox;
};

// ---- Labels ----

// A caption with its accelerator: "&Name" shows "Name" with the N underlined and has the
// accelerator N; "&&" shows a literal &. Underlined is the byte offset of the accelerator
// in Text, or -1 when there is none; Key is its key code (the upper-case letter or the
// digit), 0 when it has no key of its own.
struct TAcceleratedText {
    String Text;
    int Underlined = -1;
    Word Key = 0;
};
TAcceleratedText ParseAccelerator(const String& Caption);

// Text on a form that says what a field is. It never takes the focus: a click on it leaves
// the focus where it is, and its accelerator (Alt with the underlined letter) moves the
// focus to FocusControl.
class TLabel : public TControl {
  public:
    explicit TLabel(TComponent* AOwner);

    String GetCaption() const { return GetText(); }
    void SetCaption(const String& Value) { SetText(Value); }
    void SetText(const String& Value) override;
    // Sizes the label to its caption whenever the caption or the font changes; a label of
    // alTop or alBottom keeps its width, one of alLeft or alRight its height.
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    // Where the caption stands within the label's width.
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // The control that the accelerator focuses; watched, so it is cleared when it goes.
    TWinControl* GetFocusControl() const { return FFocusControl.Get(); }
    void SetFocusControl(TWinControl* Value);

    // The caption in the font on its parent's background, the accelerator underlined;
    // grey when disabled.
    void Paint(TCanvas& Canvas) override;

  protected:
    bool DialogKey(Word Key, TShiftState Shift) override;
    void FontChanged() override;

  private:
    void AdjustBounds();
    bool FAutoSize = true;
    TAlignment FAlignment = taLeftJustify;
    TComponentRef<TWinControl> FFocusControl{this};
};

}  // namespace platform
