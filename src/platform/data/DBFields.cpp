// Fields: the columns of a dataset, and the field type of a declared column type.
#include "platform/data/DB.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {


// As printf's "%.15g" writes it.
String FloatText(double Value) {
    // to_chars in general form with precision 15 rounds to 15 significant digits and drops
    // trailing zeros, e.g. 2.50 gives 2.5 and 1e20 gives 1e+20.
    char Buffer[40];
    return String(Buffer,
                  std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::general,
                                15)
                      .ptr);
}

// The shortest text that reads back as exactly this double: a decimal an engine holds in
// binary (SQLite's REAL) written back from its text stays the value it was.
String ExactFloatText(double Value) {
    // Without a format or precision, to_chars writes the shortest round-tripping form: 0.1 + 0.2
    // comes out as 0.30000000000000004, where FloatText gives 0.3. The 40 bytes hold the longest
    // such form, sign and exponent included.
    char Buffer[40];
    return String(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, Value).ptr);
}

// Whether a field of the type holds decimal values (money, BCD), whose text must keep
// every digit the engine holds.
bool IsDecimalFieldType(TFieldType Type) {
    // GetAsString uses this to pick ExactFloatText over FloatText for a float value, so ftFloat
    // alone gets the 15-digit form.
    return Type == ftBCD || Type == ftCurrency;
}

// Decimal digits from At on; gives how many there are.
size_t SkipDigits(const String& Text, size_t& At) {
    // At is left on the first non-digit, so the caller goes on reading from there.
    size_t Start = At;
    while (At < Text.size() && Text[At] >= '0' && Text[At] <= '9')
        ++At;
    return At - Start;
}

// Whether Text, blanks around it aside, is a decimal number: [+-]digits[.digits][e[+-]digits],
// as every engine reads one (no hexadecimal, no "inf").
bool IsNumberText(const String& Text) {
    const String Number = Trim(Text);
    size_t At = 0;
    if (At < Number.size() && (Number[At] == '+' || Number[At] == '-'))
        ++At;
    // Digits before and after the point are counted together, so "5.", ".5" and "5.0" pass, while
    // "." or a sign alone fails at Digits == 0.
    size_t Digits = SkipDigits(Number, At);
    if (At < Number.size() && Number[At] == '.') {
        ++At;
        Digits += SkipDigits(Number, At);
    }
    if (Digits == 0)
        return false;
    // An exponent needs at least one digit, so "1e" and "1e+" fail.
    if (At < Number.size() && (Number[At] == 'e' || Number[At] == 'E')) {
        ++At;
        if (At < Number.size() && (Number[At] == '+' || Number[At] == '-'))
            ++At;
        if (SkipDigits(Number, At) == 0)
            return false;
    }
    // Anything left over, such as "1x" or "1 2", makes the text no number.
    return At == Number.size();
}

// Whether Text, blanks around it aside, is a whole number from Low to High.
bool IsIntegerTextWithin(const String& Text, int64_t Low, int64_t High) {
    const String Number = Trim(Text);
    // One sign is skipped, and the rest must be digits up to the end, so "+", "1.0" and "1e3" fail
    // before strtoll runs.
    size_t At = Number.empty() || (Number[0] != '+' && Number[0] != '-') ? 0 : 1;
    if (At == Number.size() || SkipDigits(Number, At) == 0 || At != Number.size())
        return false;
    // errno is cleared first because strtoll sets ERANGE on overflow but leaves errno alone on
    // success, so a value past the int64 range fails even for the widest Low and High.
    errno = 0;
    long long Value = std::strtoll(Number.c_str(), nullptr, 10);
    // E.g. "40000" reads fine but is above INT16_MAX, so a smallint refuses it.
    return errno != ERANGE && Value >= Low && Value <= High;
}

