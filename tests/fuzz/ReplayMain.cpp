// Runs a fuzz target over saved inputs without libFuzzer, so the test build replays them
// under its sanitizers: each file named, and each file of each folder named, in name order.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& Path) {
    if (!std::filesystem::is_directory(Path))
        return {Path};
    std::vector<std::filesystem::path> Files;
    for (const auto& Entry : std::filesystem::directory_iterator(Path))
        if (Entry.is_regular_file())
            Files.push_back(Entry.path());
    std::sort(Files.begin(), Files.end());
    return Files;
}

}  // namespace

int main(int Argc, char** Argv) {
    // Every path is made absolute before the first input runs: a target may change folder.
    std::vector<std::filesystem::path> Inputs;
    for (int I = 1; I < Argc; ++I)
        for (const std::filesystem::path& File : InputsOf(std::filesystem::absolute(Argv[I])))
            Inputs.push_back(File);
    size_t Replayed = 0;
    for (const std::filesystem::path& File : Inputs) {
        std::ifstream In(File, std::ios::binary);
        if (!In) {
            std::fprintf(stderr, "cannot read %s\n", File.c_str());
            return 1;
        }
        std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "%s\n", File.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
        ++Replayed;
    }
    std::fprintf(stderr, "%zu inputs replayed\n", Replayed);
    // No input at all is a mistake of the test, not a pass.
    return Replayed > 0 ? 0 : 1;
}
