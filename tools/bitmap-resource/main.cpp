// varn-bitmap-resource: the build's tool that turns a picture kept as text into the C++
// source of a bitmap or icon resource (see BitmapImage.h).
//
//   varn-bitmap-resource [--icon] NAME PICTURE OUTPUT
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BitmapImage.h"

namespace {

using namespace bitmap_resource;

const char Usage[] = "usage: varn-bitmap-resource [--icon] NAME PICTURE OUTPUT\n";

std::string ReadText(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        throw EBadPicture{"cannot read " + Path};
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// Written under a temporary name first, so that a failed write leaves no half source.
void WriteText(const std::string& Path, const std::string& Text) {
    const std::string Temporary = Path + ".new";
    {
        std::ofstream Out(Temporary, std::ios::binary);
        if (!(Out << Text) || !Out.flush())
            throw EBadPicture{"cannot write " + Temporary};
    }
    std::filesystem::rename(Temporary, Path);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> Args(argv + 1, argv + argc);
    TImageKind Kind = ikBitmap;
    if (!Args.empty() && Args[0] == "--icon") {
        Kind = ikIcon;
        Args.erase(Args.begin());
    }
    if (Args.size() != 3) {
        std::fputs(Usage, stderr);
        return 2;
    }
    const std::string &Name = Args[0], &Picture = Args[1], &Output = Args[2];
    try {
        std::vector<std::string> Rows = ReadPicture(ReadText(Picture), Picture);
        std::string SourceName = std::filesystem::path(Picture).filename().string();
        WriteText(Output, ResourceSource(Name, SourceName, Kind, MakeImage(Rows, Kind, Picture)));
    } catch (const EBadPicture& E) {
        std::fprintf(stderr, "varn-bitmap-resource: %s\n", E.Message.c_str());
        return 1;
    } catch (const std::filesystem::filesystem_error& E) {
        std::fprintf(stderr, "varn-bitmap-resource: %s\n", E.what());
        return 1;
    }
    return 0;
}
