// The form reader on any text: it makes components or fails with a form error that leaves
// nothing behind; and a form that reads writes a text that reads back to the same properties.
#include <filesystem>

#include "fuzz/FuzzInput.h"
#include "platform/design/FormFiles.h"

using namespace platform;

namespace {

// Database names in a form are paths: run in an empty folder of our own, so that whatever a
// form names is nothing, and nothing outside it can be touched.
void EnterEmptyFolder() {
    static const bool Entered = [] {
        std::string Folder =
            (std::filesystem::temp_directory_path() / "varn-fuzz-forms-XXXXXX").string();
        if (mkdtemp(Folder.data()) == nullptr)
            fuzzing::Violated("no temporary folder");
        std::filesystem::current_path(Folder);
        return true;
    }();
    (void)Entered;
}

// Reads Text; null when it is refused as it should be, with nothing left behind.
TComponent* TryRead(const String& Text, TComponent& Owner) {
    try {
        return ReadFormText(Text, &Owner);
    } catch (const EFormFileError&) {
        if (Owner.ComponentCount() != 0)
            fuzzing::Violated("a refused form left components behind");
        return nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    EnterEmptyFolder();
    TComponent Owner(nullptr);
    const String Text(reinterpret_cast<const char*>(Data), Size);
    TComponent* Form = TryRead(Text, Owner);
    if (Form == nullptr)
        return 0;
    const String Written = WriteFormText(Form);
    delete Form;
    TComponent* Again = TryRead(Written, Owner);
    if (Again == nullptr)
        fuzzing::Violated("a form that read was written as a text that does not read:\n" + Written);
    const String Rewritten = WriteFormText(Again);
    delete Again;
    if (Rewritten != Written)
        fuzzing::Violated("the form read back with other properties:\n" + Written + "----\n" +
                          Rewritten);
    return 0;
}
