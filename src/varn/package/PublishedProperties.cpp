// The property tables of the five components: every published property with its type, getter
// and setter, so that form files and the designer can store and set them. The tables are
// registered when libvarnrt.so is loaded and taken out again when it is unloaded.
#include <typeindex>

#include "platform/core/TypInfo.h"
#include "varn/fieldcombo/DBFieldComboBox.h"
#include "varn/filtergrid/DBFilterGrid.h"
#include "varn/locateedit/DBLocateEdit.h"
#include "varn/sortcombo/DBSortComboBox.h"
#include "varn/titlesort/DBGridTitleSort.h"

namespace varn {

namespace {

using platform::BooleanType;
using platform::ClassType;
using platform::EnumType;
using platform::IntegerType;
using platform::SetType;
using platform::StringType;
using platform::TClassBuilder;

// Value names in ordinal order.

platform::TTypeInfo FilterKindType() {
    // The two names give fkSimple ordinal 0 and fkSQL ordinal 1; ApplicableOperators narrows the
    // operators to the simple set only for fkSimple.
    return EnumType("TFilterKind", {"fkSimple", "fkSQL"});
}

platform::TTypeInfo FilterOperatorIndexType() {
    // The eleven names follow the operator index from foiLess to foiIsNotNull, the same order as
    // the operator name tables, so a stored foiStartingWith is ordinal 6, the seventh entry, which
    // OperatorIndexTOSQLOperator turns into STARTING WITH.
    return EnumType(
        "TFilterOperatorIndex",
        {"foiLess", "foiLessOrEqual", "foiEqual", "foiLargerOrEqual", "foiLarger", "foiNotEqual",
         "foiStartingWith", "foiContaining", "foiLike", "foiIsNull", "foiIsNotNull"});
}

platform::TTypeInfo FilterGridOptionsType() {
    // Seven member names of the grid's option set; each keeps its place here as its ordinal, so
    // fgoCaseSensitive is 0 and fgoStrictOperators is 6.
    return SetType("TFilterGridOptions",
                   {"fgoCaseSensitive", "fgoCaseSensitiveContaining", "fgoCorrect",
                    "fgoCorrectTranslateWildcards", "fgoExceptions", "fgoNonTableValueList",
                    "fgoStrictOperators"});
}

platform::TTypeInfo ColorType() {
    // No value names are given, so a colour is stored and set as a plain integer.
    return IntegerType("TColor");
}

platform::TTypeInfo FontStylesType() {
    // Four style members, fsBold at ordinal 0 to fsStrikeOut at 3; ClickedTitleFontStyle may hold
    // any subset of them.
    return SetType("TFontStyles", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
}

platform::TTypeInfo AutoRegisterMethodType() {
    return EnumType("TDBGridAutoRegisterMethod", {"arNone", "arForm"});
}

// Three members, one for each modifier key named; the set may hold none, one or several of them.
platform::TTypeInfo MulticolumnSortMethodsType() {
    return SetType("TDBGridMulticolumnSortMethods", {"mcsShift", "mcsAlt", "mcsCtrl"});
}

platform::TTypeInfo AutoLocateType() {
    // The names follow TAutoLocate in DBLocateEdit.h: alNone 0, alReturnKey 1, alOnChange 2, the
    // last being the edit's default.
    return EnumType("TAutoLocate", {"alNone", "alReturnKey", "alOnChange"});
}

platform::TTypeInfo LocateOptionsType() {
    // The edit's default value holds both members, loCaseInsensitive and loPartialKey.
    return SetType("TLocateOptions", {"loCaseInsensitive", "loPartialKey"});
}

platform::TTypeInfo FieldKindsType() {
    // FieldKinds of the field combo box stores a subset of these four kinds, each at its listed
    // ordinal.
    return SetType("TFieldKinds", {"fkData", "fkCalculated", "fkLookup", "fkInternalCalc"});
}

void RegisterFilterGrid() {
    using T = TDBFilterGrid;
    // The builder names the class and its parent class, and each chained Property call adds one
    // entry with its type, getter and setter; the destructor below takes the table out again by
    // the typeid of T.
    TClassBuilder<T>("TDBFilterGrid", "TStringGrid")
        .Property("DataSource", ClassType("TDataSource"), &T::GetDataSource, &T::SetDataSource)
        .Property("FilterKind", FilterKindType(), &T::GetFilterKind, &T::SetFilterKind)
        .Property("FilterMaxDropDownCount", IntegerType(), &T::GetFilterMaxDropDownCount,
                  &T::SetFilterMaxDropDownCount)
        .Property("DefaultOperator", FilterOperatorIndexType(), &T::GetDefaultOperator,
                  &T::SetDefaultOperator)
        .Property("Wildcards", StringType(), &T::GetWildcards, &T::SetWildcards)
        .Property("TargetWildcards", StringType(), &T::GetTargetWildcards, &T::SetTargetWildcards)
        .Property("FilterGridOptions", FilterGridOptionsType(), &T::GetFilterGridOptions,
                  &T::SetFilterGridOptions);
}

// In the order the properties are published.
void RegisterTitleSort() {
    using T = TDBGridTitleSort;
    // Thirteen entries; TComponent is the only parent named in this file that is not TStringGrid,
    // TComboBox or TEdit.
    TClassBuilder<T>("TDBGridTitleSort", "TComponent")
        .Property("AutoRegister", AutoRegisterMethodType(), &T::GetAutoRegister,
                  &T::SetAutoRegister)
        .Property("AutoUpdate", BooleanType(), &T::GetAutoUpdate, &T::SetAutoUpdate)
        .Property("ClickedTitleColor", ColorType(), &T::GetClickedTitleColor,
                  &T::SetClickedTitleColor)
        .Property("ClickedTitleFontColor", ColorType(), &T::GetClickedTitleFontColor,
                  &T::SetClickedTitleFontColor)
        .Property("ClickedTitleFontStyle", FontStylesType(), &T::GetClickedTitleFontStyle,
                  &T::SetClickedTitleFontStyle)
        .Property("ClickedTitleMask", StringType(), &T::GetClickedTitleMask,
                  &T::SetClickedTitleMask)
        .Property("UseClickedTitleColor", BooleanType(), &T::GetUseClickedTitleColor,
                  &T::SetUseClickedTitleColor)
        .Property("UseClickedTitleFontColor", BooleanType(), &T::GetUseClickedTitleFontColor,
                  &T::SetUseClickedTitleFontColor)
        .Property("UseClickedTitleFontStyle", BooleanType(), &T::GetUseClickedTitleFontStyle,
                  &T::SetUseClickedTitleFontStyle)
        .Property("StrictLocalIndexing", BooleanType(), &T::GetStrictLocalIndexing,
                  &T::SetStrictLocalIndexing)
        .Property("StrictServerIndexing", BooleanType(), &T::GetStrictServerIndexing,
                  &T::SetStrictServerIndexing)
        .Property("UnSort", BooleanType(), &T::GetUnSort, &T::SetUnSort)
        .Property("MultiColumnSort", MulticolumnSortMethodsType(), &T::GetMultiColumnSort,
                  &T::SetMultiColumnSort);
}

void RegisterSortComboBox() {
    using T = TDBSortComboBox;
    // Four entries; AutoUpdate, DataSource and StrictServerIndexing share their names with other
    // components' properties, but each is bound through T to this class's own getter and setter.
    TClassBuilder<T>("TDBSortComboBox", "TComboBox")
        .Property("AutoUpdate", BooleanType(), &T::GetAutoUpdate, &T::SetAutoUpdate)
        .Property("DataSource", ClassType("TDataSource"), &T::GetDataSource, &T::SetDataSource)
        .Property("ReopenAfterError", BooleanType(), &T::GetReopenAfterError,
                  &T::SetReopenAfterError)
        .Property("StrictServerIndexing", BooleanType(), &T::GetStrictServerIndexing,
                  &T::SetStrictServerIndexing);
}

void RegisterLocateEdit() {
    using T = TDBLocateEdit;
    // Five entries. While a form loads, the DataField, DataSource and AutoUpdate setters leave the
    // text alone, because InternalUpdateText and SetAutoUpdate check csLoading; AutoLocate and
    // LocateOptions are stored as given.
    TClassBuilder<T>("TDBLocateEdit", "TEdit")
        .Property("AutoLocate", AutoLocateType(), &T::GetAutoLocate, &T::SetAutoLocate)
        .Property("AutoUpdate", BooleanType(), &T::GetAutoUpdate, &T::SetAutoUpdate)
        .Property("DataField", StringType(), &T::GetDataField, &T::SetDataField)
        .Property("DataSource", ClassType("TDataSource"), &T::GetDataSource, &T::SetDataSource)
        .Property("LocateOptions", LocateOptionsType(), &T::GetLocateOptions, &T::SetLocateOptions);
}

void RegisterFieldComboBox() {
    using T = TDBFieldComboBox;
    // RelatedComponent accepts any TComponent, so its type names that base class rather than one
    // particular component.
    TClassBuilder<T>("TDBFieldComboBox", "TComboBox")
        .Property("DataSource", ClassType("TDataSource"), &T::GetDataSource, &T::SetDataSource)
        .Property("FieldKinds", FieldKindsType(), &T::GetFieldKinds, &T::SetFieldKinds)
        .Property("RelatedComponent", ClassType("TComponent"), &T::GetRelatedComponent,
                  &T::SetRelatedComponent);
}

// Registers the tables for as long as the library is loaded. Events are code, not settings:
// they have no place in a table.
class TPublishedProperties {
  public:
    // Runs when the library's static objects are constructed, registering the five tables in a
    // fixed order, the filter grid first.
    TPublishedProperties() {
        RegisterFilterGrid();
        RegisterTitleSort();
        RegisterSortComboBox();
        RegisterLocateEdit();
        RegisterFieldComboBox();
    }
    ~TPublishedProperties() {
        // Removes the tables in the reverse of the constructor's order, keyed by the same types
        // the builders used.
        platform::UnregisterClassInfo(typeid(TDBFieldComboBox));
        platform::UnregisterClassInfo(typeid(TDBLocateEdit));
        platform::UnregisterClassInfo(typeid(TDBSortComboBox));
        platform::UnregisterClassInfo(typeid(TDBGridTitleSort));
        platform::UnregisterClassInfo(typeid(TDBFilterGrid));
    }
    // Copying is forbidden: a copy's destructor would unregister the five classes a second time.
    TPublishedProperties(const TPublishedProperties&) = delete;
    TPublishedProperties& operator=(const TPublishedProperties&) = delete;
};

// The one instance; as a namespace-scope object it is constructed at load and destroyed at unload,
// which ties the tables' lifetime to the library's.
const TPublishedProperties PublishedProperties;

}  // namespace

}  // namespace varn
