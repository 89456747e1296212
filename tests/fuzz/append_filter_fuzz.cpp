// AppendFilter on any arguments: a condition or a platform exception; and in the quoted shape
// the value is written as exactly one literal, which closes at the end of the condition when
// it is read by the escape rules of that call.
#include "fuzz/FuzzInput.h"
#include "varn/shared/Varn_shared.h"

namespace {

const std::vector<std::string> Operators = {
    "=", "<>", "<", ">=", "LIKE", "containing", "STARTING WITH", "is null", "IS NOT NULL", ""};
const std::vector<std::string> Wildcards = {"*?", "*?\\", "%_", "%_!", "", "*", "*?''", "'?\\"};
const std::vector<std::string> Values = {"O'Brien", "'x'",  "a\\",  "*mit*", "sm*",
                                         "'",       "a'b'", "50%?", "\\'",   "a?b%"};

// Where the literal ends, reading from its opening apostrophe: an escape character takes the
// character after it along; the first other apostrophe closes it. npos when it never closes.
size_t LiteralEnd(const std::string& Text, size_t Open, char Escape) {
    for (size_t At = Open + 1; At < Text.size(); ++At) {
        if (Text[At] == Escape && At + 1 < Text.size())
            ++At;
        else if (Text[At] == '\'')
            return At;
    }
    return std::string::npos;
}

void CheckQuotedCondition(const std::string& Condition, const std::string& FieldName,
                          const std::string& Operator, char Escape) {
    // The field is written as it is or upper-cased in the target language.
    size_t Open = std::string::npos;
    for (const std::string& Field : {FieldName, "UPPER(" + FieldName + ")"}) {
        std::string Prefix = Field + " " + Operator + " ";
        if (Condition.compare(0, Prefix.size(), Prefix) == 0)
            Open = Prefix.size();
    }
    if (Open == std::string::npos || Open >= Condition.size() || Condition[Open] != '\'')
        fuzzing::Violated("no literal after the operator in: " + Condition);
    if (LiteralEnd(Condition, Open, Escape) != Condition.size() - 1)
        fuzzing::Violated("the literal does not close at the end of: " + Condition + " (escape " +
                          std::string(1, Escape) + ")");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    fuzzing::TFuzzInput In(Data, Size);
    const uint8_t Flags = In.Byte();
    const bool Quoted = (Flags & 1) == 0;
    const bool CaseSensitive = (Flags & 2) != 0;
    const bool CaseSensitiveContaining = (Flags & 4) != 0;
    const bool Exceptions = (Flags & 8) != 0;
    std::string Link = In.Word({"and", "OR", ""});
    std::string FieldName = In.Word({"Name", "Last Name", "[Amount]", " "});
    std::string Operator = In.Word(Operators);
    const std::string WildcardsText = In.Word(Wildcards);
    const std::string TargetWildcards = In.Word(Wildcards);
    std::string Value = In.Word(Values);
    std::string CorrectedValue;
    std::string Condition;
    try {
        Condition = varn::AppendFilter("", Link, FieldName, Operator, Value, CorrectedValue, Quoted,
                                       CaseSensitive, WildcardsText, TargetWildcards,
                                       CaseSensitiveContaining, Exceptions);
    } catch (const platform::Exception&) {
        return 0;
    }
    const bool NullTest = Operator == "IS NULL" || Operator == "IS NOT NULL";
    if (Quoted && !NullTest && !Condition.empty()) {
        const char Escape = WildcardsText.size() == 3 ? WildcardsText[2] : '\\';
        CheckQuotedCondition(Condition, FieldName, Operator, Escape);
    }
    return 0;
}