// Compares the trimmed, lower-cased word with twelve spellings, so " YES " and "On" both pass.
// ValueOfText takes the first word of each pair as true.
bool IsBooleanText(const String& Text) {
    static const char* const Spellings[] = {"true", "false", "t", "f",   "yes", "no",
                                            "y",    "n",     "on", "off", "1",   "0"};
    const String Word = LowerCase(Trim(Text));
    return std::any_of(std::begin(Spellings), std::end(Spellings),
                       [&](const char* Spelling) { return Word == Spelling; });
}

// Reads Count digits at At as a number; false when they are not all digits.
bool ReadDigits(const String& Text, size_t& At, size_t Count, int& Value) {
    // Fails without reading when fewer than Count characters remain. Otherwise At ends past the
    // digits, or on the first non-digit.
    if (At + Count > Text.size())
        return false;
    Value = 0;
    for (size_t End = At + Count; At < End; ++At) {
        if (Text[At] < '0' || Text[At] > '9')
            return false;
        Value = Value * 10 + (Text[At] - '0');
    }
    return true;
}

bool ReadIsoDate(const String& Text, size_t& At) {
    int Year = 0, Month = 0, Day = 0;
    // Each separator is bounds-checked before Text[At++] reads it, so a cut-off text such as
    // "YYYY-M" fails instead of reading past the end.
    if (!ReadDigits(Text, At, 4, Year) || At >= Text.size() || Text[At++] != '-' ||
        !ReadDigits(Text, At, 2, Month) || At >= Text.size() || Text[At++] != '-' ||
        !ReadDigits(Text, At, 2, Day))
        return false;
    // February allows 29 here. The leap test below cuts it to 28 in common years, including years
    // divisible by 100 but not by 400.
    static const int DaysIn[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Year < 1 || Month < 1 || Month > 12 || Day < 1 || Day > DaysIn[Month - 1])
        return false;
    bool Leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
    return Month != 2 || Day <= 28 || Leap;
}

// HH:MM, with :SS and a fraction if given, and a zone (Z, +HH, +HH:MM) if given.
bool ReadIsoTime(const String& Text, size_t& At) {
    int Hour = 0, Minute = 0, Second = 0;
    // Hour and minute are required. The seconds, a fraction of at least one digit, and the zone
    // are each optional, and each is read only when its lead character is there.
    if (!ReadDigits(Text, At, 2, Hour) || At >= Text.size() || Text[At++] != ':' ||
        !ReadDigits(Text, At, 2, Minute) || Hour > 23 || Minute > 59)
        return false;
    if (At < Text.size() && Text[At] == ':') {
        ++At;
        if (!ReadDigits(Text, At, 2, Second) || Second > 59)
            return false;
        // The comma expression steps over the point before counting digits, so a point with no
        // digits after it fails.
        if (At < Text.size() && Text[At] == '.' && (++At, SkipDigits(Text, At) == 0))
            return false;
    }
    // Anything after a complete time that is not Z, + or - is left unread, and IsIsoDateTimeText
    // fails unless At reached the end.
    if (At < Text.size() && Text[At] == 'Z')
        ++At;
    else if (At < Text.size() && (Text[At] == '+' || Text[At] == '-')) {
        ++At;
        int ZoneHours = 0, ZoneMinutes = 0;
        if (!ReadDigits(Text, At, 2, ZoneHours))
            return false;
        // A zone may be +HH alone; once a colon follows, two minute digits are required.
        if (At < Text.size() && Text[At] == ':' && (++At, !ReadDigits(Text, At, 2, ZoneMinutes)))
            return false;
    }
    return true;
}

