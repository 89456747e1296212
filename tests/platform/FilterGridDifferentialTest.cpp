// The filter grid's expressions on real data: random rows in a table on each engine, random
// condition rows written into a real filter grid in both kinds and under its case options.
// The rows that the parsed and translated expression selects, and the records that a table
// filtered by the expression shows in either direction and order, must be the rows that an
// evaluation here, of what each condition row asks for, selects.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/data/DBFilter.h"
#include "platform/data/DBTables.h"
#include "support/TestDatabase.h"
#include "varn/filtergrid/DBFilterGrid.h"

using namespace platform;
using namespace varn;
using testing_support::TTestDatabase;
using testing_support::TTestEngine;

namespace {

// ---- The data, in memory and in the table ----

enum TColumn { cName, cCity, cVisits, cPrice, cPaid, cBorn, ColumnCount };
const char* const ColumnNames[] = {"Name", "City", "Visits", "Price", "Paid", "Born"};

struct TRecord {
    int64_t Id = 0;
    std::optional<std::string> Text[2];  // Name, City
    std::optional<int64_t> Visits;
    std::optional<double> Price;  // quarters, exact in binary and in NUMERIC
    std::optional<bool> Paid;
    std::optional<std::string> Born;
};

const char* const TableSql =
    "CREATE TABLE t (\"Id\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(20), \"City\" VARCHAR(20), "
    "\"Visits\" INTEGER, \"Price\" NUMERIC(10,2), \"Paid\" BOOLEAN, \"Born\" DATE);"
    "CREATE INDEX t_name ON t (\"Name\")";

class TRandom {
  public:
    explicit TRandom(unsigned Seed) : FEngine(Seed) {}
    int Below(int N) { return std::uniform_int_distribution<int>(0, N - 1)(FEngine); }
    bool Chance(int Percent) { return Below(100) < Percent; }
    template <typename T>
    const T& Pick(const std::vector<T>& List) {
        return List[static_cast<size_t>(Below(static_cast<int>(List.size())))];
    }
    // Text with capitals, apostrophes, the wildcards of both notations and backslashes.
    std::string Text(int MaxLength) {
        static const char Alphabet[] = "aAbBsSmM'%_\\*?";
        std::string S;
        int Length = 1 + Below(MaxLength);
        for (int I = 0; I < Length; ++I)
            S += Alphabet[Below(static_cast<int>(sizeof Alphabet) - 1)];
        return S;
    }
    std::string Date() {
        static const std::vector<std::string> Dates = {"2019-12-31", "2020-01-05", "2020-02-29",
                                                       "2020-10-01", "2021-01-01", "2021-06-15"};
        return Pick(Dates);
    }

