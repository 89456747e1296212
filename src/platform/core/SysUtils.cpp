// Byte-rule text routines and assertions.
#include "platform/core/SysUtils.h"

namespace platform {

String Trim(const String& S) {
    size_t First = 0;
    size_t Last = S.size();
    // Bytes are compared as unsigned, so bytes 128 to 255 count as text and are kept. A string
    // made only of blanks leaves First equal to Last and gives an empty result.
    while (First < Last && static_cast<unsigned char>(S[First]) <= 32)
        ++First;
    while (Last > First && static_cast<unsigned char>(S[Last - 1]) <= 32)
        --Last;
    return S.substr(First, Last - First);
}

String UpperCase(const String& S) {
    String Result = S;
    for (char& C : Result)
        if (C >= 'a' && C <= 'z')
            C = static_cast<char>(C - 'a' + 'A');
    return Result;
}

String LowerCase(const String& S) {
    String Result = S;
    for (char& C : Result)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    return Result;
}

String IntToStr(int64_t Value) {
    return std::to_string(Value);
}

bool SameText(const String& A, const String& B) {
    // Folding never changes a length, so texts of different sizes can never match.
    if (A.size() != B.size())
        return false;
    for (size_t I = 0; I < A.size(); ++I) {
        char X = A[I], Y = B[I];
        if (X >= 'a' && X <= 'z')
            X = static_cast<char>(X - 'a' + 'A');
        if (Y >= 'a' && Y <= 'z')
            Y = static_cast<char>(Y - 'a' + 'A');
        if (X != Y)
            return false;
    }
    return true;
}

bool IsValidIdent(const String& S) {
    // Only ASCII letters count. The loop checks S[0] a second time, and the check before it is
    // what keeps a digit out of the first place.
    auto IsLetter = [](char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; };
    if (S.empty() || !IsLetter(S[0]))
        return false;
    for (char C : S)
        if (!IsLetter(C) && !(C >= '0' && C <= '9'))
            return false;
    return true;
}

std::vector<String> SplitList(const String& List, char Separator) {
    std::vector<String> Entries;
    // The empty text gives no entries rather than one empty entry, while "a;" gives two entries:
    // "a" and "".
    if (List.empty())
        return Entries;
    size_t Start = 0;
    for (;;) {
        size_t End = List.find(Separator, Start);
        // When no separator is left, npos is passed as the count, so substr takes the rest of the
        // text.
        Entries.push_back(List.substr(Start, End == String::npos ? String::npos : End - Start));
        if (End == String::npos)
            return Entries;
        // After a trailing separator Start equals List.size(). The next find then returns npos and
        // substr gives the empty last entry.
        Start = End + 1;
    }
}

String JoinList(const std::vector<String>& Entries, char Separator) {
    String List;
    for (size_t I = 0; I < Entries.size(); ++I) {
        if (I > 0)
            List += Separator;
        List += Entries[I];
    }
    return List;
}

std::vector<String> SplitFieldNames(const String& Names) {
    std::vector<String> Result;
    for (const String& Entry : SplitList(Names, ';')) {
        // Blanks are trimmed per entry, so "Name; ;City" gives Name and City.
        String Name = Trim(Entry);
        if (!Name.empty())
            Result.push_back(Name);
    }
    return Result;
}

EListError ListIndexError(int64_t Index) {
    return EListError("List index out of bounds (" + IntToStr(Index) + ")");
}

void Assert(bool Condition, const String& Message) {
    // The failure is thrown, so a caller can catch it as an Exception.
    if (!Condition)
        throw EAssertionFailed(Message);
}

}  // namespace platform
