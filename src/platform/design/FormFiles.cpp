// Reading and writing form files.
#include "platform/design/FormFiles.h"

#include <memory>
#include <new>
#include <sstream>

#include "platform/controls/Controls.h"
#include "platform/core/TypInfo.h"

namespace platform {

namespace {

// ---- Writing ----

String QuoteText(const String& Text) {
    // Printable bytes 32 to 126 go out in quoted runs with each quote doubled, and every other
    // byte goes out as #code outside the quotes, the form ReadString reads back. For example,
    // "It's" then a tab gives 'It''s'#9. The empty text needs its own case because the loop would
    // write nothing for it, and an empty value could not be read back.
    if (Text.empty())
        return "''";
    String Result;
    // Whether a quoted run is open. Consecutive printable bytes share one pair of quotes, so "a",
    // tab, "b" gives 'a'#9'b'.
    bool InQuotes = false;
    for (char C : Text) {
        // Read as unsigned so that bytes above 127 give codes 128 to 255 rather than negative
        // numbers. Codes of at most three digits up to 255 are all ReadString accepts.
        auto Byte = static_cast<unsigned char>(C);
        if (Byte >= 32 && Byte <= 126) {
            if (!InQuotes)
                Result += '\'';
            InQuotes = true;
            if (C == '\'')
                Result += "''";
            else
                Result += C;
        } else {
            if (InQuotes)
                Result += '\'';
            InQuotes = false;
            Result += '#';
            Result += std::to_string(Byte);
        }
    }
    // Closes a run still open at the end of the text.
    if (InQuotes)
        Result += '\'';
    return Result;
}

// The block a component is written in: its parent's, for a control whose parent is
// another component of the form; else the root's.
const TComponent* Container(const TComponent* Root, const TComponent* Component) {
    // Only controls nest by parent. A control whose parent is the root, is outside the form or is
    // absent, and any component that is no control, is written in the root's block.
    if (auto* Control = dynamic_cast<const TControl*>(Component)) {
        const TWinControl* Parent = Control->GetParent();
        if (Parent != nullptr && Parent != Root && Parent->GetOwner() == Root)
            return Parent;
    }
    return Root;
}

// Declared ahead because CollectionText and ValueText call each other for collections within
// items.
String ValueText(const TPropertyInfo& Property, const TPropertyValue& Value, const String& Indent);

// A collection's items, each as a block of its published properties:
//   <
//     item
//       Text = 'Ready'
//     end>
String CollectionText(const TCollection& Items, const String& Indent) {
    String Result = "<";
    for (int I = 0; I < Items.Count(); ++I) {
        const TCollectionItem* Item = Items.Items(I);
        const TClassInfo* Info = ClassInfoOf(Item);
        // An item whose class has no class info cannot have its properties listed, so writing
        // stops with a form error.
        if (Info == nullptr)
            throw EFormFileError("Class " + Item->ClassName() + " is not registered");
        Result += "\n" + Indent + "  item";
        // Every published property of the item is written. Passing the deeper indent lines up the
        // lists and collections nested in the item.
        for (const TPropertyInfo* Property : Info->Properties())
            Result += "\n" + Indent + "    " + Property->Name + " = " +
                      ValueText(*Property, Property->Get(Item), Indent + "    ");
        Result += "\n" + Indent + "  end";
    }
    return Result + ">";
}

String ValueText(const TPropertyInfo& Property, const TPropertyValue& Value, const String& Indent) {
    // Each kind is written in the text that SetProperty expects back for that kind. For example,
    // sets use SetToText and enumerations use the value's name.
    switch (Property.Type.Kind) {
        case tkInteger:
            return std::to_string(ValueAsInteger(Value, Property.Name));
        case tkBoolean:
            return ValueAsBoolean(Value, Property.Name) ? "True" : "False";
        case tkString:
            return QuoteText(ValueAsString(Value, Property.Name));
        case tkEnumeration:
            return EnumToText(Property.Type, ValueAsInteger(Value, Property.Name));
        case tkSet:
            return SetToText(Property.Type, ValueAsInteger(Value, Property.Name));
        case tkClass: {
            TComponent* Component = ValueAsComponent(Value, Property.Name);
            // Both a null reference and an unnamed target are written as nil. An unnamed component
            // could not be found by name when the form is read back; nil reads back as a null
            // reference.
            return Component == nullptr || Component->GetName().empty() ? "nil"
                                                                        : Component->GetName();
        }
        // Each string goes on its own line, quoted and indented two spaces past Indent, between
        // parentheses. ParseList accepts only string tokens there.
        case tkStrings: {
            std::vector<String> Lines = ValueAsStrings(Value, Property.Name);
            String Result = "(";
            for (const String& Line : Lines)
                Result += "\n" + Indent + "  " + QuoteText(Line);
            return Result + ")";
        }
        case tkCollection: {
            TCollection* Items = ValueAsCollection(Value, Property.Name);
            // A null collection is written as the empty collection "<>".
            return Items == nullptr ? "<>" : CollectionText(*Items, Indent);
        }
    }
    // Reached only for a kind outside those listed above, which is written as the empty text.
    return "";
}

void WriteObject(std::ostringstream& Out, const TComponent* Root, const TComponent* Component,
                 const String& Indent) {
    const TClassInfo* Info = ClassInfoOf(Component);
    if (Info == nullptr)
        throw EFormFileError("Class " + Component->ClassName() + " is not registered");
    Out << Indent << "object " << Component->GetName() << ": " << Info->Name() << "\n";
    for (const TPropertyInfo* Property : Info->Properties())
        Out << Indent << "  " << Property->Name << " = "
            << ValueText(*Property, Property->Get(Component), Indent + "  ") << "\n";
    // Each call scans every component that Root owns and writes the ones whose container is
    // Component. Children therefore come out in Root's component order, and only components that
    // Root owns are written at all.
    for (int I = 0; I < Root->ComponentCount(); ++I) {
        const TComponent* Child = Root->Components(I);
        // A component without a name is a part its owner makes itself (a grid's own
        // editor, say): it is not stored, and a form could not name it when read back.
        if (Child->GetName().empty())
            continue;
        // The check Child != Component keeps an object from being written inside its own block.
        if (Child != Component && Container(Root, Child) == Component)
            WriteObject(Out, Root, Child, Indent + "  ");
    }
    // The end line stands at the object line's indent; the reader checks this to find a lost end.
    Out << Indent << "end\n";
}

// ---- Reading ----

enum TTokenKind { ttEnd, ttIdent, ttString, ttNumber, ttSymbol };

struct TToken {
    TTokenKind Kind = ttEnd;
    String Text;  // the identifier, the string's bytes, the number, the symbol
    int Line = 0;
    size_t Column = 0;  // of its first character, counted from 0
};

// Splits form text into tokens and tracks line and column. Those positions serve error messages
// and the parser's indentation check.
class TLexer {
  public:
    // Only a reference to Text is kept, so the text must outlive the lexer. In ReadFormText the
    // text does.
    explicit TLexer(const String& Text) : FText(Text) {}

