// Pictures as text made into bitmap and icon file images and resource sources.
#include "BitmapImage.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "platform/controls/Graphics.h"
#include "platform/core/Resources.h"

namespace bitmap_resource {

namespace {

using namespace platform::BmpFormat;

// The standard palette, in the order of the picture's digits.
constexpr platform::TColor Palette[16] = {
    platform::clBlack, platform::clMaroon, platform::clGreen,   platform::clOlive,
    platform::clNavy,  platform::clPurple, platform::clTeal,    platform::clSilver,
    platform::clGray,  platform::clRed,    platform::clLime,    platform::clYellow,
    platform::clBlue,  platform::clFuchsia, platform::clAqua,   platform::clWhite};
constexpr char TransparentDigit = 'D';  // magenta: what an icon's mask lets through
constexpr size_t BitsPerPixel = 4;
constexpr size_t IconDirectorySize = 6 + 16;  // the directory and its one entry

std::string Trimmed(const std::string& Line) {
    auto Blank = [](unsigned char C) { return std::isspace(C) != 0; };
    auto First = std::find_if_not(Line.begin(), Line.end(), Blank);
    auto Last = std::find_if_not(Line.rbegin(), Line.rend(), Blank).base();
    return First < Last ? std::string(First, Last) : std::string();
}

bool IsHexDigit(char C) {
    return std::isxdigit(static_cast<unsigned char>(C)) != 0;
}

int DigitValue(char Digit) {
    return Digit <= '9' ? Digit - '0' : Digit - 'A' + 10;
}

class TImageWriter {
  public:
    void PutLE(uint32_t Value, int Count) {
        for (int I = 0; I < Count; ++I)
            FBytes.push_back(static_cast<unsigned char>((Value >> (8 * I)) & 0xFF));
    }
    void Put(unsigned char Byte) { FBytes.push_back(Byte); }
    std::vector<unsigned char> Take() { return std::move(FBytes); }