  private:
    std::mt19937 FEngine;
};

std::vector<TRecord> RandomRecords(TRandom& Random, int Count) {
    std::vector<TRecord> Records;
    for (int Id = 1; Id <= Count; ++Id) {
        TRecord R;
        R.Id = Id;
        for (auto& Text : R.Text)
            if (!Random.Chance(12))
                Text = Random.Text(5);
        if (!Random.Chance(10))
            R.Visits = Random.Below(40) - 5;
        if (!Random.Chance(10))
            R.Price = Random.Below(80) / 4.0;
        if (!Random.Chance(10))
            R.Paid = Random.Chance(50);
        if (!Random.Chance(10))
            R.Born = Random.Date();
        Records.push_back(R);
    }
    return Records;
}

void Insert(engine::Connection& Db, TDatabaseEngine Engine, const std::vector<TRecord>& Records) {
    String Sql = "INSERT INTO t VALUES (";
    for (int I = 1; I <= 7; ++I)
        Sql += (I > 1 ? ", " : "") + (Engine == dePostgreSQL ? "$" + std::to_string(I) : "?");
    auto Statement = Db.Prepare(Sql + ")");
    auto Text = [](const std::optional<std::string>& V) {
        return V ? TValue::FromText(*V) : TValue::Null();
    };
    for (const TRecord& R : Records) {
        Statement->Reset();
        Statement->Bind(1, TValue::FromInteger(R.Id));
        Statement->Bind(2, Text(R.Text[0]));
        Statement->Bind(3, Text(R.Text[1]));
        Statement->Bind(4, R.Visits ? TValue::FromInteger(*R.Visits) : TValue::Null());
        Statement->Bind(5, R.Price ? TValue::FromFloat(*R.Price) : TValue::Null());
        Statement->Bind(6, R.Paid ? TValue::FromInteger(*R.Paid ? 1 : 0) : TValue::Null());
        Statement->Bind(7, Text(R.Born));
        while (Statement->Step()) {
        }
    }
}

// ---- What a condition row asks for ----

// A pattern of the grid's own notation, piece by piece: a literal byte, any one byte, or
// any run of bytes.
struct TPiece {
    enum TKind { pLiteral, pOne, pMany } Kind;
    char Byte = 0;
};

struct TIntent {
    enum TKind { iCompare, iPattern, iIsNull, iIsNotNull } Kind = iCompare;
    TColumn Column = cName;
    int Comparison = 2;  // index into the six comparison texts, "=" by default
    std::string Text;    // compared text or date
    double Number = 0;   // compared number; a boolean as 1 or 0
    std::vector<TPiece> Pattern;
};

const char* const Comparisons[] = {"<", "<=", "=", ">=", ">", "<>"};

bool Compare(int Comparison, int Order) {
    switch (Comparison) {
        case 0:
            return Order < 0;
        case 1:
            return Order <= 0;
        case 2:
            return Order == 0;
        case 3:
            return Order >= 0;
        case 4:
            return Order > 0;
        default:
            return Order != 0;
    }
}

std::string Folded(std::string S, bool CaseSensitive) {
    if (!CaseSensitive)
        for (char& C : S)
            if (C >= 'a' && C <= 'z')
                C = static_cast<char>(C - 'a' + 'A');
    return S;
}

bool Matches(const std::vector<TPiece>& Pattern, size_t P, const std::string& S, size_t At) {
    if (P == Pattern.size())
        return At == S.size();
    switch (Pattern[P].Kind) {
        case TPiece::pMany:
            for (size_t From = At; From <= S.size(); ++From)
                if (Matches(Pattern, P + 1, S, From))
                    return true;
            return false;
        case TPiece::pOne:
            return At < S.size() && Matches(Pattern, P + 1, S, At + 1);
        default:
            return At < S.size() && S[At] == Pattern[P].Byte && Matches(Pattern, P + 1, S, At + 1);
    }
}

std::optional<std::string> TextOf(const TRecord& R, TColumn Column) {
    return Column == cBorn ? R.Born : R.Text[Column];
}

bool Holds(const TIntent& I, const TRecord& R, bool CaseSensitive) {
    bool IsNull = false;
    switch (I.Column) {
        case cVisits:
            IsNull = !R.Visits;
            break;
        case cPrice:
            IsNull = !R.Price;
            break;
        case cPaid:
            IsNull = !R.Paid;
            break;
        default:
            IsNull = !TextOf(R, I.Column);
            break;
    }
    if (I.Kind == TIntent::iIsNull || I.Kind == TIntent::iIsNotNull)
        return IsNull == (I.Kind == TIntent::iIsNull);
    if (IsNull)
        return false;
    if (I.Column == cVisits || I.Column == cPrice || I.Column == cPaid) {
        double V = I.Column == cVisits  ? static_cast<double>(*R.Visits)
                   : I.Column == cPrice ? *R.Price
                                        : (*R.Paid ? 1 : 0);
        return Compare(I.Comparison, V < I.Number ? -1 : V > I.Number ? 1 : 0);
    }
    // Dates have no letters, so folding changes nothing of them.
    std::string Value = Folded(*TextOf(R, I.Column), CaseSensitive);
    if (I.Kind == TIntent::iPattern) {
        std::vector<TPiece> Pattern = I.Pattern;
        for (TPiece& Piece : Pattern)
            Piece.Byte = Folded(std::string(1, Piece.Byte), CaseSensitive)[0];
        return Matches(Pattern, 0, Value, 0);
    }
    return Compare(I.Comparison, Value.compare(Folded(I.Text, CaseSensitive)));
}

// ---- Writing an intent as a condition row ----

// Whether the grid writes Text as a quoted value that reads back as Text: it leaves pairs
// of a backslash and an apostrophe, a backslash or a star as it finds them, and a value
// enclosed in apostrophes unquoted.
bool WritesBackExactly(const std::string& Text) {
    for (size_t I = 0; I + 1 < Text.size(); ++I) {
        if (Text[I] != '\\')
            continue;
        char Next = Text[I + 1];
        if (Next == '\'' || Next == '\\' || Next == '*')
            return false;
        ++I;
    }
    return !(Text.size() >= 2 && Text.front() == '\'' && Text.back() == '\'');
}

// Text in the grid's wildcard notation, each byte literal.
std::string Escaped(const std::string& Text) {
    std::string Result;
    for (char C : Text) {
        if (C == '*' || C == '?' || C == '\\')
            Result += '\\';
        Result += C;
    }
    return Result;
}

struct TGridRow {
    std::string Field, Operator, Value;
    TIntent Intent;
};

class TRowMaker {
  public:
    TRowMaker(TRandom& Random, const std::vector<TRecord>& Records, TFilterKind Kind,
              bool CaseSensitive)
        : FRandom(Random), FRecords(Records), FSQL(Kind == fkSQL), FCaseSensitive(CaseSensitive) {}