    TToken Next() {
        SkipBlanks();
        TToken Token;
        Token.Line = FLine;
        // The column is the byte offset from the line's start, so a tab counts as one column.
        Token.Column = FAt - FLineStart;
        // At the end of the text, Next returns a ttEnd token that still carries a position for
        // errors.
        if (FAt >= FText.size())
            return Token;
        char C = FText[FAt];
        // Dots continue an identifier, so a dotted name such as Font.Style is one token.
        if (IsIdentStart(C)) {
            size_t Start = FAt;
            while (FAt < FText.size() &&
                   (IsIdentStart(FText[FAt]) || IsDigit(FText[FAt]) || FText[FAt] == '.'))
                ++FAt;
            Token.Kind = ttIdent;
            Token.Text = FText.substr(Start, FAt - Start);
        } else if (C == '\'' || C == '#') {
            Token.Kind = ttString;
            Token.Text = ReadString(Token.Line);
        } else if (IsDigit(C) || C == '-' || C == '$') {
            // Letters run on into the token, so that "16O" is one value, and no number.
            size_t Start = FAt++;
            while (FAt < FText.size() && (IsIdentStart(FText[FAt]) || IsDigit(FText[FAt])))
                ++FAt;
            Token.Kind = ttNumber;
            Token.Text = FText.substr(Start, FAt - Start);
        } else {
            // Any other byte is a one-character symbol, such as = : [ ] , ( ) < >.
            Token.Kind = ttSymbol;
            Token.Text = String(1, C);
            ++FAt;
        }
        return Token;
    }

