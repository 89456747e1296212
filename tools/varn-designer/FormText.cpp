// Splitting form texts into blocks and writing a form as its file stored it.
#include "FormText.h"

#include <sstream>

namespace designer {

using platform::Trim;
using platform::UpperCase;

namespace {

// getline drops each newline, and a final newline adds no empty line: "a\nb\n" gives two lines.
std::vector<String> SplitLines(const String& Text) {
    std::vector<String> Lines;
    std::istringstream In(Text);
    for (String Line; std::getline(In, Line);)
        Lines.push_back(Line);
    return Lines;
}

String LeadingBlanks(const String& Line) {
    // For a line of blanks only, find_first_not_of gives npos, and substr then returns the whole
    // line.
    return Line.substr(0, Line.find_first_not_of(" \t"));
}

// How many lists and collections a line opens and does not close, outside strings.
int OpenBrackets(const String& Line) {
    int Depth = 0;
    bool InQuotes = false;
    // Only single quotes open strings, and brackets inside them are not counted. Example: "'a)')"
    // gives -1, because only the last ')' is outside quotes.
    for (char C : Line) {
        if (C == '\'')
            InQuotes = !InQuotes;  // a doubled quote closes and opens again
        else if (!InQuotes && (C == '(' || C == '<'))
            ++Depth;
        else if (!InQuotes && (C == ')' || C == '>'))
            --Depth;
    }
    return Depth;
}

bool StartsWithWord(const String& Text, const char* Word) {
    String W = Word;
    // The word must be followed by a blank, and letter case is ignored. So "objective = 1", or a
    // line holding just "object", is not a header.
    return Text.size() > W.size() && UpperCase(Text.substr(0, W.size())) == UpperCase(W) &&
           (Text[W.size()] == ' ' || Text[W.size()] == '\t');
}

// Reads the block whose header is Lines[At]; At ends past its "end".
TObjectBlock ReadBlock(const std::vector<String>& Lines, size_t& At) {
    TObjectBlock Block;
    Block.Header = Lines[At];
    Block.Indent = LeadingBlanks(Lines[At]);
    // Callers pass only lines whose trimmed text starts with "object" and a blank, so the name
    // starts after seven characters. A header without a colon gives an empty class name.
    String Head = Trim(Lines[At]).substr(7);  // after "object "
    size_t Colon = Head.find(':');
    Block.Name = Trim(Head.substr(0, Colon));
    Block.ClassName = Colon == String::npos ? String() : Trim(Head.substr(Colon + 1));
    ++At;
    while (At < Lines.size()) {
        String Trimmed = Trim(Lines[At]);
        // An "end" closes this block whatever its indent. A nested header recurses and returns
        // with At past that child's own "end".
        if (UpperCase(Trimmed) == "END") {
            ++At;
            return Block;
        }
        if (StartsWithWord(Trimmed, "object")) {
            Block.Children.push_back(ReadBlock(Lines, At));
            continue;
        }
        if (Trimmed.empty()) {
            ++At;
            continue;
        }
        TPropertyEntry Entry;
        // The name is what stands before '='. A line without '=' takes its whole trimmed text as
        // the name.
        Entry.Name = Trim(Trimmed.substr(0, Trimmed.find('=')));
        int Depth = 0;
        // A value runs on until its brackets balance, with Depth summed over its lines. Example:
        // "Items = (" gives 1, "'a'" gives 1, and ")" gives 0, so the entry takes three lines.
        // Running out of lines also ends it.
        do {
            Depth += OpenBrackets(Lines[At]);
            Entry.Lines.push_back(Lines[At++]);
        } while (Depth > 0 && At < Lines.size());
        Block.Properties.push_back(std::move(Entry));
    }
    // A text that ends before this block's "end" returns what was read so far.
    return Block;
}

void CollectBlocks(const TObjectBlock& Block, std::map<String, const TObjectBlock*>& Result) {
    // Names are keyed in upper case. A later block with the same name replaces an earlier one.
    Result[UpperCase(Block.Name)] = &Block;
    for (const TObjectBlock& Child : Block.Children)
        CollectBlocks(Child, Result);
}

const TObjectBlock* Find(const std::map<String, const TObjectBlock*>& Blocks,
                         const String& Name) {
    auto It = Blocks.find(UpperCase(Name));
    return It == Blocks.end() ? nullptr : It->second;
}

void WriteLines(std::ostringstream& Out, const std::vector<String>& Lines) {
    for (const String& Line : Lines)
        Out << Line << "\n";
}

bool SameValue(const TPropertyEntry* A, const TPropertyEntry* B) {
    return A != nullptr && B != nullptr && EntryValue(*A) == EntryValue(*B);
}

struct TStoredWriter {
    // These map names to the blocks of the previous stored and full texts. The pointers point into
    // roots that StoredFormText owns and that outlive the writer.
    std::map<String, const TObjectBlock*> Previous;
    std::map<String, const TObjectBlock*> PreviousFull;
    const TDefaultsOf& DefaultsOf;
    std::ostringstream Out;

