// The condition language of dataset filters: a parser that reads a filter text into a small
// condition tree (checked against the dataset's fields), a printer that writes a tree back as
// text, and the translation of a tree into an SQL condition for either engine, with every
// value a bound parameter.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Set.h"
#include "platform/data/DB.h"
#include "platform/data/DBEngine.h"

namespace platform {

// A field that a filter may name: its name and its data type.
struct TFilterField {
    String Name;
    TFieldType DataType = ftUnknown;
};
using TFilterFields = std::vector<TFilterField>;

enum TFilterOperator : uint8_t {
    fopLess,
    fopLessOrEqual,
    fopEqual,
    fopGreaterOrEqual,
    fopGreater,
    fopNotEqual,
    fopStartingWith,
    fopContaining,
    fopLike,
    fopIsNull,
    fopIsNotNull
};

// One side of a condition: a field (upper-cased when Upper) or a value.
struct TFilterOperand {
    int Field = -1;  // position in the filter's fields; -1 for a value
    bool Upper = false;
    // The value when Field is -1: text (a date or time in ISO form), an integer, a float, or
    // for a boolean field the integer 1 or 0. A LIKE pattern is kept with "%" and "_" as its
    // wildcards and a backslash in front of every character that stands for itself among
    // "%", "_", "\" and the apostrophe.
    TValue Value;

    bool IsField() const { return Field >= 0; }
    friend bool operator==(const TFilterOperand&, const TFilterOperand&) = default;
};

// A node of the condition tree: AND or OR of two or more children, NOT of one child, or a
// condition. A condition's left side is always a field; null tests have no right side.
struct TFilterNode {
    enum TKind : uint8_t { fnAnd, fnOr, fnNot, fnCondition };
    TKind Kind = fnCondition;
    std::vector<TFilterNode> Children;
    TFilterOperator Operator = fopEqual;
    TFilterOperand Left;
    TFilterOperand Right;

    friend bool operator==(const TFilterNode&, const TFilterNode&) = default;
};

// A parsed filter: its condition tree over a list of fields. A blank text gives the empty
// filter, which selects every record.
//
// The language: conditions joined by AND and OR (AND binds closer), NOT, parentheses. A
// condition is a field, plain (Name) or bracketed ([Last Name]), optionally as UPPER(field),
// followed by a comparison (<, <=, =, >=, >, <>) with a value or another field; by IS NULL or
// IS NOT NULL; or by LIKE, STARTING WITH or CONTAINING with a quoted value. CONTAINING ignores
// letter case. Values are quoted texts ('O\'Brien'), numbers (12, -1.5, 2e3) and TRUE or
// FALSE; keywords are read in any letter case. Inside a quoted value a backslash before an
// apostrophe, a backslash or a star stands for that character, and before any other
// character for itself; in a LIKE pattern a backslash before any character stands for that
// character. Texts compare byte by byte; UPPER and ignoring case upper-case the letters of
// the code page (UpperCaseLetters), and CONTAINING folds them (FoldCase).
class TFilter {
  public:
    TFilter() = default;

    // Reads Text, naming fields of Fields. Unless Options holds foNoPartialCompare, an "="
    // with a quoted value ending in an unescaped "*" means "begins with" the value before the
    // star (the simple syntax). With foCaseInsensitive every comparison of text ignores case.
    // Fails with EDatabaseError "Filter expression: <what> at position <n>: '<Text>'", n
    // counting from 1: what was expected there, an unknown field, or a value of the wrong
    // type for its field.
    static TFilter Parse(const String& Text, const TFilterFields& Fields,
                         TFilterOptions Options = {});

    bool IsEmpty() const { return !FRoot.has_value(); }
    // REQUIRES: !IsEmpty().
    const TFilterNode& Root() const { return *FRoot; }
    const TFilterFields& Fields() const { return FFields; }

    // A filter text that Parse reads back into the same tree, under the options this filter
    // was read with or under none, whatever foNoPartialCompare says (folded case is written
    // as UPPER). Empty for the empty filter.
    String Print() const;

    // The condition for a WHERE clause of a statement that reads the filter's fields as
    // columns of the same names; the empty condition for the empty filter. Texts compare by
    // bytes as the database orders them (the server's "C" collation).
    TSqlCondition ToSql(TDatabaseEngine Engine) const;

  private:
    TFilterFields FFields;
    std::optional<TFilterNode> FRoot;
};

}  // namespace platform
