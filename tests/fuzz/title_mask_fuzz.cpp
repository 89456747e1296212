// Title masks on any mask, title and position: a caption, or for the empty mask the
// assertion, and nothing else; a mask without "%" is its own caption.
#include "fuzz/FuzzInput.h"
#include "varn/titlesort/DBGridTitleSort.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    fuzzing::TFuzzInput In(Data, Size);
    const int Index = In.Int();
    const std::string Title = In.Text();
    const std::string Mask = In.Text();
    std::string Caption;
    try {
        Caption = varn::TDBGridTitleSort::ParseTitleMask(Mask, Title, Index);
    } catch (const platform::EAssertionFailed&) {
        if (!Mask.empty())
            fuzzing::Violated("an assertion failed for the mask '" + Mask + "'");
        return 0;
    }
    if (Mask.empty())
        fuzzing::Violated("the empty mask gave a caption");
    if (Mask.find('%') == std::string::npos && Caption != Mask)
        fuzzing::Violated("the mask '" + Mask + "' without tokens became '" + Caption + "'");
    return 0;
}