  private:
    std::vector<unsigned char> FBytes;
};

// The info header, the palette and the colour rows, bottom row first, two pixels a byte
// with the left one in the high half, each row padded with zeros. HeaderHeight is the height
// the info header states, ImageSize the size of what follows the palette.
void PutInfoAndPixels(TImageWriter& Out, const std::vector<std::string>& Rows, TImageKind Kind,
                      uint32_t HeaderHeight, uint32_t ImageSize) {
    const size_t Width = Rows[0].size();
    Out.PutLE(InfoHeaderSize, 4);
    Out.PutLE(static_cast<uint32_t>(Width), 4);
    Out.PutLE(HeaderHeight, 4);
    Out.PutLE(1, 2);  // planes
    Out.PutLE(BitsPerPixel, 2);
    Out.PutLE(0, 4);  // uncompressed
    Out.PutLE(ImageSize, 4);
    Out.PutLE(0, 4);  // resolution unknown
    Out.PutLE(0, 4);
    Out.PutLE(16, 4);  // colours used
    Out.PutLE(0, 4);   // all of them important
    for (platform::TColor Color : Palette) {
        Out.Put(static_cast<unsigned char>((Color >> 16) & 0xFF));  // blue
        Out.Put(static_cast<unsigned char>((Color >> 8) & 0xFF));
        Out.Put(static_cast<unsigned char>(Color & 0xFF));  // red
        Out.Put(0);
    }
    const size_t Padding = RowSize(Width, BitsPerPixel) - (Width + 1) / 2;
    for (auto Row = Rows.rbegin(); Row != Rows.rend(); ++Row) {
        std::string Pixels = *Row;
        if (Kind == ikIcon)  // a transparent pixel is black; the mask makes it transparent
            std::replace(Pixels.begin(), Pixels.end(), TransparentDigit, '0');
        if (Pixels.size() % 2 != 0)
            Pixels += '0';
        for (size_t X = 0; X < Pixels.size(); X += 2)
            Out.Put(static_cast<unsigned char>(DigitValue(Pixels[X]) << 4 |
                                               DigitValue(Pixels[X + 1])));
        for (size_t I = 0; I < Padding; ++I)
            Out.Put(0);
    }
}

// An icon's mask, bottom row first: one bit a pixel, the leftmost in the high bit, set for a
// transparent pixel, each row padded to whole 32-bit words.
void PutMask(TImageWriter& Out, const std::vector<std::string>& Rows) {
    const size_t Width = Rows[0].size();
    const size_t MaskRowSize = RowSize(Width, 1);
    for (auto Row = Rows.rbegin(); Row != Rows.rend(); ++Row)
        for (size_t Byte = 0; Byte < MaskRowSize; ++Byte) {
            unsigned char Bits = 0;
            for (size_t Bit = 0; Bit < 8; ++Bit) {
                size_t X = Byte * 8 + Bit;
                if (X < Width && (*Row)[X] == TransparentDigit)
                    Bits |= static_cast<unsigned char>(0x80 >> Bit);
            }
            Out.Put(Bits);
        }
}

}  // namespace

std::vector<std::string> ReadPicture(const std::string& Text, const std::string& FileName) {
    std::vector<std::string> Rows;
    std::istringstream In(Text);
    for (std::string Line; std::getline(In, Line);)
        Rows.push_back(Trimmed(Line));
    while (!Rows.empty() && Rows.back().empty())
        Rows.pop_back();
    if (Rows.empty())
        throw EBadPicture{FileName + ": no pixel rows"};
    for (size_t I = 0; I < Rows.size(); ++I) {
        std::string& Row = Rows[I];
        const std::string Where = FileName + ":" + std::to_string(I + 1) + ": ";
        if (Row.empty() || !std::all_of(Row.begin(), Row.end(), IsHexDigit))
            throw EBadPicture{Where + "a row must hold hexadecimal digits only"};
        if (Row.size() != Rows[0].size())
            throw EBadPicture{Where + std::to_string(Row.size()) + " pixels where the first row has " +
                              std::to_string(Rows[0].size())};
        std::transform(Row.begin(), Row.end(), Row.begin(),
                       [](unsigned char C) { return static_cast<char>(std::toupper(C)); });
    }
    return Rows;
}

std::vector<unsigned char> MakeImage(const std::vector<std::string>& Rows, TImageKind Kind,
                                     const std::string& FileName) {
    const auto Width = static_cast<uint32_t>(Rows[0].size());
    const auto Height = static_cast<uint32_t>(Rows.size());
    const auto PixelOffset =
        static_cast<uint32_t>(FileHeaderSize + InfoHeaderSize + 16 * PaletteEntrySize);
    const auto ColourSize = static_cast<uint32_t>(RowSize(Width, BitsPerPixel) * Height);
    TImageWriter Out;
    if (Kind == ikBitmap) {
        Out.PutLE(Signature, 2);
        Out.PutLE(PixelOffset + ColourSize, 4);  // the file's size
        Out.PutLE(0, 4);                         // reserved
        Out.PutLE(PixelOffset, 4);
        PutInfoAndPixels(Out, Rows, Kind, Height, ColourSize);
        return Out.Take();
    }
    if (Width > 255 || Height > 255)
        throw EBadPicture{FileName + ": an icon is at most 255 pixels wide and high"};
    const auto MaskSize = static_cast<uint32_t>(RowSize(Width, 1) * Height);
    // The icon directory: reserved, type 1 (icon), one image; its entry: width, height,
    // 16 colours, reserved, one plane, 4 bits per pixel, the image's size and offset.
    Out.PutLE(0, 2);
    Out.PutLE(1, 2);
    Out.PutLE(1, 2);
    Out.PutLE(Width, 1);
    Out.PutLE(Height, 1);
    Out.PutLE(16, 1);
    Out.PutLE(0, 1);
    Out.PutLE(1, 2);
    Out.PutLE(BitsPerPixel, 2);
    Out.PutLE(PixelOffset - static_cast<uint32_t>(FileHeaderSize) + ColourSize + MaskSize, 4);
    Out.PutLE(IconDirectorySize, 4);
    // The image's header counts the colour rows and the mask rows together.
    PutInfoAndPixels(Out, Rows, Kind, 2 * Height, ColourSize + MaskSize);
    PutMask(Out, Rows);
    return Out.Take();
}

std::string ResourceSource(const std::string& Name, const std::string& SourceName,
                           TImageKind Kind, const std::vector<unsigned char>& Image) {
    std::string Array;
    for (size_t I = 0; I < Image.size(); ++I) {
        char Byte[8];
        std::snprintf(Byte, sizeof Byte, " 0x%02X,", Image[I]);
        Array += (I % 12 == 0 ? "\n   " : "") + std::string(Byte);
    }
    return "// " + std::string(Kind == ikIcon ? "Icon" : "Bitmap") + " resource " + Name +
           ", made from " + SourceName +
           " at build time; not to be edited.\n"
           "#include \"platform/core/Resources.h\"\n"
           "\n"
           "namespace {\n"
           "\n"
           "const unsigned char Image[] = {" +
           Array +
           "\n};\n"
           "\n"
           "const platform::TResourceRegistrar Registrar(\"" +
           Name +
           "\", Image, sizeof Image);\n"
           "\n"
           "}  // namespace\n";
}

}  // namespace bitmap_resource