    // A condition row; tries again until the grid can write what it asks for.
    TGridRow Make() {
        while (true)
            if (std::optional<TGridRow> Row = Try())
                return *Row;
    }

  private:
    std::optional<TGridRow> Try() {
        TGridRow Row;
        Row.Intent.Column = static_cast<TColumn>(FRandom.Below(ColumnCount));
        Row.Field = ColumnNames[Row.Intent.Column];
        if (FSQL && FRandom.Chance(10))
            return NullTest(Row);
        switch (Row.Intent.Column) {
            case cVisits:
                return Number(Row, std::to_string(FRandom.Below(40) - 5));
            case cPrice: {
                int Quarters = FRandom.Below(80);
                std::string Text = std::to_string(Quarters / 4);
                if (Quarters % 4 != 0)
                    Text += Quarters % 4 == 2 ? ".5" : Quarters % 4 == 1 ? ".25" : ".75";
                return Number(Row, Text);
            }
            case cPaid:
                return Number(Row, FRandom.Chance(50) ? "True" : "false");
            case cBorn:
                if (FRandom.Chance(30))
                    return Prefix(
                        Row, FRandom.Date().substr(0, 1 + static_cast<size_t>(FRandom.Below(8))));
                return Comparison(Row, FRandom.Date());
            default:
                return TextRow(Row);
        }
    }

    std::optional<TGridRow> NullTest(TGridRow& Row) {
        Row.Intent.Kind = FRandom.Chance(50) ? TIntent::iIsNull : TIntent::iIsNotNull;
        // An empty operator with an empty value is a null test in the SQL kind.
        bool Empty = Row.Intent.Kind == TIntent::iIsNull && FRandom.Chance(50);
        Row.Operator = Empty ? "" : Row.Intent.Kind == TIntent::iIsNull ? "is null" : "IS NOT NULL";
        return Row;
    }

    std::optional<TGridRow> Number(TGridRow& Row, const std::string& Text) {
        Row.Intent.Comparison = FRandom.Below(6);
        Row.Operator = Comparisons[Row.Intent.Comparison];
        Row.Value = Text;
        Row.Intent.Number = Text == "True" ? 1 : Text == "false" ? 0 : std::stod(Text);
        return Row;
    }

