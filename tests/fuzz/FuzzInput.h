// Reads a fuzzer's bytes as the pieces a target needs: small numbers, flags and texts. Every
// read succeeds; past the end of the input it gives zeros and empty texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzing {

class TFuzzInput {
  public:
    TFuzzInput(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}

    bool Empty() const { return FAt >= FSize; }
    uint8_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
    bool Flag() { return (Byte() & 1) != 0; }
    // Four bytes, low byte first: every int, the extremes included, is reachable.
    int32_t Int() {
        uint32_t Value = 0;
        for (int I = 0; I < 4; ++I)
            Value |= static_cast<uint32_t>(Byte()) << (8 * I);
        return static_cast<int32_t>(Value);
    }
    // A text: a length byte, then that many bytes (up to the end of the input).
    std::string Text() {
        size_t Length = Byte();
        size_t Take = std::min(Length, FSize - FAt);
        std::string Result(reinterpret_cast<const char*>(FData + FAt), Take);
        FAt += Take;
        return Result;
    }
    // Either a word of Dictionary (a selector byte below its size) or a text of the input:
    // the words lead the fuzzer to the names and operators that mean something.
    std::string Word(const std::vector<std::string>& Dictionary) {
        uint8_t Choice = Byte();
        return Choice < Dictionary.size() ? Dictionary[Choice] : Text();
    }

  private:
    const uint8_t* FData;
    size_t FSize;
    size_t FAt = 0;
};

// Stops the run with a message when a property of the code does not hold: the fuzzer keeps
// the input that did it.
[[noreturn]] void Violated(const std::string& What);

}  // namespace fuzzing