    void Write(const TObjectBlock& Block) {
        Out << Block.Header << "\n";
        const TObjectBlock* Stored = Find(Previous, Block.Name);
        const TObjectBlock* Full = Find(PreviousFull, Block.Name);
        // An object whose name now belongs to another class counts as new, so its properties are
        // compared against its class's defaults.
        if (Stored != nullptr && Stored->ClassName != Block.ClassName)
            Stored = Full = nullptr;
        // What was stored, in its order and, where unchanged, its spelling.
        if (Stored != nullptr)
            for (const TPropertyEntry& Entry : Stored->Properties)
                if (const TPropertyEntry* Now = Block.FindProperty(Entry.Name))
                    WriteLines(Out, SameValue(Now, Full ? Full->FindProperty(Entry.Name) : nullptr)
                                        ? Entry.Lines
                                        : Now->Lines);
        // Then what changed, or what a new object holds beyond its defaults.
        for (const TPropertyEntry& Now : Block.Properties) {
            // Properties that the stored block already held were written by the loop above, so
            // they are skipped to avoid writing an entry twice.
            if (Stored != nullptr && Stored->FindProperty(Now.Name) != nullptr)
                continue;
            // For a stored object, a property is added when its value differs from the previous
            // full text or is missing there. For a new object, it is added when it differs from
            // the class defaults. Example: a new object's property that equals its default is left
            // out.
            bool Store = Stored != nullptr
                             ? !SameValue(&Now, Full ? Full->FindProperty(Now.Name) : nullptr)
                             : !SameValue(&Now, DefaultsOf(Block.ClassName).FindProperty(Now.Name));
            if (Store)
                WriteLines(Out, Now.Lines);
        }
        for (const TObjectBlock& Child : Block.Children)
            Write(Child);
        // The closing line takes the header's indent, so each "end" lines up with its header.
        Out << Block.Indent << "end\n";
    }
};

}  // namespace

const TPropertyEntry* TObjectBlock::FindProperty(const String& PropertyName) const {
    for (const TPropertyEntry& Entry : Properties)
        if (UpperCase(Entry.Name) == UpperCase(PropertyName))
            return &Entry;
    return nullptr;
}

TObjectBlock SplitFormText(const String& Text) {
    std::vector<String> Lines = SplitLines(Text);
    size_t At = 0;
    // Lines before the first header are skipped. A text without one, such as the empty Previous of
    // a new form, gives an empty block.
    while (At < Lines.size() && !StartsWithWord(Trim(Lines[At]), "object"))
        ++At;
    if (At == Lines.size())
        return {};
    return ReadBlock(Lines, At);
}

std::map<String, const TObjectBlock*> BlocksByName(const TObjectBlock& Root) {
    std::map<String, const TObjectBlock*> Result;
    CollectBlocks(Root, Result);
    return Result;
}

String EntryValue(const TPropertyEntry& Entry) {
    String Value;
    for (const String& Line : Entry.Lines)
        Value += Trim(Line) + "\n";
    return Value;
}

String StoredFormText(const String& Current, const String& Previous, const String& PreviousFull,
                      const TDefaultsOf& DefaultsOf) {
    TObjectBlock CurrentRoot = SplitFormText(Current);
    TObjectBlock PreviousRoot = SplitFormText(Previous);
    TObjectBlock PreviousFullRoot = SplitFormText(PreviousFull);
    // The maps hold pointers into PreviousRoot and PreviousFullRoot, which live until this
    // function returns.
    TStoredWriter Writer{BlocksByName(PreviousRoot), BlocksByName(PreviousFullRoot), DefaultsOf, {}};
    Writer.Write(CurrentRoot);
    return Writer.Out.str();
}

}  // namespace designer