    std::optional<TGridRow> Comparison(TGridRow& Row, const std::string& Text) {
        if (!WritesBackExactly(Text))
            return std::nullopt;
        Row.Intent.Comparison = FRandom.Below(6);
        Row.Intent.Text = Text;
        bool Default = Row.Intent.Comparison == 2 && FRandom.Chance(30);
        Row.Operator = Default ? "" : Comparisons[Row.Intent.Comparison];
        if (FSQL) {
            Row.Value = Escaped(Text);
        } else {
            // The simple kind takes the value as typed; a last star of "=" is escaped.
            if (Row.Intent.Comparison == 2 && !Text.empty() && Text.back() == '*')
                Row.Value = Text.substr(0, Text.size() - 1) + "\\*";
            else
                Row.Value = Text;
        }
        if (Row.Value.empty() && Default && FSQL)
            return std::nullopt;  // that would be a null test
        return Row;
    }

    // Text that begins with Prefix: a last star, or STARTING WITH in the SQL kind.
    std::optional<TGridRow> Prefix(TGridRow& Row, const std::string& Prefix) {
        if (!WritesBackExactly(Prefix) || (!Prefix.empty() && Prefix.back() == '\\'))
            return std::nullopt;
        Row.Intent.Kind = TIntent::iPattern;
        for (char C : Prefix)
            Row.Intent.Pattern.push_back({TPiece::pLiteral, C});
        Row.Intent.Pattern.push_back({TPiece::pMany});
        if (FSQL && FRandom.Chance(40)) {
            Row.Operator = "starting with";
            Row.Value = Escaped(Prefix);
        } else {
            Row.Operator = FSQL && FRandom.Chance(50) ? Comparisons[FRandom.Below(6)] : "=";
            Row.Value = (FSQL ? Escaped(Prefix) : Prefix) + "*";
        }
        return Row;
    }

    std::optional<TGridRow> TextRow(TGridRow& Row) {
        std::string Source = FRandom.Text(5);
        const TRecord& Record = FRandom.Pick(FRecords);
        if (TextOf(Record, Row.Intent.Column) && FRandom.Chance(70))
            Source = *TextOf(Record, Row.Intent.Column);
        int Choice = FRandom.Below(FSQL ? 5 : 2);
        if (Choice == 0)
            return Comparison(Row, Source);
        if (Choice == 1)
            return Prefix(Row, Source.substr(0, static_cast<size_t>(FRandom.Below(
                                                    static_cast<int>(Source.size()) + 1))));
        if (Choice == 2)
            return Containing(
                Row,
                Source.substr(static_cast<size_t>(FRandom.Below(static_cast<int>(Source.size())))));
        return Pattern(Row, Source);
    }

    // Text that holds Part: CONTAINING, or a star on either side.
    std::optional<TGridRow> Containing(TGridRow& Row, const std::string& Part) {
        if (!WritesBackExactly(Part))
            return std::nullopt;
        Row.Intent.Kind = TIntent::iPattern;
        Row.Intent.Pattern.push_back({TPiece::pMany});
        for (char C : Part)
            Row.Intent.Pattern.push_back({TPiece::pLiteral, C});
        Row.Intent.Pattern.push_back({TPiece::pMany});
        // CONTAINING with case kept is written as LIKE '%part%' with the part as it is, so
        // its own "%", "_" and backslashes would count as a pattern's.
        bool PartIsPlain = Part.find_first_of("%_\\") == std::string::npos;
        if (FRandom.Chance(50) && (!FCaseSensitive || PartIsPlain)) {
            Row.Operator = "containing";
            Row.Value = Escaped(Part);
        } else {
            Row.Operator = "=";
            Row.Value = "*" + Escaped(Part) + "*";
        }
        return Row;
    }

    // The source with some bytes any byte and some runs any run: a LIKE pattern.
    std::optional<TGridRow> Pattern(TGridRow& Row, const std::string& Source) {
        Row.Intent.Kind = TIntent::iPattern;
        Row.Operator = Comparisons[FRandom.Below(6)];
        bool HasOne = false;
        for (char C : Source) {
            int Pick = FRandom.Below(10);
            if (Pick == 0) {
                Row.Intent.Pattern.push_back({TPiece::pMany});
                Row.Value += "*";
            } else if (Pick <= 2) {
                Row.Intent.Pattern.push_back({TPiece::pOne});
                Row.Value += "?";
                HasOne = true;
                continue;
            }
            Row.Intent.Pattern.push_back({TPiece::pLiteral, C});
            Row.Value += Escaped(std::string(1, C));
        }
        if (!HasOne) {
            Row.Intent.Pattern.push_back({TPiece::pOne});
            Row.Value += "?";
        }
        return Row;
    }