// Whether Text, blanks around it aside, is a date, time or date and time of Type in the
// ISO 8601 form the fields show; a date and time may be a date alone.
bool IsIsoDateTimeText(const String& Text, TFieldType Type) {
    const String Value = Trim(Text);
    size_t At = 0;
    bool Read = false;
    // Any type other than ftDate or ftTime takes a date alone, or a date followed by a space or T
    // and a time. The ++At steps over that separator before the time is read.
    if (Type == ftDate)
        Read = ReadIsoDate(Value, At);
    else if (Type == ftTime)
        Read = ReadIsoTime(Value, At);
    else
        Read = ReadIsoDate(Value, At) &&
               (At == Value.size() ||
                ((Value[At] == ' ' || Value[At] == 'T') && ReadIsoTime(Value, ++At)));
    // Text left after a valid start fails, e.g. a date field given a date with a time.
    return Read && At == Value.size();
}

// A field's value as a number of type T; text is converted by Convert, and text that is no
// such number (What: "integer") fails with EDatabaseError naming the field.
template <typename T, typename TConvert>
T NumberOf(const TValue& Value, TConvert Convert, const char* What, const String& FieldName) {
    // Integer and float values are cast to T, so a float read as int64_t is truncated toward zero
    // (2.7 gives 2). Null gives 0 rather than failing.
    switch (Value.Kind) {
        case TValue::vkInteger:
            return static_cast<T>(Value.Integer);
        case TValue::vkFloat:
            return static_cast<T>(Value.Float);
        case TValue::vkNull:
            return 0;
        default:
            // Every other kind is converted from Value.Text. std::stoll and std::stod throw
            // std::invalid_argument or std::out_of_range, both std::exception, and these become
            // the field-named EDatabaseError.
            try {
                return Convert(Value.Text);
            } catch (const std::exception&) {
                throw EDatabaseError("'" + Value.Text + "' is not a valid " + What +
                                     " value for field '" + FieldName + "'");
            }
    }
}

}  // namespace

// Boolean, date, time, string and blob types are not numeric, and ftAutoInc counts as a number
// like ftInteger.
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
    // An auto-increment column is ftAutoInc whatever name it was declared with.
    if (AutoIncrement)
        return ftAutoInc;
    // The type's name without a size, e.g. "VARCHAR" of "varchar(40)".
    String Name = UpperCase(Trim(DeclaredType.substr(0, DeclaredType.find('('))));
    // The whole upper-cased name must equal an entry, so multi-word names such as "DOUBLE
    // PRECISION" need entries of their own, and an unlisted name such as "UNSIGNED INT" gives
    // ftUnknown. BIGINT and INT8 map to ftInteger, which CanEqualText checks against the full
    // int64 range.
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

// The field takes itself out of its dataset's list before the dataset is told its layout changed,
// so an open dataset rebuilds without it. FDataSet is copied because it is cleared before that
// call.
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
    // Renaming is refused only while the owning dataset is open; a field with no dataset, or with
    // a closed one, takes any name.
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

// Tells whether Text could be a value of this field without converting it. ValueOfText calls it on
// trimmed text before converting, and every type not listed, strings included, accepts any text.
bool TField::CanEqualText(const String& Text) const {
    switch (FDataType) {
        case ftSmallint:
            return IsIntegerTextWithin(Text, INT16_MIN, INT16_MAX);
        case ftWord:
            return IsIntegerTextWithin(Text, 0, UINT16_MAX);
        case ftInteger:
        case ftAutoInc:
            return IsIntegerTextWithin(Text, INT64_MIN, INT64_MAX);
        case ftFloat:
        case ftCurrency:
        case ftBCD:
            return IsNumberText(Text);
        case ftBoolean:
            return IsBooleanText(Text);
        case ftDate:
        case ftTime:
        case ftDateTime:
            return IsIsoDateTimeText(Text, FDataType);
        default:
            return true;
    }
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

// The index is the field's position in its dataset's FFields, which follows the order in which
// fields were attached. It is -1 without a dataset.
int TField::GetIndex() const {
    return FDataSet == nullptr ? -1 : IndexOfItem(FDataSet->FFields, this);
}

void TField::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet)
        return;
    // Refused when either the old or the new dataset is open, so this call never changes the field
    // list of an open dataset.
    if ((FDataSet && FDataSet->GetActive()) || (Value && Value->GetActive()))
        throw EDatabaseError("Cannot add or remove a field of an open dataset");
    if (FDataSet)
        std::erase(FDataSet->FFields, this);
    FDataSet = Value;
    // A field that is attached again goes to the end, which changes its GetIndex and so its slot
    // in FCalcValues.
    if (Value)
        Value->FFields.push_back(this);
}

