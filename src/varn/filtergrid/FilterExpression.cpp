// The filter grid's expression builder: reads the condition rows, hands each row that names
// a field to AppendFilter, and with fgoCorrect writes the normalised rows back.
#include "varn/filtergrid/DBFilterGrid.h"

namespace varn {

using namespace platform;

namespace {

// True for an empty link (which joins with "AND") and for the grid's link words, in any case.
bool IsLinkWord(const String& Link, const TFilterBoolNames& BoolNames) {
    if (Link.empty())
        return true;
    for (const String& Word : BoolNames)
        if (SameText(Trim(Word), Link))
            return true;
    return false;
}

}  // namespace

String TDBFilterGrid::GetFilterExpression() {
    // Text being edited goes into its cell first.
    HideCellEditor();
    // The expression, built row by row.
    String R;
    // Without an open dataset there is no expression, and a correcting grid is emptied.
    TDataSet* Data = DataSet();
    if (Data == nullptr || !Data->GetActive()) {
        if (FFilterGridOptions.Contains(fgoCorrect))
            Clear();
        return "";
    }
    // The link cell of the row before, which joins this row's condition to the expression.
    String Link;
    const bool Correct = FFilterGridOptions.Contains(fgoCorrect);
    const bool InSQL = FFilterKind == fkSQL;
    for (int Row = GetFixedRows(); Row < GetRowCount(); ++Row) {
        // The row's cells, the operator's name as an SQL operator.
        String FieldName = GetCell(fciLeftArg, Row);
        String Operator = GetOpCell(fciOperator, Row, FieldName);
        String Value = GetCell(fciRightArg, Row);
        // A row without a field adds no condition.
        if (!FieldName.empty()) {
            // No operator: IS NULL for an empty value in SQL, else the default operator.
            if (Trim(Operator).empty())
                Operator = Value.empty() && InSQL ? OperatorIndexTOSQLOperator(foiIsNull)
                                                  : OperatorIndexTOSQLOperator(FDefaultOperator);
            // The field's type decides whether the value is quoted.
            String CorrectedValue;
            bool Quoted = QuotedType(FieldName);
            // The link cell is written into the expression, so it has to hold a link word;
            // other text joins with the default word, or fails with fgoExceptions.
            if (!R.empty() && !IsLinkWord(Link, FBoolNames)) {
                if (FFilterGridOptions.Contains(fgoExceptions))
                    throw Exception("TDBFilterGrid.GetFilterExpression() Unknown link word: '" +
                                    Link + "'.");
                Link.clear();
            }
            R = AppendFilter(R, Link, FieldName, Operator, Value, CorrectedValue, Quoted,
                             FFilterGridOptions.Contains(fgoCaseSensitive),
                             InSQL ? FWildcards : String(), InSQL ? FTargetWildcards : String(),
                             FFilterGridOptions.Contains(fgoCaseSensitiveContaining),
                             FFilterGridOptions.Contains(fgoExceptions));
            // A correcting grid shows the row as its condition was written.
            if (Correct) {
                if (Row > GetFixedRows())
                    SetCell(fciBoolOperator, Row - 1, Link);
                SetCell(fciLeftArg, Row, FieldName);
                SetCell(fciOperator, Row, Operator);
                SetCell(fciRightArg, Row,
                        FFilterGridOptions.Contains(fgoCorrectTranslateWildcards) ? Value
                                                                                  : CorrectedValue);
            }
        }
        // Every row passes its link cell on, also one without a condition.
        Link = GetCell(fciBoolOperator, Row);
    }
    return R;
}

String TDBFilterGrid::GetCell(TFilterColumnIndex Column, int Row) const {
    return Trim(GetCells(GetFixedCols() + Column, Row));
}

void TDBFilterGrid::SetCell(TFilterColumnIndex Column, int Row, const String& Text) {
    SetCells(GetFixedCols() + Column, Row, Text);
}

String TDBFilterGrid::GetOpCell(TFilterColumnIndex Column, int Row, const String& FieldName) const {
    String S = GetCell(Column, Row);
    if (S.empty())
        return "";
    // Without strict operators a name that matches no operator is taken as typed.
    if (!FFilterGridOptions.Contains(fgoStrictOperators)) {
        try {
            return OperatorIndexTOSQLOperator(OperatorNameToIndex(S));
        } catch (const Exception&) {
            return S;
        }
    }
    // A correcting grid takes the operator whose name the text begins like, else the
    // default one.
    if (FFilterGridOptions.Contains(fgoCorrect)) {
        String N = CorrectOperatorName(S);
        if (!N.empty())
            return N;
        if (FFilterGridOptions.Contains(fgoExceptions))
            throw Exception("GetOpCell() Bad operator.");
        return OperatorIndexTOSQLOperator(FDefaultOperator);
    }
    // Otherwise the text must name an operator that applies to the field.
    return OperatorIndexTOSQLOperator(OperatorNameToIndexStrict(S, FieldName));
}

String TDBFilterGrid::CorrectOperatorName(const String& S) const {
    // The name sharing the longest beginning with S, letter case ignored; of names sharing
    // as much, the shortest, and of those the first. None when no name shares a letter.
    size_t BestLength = 0;
    const String* Chosen = nullptr;
    const String Key = UpperCase(S);
    for (const String& Name : FOperatorNames) {
        const String UpperName = UpperCase(Name);
        size_t P = 0;
        while (P < UpperName.size() && P < Key.size() && UpperName[P] == Key[P])
            ++P;
        bool Longer = P > BestLength;
        bool ShorterName = P == BestLength && P > 0 && Name.size() < Chosen->size();
        if (Longer || ShorterName) {
            Chosen = &Name;
            BestLength = P;
        }
    }
    return Chosen != nullptr ? *Chosen : String();
}

}  // namespace varn
