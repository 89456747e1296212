// Fields: the columns of a dataset, and the field type of a declared column type.
#include "platform/data/DB.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {


String FloatText(double Value) {
    char Buffer[40];
    std::snprintf(Buffer, sizeof Buffer, "%.15g", Value);
    return Buffer;
}

bool IsNumberText(const String& Text) {
    String Trimmed = Trim(Text);
    if (Trimmed.empty())
        return false;
    char* End = nullptr;
    std::strtod(Trimmed.c_str(), &End);
    return End == Trimmed.c_str() + Trimmed.size();
}

// A field's value as a number of type T; text is converted by Convert, and text that is no
// such number (What: "integer") fails with EDatabaseError naming the field.
template <typename T, typename TConvert>
T NumberOf(const TValue& Value, TConvert Convert, const char* What, const String& FieldName) {
    switch (Value.Kind) {
        case TValue::vkInteger:
            return static_cast<T>(Value.Integer);
        case TValue::vkFloat:
            return static_cast<T>(Value.Float);
        case TValue::vkNull:
            return 0;
        default:
            try {
                return Convert(Value.Text);
            } catch (const std::exception&) {
                throw EDatabaseError("'" + Value.Text + "' is not a valid " + What +
                                     " value for field '" + FieldName + "'");
            }
    }
}

}  // namespace

bool IsNumericFieldType(TFieldType Type) {
    switch (Type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftAutoInc:
            return true;
        default:
            return false;
    }
}

TFieldType FieldTypeOfDeclaration(const String& DeclaredType, bool AutoIncrement) {
    if (AutoIncrement)
        return ftAutoInc;
    // The type's name without a size, e.g. "VARCHAR" of "varchar(40)".
    String Name = UpperCase(Trim(DeclaredType.substr(0, DeclaredType.find('('))));
    static const std::pair<const char*, TFieldType> Types[] = {
        {"INTEGER", ftInteger},
        {"INT", ftInteger},
        {"BIGINT", ftInteger},
        {"SMALLINT", ftSmallint},
        {"WORD", ftWord},
        {"BOOLEAN", ftBoolean},
        {"BOOL", ftBoolean},
        {"REAL", ftFloat},
        {"FLOAT", ftFloat},
        {"DOUBLE", ftFloat},
        {"DOUBLE PRECISION", ftFloat},
        {"CURRENCY", ftCurrency},
        {"MONEY", ftCurrency},
        {"NUMERIC", ftBCD},
        {"DECIMAL", ftBCD},
        {"DATE", ftDate},
        {"TIME", ftTime},
        {"DATETIME", ftDateTime},
        {"TIMESTAMP", ftDateTime},
        {"VARCHAR", ftString},
        {"CHAR", ftString},
        {"CHARACTER", ftString},
        {"CHARACTER VARYING", ftString},
        {"TEXT", ftString},
        {"TIMESTAMP WITHOUT TIME ZONE", ftDateTime},
        {"TIMESTAMP WITH TIME ZONE", ftDateTime},
        {"TIME WITHOUT TIME ZONE", ftTime},
        {"TIME WITH TIME ZONE", ftTime},
        {"BPCHAR", ftString},
        {"INT2", ftSmallint},
        {"INT4", ftInteger},
        {"INT8", ftInteger},
        {"FLOAT4", ftFloat},
        {"FLOAT8", ftFloat},
        {"BYTEA", ftBlob},
        {"MEMO", ftMemo},
        {"CLOB", ftMemo},
        {"BLOB", ftBlob},
        {"GRAPHIC", ftGraphic},
        {"BYTES", ftBytes},
        {"VARBYTES", ftVarBytes},
    };
    for (const auto& [Declared, Type] : Types)
        if (Name == Declared)
            return Type;
    return ftUnknown;
}

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

TField::~TField() {
    Destroying();
    if (FDataSet != nullptr) {
        TDataSet* DataSet = FDataSet;
        std::erase(DataSet->FFields, this);
        FDataSet = nullptr;
        if (DataSet->GetActive())
            DataSet->NotifyLayoutChanged();
    }
}

