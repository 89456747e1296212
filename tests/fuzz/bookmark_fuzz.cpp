// Bookmark decoding over any text: it reads the values or fails with EDatabaseError "Invalid
// bookmark" at once; what it reads writes back to a text that reads as the same values. A
// table given the text as a bookmark of its own finds a record or refuses it, and stays open.
#include <string>

#include "fuzz/FuzzDatabase.h"
#include "fuzz/FuzzInput.h"
#include "platform/data/BookmarkCodec.h"
#include "platform/data/DBTables.h"

using namespace platform;

namespace {

std::vector<TValue> Decoded(const String& Text, bool& Valid) {
    Valid = true;
    try {
        return DecodeValues(Text);
    } catch (const EDatabaseError& Error) {
        if (Error.Message() != "Invalid bookmark")
            fuzzing::Violated("a decoding error other than 'Invalid bookmark': " + Error.Message());
        Valid = false;
        return {};
    }
}

void CheckSetBookmark(const String& Identity) {
    static TTable* People = [] {
        auto* Table = new TTable(nullptr);
        Table->SetDatabaseName(fuzzing::PeopleDatabase().Path());
        Table->SetTableName("people");
        Table->Open();
        return Table;
    }();
    People->First();
    const TBookmark Mark = People->GetBookmark();
    const String Prefix = Mark.substr(0, Mark.find(':') + 1);
    try {
        People->SetBookmark(Prefix + Identity);
    } catch (const EDatabaseError&) {
        if (People->GetBookmark() != Mark)
            fuzzing::Violated("a refused bookmark moved the table");
    }
    if (!People->GetActive())
        fuzzing::Violated("a bookmark closed the table");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const String Text(reinterpret_cast<const char*>(Data), Size);
    bool Valid = false;
    std::vector<TValue> Values = Decoded(Text, Valid);
    if (Valid) {
        // Compared as written: a float that is no number equals nothing, itself included.
        const String Written = EncodeValues(Values);
        bool Again = false;
        std::vector<TValue> Reread = Decoded(Written, Again);
        if (!Again || EncodeValues(Reread) != Written)
            fuzzing::Violated("the values of '" + Text + "' do not write back as themselves");
    }
    CheckSetBookmark(Text);
    return 0;
}