    TRandom& FRandom;
    const std::vector<TRecord>& FRecords;
    bool FSQL;
    bool FCaseSensitive;
};

// ---- The test ----

class FilterGridDifferential : public ::testing::TestWithParam<TTestEngine> {
  protected:
    void SetUp() override {
        Engine = GetParam() == testing_support::teSQLite ? deSQLite : dePostgreSQL;
        Db = TTestDatabase::Make(GetParam(), TableSql);
        Connection = ConnectDatabase(Db->DatabaseName());
        Records = RandomRecords(Random, 80);
        Insert(*Connection, Engine, Records);

        Table = new TTable(Form);
        Table->SetDatabaseName(Db->DatabaseName());
        Table->SetTableName("t");
        Table->Open();
        Source = new TDataSource(Form);
        Source->SetDataSet(Table);
        Grid = new TDBFilterGrid(Form);
        Grid->SetParent(Form);
        Grid->SetDataSource(Source);
        for (int I = 0; I < Table->FieldCount(); ++I)
            Fields.push_back({Table->Fields(I)->GetFieldName(), Table->Fields(I)->GetDataType()});
    }

    // The expression of the rows, each joined to the one before by its link word.
    std::string Expression(const std::vector<TGridRow>& Rows,
                           const std::vector<std::string>& Links) {
        Grid->SetRowCount(Grid->GetFixedRows() + static_cast<int>(Rows.size()));
        for (size_t R = 0; R < Rows.size(); ++R) {
            int Row = Grid->GetFixedRows() + static_cast<int>(R);
            const std::string Cells[] = {Rows[R].Field, Rows[R].Operator, Rows[R].Value,
                                         R < Links.size() ? Links[R] : ""};
            for (int C = 0; C < 4; ++C)
                Grid->SetCells(Grid->GetFixedCols() + C, Row, Cells[C]);
        }
        return Grid->GetFilterExpression();
    }

    std::vector<int64_t> Selected(const TFilter& Filter) {
        TSqlCondition Sql = Filter.ToSql(Engine);
        auto Statement = Connection->Prepare("SELECT \"Id\" FROM t WHERE " +
                                             Sql.WithPlaceholders(Engine) + " ORDER BY \"Id\"");
        for (size_t I = 0; I < Sql.Params.size(); ++I)
            Statement->Bind(static_cast<int>(I) + 1, Sql.Params[I]);
        std::vector<int64_t> Ids;
        while (Statement->Step())
            Ids.push_back(Statement->Column(0).Integer);
        return Ids;
    }

    // The records the rows ask for: AND binds closer than OR, an empty link word is AND.
    std::vector<int64_t> Expected(const std::vector<TGridRow>& Rows,
                                  const std::vector<std::string>& Links, bool CaseSensitive) {
        std::vector<int64_t> Ids;
        for (const TRecord& R : Records) {
            bool Any = false, All = true;
            for (size_t I = 0; I < Rows.size(); ++I) {
                if (I > 0 && Links[I - 1] == "or") {
                    Any = Any || All;
                    All = true;
                }
                All = All && Holds(Rows[I].Intent, R, CaseSensitive);
            }
            if (Any || All)
                Ids.push_back(R.Id);
        }
        return Ids;
    }

    // The Ids the table shows under its filter, walking forward from First and backward
    // from Last.
    std::vector<int64_t> Shown(bool Backward) {
        std::vector<int64_t> Ids;
        TField* Id = Table->FieldByName("Id");
        if (Backward) {
            for (Table->Last(); !Table->GetBOF(); Table->Prior())
                Ids.insert(Ids.begin(), Id->GetAsInteger());
        } else {
            for (Table->First(); !Table->GetEOF(); Table->Next())
                Ids.push_back(Id->GetAsInteger());
        }
        return Ids;
    }