  private:
    static bool IsIdentStart(char C) {
        return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
    }
    static bool IsDigit(char C) { return C >= '0' && C <= '9'; }

    void SkipBlanks() {
        // Every byte up to 32 is blank, including tabs, carriage returns and other control bytes.
        // Only LF advances the line count.
        while (FAt < FText.size() && static_cast<unsigned char>(FText[FAt]) <= 32) {
            if (FText[FAt] == '\n') {
                ++FLine;
                FLineStart = FAt + 1;
            }
            ++FAt;
        }
    }

    // Quoted parts and #nnn bytes, side by side, make one string.
    String ReadString(int Line) {
        String Result;
        // The loop joins adjacent parts, so 'ab'#13#10'cd' is one six-byte string.
        while (FAt < FText.size() && (FText[FAt] == '\'' || FText[FAt] == '#')) {
            if (FText[FAt] == '#') {
                size_t Start = ++FAt;
                while (FAt < FText.size() && IsDigit(FText[FAt]))
                    ++FAt;
                // One to three digits are needed. A bare "#" and "#1234" are forced to 256 so they
                // fail like "#300". Three digits cannot overflow stoi.
                int Code = FAt > Start && FAt - Start <= 3
                               ? std::stoi(FText.substr(Start, FAt - Start))
                               : 256;
                if (Code > 255)
                    throw EFormFileError("Line " + std::to_string(Line) +
                                         ": invalid character code");
                Result += static_cast<char>(Code);
                continue;
            }
            ++FAt;
            for (;;) {
                // A quoted part may not cross a line end. The error names the line where the
                // string started.
                if (FAt >= FText.size() || FText[FAt] == '\n')
                    throw EFormFileError("Line " + std::to_string(Line) + ": unterminated string");
                if (FText[FAt] == '\'') {
                    // A doubled quote inside a quoted part stands for one quote and does not end
                    // the part.
                    if (FAt + 1 < FText.size() && FText[FAt + 1] == '\'') {
                        Result += '\'';
                        FAt += 2;
                        continue;
                    }
                    ++FAt;
                    break;
                }
                Result += FText[FAt++];
            }
        }
        return Result;
    }

    const String& FText;
    size_t FAt = 0;
    // Lines count from 1; columns count from 0.
    int FLine = 1;
    // Byte offset of the current line's first byte. Columns are measured from it.
    size_t FLineStart = 0;
};

// Declared ahead because a value holds a collection's items, which are lists of properties.
struct TRawProperty;

// A value as written, before it is known what the property takes.
struct TRawValue {
    enum { rvIdent, rvString, rvNumber, rvSet, rvList, rvCollection } Kind;
    String Text;
    std::vector<String> Items;  // set members, list strings
    // One list of properties per collection item, in file order.
    std::vector<std::vector<TRawProperty>> Elements;  // a collection's items' properties
};

// "Name = value" on line Line.
struct TRawProperty {
    String Name;
    TRawValue Value;
    int Line = 0;
};

struct TObjectNode {
    String Name;
    String ClassName;
    int Line = 0;
    // Used to check indentation against the object's end and its children.
    size_t Column = 0;  // of the word object
    std::vector<TRawProperty> Properties;
    std::vector<std::unique_ptr<TObjectNode>> Children;
};

// The text of a failure that is no platform exception, while it is being handled.
String ForeignFailure() {
    // Rethrows the exception being handled so it can be classified. Called outside a handler, this
    // throw would end the program. bad_alloc is caught first so that it gets its own text instead
    // of what().
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& E) {
        return E.what();
    } catch (...) {
        return "unknown failure";
    }
}

// The deepest nesting of objects a form may have. Forms nest a few levels; a deeper file is
// refused before it is read further, so nothing that reads or frees a form goes deeper.
constexpr size_t MaxObjectDepth = 64;

// Reads the whole text into a tree of object nodes before anything is created.
class TParser {
  public:
    explicit TParser(const String& Text) : FLexer(Text) {}

