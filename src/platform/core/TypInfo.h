// Published properties: each component class lists its published properties in a class
// description (name, type, getter, setter), which form files and the designer use to read
// and write them. Classes are registered by name so that form files can make them.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Classes.h"

namespace platform {

enum TTypeKind : uint8_t {
    tkInteger,
    tkBoolean,
    tkString,
    tkEnumeration,  // Value: the ordinal
    tkSet,          // Value: the bits, bit n for ordinal n
    tkClass,        // Value: a component, referred to by name in form files
    tkStrings,      // Value: a list of strings
    tkCollection    // Value: a collection, whose items' published properties are its state
};

struct TTypeInfo {
    TTypeKind Kind;
    String Name;                    // "Integer", "TFilterKind", "TDataSource", ...
    std::vector<String> EnumNames;  // the values of an enumeration, or of a set's elements
    String ClassName;               // tkClass: the class a referenced component must be;
                                    // tkCollection: the class of the items
    // tkInteger: the values the property can hold; a value outside is refused when set.
    int64_t MinValue = std::numeric_limits<int32_t>::min();
    int64_t MaxValue = std::numeric_limits<int32_t>::max();
};

// A property's value: nothing, an integer (also enumerations and sets), a boolean, a text,
// a component (or null), a list of strings or a collection.
using TPropertyValue = std::variant<std::monostate, int64_t, bool, String, TComponent*,
                                    std::vector<String>, TCollection*>;

class TClassInfo;

struct TPropertyInfo {
    String Name;
    TTypeInfo Type;
    std::function<TPropertyValue(const TObject*)> Get;
    std::function<void(TObject*, const TPropertyValue&)> Set;
};

// A component class: its name, its parent class, how to make one, its own properties.
class TClassInfo {
public:
    TClassInfo(String Name, const TClassInfo* Parent,
               std::function<TComponent*(TComponent* Owner)> Create)
        : FName(std::move(Name)), FParent(Parent), FCreate(std::move(Create)) {}

    const String& Name() const { return FName; }
    const TClassInfo* Parent() const { return FParent; }
    bool CanCreate() const { return static_cast<bool>(FCreate); }
    TComponent* Create(TComponent* Owner) const;
    bool InheritsFrom(const TClassInfo* Other) const;
    // Every published property, the parent class's first.
    std::vector<const TPropertyInfo*> Properties() const;
    // The property named Name (letter case ignored), or null.
    const TPropertyInfo* FindProperty(const String& Name) const;
    void AddProperty(TPropertyInfo Info) { FProperties.push_back(std::move(Info)); }
    // Whether an object is of this class or of one derived from it.
    std::function<bool(const TObject*)> IsInstance;
    int Depth() const { return FParent == nullptr ? 0 : FParent->Depth() + 1; }

private:
    String FName;
    const TClassInfo* FParent;
    std::function<TComponent*(TComponent*)> FCreate;
    std::vector<TPropertyInfo> FProperties;
};

// The registry of classes, by name and by C++ type.
void RegisterClassInfo(const TClassInfo* Info, std::type_index Type);
const TClassInfo* FindClassInfo(const String& Name);
// Takes the class of a C++ type out of the registry: a library whose classes it registered
// does so when it is unloaded, so that no description refers to code that is gone.
// REQUIRES: no registered class derives from it.
void UnregisterClassInfo(std::type_index Type);
// The description of an object's class, or of its nearest registered ancestor's.
const TClassInfo* ClassInfoOf(const TObject* Object);
// Registers TComponent, the root of every described class. Each layer registers its own
// classes when the library is loaded, after those of the layers below; calling again
// does nothing.
void RegisterCoreClasses();

// Type descriptions for property tables. An integer property holds MinValue..MaxValue.
TTypeInfo IntegerType(const String& Name = "Integer",
                      int64_t MinValue = std::numeric_limits<int32_t>::min(),
                      int64_t MaxValue = std::numeric_limits<int32_t>::max());
TTypeInfo BooleanType();
TTypeInfo StringType();
TTypeInfo StringsType();
TTypeInfo EnumType(const String& Name, std::vector<String> Names);
TTypeInfo SetType(const String& Name, std::vector<String> ElementNames);
TTypeInfo ClassType(const String& ClassName);
// A collection property of type Name whose items are of the registered class ItemClassName
// (registered with no parent: TClassBuilder<TStatusPanel>("TStatusPanel", "", false)).
TTypeInfo CollectionType(const String& Name, const String& ItemClassName);

// Makes Dest's items copies of Source's: as many items, each given the published properties
// of the item at its place.
void AssignCollection(TCollection& Dest, const TCollection& Source);

// Builds the description of class T, derived from the registered class of Base:
//   TClassBuilder<TTable>("TTable", "TDBDataSet")
//       .Property("TableName", StringType(), &TTable::GetTableName, &TTable::SetTableName);
// Getters and setters may use enumerations, TSet, integers, bool, String, TStrings*,
// pointers to components and collections. A list of strings or a collection has a getter
// only (setter nullptr): it is set through the object the getter gives.
template <typename T>
class TClassBuilder {
public:
    TClassBuilder(const String& Name, const String& Parent, bool Creatable = true);
    ~TClassBuilder();