TDataSet* TField::GetLookupDataSet() const {
    return FLookupDataSet;
}

void TField::SetLookupDataSet(TDataSet* Value) {
    FLookupDataSet = Value;
}

void TField::SetFieldName(const String& Value) {
    if (FDataSet != nullptr && FDataSet->GetActive())
        throw EDatabaseError(FDataSet->NamedMessage("Cannot rename a field of an open dataset"));
    FFieldName = Value;
}

void TField::SetDataType(TFieldType Value) {
    FDataType = Value;
}

void TField::SetFieldKind(TFieldKind Value) {
    FFieldKind = Value;
}

bool TField::CanEqualText(const String& Text) const {
    return !IsNumericFieldType(GetDataType()) || IsNumberText(Text);
}

bool TField::IsBlob() const {
    switch (FDataType) {
        case ftBlob:
        case ftMemo:
        case ftGraphic:
            return true;
        default:
            return false;
    }
}

int TField::GetIndex() const {
    return FDataSet == nullptr ? -1 : IndexOfItem(FDataSet->FFields, this);
}

void TField::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet)
        return;
    if ((FDataSet && FDataSet->GetActive()) || (Value && Value->GetActive()))
        throw EDatabaseError("Cannot add or remove a field of an open dataset");
    if (FDataSet)
        std::erase(FDataSet->FFields, this);
    FDataSet = Value;
    if (Value)
        Value->FFields.push_back(this);
}

TValue TField::GetValue() const {
    if (FDataSet == nullptr)
        return TValue::Null();
    switch (FFieldKind) {
        case fkData: {
            const TRow* Row = FDataSet->CurrentRow();
            if (Row == nullptr || FColumn < 0)
                return TValue::Null();
            return (*Row)[static_cast<size_t>(FColumn)];
        }
        case fkCalculated:
        case fkInternalCalc: {
            int Index = GetIndex();
            auto& Values = FDataSet->FCalcValues;
            return Index >= 0 && static_cast<size_t>(Index) < Values.size()
                       ? Values[static_cast<size_t>(Index)]
                       : TValue::Null();
        }
        case fkLookup:
            return FDataSet->LookupValue(this);
    }
    return TValue::Null();
}

String TField::GetAsString() const {
    TValue V = GetValue();
    switch (V.Kind) {
        case TValue::vkNull:
            return "";
        case TValue::vkInteger:
            if (FDataType == ftBoolean)
                return V.Integer != 0 ? "True" : "False";
            return std::to_string(V.Integer);
        case TValue::vkFloat:
            return FloatText(V.Float);
        default:
            if (FDataType == ftBoolean) {
                String Upper = UpperCase(V.Text);
                return (Upper == "T" || Upper == "TRUE" || Upper == "1") ? "True" : "False";
            }
            // A decimal that an engine gives as text ("12.2500") reads as the number it is.
            if (FDataType == ftFloat || FDataType == ftCurrency || FDataType == ftBCD)
                if (IsNumberText(V.Text))
                    return FloatText(std::strtod(V.Text.c_str(), nullptr));
            return ShownText(V);
    }
}

int64_t TField::GetAsInteger() const {
    return NumberOf<int64_t>(
        GetValue(), [](const String& Text) { return std::stoll(Text); }, "integer", FFieldName);
}

double TField::GetAsFloat() const {
    return NumberOf<double>(
        GetValue(), [](const String& Text) { return std::stod(Text); }, "floating point",
        FFieldName);
}

bool TField::GetAsBoolean() const {
    return GetAsString() == "True";
}

void TField::SetValue(const TValue& Value) {
    if (FDataSet == nullptr || !FDataSet->FCalculating ||
        (FFieldKind != fkCalculated && FFieldKind != fkInternalCalc))
        throw EDatabaseError("Field '" + FFieldName + "' cannot be modified");
    int Index = GetIndex();
    FDataSet->FCalcValues[static_cast<size_t>(Index)] = Value;
}

}  // namespace platform