    // The form's objects; any failure is an EFormFileError naming the line.
    std::unique_ptr<TObjectNode> ParseForm() {
        // Primes FToken with the first token; every parse step starts from the current token.
        try {
            Advance();
            return ParseObjects();
        } catch (const EFormFileError&) {
            throw;
        } catch (...) {
            Fail(ForeignFailure());
        }
    }

  private:
    // Reads the objects with a stack of the open ones, never by recursion, so a deep file
    // meets the depth limit instead of the end of the machine's stack.
    std::unique_ptr<TObjectNode> ParseObjects() {
        // The text must open with an object header; anything else fails at once.
        std::unique_ptr<TObjectNode> Root = ParseObjectHeader();
        std::vector<TObjectNode*> Open{Root.get()};
        while (!Open.empty()) {
            TObjectNode& Node = *Open.back();
            // The text ended with objects open. The object noted by indentation is named if there
            // is one; otherwise the innermost open object is named.
            if (FToken.Kind == ttEnd) {
                const TObjectNode& Unclosed = FMisindented ? *FMisindented : Node;
                throw EFormFileError("Line " + std::to_string(Unclosed.Line) + ": object " +
                                     Unclosed.Name + " has no end");
            }
            if (IsWord("end")) {
                // An end at another column than its object line marks that object as the likely
                // one without its end.
                NoteIndentation(Node, FToken.Column != Node.Column);
                Advance();
                Open.pop_back();
            } else if (IsWord("object")) {
                // Open counts the root too, so at most 64 objects can be open at once.
                if (Open.size() >= MaxObjectDepth)
                    Fail("objects nested deeper than " + std::to_string(MaxObjectDepth) +
                         " levels");
                Node.Children.push_back(ParseObjectHeader());
                // A child not indented past its parent marks the parent. Example: A at column 0, B
                // at 2 without its end, C at 2. C marks B, C's end closes C, A's end closes B, and
                // at the end of the file B is named rather than A.
                NoteIndentation(Node, Node.Children.back()->Column <= Node.Column);
                Open.push_back(Node.Children.back().get());
            } else {
                // Records the depth of the open objects for ParseCollection's depth limit.
                FOpenObjects = Open.size();
                ParseProperty(Node);
            }
        }
        // After the root's end, only the end of the text may follow.
        if (FToken.Kind != ttEnd)
            Fail("text after the end of the form");
        return Root;
    }

    [[noreturn]] void Fail(const String& What) const {
        throw EFormFileError("Line " + std::to_string(FToken.Line) + ": " + What);
    }
    void Advance() { FToken = FLexer.Next(); }
    // Keywords compare with SameText, so "OBJECT" and "End" also match.
    bool IsWord(const char* Word) const {
        return FToken.Kind == ttIdent && SameText(FToken.Text, Word);
    }
    void Expect(const char* Symbol) {
        if (FToken.Kind != ttSymbol || FToken.Text != Symbol)
            Fail(String("'") + Symbol + "' expected");
        Advance();
    }

    // "object Name: Class".
    std::unique_ptr<TObjectNode> ParseObjectHeader() {
        if (!IsWord("object"))
            Fail("'object' expected");
        auto Node = std::make_unique<TObjectNode>();
        Node->Line = FToken.Line;
        Node->Column = FToken.Column;
        Advance();
        if (FToken.Kind != ttIdent)
            Fail("a component name expected");
        Node->Name = FToken.Text;
        Advance();
        Expect(":");
        if (FToken.Kind != ttIdent)
            Fail("a class name expected");
        Node->ClassName = FToken.Text;
        Advance();
        return Node;
    }

