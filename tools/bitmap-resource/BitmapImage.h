// Pictures kept as text, made into bitmap and icon file images and into the C++ source that
// registers such an image as a resource of the module it is compiled into. The build runs
// this through the varn-bitmap-resource tool; the layout is the one the bitmap reader reads.
//
// A picture is one line per pixel row, the top row first; each line has one hexadecimal
// digit per pixel, an index into the standard 16-colour palette:
//   0 black   1 maroon  2 green  3 olive   4 navy  5 purple   6 teal  7 silver
//   8 gray    9 red     A lime   B yellow  C blue  D magenta  E aqua  F white
#pragma once

#include <string>
#include <vector>

namespace bitmap_resource {

enum TImageKind { ikBitmap, ikIcon };

// A picture that is not a rectangle of palette digits; the message names the line.
struct EBadPicture {
    std::string Message;
};

// The rows of a picture's text, each with its surrounding blanks taken off and its letters
// upper case; blank lines at the end are not rows. Fails with EBadPicture (the message
// starts with FileName) when there is no row, a row holds anything but hexadecimal digits,
// or its length differs from the first row's.
std::vector<std::string> ReadPicture(const std::string& Text, const std::string& FileName);

// The file image of Rows (as ReadPicture gives them) with 4 bits per pixel in the standard
// palette, rows bottom-up. A bitmap is a BMP file image. An icon is an icon file holding
// one icon of the picture, 16 colours, whose magenta pixels are transparent (black in the
// colour rows, set in the mask). Fails with EBadPicture when an icon is over 255 pixels wide
// or high.
std::vector<unsigned char> MakeImage(const std::vector<std::string>& Rows, TImageKind Kind,
                                     const std::string& FileName);

// The C++ source that holds Image and registers it as resource Name of its module.
std::string ResourceSource(const std::string& Name, const std::string& SourceName,
                           TImageKind Kind, const std::vector<unsigned char>& Image);

}  // namespace bitmap_resource
