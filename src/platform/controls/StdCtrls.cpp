// Edit boxes, combo boxes and their list input.
#include "platform/controls/StdCtrls.h"

#include <algorithm>
#include <utility>

#include "platform/controls/Canvas.h"
#include "platform/core/CodePage.h"

namespace platform {

namespace {

// The caret's place before or after the character next to it: a whole character of the
// code page, several bytes in UTF-8.
int CharBefore(const String& Text, int Caret) {
    return static_cast<int>(PriorCharStart(Text, static_cast<size_t>(Caret)));
}
int CharAfter(const String& Text, int Caret) {
    return static_cast<int>(NextCharStart(Text, static_cast<size_t>(Caret)));
}

int CharacterCount(const String& Text) {
    int Count = 0;
    for (size_t At = 0; At < Text.size(); At = NextCharStart(Text, At))
        ++Count;
    return Count;
}

// Typing: a printable character inserts at the caret, backspace deletes the character
// before it.
bool EditText(String& Text, int& Caret, const String& Typed) {
    Caret = std::clamp(Caret, 0, static_cast<int>(Text.size()));
    if (Typed == String(1, static_cast<char>(VK_BACK))) {
        if (Caret == 0)
            return false;
        int Start = CharBefore(Text, Caret);
        Text.erase(static_cast<size_t>(Start), static_cast<size_t>(Caret - Start));
        Caret = Start;
        return true;
    }
    if (Typed.size() == 1 && static_cast<unsigned char>(Typed[0]) < 32)
        return false;
    Text.insert(static_cast<size_t>(Caret), Typed);
    Caret += static_cast<int>(Typed.size());
    return true;
}

// The number of bytes of the UTF-8 character whose first byte is Lead.
size_t Utf8Length(unsigned char Lead) {
    return Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : Lead >= 0xC0 ? 2 : 1;
}

}  // namespace

// ---- TTypedCharacter ----

String TTypedCharacter::Take(char Key) {
    const auto Byte = static_cast<unsigned char>(Key);
    // A single-byte code page, or ASCII: every byte a character. A byte that continues no
    // character begun goes in as it comes, as before.
    if (GetCodePage() != cpUTF8 || Byte < 0x80 || (Byte < 0xC0 && FBytes.empty())) {
        FBytes.clear();
        return String(1, Key);
    }
    if (Byte >= 0xC0)
        FBytes.assign(1, Key);
    else
        FBytes += Key;
    if (FBytes.size() < Utf8Length(static_cast<unsigned char>(FBytes[0])))
        return "";
    return std::exchange(FBytes, String());
}

// ---- TCustomEdit ----

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 121, 21);
}

void TCustomEdit::SetText(const String& Value) {
    if (Value == GetText())
        return;
    TWinControl::SetText(Value);
    FSelStart = static_cast<int>(Value.size());
    FSelLength = 0;
    Invalidate();
    Change();
}

void TCustomEdit::SetSelStart(int Value) {
    FSelStart = std::clamp(Value, 0, static_cast<int>(GetText().size()));
    FSelLength = 0;
    Invalidate();
}

void TCustomEdit::SetSelLength(int Value) {
    FSelLength = std::clamp(Value, 0, static_cast<int>(GetText().size()) - FSelStart);
    Invalidate();
}

void TCustomEdit::Change() {
    if (OnChange)
        OnChange(this);
}

void TCustomEdit::DefaultKeyDown(Word& Key, TShiftState) {
    int Length = static_cast<int>(GetText().size());
    FSelLength = 0;
    switch (Key) {
        case VK_LEFT:
            FSelStart = CharBefore(GetText(), std::clamp(FSelStart, 0, Length));
            break;
        case VK_RIGHT:
            FSelStart = CharAfter(GetText(), std::clamp(FSelStart, 0, Length));
            break;
        case VK_HOME:
            FSelStart = 0;
            break;
        case VK_END:
            FSelStart = Length;
            break;
        case VK_DELETE:
            if (FSelStart < Length) {
                String Text = GetText();
                int End = CharAfter(Text, FSelStart);
                Text.erase(static_cast<size_t>(FSelStart), static_cast<size_t>(End - FSelStart));
                int Caret = FSelStart;
                TDestroyWatch Self(this);  // OnChange may free the edit
                SetText(Text);
                if (Self.Gone())
                    return;
                FSelStart = Caret;
            }
            break;
        default:
            return;
    }
    Invalidate();  // the caret moved
}

void TCustomEdit::DefaultKeyPress(char& Key) {
    const String Typed = FTyped.Take(Key);
    if (Typed.empty())
        return;
    String Text = GetText();
    int Caret = FSelStart;
    if (!EditText(Text, Caret, Typed))
        return;
    // A character beyond MaxLength is not typed (a deletion always is).
    if (FMaxLength > 0 && Text.size() > GetText().size() && CharacterCount(Text) > FMaxLength)
        return;
    TDestroyWatch Self(this);  // OnChange may free the edit
    SetText(Text);
    if (!Self.Gone())
        FSelStart = Caret;
}

// ---- TCustomComboBox ----

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TStringList>()) {
    ControlStyle = {csCaptureMouse};  // Click means a picked entry, not a mouse click
    SetBounds(0, 0, 145, 21);
    FItems->OnChange = [this](TObject*) {
        if (FItemIndex >= FItems->Count())
            FItemIndex = -1;
        ShowItemIndex();
        if (FDroppedDown)
            Invalidate();
    };
}