    // "Name = value".
    void ParseProperty(TObjectNode& Node) { Node.Properties.push_back(ParsePropertyOf()); }

    TRawProperty ParsePropertyOf() {
        if (FToken.Kind != ttIdent)
            Fail("a property name expected");
        // Line is the line of the property's name. It is used in every error about this property.
        TRawProperty Property{FToken.Text, {}, FToken.Line};
        Advance();
        Expect("=");
        Property.Value = ParseValue();
        return Property;
    }

    // A form whose end is missing is read to the end of the file before that shows, and
    // the object still open then is seldom the one that lost its end. The indentation
    // tells which: the first object that holds one indented no deeper than itself, or
    // whose end stands at another column than its object line.
    void NoteIndentation(const TObjectNode& Node, bool Misindented) {
        // Only the first object noted is kept. Checks run in file order, so it is the earliest
        // misindented one.
        if (Misindented && FMisindented == nullptr)
            FMisindented = &Node;
    }

    TRawValue ParseValue() {
        TRawValue Value{};
        switch (FToken.Kind) {
            case ttIdent:
                Value = {TRawValue::rvIdent, FToken.Text, {}, {}};
                break;
            case ttString:
                Value = {TRawValue::rvString, FToken.Text, {}, {}};
                break;
            case ttNumber:
                Value = {TRawValue::rvNumber, FToken.Text, {}, {}};
                break;
            case ttSymbol:
                // Compound values consume their own closing symbol and return at once, skipping
                // the Advance below.
                if (FToken.Text == "[")
                    return ParseSet();
                if (FToken.Text == "(")
                    return ParseList();
                if (FToken.Text == "<")
                    return ParseCollection();
                // Fail throws, so control never falls into the next case.
                Fail("a value expected");
            case ttEnd:
                Fail("a value expected");
        }
        Advance();
        return Value;
    }

    TRawValue ParseSet() {
        TRawValue Value{TRawValue::rvSet, "", {}, {}};
        Advance();
        // "[]" gives an empty set. The end of the text inside brackets fails here because ttEnd is
        // no identifier.
        while (!(FToken.Kind == ttSymbol && FToken.Text == "]")) {
            if (FToken.Kind != ttIdent)
                Fail("a set member expected");
            Value.Items.push_back(FToken.Text);
            Advance();
            if (FToken.Kind == ttSymbol && FToken.Text == ",")
                Advance();
            else if (!(FToken.Kind == ttSymbol && FToken.Text == "]"))
                Fail("']' expected");
        }
        Advance();
        return Value;
    }

    // "<", items "item ... end", ">". Collections within items count toward the depth
    // limit with the objects that hold them.
    TRawValue ParseCollection() {
        TRawValue Value{TRawValue::rvCollection, "", {}, {}};
        // The count rises before the check. With 64 objects open, 64 + 1 exceeds the limit, so a
        // collection value fails there.
        if (FOpenObjects + ++FOpenCollections > MaxObjectDepth)
            Fail("objects nested deeper than " + std::to_string(MaxObjectDepth) + " levels");
        Advance();
        while (!(FToken.Kind == ttSymbol && FToken.Text == ">")) {
            if (!IsWord("item"))
                Fail("'item' or '>' expected");
            Advance();
            std::vector<TRawProperty>& Item = Value.Elements.emplace_back();
            // Every item needs its own end. The end-of-text check keeps this loop from spinning at
            // the end of the text.
            while (!IsWord("end")) {
                if (FToken.Kind == ttEnd)
                    Fail("an item has no end");
                Item.push_back(ParsePropertyOf());
            }
            Advance();
        }
        Advance();
        // Lowered on the way out so that sibling collections are not counted as nested ones.
        --FOpenCollections;
        return Value;
    }

