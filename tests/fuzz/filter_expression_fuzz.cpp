// The filter-expression parser over any text and options: it reads the text or fails with an
// EDatabaseError that names a position within it; what it reads prints back to a text that
// reads into the same condition, and translates for each engine with one parameter per mark.
#include <algorithm>
#include <string>

#include "fuzz/FuzzInput.h"
#include "platform/data/DBFilter.h"

using namespace platform;

namespace {

const TFilterFields Fields = {{"Name", ftString},  {"City", ftString},   {"Visits", ftInteger},
                              {"Price", ftFloat},  {"Paid", ftBoolean},  {"Born", ftDate},
                              {"At", ftTime},      {"Seen", ftDateTime}, {"Last Name", ftString},
                              {"Code", ftSmallint}};

// The position an error message about Text names, or 0 when it names none. The message
// ends with the text quoted, and what it says before the position may quote the text's own
// words (a field named "Last at position Name"): the position is the last one named.
size_t NamedPosition(const String& Message, const String& Text) {
    const String Marker = " at position ";
    const String Quoted = ": '" + Text + "'";
    if (Message.size() < Quoted.size() ||
        Message.compare(Message.size() - Quoted.size(), Quoted.size(), Quoted) != 0)
        return 0;
    const String Head = Message.substr(0, Message.size() - Quoted.size());
    size_t At = Head.rfind(Marker);
    if (At == String::npos)
        return 0;
    const String Digits = Head.substr(At + Marker.size());
    if (Digits.empty() || Digits.size() > 9 ||
        !std::all_of(Digits.begin(), Digits.end(), [](char C) { return C >= '0' && C <= '9'; }))
        return 0;
    return static_cast<size_t>(std::stoul(Digits));
}

void CheckTranslation(const TFilter& Filter, TDatabaseEngine Engine) {
    TSqlCondition Sql = Filter.ToSql(Engine);
    auto Marks = std::count(Sql.Condition.begin(), Sql.Condition.end(), SqlParamMark);
    if (static_cast<size_t>(Marks) != Sql.Params.size())
        fuzzing::Violated("marks and parameters differ in " + Sql.Condition);
    if (Filter.IsEmpty() != Sql.Condition.empty())
        fuzzing::Violated("an empty filter and an empty condition differ");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    fuzzing::TFuzzInput In(Data, Size);
    uint8_t Choice = In.Byte();
    TFilterOptions Options;
    if (Choice & 1)
        Options.Include(foCaseInsensitive);
    if (Choice & 2)
        Options.Include(foNoPartialCompare);
    // With bit 4, a byte of depth and the text inside that many opening pieces: nesting of
    // any depth, up to far beyond the limit, reached at once.
    size_t Depth = 0;
    if (Choice & 4)
        Depth = static_cast<size_t>(In.Byte()) * 40;
    const size_t Header = std::min(Size, size_t{Choice & 4 ? 2u : 1u});
    const String Inner(reinterpret_cast<const char*>(Data) + Header, Size - Header);
    const char* Openers[] = {"(", "NOT ", "NOT (", "UPPER("};
    const String Opener = Openers[(Choice >> 3) & 3];
    String Text;
    for (size_t I = 0; I < Depth; ++I)
        Text += Opener;
    Text += Inner;
    if (Opener.back() == '(')
        Text += String(Depth, ')');

    TFilter Filter;
    try {
        Filter = TFilter::Parse(Text, Fields, Options);
    } catch (const EDatabaseError& Error) {
        const String& Message = Error.Message();
        size_t Position = NamedPosition(Message, Text);
        if (Message.rfind("Filter expression: ", 0) != 0 || Position < 1 ||
            Position > Text.size() + 1)
            fuzzing::Violated("an error without a position in the text: " + Message);
        return 0;
    }

    // What was read prints back to a text that reads into the same condition.
    String Printed = Filter.Print();
    for (TFilterOptions Again : {Options, TFilterOptions{}}) {
        TFilter Reread;
        try {
            Reread = TFilter::Parse(Printed, Fields, Again);
        } catch (const EDatabaseError& Error) {
            fuzzing::Violated("the printed text '" + Printed +
                              "' does not read: " + Error.Message());
        }
        if (Reread.IsEmpty() != Filter.IsEmpty() ||
            (!Filter.IsEmpty() && !(Reread.Root() == Filter.Root())))
            fuzzing::Violated("'" + Printed + "' reads into another condition than '" + Text + "'");
    }
    CheckTranslation(Filter, deSQLite);
    CheckTranslation(Filter, dePostgreSQL);
    return 0;
}