TCustomComboBox::~TCustomComboBox() {
    Destroying();
    FItems->OnChange = nullptr;
}

void TCustomComboBox::SetItemIndex(int Value) {
    if (Value < -1 || Value >= FItems->Count())
        throw ListIndexError(Value);
    FItemIndex = Value;
    ShowItemIndex();
    SetText(Value >= 0 ? FItems->Get(Value) : String());
}

void TCustomComboBox::SetText(const String& Value) {
    TWinControl::SetText(Value);
    FSelStart = static_cast<int>(Value.size());
    Invalidate();
}

void TCustomComboBox::SetDroppedDown(bool Value) {
    if (Value == FDroppedDown)
        return;
    if (Value)
        DropDown();
    FDroppedDown = Value;
    if (Value)
        ShowItemIndex();
    Invalidate();
}

void TCustomComboBox::SetDropDownCount(int Value) {
    FDropDownCount = Value;
    ShowItemIndex();
    Invalidate();
}

void TCustomComboBox::DropDown() {
    if (OnDropDown)
        OnDropDown(this);
}

void TCustomComboBox::Change() {
    if (OnChange)
        OnChange(this);
}

void TCustomComboBox::SelectByUser(int Index) {
    FItemIndex = Index;
    ShowItemIndex();
    SetText(FItems->Get(Index));
    Click();
}

void TCustomComboBox::DefaultKeyDown(Word& Key, TShiftState Shift) {
    int Count = FItems->Count();
    switch (Key) {
        case VK_DOWN:
        case VK_UP:
            if (Shift.Contains(ssAlt)) {
                SetDroppedDown(!FDroppedDown);
            } else if (Count > 0) {
                // The arrows move through the list, open or not, and pick as they go.
                int Index = FItemIndex < 0 ? (Key == VK_DOWN ? 0 : Count - 1)
                                           : FItemIndex + (Key == VK_DOWN ? 1 : -1);
                if (Index >= 0 && Index < Count && Index != FItemIndex)
                    SelectByUser(Index);
            }
            break;
        case VK_RETURN:
        case VK_ESCAPE:
            SetDroppedDown(false);
            break;
        default:
            break;
    }
}

void TCustomComboBox::DefaultKeyPress(char& Key) {
    const String Typed = FTyped.Take(Key);
    if (Typed.empty())
        return;
    String Text = GetText();
    int Caret = FSelStart;
    if (!EditText(Text, Caret, Typed))
        return;
    SetText(Text);
    FSelStart = Caret;
    Change();
}

void TCustomComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The application's OnMouseDown may free the box: then the press ends there.
    TDestroyWatch Self(this);
    TWinControl::MouseDown(Button, Shift, X, Y);
    if (Self.Gone())
        return;
    // The button at the right end opens and closes the list.
    if (Button == mbLeft && X >= GetWidth() - 17)
        SetDroppedDown(!FDroppedDown);
}

// ---- TLabel ----

TAcceleratedText ParseAccelerator(const String& Caption) {
    TAcceleratedText Result;
    for (size_t I = 0; I < Caption.size(); ++I) {
        if (Caption[I] != '&' || I + 1 == Caption.size()) {
            Result.Text += Caption[I];
            continue;
        }
        char Next = Caption[++I];
        // The first single & marks the accelerator; any later one is only left out.
        if (Next != '&' && Result.Underlined < 0) {
            Result.Underlined = static_cast<int>(Result.Text.size());
            if ((Next >= 'a' && Next <= 'z') || (Next >= 'A' && Next <= 'Z') ||
                (Next >= '0' && Next <= '9'))
                Result.Key = static_cast<Word>(Next >= 'a' && Next <= 'z' ? Next - 'a' + 'A' : Next);
        }
        Result.Text += Next;
    }
    return Result;
}

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
    SetBounds(0, 0, 65, 17);
    SetColor(clBtnFace);
}

void TLabel::SetText(const String& Value) {
    TControl::SetText(Value);
    AdjustBounds();
    Invalidate();
}

void TLabel::SetAutoSize(bool Value) {
    FAutoSize = Value;
    AdjustBounds();
}

void TLabel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    Invalidate();
}

void TLabel::SetFocusControl(TWinControl* Value) {
    FFocusControl = Value;
}

void TLabel::FontChanged() {
    AdjustBounds();
    Invalidate();
}

void TLabel::AdjustBounds() {
    if (!FAutoSize)
        return;
    TSize Size = MeasureText(ParseAccelerator(GetText()).Text, *GetFont());
    int Width = GetAlign() == alTop || GetAlign() == alBottom || GetAlign() == alClient
                    ? GetWidth()
                    : Size.Width;
    int Height = GetAlign() == alLeft || GetAlign() == alRight || GetAlign() == alClient
                     ? GetHeight()
                     : Size.Height;
    // A right-justified label grows to the left, so its text keeps its right edge.
    int Left = FAlignment == taRightJustify ? GetLeft() + GetWidth() - Width : GetLeft();
    if (Width != GetWidth() || Height != GetHeight() || Left != GetLeft())
        SetBounds(Left, GetTop(), Width, Height);
}

bool TLabel::DialogKey(Word Key, TShiftState) {
    TWinControl* Target = FFocusControl.Get();
    if (Target == nullptr || ParseAccelerator(GetText()).Key != Key || !Target->CanFocus())
        return false;
    Target->SetFocus();
    return true;
}

}  // namespace platform
