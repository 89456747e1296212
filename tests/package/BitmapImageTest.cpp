// The build's bitmap tool: pictures kept as text read and checked, made into BMP file images
// that the platform's bitmap reader reads back pixel for pixel, and into icons whose magenta
// pixels the mask makes transparent.
#include <gtest/gtest.h>

#include "BitmapImage.h"
#include "platform/controls/Graphics.h"

using namespace bitmap_resource;
using namespace platform;

namespace {

// An object of this program, whose address tells the program's module.
const char TestModuleAnchor = 0;

const TColor StandardPalette[16] = {clBlack, clMaroon,  clGreen, clOlive, clNavy, clPurple,
                                    clTeal,  clSilver,  clGray,  clRed,   clLime, clYellow,
                                    clBlue,  clFuchsia, clAqua,  clWhite};

uint32_t LE(const std::vector<unsigned char>& Image, size_t At, int Count) {
    uint32_t Value = 0;
    for (int I = Count - 1; I >= 0; --I)
        Value = Value << 8 | Image.at(At + static_cast<size_t>(I));
    return Value;
}

TColor ColourOfDigit(char Digit) {
    return StandardPalette[Digit <= '9' ? Digit - '0' : Digit - 'A' + 10];
}

std::string ErrorOf(const std::string& Text) {
    try {
        ReadPicture(Text, "p.txt");
    } catch (const EBadPicture& E) {
        return E.Message;
    }
    return "";
}

}  // namespace

TEST(BitmapImage, ReadPicture_TrimsUpperCasesAndDropsTrailingBlankLines) {
    EXPECT_EQ(ReadPicture("  0a1\r\n\tF0e \n\n  \n", "p.txt"),
              (std::vector<std::string>{"0A1", "F0E"}));
}

TEST(BitmapImage, ReadPicture_RefusesWhatIsNoRectangleOfDigits) {
    struct TCase {
        const char* Text;
        const char* Error;
    };
    const TCase Cases[] = {
        {"", "p.txt: no pixel rows"},
        {"\n \n", "p.txt: no pixel rows"},
        {"012\n0G2\n", "p.txt:2: a row must hold hexadecimal digits only"},
        {"012\n\n012\n", "p.txt:2: a row must hold hexadecimal digits only"},
        {"0 1\n", "p.txt:1: a row must hold hexadecimal digits only"},
        {"012\n01\n", "p.txt:2: 2 pixels where the first row has 3"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(ErrorOf(Case.Text), Case.Error) << Case.Text;
}

TEST(BitmapImage, BitmapReadsBackAsThePicture) {
    // Widths with and without a half byte and with each amount of row padding.
    const std::vector<std::vector<std::string>> Pictures = {
        {"7"},
        {"0123456", "789ABCD", "EF0F0F1"},
        {"01234567", "89ABCDEF"},
        {"0123456789ABCDEF0", "FEDCBA98765432100", "00000000000000000", "DDDDDDDDDDDDDDDDD"},
    };
    for (const std::vector<std::string>& Rows : Pictures) {
        SCOPED_TRACE(Rows[0]);
        std::vector<unsigned char> Image = MakeImage(Rows, ikBitmap, "p.txt");
        EXPECT_EQ(LE(Image, BmpFormat::FileSizeAt, 4), Image.size());
        EXPECT_EQ(LE(Image, BmpFormat::ImageSizeAt, 4),
                  Image.size() - LE(Image, BmpFormat::PixelOffsetAt, 4));
        TModule Module = ModuleOf(&TestModuleAnchor);
        RegisterResource(Module, "PICTURE", Image.data(), Image.size());
        TBitmap Bitmap;
        Bitmap.LoadFromResourceName(Module, "PICTURE");
        UnregisterResource(Module, "PICTURE");
        ASSERT_EQ(Bitmap.GetWidth(), static_cast<int>(Rows[0].size()));
        ASSERT_EQ(Bitmap.GetHeight(), static_cast<int>(Rows.size()));
        EXPECT_EQ(Bitmap.GetBitsPerPixel(), 4);
        for (size_t Y = 0; Y < Rows.size(); ++Y)
            for (size_t X = 0; X < Rows[Y].size(); ++X)
                EXPECT_EQ(Bitmap.GetPixel(static_cast<int>(X), static_cast<int>(Y)),
                          ColourOfDigit(Rows[Y][X]))
                    << X << "," << Y;
    }
}

TEST(BitmapImage, IconHidesMagentaBehindItsMask) {
    // 9 pixels a row: the colour rows take 5 bytes padded to 8, the mask 2 bytes padded to 4.
    const std::vector<std::string> Rows = {"D12345678", "9ABCDEFDD"};
    std::vector<unsigned char> Icon = MakeImage(Rows, ikIcon, "p.txt");
    const size_t Image = 6 + 16, Pixels = Image + 40 + 64, Mask = Pixels + 2 * 8;
    ASSERT_EQ(Icon.size(), Mask + 2 * 4);
    EXPECT_EQ(LE(Icon, 2, 2), 1u);  // an icon
    EXPECT_EQ(LE(Icon, 4, 2), 1u);  // one image
    EXPECT_EQ(Icon[6], 9);
    EXPECT_EQ(Icon[7], 2);
    EXPECT_EQ(LE(Icon, 14, 4), Icon.size() - Image);
    EXPECT_EQ(LE(Icon, 18, 4), Image);
    EXPECT_EQ(LE(Icon, Image + 8, 4), 4u);  // the colour rows and the mask rows
    // The bottom row first; magenta is black in the colour rows and set in the mask.
    const std::vector<unsigned char> BottomColours = {0x9A, 0xBC, 0x0E, 0xF0, 0x00, 0, 0, 0};
    const std::vector<unsigned char> TopColours = {0x01, 0x23, 0x45, 0x67, 0x80, 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(Icon.begin() + Pixels, Icon.begin() + Pixels + 8),
              BottomColours);
    EXPECT_EQ(std::vector<unsigned char>(Icon.begin() + Pixels + 8, Icon.begin() + Mask),
              TopColours);
    EXPECT_EQ(std::vector<unsigned char>(Icon.begin() + Mask, Icon.end()),
              (std::vector<unsigned char>{0x09, 0x80, 0, 0, 0x80, 0x00, 0, 0}));

    const std::vector<std::string> TooWide = {std::string(256, '0')};
    EXPECT_NO_THROW(MakeImage(TooWide, ikBitmap, "wide.txt"));
    try {
        MakeImage(TooWide, ikIcon, "wide.txt");
        ADD_FAILURE() << "a 256 pixels wide icon was made";
    } catch (const EBadPicture& E) {
        EXPECT_EQ(E.Message, "wide.txt: an icon is at most 255 pixels wide and high");
    }
}
