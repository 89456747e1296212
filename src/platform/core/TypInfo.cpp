// The class registry and property values.
#include "platform/core/TypInfo.h"

#include <algorithm>

namespace platform {

namespace {

// ByName owns each description, and ByType points at the same objects without owning them.
// RegisterClassInfo and UnregisterClassInfo change both maps together.
struct TRegistry {
    std::map<String, std::unique_ptr<const TClassInfo>> ByName;  // upper-cased names
    std::map<std::type_index, const TClassInfo*> ByType;
};

// This is a function-local static, so it exists on first use, even when registration runs during
// static initialization, as with CoreClassesRegistered.
TRegistry& Registry() {
    static TRegistry Instance;
    return Instance;
}

const char* KindName(const TPropertyValue& Value) {
    // The cases follow the order of the TPropertyValue alternatives: monostate, int64_t, bool,
    // String, TComponent*, vector of String, TCollection*. Reordering the variant means reordering
    // these cases.
    switch (Value.index()) {
        case 0:
            return "nothing";
        case 1:
            return "a number";
        case 2:
            return "a boolean";
        case 3:
            return "a string";
        case 4:
            return "a component";
        case 5:
            return "a list of strings";
        default:
            return "a collection";
    }
}

EConvertError WrongKind(const TPropertyValue& Value, const String& Property, const char* Wanted) {
    return EConvertError("Invalid value for property " + Property + ": " + KindName(Value) +
                         " where " + Wanted + " is expected");
}

}  // namespace

TComponent* TClassInfo::Create(TComponent* Owner) const {
    // This is a class built without a factory: one registered as not creatable, or whose T has no
    // constructor taking an owner.
    if (!FCreate)
        throw EConvertError("Class " + FName + " cannot be created");
    return FCreate(Owner);
}

bool TClassInfo::InheritsFrom(const TClassInfo* Other) const {
    // The walk starts at this class itself, so a class inherits from itself.
    for (const TClassInfo* C = this; C != nullptr; C = C->FParent)
        if (C == Other)
            return true;
    return false;
}

std::vector<const TPropertyInfo*> TClassInfo::Properties() const {
    std::vector<const TPropertyInfo*> Result;
    // The ancestors' list is built first, so inherited properties keep their order. An overriding
    // property takes its parent's slot instead of being appended. Example: parent [Name, Tag] and
    // child [Tag, Caption] give [Name, the child's Tag, Caption].
    if (FParent != nullptr)
        Result = FParent->Properties();
    // A property of the class takes the place of its parent's of the same name.
    for (const TPropertyInfo& P : FProperties) {
        auto Inherited = std::find_if(Result.begin(), Result.end(), [&](const TPropertyInfo* Q) {
            return SameText(Q->Name, P.Name);
        });
        if (Inherited != Result.end())
            *Inherited = &P;
        else
            Result.push_back(&P);
    }
    return Result;
}

const TPropertyInfo* TClassInfo::FindProperty(const String& Name) const {
    // The class's own properties are searched before its parent's, so an override is found first,
    // as in Properties.
    for (const TClassInfo* C = this; C != nullptr; C = C->FParent)
        for (const TPropertyInfo& P : C->FProperties)
            if (SameText(P.Name, Name))
                return &P;
    return nullptr;
}

void RegisterClassInfo(const TClassInfo* Info, std::type_index Type) {
    TRegistry& R = Registry();
    // The map takes ownership of Info, and the upper-cased key makes FindClassInfo ignore letter
    // case.
    R.ByName[UpperCase(Info->Name())].reset(Info);
    R.ByType[Type] = Info;
}

void UnregisterClassInfo(std::type_index Type) {
    TRegistry& R = Registry();
    auto It = R.ByType.find(Type);
    if (It == R.ByType.end())
        return;
    // The key is copied before the erasures, because erasing from ByName destroys the description
    // that It->second points to.
    String Key = UpperCase(It->second->Name());
    R.ByType.erase(It);
    R.ByName.erase(Key);
}

const TClassInfo* FindClassInfo(const String& Name) {
    auto It = Registry().ByName.find(UpperCase(Name));
    return It == Registry().ByName.end() ? nullptr : It->second.get();
}

const TClassInfo* ClassInfoOf(const TObject* Object) {
    if (Object == nullptr)
        return nullptr;
    // typeid of the dereferenced polymorphic object gives its dynamic type, so a registered class
    // finds its own description directly.
    auto It = Registry().ByType.find(std::type_index(typeid(*Object)));
    if (It != Registry().ByType.end())
        return It->second;
    // A class of the application's own, derived from a registered one, is described as
    // its nearest registered ancestor: try the registered classes from the most derived.
    const TClassInfo* Best = nullptr;
    for (const auto& Entry : Registry().ByType) {
        const TClassInfo* Info = Entry.second;
        // Depth counts parents, so the deepest match is the nearest registered ancestor. Example:
        // for a class derived from a registered TTable, TComponent at depth 0 and TTable both
        // match, and TTable wins. On equal depth the earlier entry in map order stays, since the
        // comparison is strict.
        if (Info->IsInstance(Object) && (Best == nullptr || Info->Depth() > Best->Depth()))
            Best = Info;
    }
    return Best;
}

void RegisterCoreClasses() {
    static bool Registered = false;
    if (Registered)
        return;
    Registered = true;
    // The temporary builder is destroyed at the end of this statement, and its destructor is what
    // registers the class.
    TClassBuilder<TComponent>("TComponent", "");
}

// Every layer registers its classes when the library is loaded, before any program code runs.
const bool CoreClassesRegistered = (RegisterCoreClasses(), true);

TTypeInfo IntegerType(const String& Name, int64_t MinValue, int64_t MaxValue) {
    // Members are filled in declaration order: Kind, Name, EnumNames, ClassName, MinValue,
    // MaxValue. The other factories keep the int32 default range.
    return {tkInteger, Name, {}, {}, MinValue, MaxValue};
}
TTypeInfo BooleanType() {
    return {tkBoolean, "Boolean", {}, {}};
}
TTypeInfo StringType() {
    return {tkString, "String", {}, {}};
}
TTypeInfo StringsType() {
    return {tkStrings, "TStrings", {}, {}};
}
TTypeInfo EnumType(const String& Name, std::vector<String> Names) {
    return {tkEnumeration, Name, std::move(Names), {}};
}
TTypeInfo SetType(const String& Name, std::vector<String> ElementNames) {
    return {tkSet, Name, std::move(ElementNames), {}};
}
TTypeInfo ClassType(const String& ClassName) {
    return {tkClass, ClassName, {}, ClassName};
}
TTypeInfo CollectionType(const String& Name, const String& ItemClassName) {
    return {tkCollection, Name, {}, ItemClassName};
}

void AssignCollection(TCollection& Dest, const TCollection& Source) {
    // Without this check, Dest.Clear() would empty Source before anything was copied.
    if (&Dest == &Source)
        return;
    WithUpdatesHeld(Dest, [&] {
        Dest.Clear();
        for (int I = 0; I < Source.Count(); ++I) {
            const TCollectionItem* From = Source.Items(I);
            TCollectionItem* To = Dest.Add();
            // The copied properties are those of the source item's class, and the new item must be
            // an instance of it. On a mismatch EConvertError is thrown, and the items added before
            // it stay in Dest.
            const TClassInfo* Info = ClassInfoOf(From);
            if (Info == nullptr || !Info->IsInstance(To))
                throw EConvertError("Cannot assign a " + From->ClassName() + " to a " +
                                    To->ClassName());
            // Each value goes through From's getter and To's setter, so the setter's range and
            // kind checks apply.
            for (const TPropertyInfo* Property : Info->Properties())
                Property->Set(To, Property->Get(From));
        }
    });
}

std::vector<String> EnumValueNames(const TTypeInfo& Type) {
    // A boolean has no EnumNames, so False and True stand for ordinals 0 and 1.
    return Type.Kind == tkBoolean ? std::vector<String>{"False", "True"} : Type.EnumNames;
}

String EnumToText(const TTypeInfo& Type, int64_t Ordinal) {
    std::vector<String> Names = EnumValueNames(Type);
    // An ordinal with no name, such as 7 in a type of three names, gives the text "7".
    return Ordinal >= 0 && Ordinal < static_cast<int64_t>(Names.size())
               ? Names[static_cast<size_t>(Ordinal)]
               : std::to_string(Ordinal);
}

int EnumFromText(const TTypeInfo& Type, const String& Name) {
    std::vector<String> Names = EnumValueNames(Type);
    // The name is trimmed and compared ignoring case, so " FSBOLD " matches fsBold.
    String Wanted = Trim(Name);
    for (size_t I = 0; I < Names.size(); ++I)
        if (SameText(Names[I], Wanted))
            return static_cast<int>(I);
    return -1;
}

String SetToText(const TTypeInfo& Type, int64_t Bits, const String& Separator) {
    String Members;
    // At most 64 bits fit in the storage. Example: Bits 5 (binary 101) over fsBold, fsItalic,
    // fsUnderline gives "[fsBold, fsUnderline]".
    for (size_t I = 0; I < Type.EnumNames.size() && I < 64; ++I)
        if ((static_cast<uint64_t>(Bits) >> I & 1) != 0)
            Members += (Members.empty() ? "" : Separator) + Type.EnumNames[I];
    return "[" + Members + "]";
}

int64_t SetFromNames(const TTypeInfo& Type, const std::vector<String>& Members) {
    uint64_t Bits = 0;
    for (const String& Member : Members) {
        int Ordinal = EnumFromText(Type, Member);
        // Ordinals of 64 or more cannot be stored, so they fail like unknown names. A repeated
        // name just sets the same bit again.
        if (Ordinal < 0 || Ordinal >= 64)
            throw EConvertError(Trim(Member) + " is not a member of " + Type.Name);
        Bits |= uint64_t{1} << Ordinal;
    }
    return static_cast<int64_t>(Bits);
}

int64_t SetFromText(const TTypeInfo& Type, const String& Text) {
    String Set = Trim(Text);
    // The shortest accepted text is "[]".
    if (Set.size() < 2 || Set.front() != '[' || Set.back() != ']')
        throw EConvertError("'" + Text + "' is not a set of " + Type.Name);
    String Inside = Trim(Set.substr(1, Set.size() - 2));
    // Empty brackets give 0. Otherwise the members are split on commas and each is trimmed in
    // EnumFromText, so "[ a , b ]" reads like "[a,b]". An empty member, as in "[a,,b]", fails.
    return SetFromNames(Type, Inside.empty() ? std::vector<String>{} : SplitList(Inside, ','));
}

void CheckIntegerRange(const String& Property, const TTypeInfo& Type, int64_t Value) {
    // Both bounds are inclusive: MinValue and MaxValue themselves are accepted.
    if (Value < Type.MinValue || Value > Type.MaxValue)
        throw EConvertError("Invalid value for property " + Property + ": " +
                            std::to_string(Value) + " is not within " +
                            std::to_string(Type.MinValue) + ".." + std::to_string(Type.MaxValue));
}

int64_t ValueAsInteger(const TPropertyValue& Value, const String& Property) {
    if (auto* V = std::get_if<int64_t>(&Value))
        return *V;
    throw WrongKind(Value, Property, "a number");
}

bool ValueAsBoolean(const TPropertyValue& Value, const String& Property) {
    if (auto* V = std::get_if<bool>(&Value))
        return *V;
    throw WrongKind(Value, Property, "a boolean");
}

String ValueAsString(const TPropertyValue& Value, const String& Property) {
    if (auto* V = std::get_if<String>(&Value))
        return *V;
    throw WrongKind(Value, Property, "a string");
}

TComponent* ValueAsComponent(const TPropertyValue& Value, const String& Property) {
    if (auto* V = std::get_if<TComponent*>(&Value))
        return *V;
    // An empty value counts as a null component, so a reference can be cleared. The other
    // conversions refuse an empty value.
    if (std::holds_alternative<std::monostate>(Value))
        return nullptr;
    throw WrongKind(Value, Property, "a component");
}

std::vector<String> ValueAsStrings(const TPropertyValue& Value, const String& Property) {
    if (auto* V = std::get_if<std::vector<String>>(&Value))
        return *V;
    throw WrongKind(Value, Property, "a list of strings");
}

TCollection* ValueAsCollection(const TPropertyValue& Value, const String& Property) {
    if (auto* V = std::get_if<TCollection*>(&Value))
        return *V;
    throw WrongKind(Value, Property, "a collection");
}

}  // namespace platform