    TRawValue ParseList() {
        TRawValue Value{TRawValue::rvList, "", {}, {}};
        Advance();
        while (!(FToken.Kind == ttSymbol && FToken.Text == ")")) {
            // Only strings may stand in a list. An unclosed list fails here at the end of the
            // text.
            if (FToken.Kind != ttString)
                Fail("a string expected in the list");
            Value.Items.push_back(FToken.Text);
            Advance();
        }
        Advance();
        return Value;
    }

    TLexer FLexer;
    TToken FToken;
    // Points into the tree that ParseObjects returns, and is only read while that tree lives.
    const TObjectNode* FMisindented = nullptr;  // the object that lost its end, by indentation
    size_t FOpenObjects = 0;      // objects open around the property being read
    size_t FOpenCollections = 0;  // collections open around the value being read
};

// A component reference that is set only after every object exists, so a reference may name a
// component written later in the file.
struct TFixup {
    // A component, or a collection item when the reference belongs to an item's property.
    TObject* Object;
    String Where;  // Component.Property, as errors name it
    const TPropertyInfo* Property;
    String Target;
    int Line;
};

class TFormReader {
  public:
    TComponent* Read(const TObjectNode& Root, TComponent* Owner, bool Designing) {
        // Whatever fails, the root goes, and with it everything made for the form.
        try {
            // Creation, reference resolution and EndLoading run in this order. EndLoading runs
            // only after every property and reference is set, in creation order, so parents come
            // before their children.
            Create(Root, Owner, nullptr, Designing);
            ResolveReferences(FRoot);
            for (size_t I = 0; I < FLoaded.size(); ++I) {
                // FLine and FWhat name the object whose EndLoading may fail.
                FLine = FLoadedLines[I];
                FWhat = FLoaded[I]->GetName() + ": ";
                FLoaded[I]->EndLoading();
            }
        } catch (const EFormFileError&) {
            // Deleting a null root, when the root's own creation failed, does nothing.
            delete FRoot;
            throw;
        } catch (const Exception& E) {
            delete FRoot;
            // A component's own error names it already (a dataset's does): name it once.
            bool Named = E.Message().compare(0, FWhat.size(), FWhat) == 0;
            throw EFormFileError("Line " + std::to_string(FLine) + ": " + (Named ? "" : FWhat) +
                                 E.Message());
        } catch (...) {
            // Any other failure (out of memory, say) is passed on as ours, the form freed.
            delete FRoot;
            throw EFormFileError("Line " + std::to_string(FLine) + ": " + FWhat +
                                 ForeignFailure());
        }
        return FRoot;
    }

  private:
    [[noreturn]] void Fail(int Line, const String& What) {
        throw EFormFileError("Line " + std::to_string(Line) + ": " + What);
    }

    void Create(const TObjectNode& Node, TComponent* Owner, TComponent* Enclosing, bool Designing) {
        // Set first so that any failure while making this object reports its line.
        FLine = Node.Line;
        const TClassInfo* Info = FindClassInfo(Node.ClassName);
        if (Info == nullptr)
            Fail(Node.Line, "unknown class " + Node.ClassName + " of " + Node.Name);
        if (!Info->CanCreate())
            Fail(Node.Line, "class " + Node.ClassName + " cannot be created");
        TComponent* Component = nullptr;
        // Only the root gets Owner. Every other component is made with the root as owner, so
        // deleting the root on failure takes them too.
        if (FRoot == nullptr) {
            // The root is designing before anything is made for it.
            Component = FRoot = Info->Create(Owner);
            if (Designing)
                FRoot->SetDesigning(true);
        } else {
            Component = Info->Create(FRoot);
        }
        // Recorded before any property is set. If a later step fails, nothing recorded gets
        // EndLoading and the whole root is deleted.
        FLoaded.push_back(Component);
        FLoadedLines.push_back(Node.Line);
        Component->BeginLoading();
        try {
            // A name that SetName rejects becomes a form error on the object's line.
            Component->SetName(Node.Name);
        } catch (const Exception& E) {
            Fail(Node.Line, E.Message());
        }
        auto* Control = dynamic_cast<TControl*>(Component);
        auto* Parent = dynamic_cast<TWinControl*>(Enclosing);
        // Only a control inside a windowed control gets a parent. It is set before the control's
        // properties, and children are made only after them.
        if (Control != nullptr && Parent != nullptr)
            Control->SetParent(Parent);
        // Properties are set in file order, each as it is met.
        for (const TRawProperty& Property : Node.Properties)
            SetProperty(Component, Component->GetName(), *Info, Property);
        for (const auto& Child : Node.Children)
            Create(*Child, Owner, Component, Designing);
    }

