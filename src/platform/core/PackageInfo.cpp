// Package information: reading the PACKAGEINFO, DESCRIPTION and VERSIONINFO resources.
#include "platform/core/PackageInfo.h"

#include <sstream>

namespace platform {

namespace {

std::vector<String> Words(const String& Line) {
    std::istringstream In(Line);
    std::vector<String> Result;
    for (String Word; In >> Word;)
        Result.push_back(Word);
    return Result;
}

// The lines of Text with their numbers, without blank and comment lines.
std::vector<std::pair<int, String>> EntryLines(const String& Text) {
    std::vector<std::pair<int, String>> Result;
    std::istringstream In(Text);
    int Number = 0;
    for (String Line; std::getline(In, Line);) {
        // Every line is counted, blank and comment lines included, so an error names the line as
        // it stands in the text.
        ++Number;
        Line = Trim(Line);
        if (!Line.empty() && Line[0] != '#')
            Result.emplace_back(Number, Line);
    }
    return Result;
}

String ResourceText(TModule Module, const String& Name) {
    TResource Resource = FindResource(Module, Name);
    if (!Resource.Found())
        throw EPackageError("The module has no " + Name + " resource");
    // The bytes are copied by the resource's size, so the text needs no terminating zero.
    return String(reinterpret_cast<const char*>(Resource.Data), Resource.Size);
}

const std::pair<const char*, TPackageFlag> FlagNames[] = {
    {"never-build", pfNeverBuild}, {"design-only", pfDesignOnly}, {"run-only", pfRunOnly}};
const std::pair<const char*, TPackageUnitKind> UnitKindNames[] = {
    {"package", ukPackage}, {"startup", ukStartup}, {"weak", ukWeak}};

// The value that Names gives the word Word; fails naming the line and What the word is.
template <typename T, size_t N>
T ValueNamed(const std::pair<const char*, T> (&Names)[N], const String& Word, int Line,
             const char* What) {
    // Matching is exact and case-sensitive, so "Run-Only" counts as unknown.
    for (const auto& [Name, Value] : Names)
        if (Word == Name)
            return Value;
    throw EPackageError("PACKAGEINFO line " + IntToStr(Line) + ": unknown " + What + " " + Word);
}

// "1.0.0.2" as four numbers.
bool ParseVersion(const String& Text, uint16_t (&Version)[4]) {
    std::istringstream In(Text);
    for (int I = 0; I < 4; ++I) {
        unsigned Part = 0;
        // Each part must read as a number no higher than 0xFFFF, and each of the first three must
        // be followed directly by a dot; "1.0.0" fails on its missing fourth part.
        if (!(In >> Part) || Part > 0xFFFF)
            return false;
        Version[I] = static_cast<uint16_t>(Part);
        if (I < 3 && In.get() != '.')
            return false;
    }
    return In.peek() == std::char_traits<char>::eof();
}

}  // namespace

String TPackageInfo::Name() const {
    for (const TPackageUnitInfo& Unit : Units)
        if (Unit.Kind == ukPackage)
            return Unit.Name;
    return "";
}

std::vector<String> TPackageInfo::OwnUnits() const {
    std::vector<String> Result;
    for (const TPackageUnitInfo& Unit : Units)
        if (Unit.Kind == ukOwn || Unit.Kind == ukPackage)
            Result.push_back(Unit.Name);
    return Result;
}

TPackageInfo ParsePackageInfo(const String& Text) {
    TPackageInfo Info;
    int PackageUnits = 0;
    for (const auto& [Line, Entry] : EntryLines(Text)) {
        // Fail builds the error for the current line; each caller throws what it returns.
        auto Fail = [Line = Line](const String& What) {
            return EPackageError("PACKAGEINFO line " + IntToStr(Line) + ": " + What);
        };
        std::vector<String> W = Words(Entry);
        if (W[0] == "flags") {
            // A flags line may list no words, and flags lines may repeat; the flags from every
            // such line are added to one set.
            for (size_t I = 1; I < W.size(); ++I)
                Info.Flags.Include(ValueNamed(FlagNames, W[I], Line, "flag"));
        } else if (W[0] == "requires") {
            if (W.size() != 2)
                throw Fail("requires takes one package name");
            Info.Requires.push_back(W[1]);
        } else if (W[0] == "unit") {
            if (W.size() < 2 || W.size() > 3)
                throw Fail("unit takes a name and an optional kind");
            TPackageUnitKind Kind =
                W.size() == 3 ? ValueNamed(UnitKindNames, W[2], Line, "unit kind") : ukOwn;
            // Names are compared after UpperCase of both, so "Windows" after "WINDOWS" is rejected
            // as listed twice.
            for (const TPackageUnitInfo& Unit : Info.Units)
                if (UpperCase(Unit.Name) == UpperCase(W[1]))
                    throw Fail("unit " + W[1] + " is listed twice");
            Info.Units.push_back({W[1], Kind});
            // The count is checked only after all lines are read, so a missing package unit fails
            // just as a second one does.
            PackageUnits += Kind == ukPackage ? 1 : 0;
        } else {
            throw Fail("unknown entry " + W[0]);
        }
    }
    if (PackageUnits != 1)
        throw EPackageError("PACKAGEINFO: a package has exactly one package unit");
    if (Info.Flags.Contains(pfDesignOnly) && Info.Flags.Contains(pfRunOnly))
        throw EPackageError("PACKAGEINFO: a package cannot be both design-only and run-only");
    return Info;
}

TPackageInfo GetPackageInfo(TModule Module) {
    return ParsePackageInfo(ResourceText(Module, "PACKAGEINFO"));
}

String GetPackageDescription(TModule Module) {
    TResource Resource = FindResource(Module, "DESCRIPTION");
    String Result;
    // The condition I + 1 < Size reads whole pairs only, so an odd trailing byte is ignored; a
    // missing resource gives the empty text.
    for (size_t I = 0; Resource.Found() && I + 1 < Resource.Size; I += 2) {
        // Bytes are paired little-endian: 0x41 0x00 gives 0x0041, 'A', while 0x0C 0x01 gives
        // 0x010C, which is above 0xFF, so it becomes '?'.
        unsigned Code = Resource.Data[I] | (Resource.Data[I + 1] << 8);
        if (Code == 0)
            break;
        Result += Code <= 0xFF ? static_cast<char>(Code) : '?';
    }
    return Result;
}

TVersionInfo GetVersionInfo(TModule Module) {
    TVersionInfo Version;
    bool HasFile = false, HasProduct = false, HasTranslation = false;
    for (const auto& [Line, Entry] : EntryLines(ResourceText(Module, "VERSIONINFO"))) {
        size_t Blank = Entry.find_first_of(" \t");
        String Key = Entry.substr(0, Blank);
        // The key ends at the first space or tab; when there is none, the whole line is the key
        // and its value is empty.
        String Value = Blank == String::npos ? "" : Trim(Entry.substr(Blank));
        bool Valid = true;
        if (Key == "FileVersion") {
            // The flag records that a valid line was seen; an invalid line still throws below,
            // even after a valid one.
            Valid = HasFile = ParseVersion(Value, Version.FileVersion);
        } else if (Key == "ProductVersion") {
            Valid = HasProduct = ParseVersion(Value, Version.ProductVersion);
        } else if (Key == "Translation") {
            unsigned Language = 0, CodePage = 0;
            std::istringstream In(Value);
            // Both numbers must fit in 16 bits and nothing may follow them: "5 7" is valid, but "5
            // 7 9" is not.
            Valid = HasTranslation = (In >> Language >> CodePage) && Language <= 0xFFFF &&
                                     CodePage <= 0xFFFF &&
                                     In.peek() == std::char_traits<char>::eof();
            Version.Language = static_cast<uint16_t>(Language);
            Version.CodePage = static_cast<uint16_t>(CodePage);
        } else {
            // Other keys are kept as texts in line order, including repeated keys and empty
            // values.
            Version.Texts.emplace_back(Key, Value);
        }
        if (!Valid)
            throw EPackageError("VERSIONINFO line " + IntToStr(Line) + ": invalid " + Key);
    }
    if (!HasFile || !HasProduct || !HasTranslation)
        throw EPackageError("VERSIONINFO: FileVersion, ProductVersion and Translation are needed");
    return Version;
}

}  // namespace platform