    template <typename Getter, typename Setter>
    TClassBuilder& Property(const String& Name, TTypeInfo Type, Getter Get, Setter Set);

private:
    std::unique_ptr<TClassInfo> FInfo;
};

// ---- Enumerations and sets as text ----
// The one spelling of their values that form files and the designer share: a value by its
// name, a set as its members' names in brackets. Names are matched ignoring letter case.

// The names of a type's values: the enumeration's, or False and True for a boolean.
std::vector<String> EnumValueNames(const TTypeInfo& Type);
// The name of an ordinal of an enumeration or boolean; its number when it has no name.
String EnumToText(const TTypeInfo& Type, int64_t Ordinal);
// The ordinal of the value named Name (blanks around it ignored), or -1 when there is none.
int EnumFromText(const TTypeInfo& Type, const String& Name);
// A set's members in ordinal order, joined by Separator, in brackets: "[fsBold, fsItalic]".
String SetToText(const TTypeInfo& Type, int64_t Bits, const String& Separator = ", ");
// The bits of the set whose members are named; fails with EConvertError naming the first
// name that is no member of the set's type.
int64_t SetFromNames(const TTypeInfo& Type, const std::vector<String>& Members);
// The bits of a set written as SetToText writes it (any separator of commas and blanks);
// fails with EConvertError when the text is no such set.
int64_t SetFromText(const TTypeInfo& Type, const String& Text);

// Fails with EConvertError when Value is outside the range of Type, the type of the integer
// property named Property.
void CheckIntegerRange(const String& Property, const TTypeInfo& Type, int64_t Value);

// A value of a property in the form the property takes it; fails with EConvertError when
// the value is of another kind.
int64_t ValueAsInteger(const TPropertyValue& Value, const String& Property);
bool ValueAsBoolean(const TPropertyValue& Value, const String& Property);
String ValueAsString(const TPropertyValue& Value, const String& Property);
TComponent* ValueAsComponent(const TPropertyValue& Value, const String& Property);
std::vector<String> ValueAsStrings(const TPropertyValue& Value, const String& Property);
TCollection* ValueAsCollection(const TPropertyValue& Value, const String& Property);

namespace detail {

template <typename V>
TPropertyValue ToPropertyValue(const V& Value) {
    using D = std::decay_t<V>;
    if constexpr (std::is_same_v<D, bool>) {
        return Value;
    } else if constexpr (std::is_same_v<D, String>) {
        return Value;
    } else if constexpr (std::is_enum_v<D> || std::is_integral_v<D>) {
        return static_cast<int64_t>(Value);
    } else if constexpr (std::is_pointer_v<D> &&
                         std::is_base_of_v<TStrings, std::remove_pointer_t<D>>) {
        std::vector<String> Lines;
        if (Value)
            for (int I = 0; I < Value->Count(); ++I) Lines.push_back(Value->Get(I));
        return Lines;
    } else if constexpr (std::is_pointer_v<D> &&
                         std::is_base_of_v<TCollection, std::remove_pointer_t<D>>) {
        return static_cast<TCollection*>(Value);
    } else if constexpr (std::is_pointer_v<D>) {
        return static_cast<TComponent*>(Value);
    } else {
        return static_cast<int64_t>(Value.Bits());  // a TSet
    }
}

template <typename T, typename C, typename V>
void SetFromPropertyValue(T* Object, void (C::*Setter)(V), const TPropertyValue& Value,
                          const String& Name) {
    using D = std::decay_t<V>;
    if constexpr (std::is_same_v<D, bool>) {
        (Object->*Setter)(ValueAsBoolean(Value, Name));
    } else if constexpr (std::is_same_v<D, String>) {
        (Object->*Setter)(ValueAsString(Value, Name));
    } else if constexpr (std::is_integral_v<D>) {
        int64_t Number = ValueAsInteger(Value, Name);
        if (!std::in_range<D>(Number))
            throw EConvertError("Invalid value for property " + Name + ": " +
                                std::to_string(Number) + " is out of range");
        (Object->*Setter)(static_cast<D>(Number));
    } else if constexpr (std::is_enum_v<D>) {
        (Object->*Setter)(static_cast<D>(ValueAsInteger(Value, Name)));
    } else if constexpr (std::is_pointer_v<D>) {
        using Target = std::remove_const_t<std::remove_pointer_t<D>>;
        TComponent* Component = ValueAsComponent(Value, Name);
        auto* Typed = dynamic_cast<Target*>(Component);
        if (Component != nullptr && Typed == nullptr)
            throw EConvertError("Invalid value for property " + Name + ": a " +
                                Component->ClassName() + " is not of the property's class");
        (Object->*Setter)(Typed);
    } else {
        using Storage = decltype(D().Bits());
        (Object->*Setter)(D::FromBits(static_cast<Storage>(ValueAsInteger(Value, Name))));
    }
}

}  // namespace detail

template <typename T>
TClassBuilder<T>::TClassBuilder(const String& Name, const String& Parent, bool Creatable) {
    const TClassInfo* ParentInfo = Parent.empty() ? nullptr : FindClassInfo(Parent);
    if (!Parent.empty() && ParentInfo == nullptr)
        throw EAssertionFailed("Class " + Name + " registered before its parent " + Parent);
    std::function<TComponent*(TComponent*)> Create;
    if constexpr (std::is_constructible_v<T, TComponent*>)
        if (Creatable) Create = [](TComponent* Owner) -> TComponent* { return new T(Owner); };
    FInfo = std::make_unique<TClassInfo>(Name, ParentInfo, Create);
    FInfo->IsInstance = [](const TObject* Object) {
        return dynamic_cast<const T*>(Object) != nullptr;
    };
}

template <typename T>
TClassBuilder<T>::~TClassBuilder() {
    RegisterClassInfo(FInfo.release(), std::type_index(typeid(T)));
}

template <typename T>
template <typename Getter, typename Setter>
TClassBuilder<T>& TClassBuilder<T>::Property(const String& Name, TTypeInfo Type, Getter Get,
                                             Setter Set) {
    TPropertyInfo Info{Name, std::move(Type), nullptr, nullptr};
    Info.Get = [Get](const TObject* Object) {
        return detail::ToPropertyValue((static_cast<const T*>(Object)->*Get)());
    };
    using Got = decltype((std::declval<const T*>()->*Get)());
    if constexpr (std::is_same_v<Setter, std::nullptr_t> &&
                  std::is_base_of_v<TCollection, std::remove_pointer_t<Got>>) {
        // A collection takes copies of another's items.
        Info.Set = [Get, Name](TObject* Object, const TPropertyValue& Value) {
            TCollection* Source = ValueAsCollection(Value, Name);
            if (Source == nullptr)
                throw EConvertError("Invalid value for property " + Name + ": no collection");
            AssignCollection(*(static_cast<T*>(Object)->*Get)(), *Source);
        };
    } else if constexpr (std::is_same_v<Setter, std::nullptr_t>) {
        // A list of strings is set through the list the getter gives.
        Info.Set = [Get, Name](TObject* Object, const TPropertyValue& Value) {
            TStrings* Lines = (static_cast<T*>(Object)->*Get)();
            Lines->BeginUpdate();
            Lines->Clear();
            for (const String& Line : ValueAsStrings(Value, Name)) Lines->Add(Line);
            Lines->EndUpdate();
        };
    } else {
        Info.Set = [Set, Name, Type = Info.Type](TObject* Object, const TPropertyValue& Value) {
            if (Type.Kind == tkInteger)
                CheckIntegerRange(Name, Type, ValueAsInteger(Value, Name));
            detail::SetFromPropertyValue(static_cast<T*>(Object), Set, Value, Name);
        };
    }
    FInfo->AddProperty(std::move(Info));
    return *this;
}

}  // namespace platform