    // Ids in the order of the Name field, as the engine orders it: bytes, nulls first on
    // SQLite and last on the server, ties broken by Id.
    std::vector<int64_t> ByName(std::vector<int64_t> Ids) const {
        auto NameOf = [&](int64_t Id) { return Records[static_cast<size_t>(Id - 1)].Text[0]; };
        const bool NullsFirst = Engine == deSQLite;
        std::stable_sort(Ids.begin(), Ids.end(), [&](int64_t A, int64_t B) {
            std::optional<std::string> NameA = NameOf(A), NameB = NameOf(B);
            if (!NameA || !NameB)
                return NameA.has_value() != NameB.has_value() && NameA.has_value() != NullsFirst;
            return *NameA < *NameB;
        });
        return Ids;
    }

    TDatabaseEngine Engine = deSQLite;
    std::unique_ptr<TTestDatabase> Db;
    std::shared_ptr<engine::Connection> Connection;
    TRandom Random{GetParam() == testing_support::teSQLite ? 11u : 12u};
    std::vector<TRecord> Records;
    TForm* Form = new TForm(nullptr);
    std::unique_ptr<TForm> FormOwner{Form};
    TTable* Table = nullptr;
    TDataSource* Source = nullptr;
    TDBFilterGrid* Grid = nullptr;
    TFilterFields Fields;
};

TEST_P(FilterGridDifferential, GridExpressionsSelectWhatTheirRowsAskFor) {
    const std::vector<std::string> LinkWords = {"and", "or", "", " OR "};
    int Selecting = 0;
    for (int Round = 0; Round < 300; ++Round) {
        TFilterKind Kind = Random.Chance(50) ? fkSQL : fkSimple;
        bool CaseSensitive = Random.Chance(50);
        TFilterGridOptions Options{fgoCorrect, fgoStrictOperators};
        if (CaseSensitive)
            Options.Include(fgoCaseSensitive);
        else if (Random.Chance(50))
            Options.Include(fgoCaseSensitiveContaining);
        Grid->SetFilterKind(Kind);
        Grid->SetFilterGridOptions(Options);

        TRowMaker Maker(Random, Records, Kind, CaseSensitive);
        std::vector<TGridRow> Rows;
        std::vector<std::string> Links;
        int Count = 1 + Random.Below(3);
        for (int I = 0; I < Count; ++I) {
            Rows.push_back(Maker.Make());
            Links.push_back(Random.Pick(LinkWords));
        }
        std::vector<std::string> Normal;
        for (const std::string& Link : Links)
            Normal.push_back(Link == " OR " ? "or" : Link);
        std::string Text = Expression(Rows, Links);
        // The simple kind marks "begins with" by a last star; the SQL kind never does.
        TFilterOptions FilterOptions;
        if (Kind == fkSQL)
            FilterOptions.Include(foNoPartialCompare);
        TFilter Filter = TFilter::Parse(Text, Fields, FilterOptions);
        std::vector<int64_t> Expect = Expected(Rows, Normal, CaseSensitive);
        ASSERT_EQ(Selected(Filter), Expect) << Text;

        // The table under the same filter shows the same records, both ways, also when
        // re-sorted by a field of the condition. Text and options change together while
        // unfiltered: the old text need not read under the new options.
        Table->SetFiltered(false);
        Table->SetFilterOptions(FilterOptions);
        Table->SetFilter(Text);
        Table->SetFiltered(true);
        ASSERT_EQ(Shown(false), Expect) << Text;
        ASSERT_EQ(Shown(true), Expect) << Text;
        if (Round % 4 == 0) {
            Table->SetIndexFieldNames("Name");
            ASSERT_EQ(Shown(false), ByName(Expect)) << Text;
            ASSERT_EQ(Shown(true), ByName(Expect)) << Text;
            Table->SetIndexFieldNames("");
        }
        if (!Expect.empty() && Expect.size() < Records.size())
            ++Selecting;
    }
    // Most expressions select some records and not others.
    EXPECT_GT(Selecting, 100);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, FilterGridDifferential,
                         ::testing::Values(testing_support::teSQLite,
                                           testing_support::tePostgreSQL),
                         testing_support::EngineOf);

}  // namespace
