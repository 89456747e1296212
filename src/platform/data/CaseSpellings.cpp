// The spellings of a prefix by letter case, a to z folded, and their byte order.
#include "platform/data/CaseSpellings.h"

namespace platform {

namespace {

bool IsAsciiLetter(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

char AsciiUpper(char C) {
    return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}

bool IsSpellingOf(char C, char Of) {
    return IsAsciiLetter(Of) ? AsciiUpper(C) == AsciiUpper(Of) : C == Of;
}

bool ByteLess(char A, char B) {
    return static_cast<unsigned char>(A) < static_cast<unsigned char>(B);
}

// The smallest spelling of Of that sorts byte-wise after C: a capital sorts before its
// small letter.
std::optional<char> SpellingAbove(char Of, char C) {
    char Capital = AsciiUpper(Of);
    if (ByteLess(C, Capital))
        return Capital;
    if (IsAsciiLetter(Of) && ByteLess(C, static_cast<char>(Capital - 'A' + 'a')))
        return static_cast<char>(Capital - 'A' + 'a');
    return std::nullopt;
}

}  // namespace

bool BeginsWithSpelling(const String& Text, const String& Prefix) {
    if (Text.size() < Prefix.size())
        return false;
    for (size_t I = 0; I < Prefix.size(); ++I)
        if (!IsSpellingOf(Text[I], Prefix[I]))
            return false;
    return true;
}

std::vector<String> SpellingsOf(const String& Prefix) {
    std::vector<String> Spellings{""};
    for (char C : Prefix) {
        std::vector<String> Longer;
        for (const String& Spelling : Spellings) {
            Longer.push_back(Spelling + AsciiUpper(C));
            if (IsAsciiLetter(C))
                Longer.push_back(Spelling + static_cast<char>(AsciiUpper(C) - 'A' + 'a'));
        }
        Spellings = std::move(Longer);
    }
    return Spellings;
}

String HeadOfAtMostSpellings(const String& Prefix, size_t Most) {
    size_t Size = 0;
    for (size_t Count = 1; Size < Prefix.size(); ++Size) {
        const size_t Spellings = IsAsciiLetter(Prefix[Size]) ? 2 : 1;
        if (Count * Spellings > Most)
            break;
        Count *= Spellings;
    }
    return Prefix.substr(0, Size);
}

std::optional<String> SpellingAfter(const String& Prefix, const String& Text) {
    const String Head = Text.substr(0, Prefix.size());
    size_t Shared = 0;  // the leading bytes of Head that spell the prefix's
    while (Shared < Head.size() && IsSpellingOf(Head[Shared], Prefix[Shared]))
        ++Shared;
    if (Shared == Prefix.size())
        return std::nullopt;
    // Keep as much of Head as can be kept, raise the byte after it to the next spelling,
    // and spell the rest as small as it goes (in capitals).
    for (size_t Keep = Shared + 1; Keep-- > 0;) {
        std::optional<char> Raised = Keep == Head.size()
                                         ? std::optional<char>(AsciiUpper(Prefix[Keep]))
                                         : SpellingAbove(Prefix[Keep], Head[Keep]);
        if (Raised)
            return Head.substr(0, Keep) + *Raised + UpperCase(Prefix.substr(Keep + 1));
    }
    return std::nullopt;
}

}  // namespace platform
