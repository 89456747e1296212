// Fonts and bitmaps.
#include "platform/controls/Graphics.h"

#include <cstdint>
#include <utility>

namespace platform {

namespace {

// ---- BMP file images ----

[[noreturn]] void InvalidBitmap() {
    throw EInvalidGraphic("Bitmap image is not valid");
}

// The little-endian number of Count bytes at Offset; fails when the image ends before.
uint32_t ReadUnsigned(const TResource& Image, size_t Offset, size_t Count) {
    // Offset + Count is never summed, so a huge offset read from the file fails here instead of
    // wrapping around.
    if (Offset > Image.Size || Count > Image.Size - Offset)
        InvalidBitmap();
    uint32_t Value = 0;
    // Bytes are taken from last to first, so the first byte ends up lowest: bytes 0x34 then 0x12
    // give 0x1234.
    for (size_t I = Count; I-- > 0;)
        Value = (Value << 8) | Image.Data[Offset + I];
    return Value;
}

// What the two headers and the palette say about the pixels.
struct TBmpLayout {
    int Width = 0;
    int Height = 0;
    // True when the file stores a negative height; the rows then run from the top down.
    bool TopDown = false;
    int BitsPerPixel = 0;
    size_t PixelOffset = 0;
    // Bytes per stored row, padding included.
    size_t RowSize = 0;
    std::vector<TColor> Palette;
};

TColor ColorOfBgr(const unsigned char* Bgr) {
    // Palette entries and 24-bit pixels store blue, green and red in that order. TColor keeps red
    // in the low byte, so the first and third bytes swap places.
    return static_cast<TColor>(Bgr[2] | (Bgr[1] << 8) | (Bgr[0] << 16));
}

TBmpLayout ReadLayout(const TResource& Image) {
    TBmpLayout L;
    using namespace BmpFormat;
    // Every field goes through ReadUnsigned, so a file too short for its headers fails with
    // EInvalidGraphic.
    if (ReadUnsigned(Image, 0, 2) != Signature)
        InvalidBitmap();
    L.PixelOffset = ReadUnsigned(Image, PixelOffsetAt, 4);
    size_t InfoSize = ReadUnsigned(Image, InfoSizeAt, 4);
    // Width and height are signed in the file, so a stored height of -10 reads as a top-down image
    // of 10 rows.
    auto Width = static_cast<int32_t>(ReadUnsigned(Image, WidthAt, 4));
    auto Height = static_cast<int32_t>(ReadUnsigned(Image, HeightAt, 4));
    uint32_t Planes = ReadUnsigned(Image, PlanesAt, 2);
    L.BitsPerPixel = static_cast<int>(ReadUnsigned(Image, BitsPerPixelAt, 2));
    uint32_t Compression = ReadUnsigned(Image, CompressionAt, 4);
    uint32_t ColorsUsed = ReadUnsigned(Image, ColorsUsedAt, 4);
    bool KnownDepth =
        L.BitsPerPixel == 1 || L.BitsPerPixel == 4 || L.BitsPerPixel == 8 || L.BitsPerPixel == 24;
    // INT32_MIN is refused because negating it would overflow int32_t.
    if (InfoSize < InfoHeaderSize || Planes != 1 || !KnownDepth || Compression != 0 ||
        Width <= 0 || Height == 0 || Height == INT32_MIN || L.PixelOffset > Image.Size)
        InvalidBitmap();
    L.Width = Width;
    L.TopDown = Height < 0;
    L.Height = L.TopDown ? -Height : Height;

    // The palette follows the info header; 24 bits per pixel need none.
    if (L.BitsPerPixel <= 8) {
        // A ColorsUsed of zero means the full palette for the depth: 2 entries at 1 bit, 256 at 8
        // bits.
        uint32_t MaxColors = 1u << L.BitsPerPixel;
        uint32_t Colors = ColorsUsed == 0 ? MaxColors : ColorsUsed;
        size_t PaletteOffset = FileHeaderSize + InfoSize;
        // The palette must end by PixelOffset. Since PixelOffset was checked against Image.Size,
        // every entry read below lies inside the image.
        if (Colors > MaxColors || PaletteOffset + PaletteEntrySize * Colors > L.PixelOffset)
            InvalidBitmap();
        for (uint32_t I = 0; I < Colors; ++I)
            L.Palette.push_back(ColorOfBgr(Image.Data + PaletteOffset + PaletteEntrySize * I));
    }

    // Rows are padded to whole 32-bit words, and all of them must be there.
    L.RowSize = RowSize(static_cast<size_t>(L.Width), static_cast<size_t>(L.BitsPerPixel));
    // The row count is checked by division, so Height * RowSize is never formed. With RowSize 12
    // and 100 bytes after PixelOffset, at most 8 rows fit.
    if (L.RowSize > Image.Size - L.PixelOffset ||
        static_cast<size_t>(L.Height) > (Image.Size - L.PixelOffset) / L.RowSize)
        InvalidBitmap();
    return L;
}

TColor PixelOf(const TBmpLayout& L, const unsigned char* Row, int X) {
    if (L.BitsPerPixel == 24)
        return ColorOfBgr(Row + 3 * static_cast<size_t>(X));
    // Below 8 bits, pixels are packed from the high bit down. At 4 bits, pixel 3 starts at bit 12,
    // in byte 1, with a shift of 8-4-4=0, so it is the low nibble.
    size_t Bit = static_cast<size_t>(X) * static_cast<size_t>(L.BitsPerPixel);
    unsigned Shift = 8 - static_cast<unsigned>(L.BitsPerPixel) - static_cast<unsigned>(Bit % 8);
    size_t Index = (Row[Bit / 8] >> Shift) & ((1u << L.BitsPerPixel) - 1);
    // A palette shorter than the depth allows makes the higher indices invalid.
    if (Index >= L.Palette.size())
        InvalidBitmap();
    return L.Palette[Index];
}

}  // namespace

String ColorName(TColor Color) {
    // The table is searched from the start, and the first match wins. Any colour not listed,
    // including every other RGB value, gives an empty string.
    static const std::pair<TColor, const char*> Names[] = {
        {clBlack, "clBlack"},
        {clMaroon, "clMaroon"},
        {clGreen, "clGreen"},
        {clOlive, "clOlive"},
        {clNavy, "clNavy"},
        {clPurple, "clPurple"},
        {clTeal, "clTeal"},
        {clGray, "clGray"},
        {clSilver, "clSilver"},
        {clRed, "clRed"},
        {clLime, "clLime"},
        {clYellow, "clYellow"},
        {clBlue, "clBlue"},
        {clFuchsia, "clFuchsia"},
        {clAqua, "clAqua"},
        {clWhite, "clWhite"},
        {clNone, "clNone"},
        {clWindow, "clWindow"},
        {clWindowText, "clWindowText"},
        {clHighlight, "clHighlight"},
        {clHighlightText, "clHighlightText"},
        {clBtnFace, "clBtnFace"},
        {clGrayText, "clGrayText"},
        {clBtnText, "clBtnText"},
        {cl3DLight, "cl3DLight"},
    };
    for (const auto& [Value, Name] : Names)
        if (Value == Color)
            return Name;
    return "";
}

void TFont::Changed() {
    if (OnChange)
        OnChange(this);
}

void TFont::SetColor(TColor Value) {
    // Each setter ignores an unchanged value, so OnChange fires only on a real change.
    if (Value == FColor)
        return;
    FColor = Value;
    Changed();
}

void TFont::SetStyle(TFontStyles Value) {
    if (Value == FStyle)
        return;
    FStyle = Value;
    Changed();
}

void TFont::SetName(const String& Value) {
    if (Value == FName)
        return;
    FName = Value;
    Changed();
}

void TFont::SetSize(int Value) {
    if (Value == FSize)
        return;
    FSize = Value;
    Changed();
}

bool TFont::SameAs(const TFont& Other) const {
    // Only the four attributes are compared; OnChange plays no part.
    return FColor == Other.FColor && FStyle == Other.FStyle && FName == Other.FName &&
           FSize == Other.FSize;
}

void TFont::Assign(const TPersistent* Source) {
    if (auto* Font = dynamic_cast<const TFont*>(Source)) {
        // An equal font is not copied, so no notice fires. Otherwise all four attributes are set
        // before the single Changed call, so handlers never see a half-copied font.
        if (SameAs(*Font))
            return;
        FColor = Font->FColor;
        FStyle = Font->FStyle;
        FName = Font->FName;
        FSize = Font->FSize;
        Changed();
        return;
    }
    // Sources other than a font go to TPersistent::Assign.
    TPersistent::Assign(Source);
}

void TBitmap::SetSize(int Width, int Height) {
    // Negative sizes throw before anything changes. Zero is allowed and makes Empty() true.
    if (Width < 0 || Height < 0)
        throw EConvertError("Invalid bitmap size");
    FWidth = Width;
    FHeight = Height;
    // Old contents are not kept, and the bits per pixel stay as they were.
    FPixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), clWhite);
}