    // Sets the property of Object (named ObjectName in errors) to the value written.
    void SetProperty(TObject* Object, const String& ObjectName, const TClassInfo& Info,
                     const TRawProperty& Written) {
        // FLine follows each property so that a failure reading the value reports this line.
        const String& Name = Written.Name;
        const TRawValue& Raw = Written.Value;
        int Line = Written.Line;
        FLine = Line;
        const TPropertyInfo* Property = Info.FindProperty(Name);
        String Where = ObjectName + "." + Name;
        if (Property == nullptr)
            Fail(Line, Where + ": unknown property of " + Info.Name());
        // Wrong never returns because Fail throws, so each case's conversion only runs on the
        // right kind of value.
        auto Wrong = [&](const String& Wanted) { Fail(Line, Where + ": " + Wanted + " expected"); };
        TPropertyValue Value;
        const TTypeInfo& Type = Property->Type;
        switch (Type.Kind) {
            case tkInteger:
                if (Raw.Kind != TRawValue::rvNumber)
                    Wrong("a number");
                Value = ParseNumber(Raw.Text, Line, Where);
                break;
            case tkBoolean: {
                // A boolean reads through its type's names; ordinal 1 is true. A number such as 1
                // is refused.
                int Ordinal = Raw.Kind == TRawValue::rvIdent ? EnumFromText(Type, Raw.Text) : -1;
                if (Ordinal < 0)
                    Wrong("True or False");
                Value = Ordinal == 1;
                break;
            }
            case tkString:
                if (Raw.Kind != TRawValue::rvString)
                    Wrong("a string");
                Value = Raw.Text;
                break;
            case tkEnumeration: {
                if (Raw.Kind != TRawValue::rvIdent)
                    Wrong("a value of " + Type.Name);
                int Ordinal = EnumFromText(Type, Raw.Text);
                if (Ordinal < 0)
                    Fail(Line, Where + ": " + Raw.Text + " is not a value of " + Type.Name);
                Value = static_cast<int64_t>(Ordinal);
                break;
            }
            case tkSet:
                if (Raw.Kind != TRawValue::rvSet)
                    Wrong("a set");
                try {
                    Value = SetFromNames(Type, Raw.Items);
                } catch (const EConvertError& E) {
                    Fail(Line, Where + ": " + E.Message());
                }
                break;
            case tkClass:
                if (Raw.Kind != TRawValue::rvIdent)
                    Wrong("a component name");
                // nil in any letter case gives a null reference. Any other name is deferred as a
                // fixup and is not applied here.
                if (UpperCase(Raw.Text) != "NIL") {
                    FFixups.push_back({Object, Where, Property, Raw.Text, Line});
                    return;
                }
                Value = static_cast<TComponent*>(nullptr);
                break;
            case tkStrings:
                if (Raw.Kind != TRawValue::rvList)
                    Wrong("a list of strings");
                Value = Raw.Items;
                break;
            case tkCollection:
                if (Raw.Kind != TRawValue::rvCollection)
                    Wrong("a collection");
                // Collections are filled in place through the collection object, not set through
                // Apply.
                ReadCollection(Object, *Property, Raw, Where);
                return;
        }
        Apply(Object, *Property, Value, Line, Where);
    }

