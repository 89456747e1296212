// Bookmarks as text: each value is its kind's digit, its payload's length, a colon and the
// payload.
#include "platform/data/BookmarkCodec.h"

#include <charconv>
#include <cstdio>

namespace platform {

namespace {

// Marks a value's kind in place of '0' + vkText for text that an engine gave unconverted.
constexpr char UnconvertedTextMark = 'u';

}  // namespace

String EncodeValues(const std::vector<TValue>& Values) {
    String Result;
    for (const TValue& V : Values) {
        String Payload;
        switch (V.Kind) {
            case TValue::vkNull:
                break;
            case TValue::vkInteger:
                Payload = std::to_string(V.Integer);
                break;
            case TValue::vkFloat: {
                char Buffer[40];
                std::snprintf(Buffer, sizeof Buffer, "%.17g", V.Float);
                Payload = Buffer;
                break;
            }
            case TValue::vkText:
            case TValue::vkBlob:
                Payload = V.Text;
                break;
        }
        // Text kept as the engine stores it is marked apart, to be bound again as it is.
        Result += V.Unconverted ? UnconvertedTextMark : static_cast<char>('0' + V.Kind);
        Result += std::to_string(Payload.size()) + ":" + Payload;
    }
    return Result;
}

namespace {

[[noreturn]] void FailInvalid() {
    throw EDatabaseError("Invalid bookmark");
}

// Reads the whole of Payload as a number of type T, or fails.
template <typename T>
T NumberOf(const String& Payload) {
    T Value{};
    const char* End = Payload.data() + Payload.size();
    auto [Ptr, Error] = std::from_chars(Payload.data(), End, Value);
    if (Payload.empty() || Error != std::errc() || Ptr != End)
        FailInvalid();
    return Value;
}

// The length written before a value's colon: digits only, and no more than the bytes left.
size_t LengthOf(const String& Text, size_t From, size_t Colon) {
    if (Colon == From)
        FailInvalid();
    size_t Length = 0;
    for (size_t I = From; I < Colon; ++I) {
        if (Text[I] < '0' || Text[I] > '9')
            FailInvalid();
        Length = Length * 10 + static_cast<size_t>(Text[I] - '0');
        if (Length > Text.size())
            FailInvalid();
    }
    if (Length > Text.size() - (Colon + 1))
        FailInvalid();
    return Length;
}

}  // namespace

std::vector<TValue> DecodeValues(const String& Text) {
    std::vector<TValue> Values;
    size_t At = 0;
    while (At < Text.size()) {
        bool Unconverted = Text[At] == UnconvertedTextMark;
        int Kind = Unconverted ? TValue::vkText : Text[At] - '0';
        ++At;
        if (Kind < TValue::vkNull || Kind > TValue::vkBlob)
            FailInvalid();
        size_t Colon = Text.find(':', At);
        if (Colon == String::npos)
            FailInvalid();
        size_t Length = LengthOf(Text, At, Colon);
        String Payload = Text.substr(Colon + 1, Length);
        At = Colon + 1 + Length;
        switch (Kind) {
            case TValue::vkNull:
                if (!Payload.empty())
                    FailInvalid();
                Values.push_back(TValue::Null());
                break;
            case TValue::vkInteger:
                Values.push_back(TValue::FromInteger(NumberOf<int64_t>(Payload)));
                break;
            case TValue::vkFloat:
                Values.push_back(TValue::FromFloat(NumberOf<double>(Payload)));
                break;
            case TValue::vkText:
                Values.push_back(Unconverted ? TValue::FromUnconvertedText(Payload)
                                             : TValue::FromText(Payload));
                break;
            default:
                Values.push_back(TValue::FromBlob(Payload));
                break;
        }
    }
    return Values;
}

}  // namespace platform