TValue TField::GetValue() const {
    if (FDataSet == nullptr)
        return TValue::Null();
    switch (FFieldKind) {
        case fkData: {
            const TRow* Row = FDataSet->CurrentRow();
            // With no current row, or a field not bound to a column, the value is null.
            if (Row == nullptr || FColumn < 0)
                return TValue::Null();
            return (*Row)[static_cast<size_t>(FColumn)];
        }
        case fkCalculated:
        case fkInternalCalc: {
            // Calculated values sit in FCalcValues at the field's index in FFields, so both lists
            // are indexed alike. An index outside FCalcValues gives null.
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
    // A data field's value is read in place in the record.
    const TRow* Row = FDataSet != nullptr && FFieldKind == fkData && FColumn >= 0
                          ? FDataSet->CurrentRow()
                          : nullptr;
    // Other holds a value only when none is read from the row, so V refers either into the row or
    // to Other, and a row value is not copied.
    const TValue Other = Row == nullptr ? GetValue() : TValue::Null();
    const TValue& V = Row != nullptr ? (*Row)[static_cast<size_t>(FColumn)] : Other;
    switch (V.Kind) {
        case TValue::vkNull:
            return "";
        case TValue::vkInteger:
            // A boolean stored as an integer shows True for any nonzero value.
            if (FDataType == ftBoolean)
                return V.Integer != 0 ? "True" : "False";
            return std::to_string(V.Integer);
        case TValue::vkFloat:
            // E.g. 0.1 + 0.2 shows as 0.3 in a float field but as 0.30000000000000004 in a
            // currency or BCD field.
            return IsDecimalFieldType(FDataType) ? ExactFloatText(V.Float) : FloatText(V.Float);
        default:
            // A boolean held as text is True only for t, true or 1 in any case; any other text
            // shows False.
            if (FDataType == ftBoolean) {
                String Upper = UpperCase(V.Text);
                return (Upper == "T" || Upper == "TRUE" || Upper == "1") ? "True" : "False";
            }
            // A float that an engine gives as text reads as the number it is; a decimal's
            // text ("98765432109876.5432") is the exact value, and stays as it is.
            if (FDataType == ftFloat && IsNumberText(V.Text))
                return FloatText(std::strtod(V.Text.c_str(), nullptr));
            return ShownText(V);
    }
}

int64_t TField::GetAsInteger() const {
    // std::stoll reads integer text from an engine, such as "42". Text it cannot read fails with
    // the field named, e.g. "'abc' is not a valid integer value for field 'Qty'".
    return NumberOf<int64_t>(
        GetValue(), [](const String& Text) { return std::stoll(Text); }, "integer", FFieldName);
}

double TField::GetAsFloat() const {
    return NumberOf<double>(
        GetValue(), [](const String& Text) { return std::stod(Text); }, "floating point",
        FFieldName);
}

bool TField::GetAsBoolean() const {
    // True only when GetAsString gives exactly "True", so this follows GetAsString's boolean
    // forms.
    return GetAsString() == "True";
}

void TField::SetValue(const TValue& Value) {
    const bool Calculated = FFieldKind == fkCalculated || FFieldKind == fkInternalCalc;
    // While the dataset is calculating, a calculated field stores into FCalcValues at its index,
    // skipping the read-only and data-kind checks below.
    if (FDataSet != nullptr && Calculated && FDataSet->FCalculating) {
        FDataSet->FCalcValues[static_cast<size_t>(GetIndex())] = Value;
        return;
    }
    // Outside calculation, only a data field bound to a column can be written; calculated and
    // lookup fields fail here.
    if (FDataSet == nullptr || FFieldKind != fkData || FColumn < 0)
        throw EDatabaseError("Field '" + FFieldName + "' cannot be modified");
    if (FReadOnly)
        throw EDatabaseError("Field '" + FFieldName + "' is read-only");
    FDataSet->SetFieldValue(this, Value);
}

void TField::SetAsString(const String& Value) {
    // The text is checked and converted for the field's type first, so a bad text throws before
    // anything is written.
    SetValue(ValueOfText(Value));
}

TValue TField::GetOldValue() const {
    // A field with no column has no separate old value and gives its current one.
    if (FDataSet == nullptr || FFieldKind != fkData || FColumn < 0)
        return GetValue();
    const TDataSetState State = FDataSet->GetState();
    // An inserted record has no earlier value, so every old value is null. During an edit the
    // value comes from FOldRow, and in any other state old and current are the same.
    if (State == dsInsert)
        return TValue::Null();
    if (State == dsEdit)
        return FDataSet->FOldRow[static_cast<size_t>(FColumn)];
    return GetValue();
}

TValue TField::ValueOfText(const String& Text) const {
    // Refuse only builds the exception; the caller throws it. It quotes the text as given, not
    // trimmed.
    auto Refuse = [&](const char* What) {
        return EDatabaseError("'" + Text + "' is not a valid " + String(What) +
                              " value for field '" + FFieldName + "'");
    };
    // Text and unknown types keep the text exactly, blanks included, and blob and byte types keep
    // it as raw bytes.
    if (FDataType == ftString || FDataType == ftMemo || FDataType == ftUnknown)
        return TValue::FromText(Text);
    if (IsBlob() || FDataType == ftBytes || FDataType == ftVarBytes)
        return TValue::FromBlob(Text);
    const String Trimmed = Trim(Text);
    // For every other type, blank text means null, e.g. "  " in an integer field stores null
    // instead of failing.
    if (Trimmed.empty())
        return TValue::Null();
    switch (FDataType) {
        case ftSmallint:
        case ftWord:
        case ftInteger:
        case ftAutoInc:
            if (!CanEqualText(Trimmed))
                throw Refuse("integer");
            // CanEqualText has already checked the range, so strtoll cannot overflow here. E.g.
            // "70000" fails for ftWord and ftSmallint but passes for ftInteger.
            return TValue::FromInteger(std::strtoll(Trimmed.c_str(), nullptr, 10));
        case ftFloat:
        case ftCurrency:
            if (!CanEqualText(Trimmed))
                throw Refuse("number");
            // Currency becomes a double here, while BCD below stays text.
            return TValue::FromFloat(std::strtod(Trimmed.c_str(), nullptr));
        case ftBCD:
            // Kept as written, so that the engine reads the decimal exactly.
            if (!CanEqualText(Trimmed))
                throw Refuse("number");
            return TValue::FromText(Trimmed);
        case ftBoolean: {
            if (!CanEqualText(Trimmed))
                throw Refuse("boolean");
            const String Word = LowerCase(Trimmed);
            // The words taken as true are the first of each pair IsBooleanText accepts; every
            // other accepted word stores 0.
            bool True = Word == "true" || Word == "t" || Word == "yes" || Word == "y" ||
                        Word == "on" || Word == "1";
            return TValue::FromInteger(True ? 1 : 0);
        }
        case ftDate:
        case ftTime:
        case ftDateTime:
            if (!CanEqualText(Trimmed))
                throw Refuse(FDataType == ftDate ? "date" : FDataType == ftTime ? "time" : "date and time");
            // Dates and times are stored as their trimmed ISO text, not as numbers.
            return TValue::FromText(Trimmed);
        default:
            // Types the switch does not list keep the text untrimmed.
            return TValue::FromText(Text);
    }
}

}  // namespace platform