    // The collection's items are replaced by those written, each made by the collection
    // and given its properties.
    void ReadCollection(TObject* Object, const TPropertyInfo& Property, const TRawValue& Raw,
                        const String& Where) {
        // The item class comes from the property type's class name. Both that class and the
        // collection object must be found.
        TCollection* Items = ValueAsCollection(Property.Get(Object), Property.Name);
        const TClassInfo* ItemInfo = FindClassInfo(Property.Type.ClassName);
        if (Items == nullptr || ItemInfo == nullptr)
            Fail(FLine, Where + ": the collection cannot be read");
        // Cleared first, so the items written replace the existing ones instead of adding to them.
        Items->Clear();
        for (const std::vector<TRawProperty>& Written : Raw.Elements) {
            TCollectionItem* Item = Items->Add();
            // Items are named by index in errors, as in StatusBar1.Panels[0].
            String ItemName = Where + "[" + std::to_string(Item->GetIndex()) + "]";
            for (const TRawProperty& ItemProperty : Written)
                SetProperty(Item, ItemName, *ItemInfo, ItemProperty);
        }
    }

    void Apply(TObject* Object, const TPropertyInfo& Property, const TPropertyValue& Value,
               int Line, const String& Where) {
        try {
            // Any failure of the setter is reported with the line and the name Component.Property.
            Property.Set(Object, Value);
        } catch (const Exception& E) {
            Fail(Line, Where + ": " + E.Message());
        } catch (...) {
            Fail(Line, Where + ": " + ForeignFailure());
        }
    }

    int64_t ParseNumber(const String& Text, int Line, const String& Where) {
        try {
            size_t Used = 0;
            // Number tokens are never empty, so Text[0] exists. "$FF" reads as hex 255 and "-5" as
            // -5. A bare "$" or "-", or a value too large, throws and is reported as not a number.
            int64_t Number = Text[0] == '$' ? std::stoll(Text.substr(1), &Used, 16)
                                            : std::stoll(Text, &Used, 10);
            // The whole text must be used, so "16O" stops after two characters and fails.
            if (Used != Text.size() - (Text[0] == '$' ? 1 : 0))
                throw std::invalid_argument(Text);
            return Number;
        } catch (const std::exception&) {
            Fail(Line, Where + ": " + Text + " is not a number");
        }
    }

    void ResolveReferences(TComponent* Root) {
        for (const TFixup& Fixup : FFixups) {
            FLine = Fixup.Line;
            // The root is matched by its own name first, ignoring case; other names are searched
            // among the root's components.
            TComponent* Target = UpperCase(Root->GetName()) == UpperCase(Fixup.Target)
                                     ? Root
                                     : Root->FindComponent(Fixup.Target);
            if (Target == nullptr)
                Fail(Fixup.Line, Fixup.Where + ": unknown component " + Fixup.Target);
            // Applied like any other value, so a setter that rejects the target fails on the
            // reference's line.
            Apply(Fixup.Object, *Fixup.Property, Target, Fixup.Line, Fixup.Where);
        }
    }

    TComponent* FRoot = nullptr;
    // Every component made, in creation order; all are owned through the root. FLoadedLines holds
    // each one's object line at the same index.
    std::vector<TComponent*> FLoaded;
    std::vector<int> FLoadedLines;
    std::vector<TFixup> FFixups;
    int FLine = 0;
    String FWhat;  // the component being loaded, for errors of its own
};

}  // namespace

// The root is the outermost object; every other component is written inside its container's block.
String WriteFormText(const TComponent* Root) {
    std::ostringstream Out;
    WriteObject(Out, Root, Root, "");
    return Out.str();
}

TComponent* ReadFormText(const String& Text, TComponent* Owner, bool Designing) {
    // The whole text is parsed before anything is created, so a syntax error fails without any
    // component being made. The temporary parser's reference to Text stays valid for the whole
    // parse.
    std::unique_ptr<TObjectNode> Root = TParser(Text).ParseForm();
    return TFormReader().Read(*Root, Owner, Designing);
}

}  // namespace platform