TColor TBitmap::GetPixel(int X, int Y) const {
    Assert(X >= 0 && X < FWidth && Y >= 0 && Y < FHeight, "Pixel out of the bitmap");
    // Pixels are stored row by row from the top, so (X,Y) sits at Y*Width+X.
    return FPixels[static_cast<size_t>(Y) * static_cast<size_t>(FWidth) + static_cast<size_t>(X)];
}

void TBitmap::SetPixel(int X, int Y, TColor Color) {
    Assert(X >= 0 && X < FWidth && Y >= 0 && Y < FHeight, "Pixel out of the bitmap");
    FPixels[static_cast<size_t>(Y) * static_cast<size_t>(FWidth) + static_cast<size_t>(X)] = Color;
}

void TBitmap::LoadFromResourceName(TModule Module, const String& Name) {
    TResource Image = FindResource(Module, Name);
    if (!Image.Found())
        throw EResNotFound("Resource " + Name + " not found");
    TBmpLayout L = ReadLayout(Image);
    // Pixels are decoded into a local vector first, so a throw from PixelOf leaves the bitmap
    // unchanged.
    std::vector<TColor> Pixels(static_cast<size_t>(L.Width) * static_cast<size_t>(L.Height));
    for (int FileRow = 0; FileRow < L.Height; ++FileRow) {
        const unsigned char* Row =
            Image.Data + L.PixelOffset + static_cast<size_t>(FileRow) * L.RowSize;
        // Bottom-up files store the lowest row first, so with Height 3, file row 0 becomes Y 2.
        int Y = L.TopDown ? FileRow : L.Height - 1 - FileRow;
        for (int X = 0; X < L.Width; ++X)
            Pixels[static_cast<size_t>(Y) * static_cast<size_t>(L.Width) + static_cast<size_t>(X)] =
                PixelOf(L, Row, X);
    }
    FWidth = L.Width;
    FHeight = L.Height;
    FBitsPerPixel = L.BitsPerPixel;
    FPixels = std::move(Pixels);
}

void TBitmap::Assign(const TPersistent* Source) {
    if (Source == nullptr) {
        // A null source empties the bitmap but keeps its bits per pixel.
        FWidth = FHeight = 0;
        FPixels.clear();
        return;
    }
    if (auto* Bitmap = dynamic_cast<const TBitmap*>(Source)) {
        FWidth = Bitmap->FWidth;
        FHeight = Bitmap->FHeight;
        FBitsPerPixel = Bitmap->FBitsPerPixel;
        FPixels = Bitmap->FPixels;
        return;
    }
    TPersistent::Assign(Source);
}

}  // namespace platform
