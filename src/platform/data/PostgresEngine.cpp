// The PostgreSQL engine: server databases through libpq. A statement is sent with its
// parameters as the server's unnamed statement, parsed, run and described in one round trip,
// and leaves nothing behind in the session (so a pooler may lend the session's server
// connection to others between transactions). Rows are read one by one (single-row mode),
// so a large result is never held whole; a statement whose results are bounded and small is
// read a whole result at a time.
//
// A connection is a pool of server sessions (PostgresSessions.h), so that a query can be
// read as far as a grid shows it while tables of other datasets scroll. Each statement commits by itself;
// one that needs a lock against a table being read by another statement of the same
// connection (a change of its structure) waits for that reading to end.
//
// The sessions speak UTF-8; a connection in a single-byte code page converts text here,
// both ways, as the SQLite engine does (DBEngine.h).
#include <algorithm>
#include <charconv>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "platform/data/PostgresSessions.h"

namespace platform::engine {

namespace {

// The built-in types whose values are not read as text.
constexpr Oid BoolType = 16;
constexpr Oid ByteaType = 17;
constexpr Oid Int8Type = 20;
constexpr Oid Int2Type = 21;
constexpr Oid Int4Type = 23;
constexpr Oid OidType = 26;
constexpr Oid Float4Type = 700;
constexpr Oid Float8Type = 701;

// Reads a field of a result's row into Value, a null value: the built-in numbers and
// booleans as numbers, bytea as bytes, anything else as its text. In place, since a window's
// rows are read field by field and a value made elsewhere would be moved into it.
void ReadValue(TValue& Value, const PGresult* Result, int Row, int Index, TCodePage CodePage) {
    if (PQgetisnull(Result, Row, Index))
        return;
    const char* Text = PQgetvalue(Result, Row, Index);
    const char* End = Text + PQgetlength(Result, Row, Index);
    switch (PQftype(Result, Index)) {
        case Int2Type:
        case Int4Type:
        case Int8Type:
        case OidType:
            Value.Kind = TValue::vkInteger;
            std::from_chars(Text, End, Value.Integer);
            return;
        case Float4Type:
        case Float8Type:
            Value.Kind = TValue::vkFloat;
            std::from_chars(Text, End, Value.Float);
            return;
        case BoolType:
            Value.Kind = TValue::vkInteger;
            Value.Integer = *Text == 't' ? 1 : 0;
            return;
        case ByteaType: {
            size_t Size = 0;
            unsigned char* Bytes =
                PQunescapeBytea(reinterpret_cast<const unsigned char*>(Text), &Size);
            if (Bytes == nullptr)
                throw EDatabaseError("Out of memory");
            Value.Kind = TValue::vkBlob;
            Value.Text.assign(reinterpret_cast<const char*>(Bytes), Size);
            PQfreemem(Bytes);
            return;
        }
        default:
            if (CodePage == cpUTF8) {
                Value.Kind = TValue::vkText;
                Value.Text.assign(Text, End);
            } else {
                Value = TextFromEngine(Text, static_cast<size_t>(End - Text), CodePage);
            }
            return;
    }
}

TValue ValueAt(const PGresult* Result, int Row, int Index, TCodePage CodePage) {
    TValue Value;
    ReadValue(Value, Result, Row, Index, CodePage);
    return Value;
}

// A parameter's value as the server takes it (none for null), and its format: text (0), or
// binary (1) for the bytes of a blob, exactly as they are.
std::optional<String> ParamText(const TValue& Value, TCodePage CodePage, int& Format) {
    Format = 0;
    switch (Value.Kind) {
        case TValue::vkInteger:
            return std::to_string(Value.Integer);
        case TValue::vkFloat: {
            char Buffer[32];
            auto End = std::to_chars(Buffer, Buffer + sizeof Buffer, Value.Float).ptr;
            return String(Buffer, End);
        }
        case TValue::vkText:
            // Unconverted text goes back as it was read, so a value that shows '?' still
            // stands for exactly what is stored.
            return Value.Unconverted ? Value.Text : TextForEngine(Value.Text, CodePage);
        case TValue::vkBlob:
            Format = 1;
            return Value.Text;
        default:
            return std::nullopt;
    }
}

// Sends a statement with its parameters as the session's unnamed statement.
bool SendStatement(TSession& Session, const String& Sql,
                   const std::vector<std::optional<String>>& Params,
                   const std::vector<int>& Formats) {
    std::vector<const char*> Values;
    std::vector<int> Lengths;
    for (const auto& Param : Params) {
        Values.push_back(Param ? Param->c_str() : nullptr);
        Lengths.push_back(Param ? static_cast<int>(Param->size()) : 0);
    }
    return PQsendQueryParams(Session.Conn, Sql.c_str(), static_cast<int>(Values.size()), nullptr,
                             Values.data(), Lengths.data(), Formats.data(), 0) != 0;
}

bool IsIdentifierByte(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_' ||
           C == '$' || static_cast<unsigned char>(C) >= 0x80;
}

// The number of parameters of a statement: the highest n of its placeholders $n, outside
// literals, quoted names and comments.
int ParameterCount(const String& Sql) {
    int Count = 0;
    size_t I = 0;
    auto SkipTo = [&](const String& End) {
        size_t Found = Sql.find(End, I);
        I = Found == String::npos ? Sql.size() : Found + End.size();
    };
    while (I < Sql.size()) {
        const char C = Sql[I];
        const bool AfterName = I > 0 && IsIdentifierByte(Sql[I - 1]);
        if (C == '\'' || C == '"') {
            // A doubled quote inside is two quoted pieces in a row; a backslash escapes in
            // E'' literals only, where it may hide a quote.
            const bool Escapes = C == '\'' && I > 0 && (Sql[I - 1] == 'E' || Sql[I - 1] == 'e');
            for (++I; I < Sql.size() && Sql[I] != C; ++I)
                if (Escapes && Sql[I] == '\\')
                    ++I;
            ++I;
        } else if (C == '-' && Sql.compare(I, 2, "--") == 0) {
            SkipTo("\n");
        } else if (C == '/' && Sql.compare(I, 2, "/*") == 0) {
            I += 2;
            SkipTo("*/");
        } else if (C == '$' && !AfterName && I + 1 < Sql.size() && Sql[I + 1] >= '0' &&
                   Sql[I + 1] <= '9') {
            int Number = 0;
            for (++I; I < Sql.size() && Sql[I] >= '0' && Sql[I] <= '9'; ++I)
                Number = std::min(Number * 10 + (Sql[I] - '0'), 100000);
            Count = std::max(Count, Number);
        } else if (C == '$' && !AfterName) {
            // A dollar-quoted literal: $tag$ ... $tag$.
            size_t Close = Sql.find('$', I + 1);
            bool Tag = Close != String::npos;
            for (size_t T = I + 1; Tag && T < Close; ++T)
                Tag = IsIdentifierByte(Sql[T]) && Sql[T] != '$';
            if (Tag) {
                const String Delimiter = Sql.substr(I, Close - I + 1);
                I = Close + 1;
                SkipTo(Delimiter);
            } else {
                ++I;
            }
        } else {
            ++I;
        }
    }
    return Count;
}

class PostgresStatement : public Statement {
  public:
    // REQUIRES: Sql is UTF-8, as the sessions take it. Nothing reaches the server until the
    // statement runs or its columns are asked for.
    PostgresStatement(std::shared_ptr<TSessions> Sessions, String Sql)
        : FSessions(std::move(Sessions)),
          FCodePage(FSessions->CodePage()),
          FSql(std::move(Sql)),
          FParams(static_cast<size_t>(ParameterCount(FSql))),
          FFormats(FParams.size(), 0) {}

    ~PostgresStatement() override {
        if (FRunning != nullptr)
            Abandon();
    }

    void Bind(int Index, const TValue& Value) override {
        if (Index < 1 || Index > static_cast<int>(FParams.size()))
            throw EDatabaseError("Parameter index " + IntToStr(Index) + " is out of range");
        size_t I = static_cast<size_t>(Index - 1);
        FParams[I] = ParamText(Value, FCodePage, FFormats[I]);
    }

    bool Step() override {
        if (FDone)
            return false;
        // Rows that arrived whole are read from the result; the session is free already.
        if (FWhole) {
            if (++FRowIndex < PQntuples(FRow.get()))
                return true;
            FRow.reset();
            FWhole = false;
            FDone = true;
            return false;
        }
        if (FRunning == nullptr)
            Start();
        FRow.reset();
        FRowIndex = 0;
        TResult Result(PQgetResult(FRunning->Conn));
        if (PQresultStatus(Result.get()) == PGRES_SINGLE_TUPLE ||
            PQresultStatus(Result.get()) == PGRES_TUPLES_OK)
            Describe(Result.get());
        switch (PQresultStatus(Result.get())) {
            case PGRES_SINGLE_TUPLE:
                FRow = std::move(Result);
                return true;
            case PGRES_TUPLES_OK:
                if (PQntuples(Result.get()) > 0) {
                    // Every row is here: the session is freed for other statements while
                    // they are read.
                    FRow = std::move(Result);
                    FWhole = true;
                    Finish();
                    return true;
                }
                [[fallthrough]];
            case PGRES_COMMAND_OK:
            case PGRES_EMPTY_QUERY:
                Finish();
                FDone = true;
                return false;
            default: {
                String Message = FSessions->FailureMessage(*FRunning, ErrorOf(Result.get(), *FRunning));
                Result.reset();
                Finish();
                throw EDatabaseError(Message);
            }
        }
    }

    int ColumnCount() const override {
        DescribeBeforeRun();
        return static_cast<int>(FNames.size());
    }
    String ColumnName(int Index) const override {
        DescribeBeforeRun();
        return Described(FNames, Index);
    }
    String ColumnDeclaredType(int Index) const override {
        DescribeBeforeRun();
        if (FTypes.size() != FSources.size()) {
            if (FRunning != nullptr)
                throw EDatabaseError("The declared types are asked while the statement runs");
            FTypes = FSessions->DeclaredTypes(FSessions->Free(), FSources);
        }
        return Described(FTypes, Index);
    }

    TValue Column(int Index) const override {
        if (!FRow || Index < 0 || Index >= PQnfields(FRow.get()))
            return TValue::Null();
        return ValueAt(FRow.get(), FRowIndex, Index, FCodePage);
    }

    // A window's rows are read here, field by field without a call through the table of
    // virtual functions for each.
    TRow Row() const override {
        if (!FRow)
            return TRow(FNames.size());
        TRow Values(static_cast<size_t>(PQnfields(FRow.get())));
        for (size_t Field = 0; Field < Values.size(); ++Field)
            ReadValue(Values[Field], FRow.get(), FRowIndex, static_cast<int>(Field), FCodePage);
        return Values;
    }

    void Reset() override {
        if (FRunning != nullptr)
            Abandon();
        FRow.reset();
        FWhole = false;
        FDone = false;
        for (auto& Param : FParams)
            Param.reset();
        FFormats.assign(FParams.size(), 0);
    }

    void SetFewRows() override { FFewRows = true; }

  private:
    static String Described(const std::vector<String>& Values, int Index) {
        return Index >= 0 && Index < static_cast<int>(Values.size())
                   ? Values[static_cast<size_t>(Index)]
                   : String();
    }

    // The columns of a run's result (or the statement's description), kept from the first.
    void Describe(const PGresult* Result) const {
        if (FDescribed)
            return;
        for (int I = 0; I < PQnfields(Result); ++I)
            FNames.push_back(InCodePage(PQfname(Result, I), FCodePage));
        FSources = ColumnSources(Result);
        FDescribed = true;
    }

    // Columns asked for before the statement ran: the server parses and describes it
    // without running it, in one flight (within one transaction, so that a pooler keeps the
    // unnamed statement on one server connection until it is described).
    void DescribeBeforeRun() const {
        if (FDescribed)
            return;
        TSession& Session = FSessions->Free();
        if (!PQenterPipelineMode(Session.Conn))
            throw EDatabaseError(ErrorOf(nullptr, Session));
        bool Sent = PQsendPrepare(Session.Conn, "", FSql.c_str(), 0, nullptr) &&
                    PQsendDescribePrepared(Session.Conn, "") && PQpipelineSync(Session.Conn);
        String Error = Sent ? String() : ErrorOf(nullptr, Session);
        TResult Parsed, Description;
        if (Sent) {
            Parsed.reset(PQgetResult(Session.Conn));
            Drain(Session);
            Description.reset(PQgetResult(Session.Conn));
            Drain(Session);
            Drain(Session);  // the pipeline's end
            if (PQresultStatus(Parsed.get()) != PGRES_COMMAND_OK)
                Error = ErrorOf(Parsed.get(), Session);
            else if (PQresultStatus(Description.get()) != PGRES_COMMAND_OK)
                Error = ErrorOf(Description.get(), Session);
        }
        PQexitPipelineMode(Session.Conn);
        if (!Error.empty())
            throw EDatabaseError(FSessions->FailureMessage(Session, Error));
        Describe(Description.get());
    }

    // Sends the statement with its parameters to a free session; rows come one by one.
    void Start() {
        TSession& Session = FSessions->Free();
        if (!SendStatement(Session, FSql, FParams, FFormats))
            throw EDatabaseError(FSessions->FailureMessage(Session, ErrorOf(nullptr, Session)));
        // Rows come one by one, unless they are few or belong to a transaction, whose one
        // session must be free for the next statement.
        if (!FFewRows && !FSessions->InTransaction())
            PQsetSingleRowMode(Session.Conn);
        Session.Busy = true;
        FRunning = &Session;
    }

    // Reads what remains of the run and frees its session.
    void Finish() {
        Drain(*FRunning);
        FSessions->Release(*FRunning);
        FRunning = nullptr;
    }

    // Ends a run before its last row. A short result has usually arrived whole; one
    // still coming is cancelled rather than read to its end.
    void Abandon() {
        PGconn* Conn = FRunning->Conn;
        bool Ended = false;
        PQconsumeInput(Conn);
        while (!Ended && !PQisBusy(Conn)) {
            TResult Result(PQgetResult(Conn));
            ExecStatusType Status = PQresultStatus(Result.get());
            if (!Result || Status == PGRES_COPY_IN || Status == PGRES_COPY_OUT)
                Ended = true;
        }
        if (!Ended) {
            if (PGcancel* Cancel = PQgetCancel(Conn)) {
                char Error[256];
                PQcancel(Cancel, Error, sizeof Error);
                PQfreeCancel(Cancel);
            }
        }
        Finish();
    }

    std::shared_ptr<TSessions> FSessions;
    TCodePage FCodePage;  // of the connection's text
    String FSql;          // as UTF-8
    // The result's columns, known from the first run or description.
    mutable bool FDescribed = false;
    mutable std::vector<String> FNames;
    mutable std::vector<TColumnSource> FSources;
    mutable std::vector<String> FTypes;  // declared types, read when first asked
    std::vector<std::optional<String>> FParams;
    std::vector<int> FFormats;
    TSession* FRunning = nullptr;  // the session the current run reads from
    TResult FRow;                  // the current row's result: the row alone, or every row
    int FRowIndex = 0;             // the current row's place in FRow
    bool FDone = false;            // the run has given its last row
    bool FWhole = false;           // FRow holds every row of the run; its session is free
    bool FFewRows = false;         // runs are read whole, not row by row (SetFewRows)
};

class PostgresConnection : public Connection {
  public:
    explicit PostgresConnection(const String& ConnectionString)
        : FConnectionString(ConnectionString),
          FSessions(std::make_shared<TSessions>(ConnectionString)) {}

    // Costs no round trip: the statement reaches the server when it runs. A connection the
    // server has ended fails at once.
    std::unique_ptr<Statement> Prepare(const String& Sql) override {
        if (Trim(Sql).empty())
            throw EDatabaseError("Empty SQL statement");
        FSessions->CheckNotLost();
        return std::make_unique<PostgresStatement>(FSessions,
                                                   TextForEngine(Sql, FSessions->CodePage()));
    }

    bool RunsTogetherAtOnce() const override { return true; }

    // A millisecond is about what planning and running a statement that seeks every spelling
    // of a typed text costs the server beyond a plain seek. Until a flight has been timed the
    // server counts as far.
    bool RoundTripsAreSlow() const override {
        return FFastestFlight > std::chrono::milliseconds(1);
    }

    // The statements go out in one pipeline with one synchronisation point: one round trip,
    // one transaction (within the connection's own transaction, when one is open). Columns
    // taken from what the process remembers are checked in the same flight.
    std::vector<TRunResult> RunTogether(const std::vector<TStatementRun>& Runs) override {
        if (!FUnchecked.empty())
            return RunCheckingColumns(Runs);
        String Error;
        std::vector<TRunResult> Results = RunPipeline(Runs, Error);
        if (!Error.empty())
            throw EDatabaseError(Error);
        return Results;
    }

    // A flight that writes checks remembered columns as any other; once its statements all
    // ran, their transaction is committed, and changed columns do not fail it.
    std::vector<TRunResult> RunTogetherAfterWrite(const std::vector<TStatementRun>& Runs) override {
        TFlagGuard Writing(FFlightWrites);
        if (!FUnchecked.empty())
            return RunCheckingColumns(Runs, true);
        return RunTogether(Runs);
    }

    // Runs the statements after the catalogue reads of the tables whose columns this
    // connection took from the process's memory. Where a table's columns have changed
    // since, the process remembers them as they are now and the caller's statements fail, so
    // that a dataset opened with the old ones opens again (it forgets and asks anew); not
    // those of a flight that wrote (Wrote), when they ran: the write is committed by then.
    std::vector<TRunResult> RunCheckingColumns(const std::vector<TStatementRun>& Runs,
                                               bool Wrote = false) {
        const std::vector<String> Tables(FUnchecked.begin(), FUnchecked.end());
        FUnchecked.clear();
        std::vector<TStatementRun> All;
        for (const String& Table : Tables)
            All.push_back({ColumnsSql, {TValue::FromText(Table)}});
        All.insert(All.end(), Runs.begin(), Runs.end());
        String Error;
        std::vector<bool> Answered;
        std::vector<TRunResult> Results = RunPipeline(All, Error, &Answered);
        std::vector<String> Changed;
        for (size_t I = 0; I < Tables.size(); ++I) {
            // A flight that failed before the catalogue answered leaves the columns unchecked.
            if (!Answered[I]) {
                FUnchecked.insert(Tables[I]);
                continue;
            }
            std::vector<TColumnInfo> Now = ColumnsOf(Results[I].Rows);
            if (Now == FKnownColumns[Tables[I]])
                continue;
            Remember(Tables[I], Now);
            if (Now.empty())
                FKnownColumns.erase(Tables[I]);
            else
                FKnownColumns[Tables[I]] = Now;
            Changed.push_back(Tables[I]);
        }
        if (Wrote && Error.empty())
            Changed.clear();
        if (!Changed.empty() && !FKnownColumns.contains(Changed[0]))
            throw EDatabaseError("Table '" + Changed[0] + "' does not exist in database '" +
                                 FSessions->DatabaseName() + "'");
        if (!Changed.empty())
            throw EDatabaseError("The columns of table '" + Changed[0] + "' have changed");
        if (!Error.empty())
            throw EDatabaseError(Error);
        Results.erase(Results.begin(), Results.begin() + static_cast<std::ptrdiff_t>(Tables.size()));
        return Results;
    }

    // Runs the statements in one flight; Error gets the first failure's reason, and Answered
    // (when given) whether each statement gave its rows.
    std::vector<TRunResult> RunPipeline(const std::vector<TStatementRun>& Runs, String& Error,
                                        std::vector<bool>* Answered = nullptr) {
        const auto Start = std::chrono::steady_clock::now();
        if (Answered != nullptr)
            Answered->assign(Runs.size(), false);
        TSession& Session = FSessions->Free();
        if (!PQenterPipelineMode(Session.Conn))
            throw EDatabaseError(ErrorOf(nullptr, Session));
        bool Sent = true;
        for (const TStatementRun& Run : Runs) {
            const String Sql = TextForEngine(Run.Sql, FSessions->CodePage());
            std::vector<std::optional<String>> Params;
            std::vector<int> Formats(Run.Params.size(), 0);
            for (size_t I = 0; I < Run.Params.size(); ++I)
                Params.push_back(ParamText(Run.Params[I], FSessions->CodePage(), Formats[I]));
            Sent = Sent && SendStatement(Session, Sql, Params, Formats);
        }
        Sent = Sent && PQpipelineSync(Session.Conn);
        Error = Sent ? String() : ErrorOf(nullptr, Session);
        std::vector<TRunResult> Results(Runs.size());
        for (size_t Run = 0; Sent && Run <= Runs.size(); ++Run) {
            // Each statement's results end with none; the synchronisation point's is last.
            while (TResult Result{PQgetResult(Session.Conn)}) {
                ExecStatusType Status = PQresultStatus(Result.get());
                if (Status == PGRES_PIPELINE_SYNC)
                    break;
                // A session's last statement outside the pipeline may have left libpq in
                // single-row mode for the first statement within it.
                if (Status == PGRES_TUPLES_OK || Status == PGRES_SINGLE_TUPLE) {
                    if (Answered != nullptr && Run < Runs.size())
                        (*Answered)[Run] = true;
                    for (int Row = 0; Row < PQntuples(Result.get()); ++Row) {
                        TRow& Values = Results[Run].Rows.emplace_back(
                            static_cast<size_t>(PQnfields(Result.get())));
                        for (size_t Field = 0; Field < Values.size(); ++Field)
                            ReadValue(Values[Field], Result.get(), Row, static_cast<int>(Field),
                                      FSessions->CodePage());
                    }
                } else if (Status != PGRES_COMMAND_OK && Status != PGRES_PIPELINE_ABORTED &&
                           Error.empty()) {
                    Error = ErrorOf(Result.get(), Session);
                }
            }
        }
        PQexitPipelineMode(Session.Conn);
        if (!Error.empty() && Sent && FFlightWrites && !FSessions->InTransaction() &&
            TSessions::Ended(Session))
            Error = UnknownOutcome + Error;
        if (!Error.empty())
            Error = FSessions->FailureMessage(Session, Error);
        FFastestFlight = std::min<std::chrono::steady_clock::duration>(
            FFastestFlight, std::chrono::steady_clock::now() - Start);
        return Results;
    }

    // The columns of a table are read once per connection: reading the catalogue costs a
    // server several times what opening a table otherwise costs. A new connection starts
    // from the columns another connection of the process read, and checks them in the flight
    // of its first statements (RunTogether). A dataset that fails to open with remembered
    // columns forgets them and reads them again.
    std::vector<TColumnInfo> TableColumns(const String& Table) override {
        auto Known = FKnownColumns.find(Table);
        if (Known != FKnownColumns.end())
            return Known->second;
        if (std::optional<std::vector<TColumnInfo>> Remembered = RememberedColumns(Table)) {
            FUnchecked.insert(Table);
            return FKnownColumns[Table] = *Remembered;
        }
        std::vector<TColumnInfo> Columns = ColumnsOf(CatalogueRows(ColumnsSql, Table));
        if (Columns.empty())
            throw EDatabaseError("Table '" + Table + "' does not exist in database '" +
                                 FSessions->DatabaseName() + "'");
        Remember(Table, Columns);
        return FKnownColumns[Table] = Columns;
    }

    // Forgets what this connection and the process know of the table's columns.
    bool ForgetTable(const String& Table) override {
        FUnchecked.erase(Table);
        const bool Remembered = RememberedColumns(Table).has_value();
        Remember(Table, {});
        return FKnownColumns.erase(Table) > 0 || Remembered;
    }

    // The catalogue query of a table's columns. The primary key's position comes from its
    // index; serial and identity columns are the auto-increment ones. Text orders by its
    // bytes under the collations "C", "POSIX" and "ucs_basic", and under the database's own
    // when that is one of them.
    static constexpr const char* ColumnsSql =
        "SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod), "
        "COALESCE((SELECT k.n FROM pg_catalog.pg_index i, unnest(i.indkey) WITH ORDINALITY "
        "AS k(attnum, n) WHERE i.indrelid = a.attrelid AND i.indisprimary "
        "AND k.attnum = a.attnum), 0), "
        "a.attnotnull, a.attidentity <> '' OR COALESCE(pg_catalog.pg_get_expr(d.adbin, "
        "d.adrelid) LIKE 'nextval(%', false), "
        "a.attcollation = 0 OR co.collname IN ('C', 'POSIX', 'ucs_basic') OR "
        "(co.collname = 'default' AND (SELECT datcollate FROM pg_catalog.pg_database "
        "WHERE datname = current_database()) IN ('C', 'POSIX')), "
        "d.adbin IS NOT NULL OR a.attidentity <> '' OR a.attgenerated <> '' "
        "FROM pg_catalog.pg_attribute a "
        "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
        "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
        "LEFT JOIN pg_catalog.pg_collation co ON co.oid = a.attcollation "
        "WHERE a.attrelid = to_regclass(quote_ident($1)) AND c.relkind IN ('r', 'p', 'v', "
        "'m', 'f') AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum";

    // The columns of ColumnsSql's rows; none for a table that does not exist.
    static std::vector<TColumnInfo> ColumnsOf(const std::vector<TRow>& Rows) {
        std::vector<TColumnInfo> Columns;
        for (const TRow& Row : Rows) {
            TColumnInfo Column;
            Column.Name = ShownText(Row[0]);
            Column.DeclaredType = ShownText(Row[1]);
            Column.PrimaryKeyPosition = static_cast<int>(Row[2].Integer);
            Column.NotNull = Row[3].Integer != 0;
            Column.AutoIncrement = Row[4].Integer != 0;
            Column.TextOrder = Row[5].Integer != 0 ? toBytes : toOther;
            Column.HasDefault = Row[6].Integer != 0;
            Columns.push_back(Column);
        }
        return Columns;
    }

    std::vector<TIndexInfo> TableIndexes(const String& Table) override {
        // Fails for a table that does not exist; columns taken from the process's memory are
        // checked now, this being a catalogue read of its own.
        if (FUnchecked.erase(Table) > 0)
            FKnownColumns.erase(Table);
        if (!FKnownColumns.contains(Table)) {
            std::vector<TColumnInfo> Columns = ColumnsOf(CatalogueRows(ColumnsSql, Table));
            if (Columns.empty())
                throw EDatabaseError("Table '" + Table + "' does not exist in database '" +
                                     FSessions->DatabaseName() + "'");
            Remember(Table, Columns);
            FKnownColumns[Table] = Columns;
        }
        // One row per field of each index: the primary key's first, then the others in
        // the order they were made; a field of an expression has no column name.
        std::vector<TRow> Rows = CatalogueRows(
            "SELECT c.relname, i.indisprimary, i.indisunique, a.attname, i.indexrelid "
            "FROM pg_catalog.pg_index i "
            "JOIN pg_catalog.pg_class c ON c.oid = i.indexrelid "
            "CROSS JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, n) "
            "LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid "
            "AND a.attnum = k.attnum AND k.attnum > 0 "
            "WHERE i.indrelid = to_regclass(quote_ident($1)) AND k.n <= i.indnkeyatts "
            "ORDER BY i.indisprimary DESC, i.indexrelid, k.n",
            Table);
        std::vector<TIndexInfo> Indexes;
        int64_t Current = -1;
        bool OnExpression = false;
        for (const TRow& Row : Rows) {
            if (Row[4].Integer != Current) {
                if (OnExpression)
                    Indexes.pop_back();
                Current = Row[4].Integer;
                OnExpression = false;
                Indexes.push_back(
                    {ShownText(Row[0]), {}, Row[1].Integer != 0, Row[2].Integer != 0});
            }
            if (Row[3].IsNull())
                OnExpression = true;  // an expression is no order of fields
            Indexes.back().Fields.push_back(ShownText(Row[3]));
        }
        if (OnExpression)
            Indexes.pop_back();
        return Indexes;
    }

    // Unquoted names are folded to small letters: a name with capitals needs its quotes.
    String NameInSql(const String& Name) const override {
        return IsPlainIdentifier(Name) && Name == LowerCase(Name) ? Name : QuoteIdentifier(Name);
    }

    TDatabaseEngine Engine() const override { return dePostgreSQL; }
    bool NullsSortFirst() const override { return false; }
    String RowIdColumn() const override { return ""; }

    // LIKE compares bytes, with backslash as its escape. Ignoring case, ILIKE works under
    // ICU's root collation, which knows the letters of every script, or for an ASCII prefix
    // under the "C" collation, which knows a to z only and is faster. The cast to text lets
    // any column be compared.
    String PrefixCondition(const String& Column, const String& Param, const String& Prefix,
                           bool CaseInsensitive) const override {
        if (CaseInsensitive)
            return Column + "::text COLLATE " + PostgresCollationFor(Prefix) + " ILIKE " + Param +
                   "::text";
        return Column + "::text LIKE " + Param + "::text";
    }

    String PrefixPattern(const String& Prefix, bool) const override {
        return LikeEscaped(Prefix) + "%";
    }

    String ByteCollation() const override { return "\"C\""; }

    String NullSafeEquals(const String& Column, const String& Param) const override {
        return Column + " IS NOT DISTINCT FROM " + Param;
    }

    void StartTransaction() override {
        EndHeldReads();
        FSessions->StartTransaction();
    }
    void Commit() override {
        EndHeldReads();
        FSessions->EndTransaction("COMMIT");
    }
    void Rollback() override {
        EndHeldReads();
        FSessions->EndTransaction("ROLLBACK");
    }
    bool InTransaction() const override { return FSessions->InTransaction(); }

    String EqualsIgnoringCaseCondition(const String& Column, const String& Param,
                                       const String& Value) const override {
        return FoldedText(Column, Value) + " = " + FoldedText(Param, Value);
    }

    bool IsBroken() const override { return FSessions->Lost(); }

    // The column's sequence (serial or identity) gave it its value: the sequence's last
    // value (null for a column without one). Another session may have drawn a value since,
    // so the record found is checked before it is taken; currval() would fail the insert
    // with it where the column's value came from elsewhere.
    String ValueGivenByLastInsert(const String& Table, const String& Column,
                                  std::vector<TValue>& Params) const override {
        Params.push_back(TValue::FromText(QuoteIdentifier(Table)));
        Params.push_back(TValue::FromText(Column));
        return String("(SELECT CASE WHEN pg_catalog.has_sequence_privilege(q.s, 'SELECT,USAGE') "
                      "THEN pg_catalog.pg_sequence_last_value(q.s) END FROM (SELECT "
                      "pg_catalog.pg_get_serial_sequence(") +
               SqlParamMark + "::text, " + SqlParamMark + "::text)::regclass AS s) AS q)";
    }

  private:
    // What the connections of this process to one server (by connection string) read of its
    // tables' columns.
    struct TRemembered {
        std::mutex Lock;
        std::map<std::pair<String, String>, std::vector<TColumnInfo>> Columns;
    };
    static TRemembered& Remembered() {
        static TRemembered Memory;
        return Memory;
    }
    std::optional<std::vector<TColumnInfo>> RememberedColumns(const String& Table) const {
        TRemembered& Memory = Remembered();
        std::lock_guard<std::mutex> Hold(Memory.Lock);
        auto It = Memory.Columns.find({FConnectionString, Table});
        if (It == Memory.Columns.end())
            return std::nullopt;
        return It->second;
    }
    // Remembers a table's columns as read now; none (the table is gone) forgets them.
    void Remember(const String& Table, const std::vector<TColumnInfo>& Columns) const {
        TRemembered& Memory = Remembered();
        std::lock_guard<std::mutex> Hold(Memory.Lock);
        if (Columns.empty())
            Memory.Columns.erase({FConnectionString, Table});
        else
            Memory.Columns[{FConnectionString, Table}] = Columns;
    }

    // A change sent whole, whose answer the lost connection took with it: the server may
    // have committed it or not, and nobody can tell which.
    static constexpr const char* UnknownOutcome =
        "The connection to the database server was lost after the change was sent; it may "
        "have been stored: ";

    String FConnectionString;
    bool FFlightWrites = false;  // the flight being run begins with a change
    // The shortest a flight of statements has taken: a round trip, and the least work.
    std::chrono::steady_clock::duration FFastestFlight = std::chrono::steady_clock::duration::max();
    std::map<String, std::vector<TColumnInfo>> FKnownColumns;
    std::set<String> FUnchecked;  // tables whose columns came from the process's memory

    static String FoldedText(const String& Expression, const String& Value) {
        return "lower(" + Expression + "::text COLLATE " + PostgresCollationFor(Value) + ")";
    }

    // The rows of a catalogue query about one table, run once in one round trip: a query
    // prepared and described first would cost a new session three more, and the
    // description's types a further query of the catalogue.
    std::vector<TRow> CatalogueRows(const char* Sql, const String& Table) {
        TSession& Session = FSessions->Free();
        const String Name = TextForEngine(Table, FSessions->CodePage());
        const char* Values[] = {Name.c_str()};
        TResult Result(PQexecParams(Session.Conn, Sql, 1, nullptr, Values, nullptr, nullptr, 0));
        if (PQresultStatus(Result.get()) != PGRES_TUPLES_OK)
            throw EDatabaseError(FSessions->FailureMessage(Session, ErrorOf(Result.get(), Session)));
        std::vector<TRow> Rows(static_cast<size_t>(PQntuples(Result.get())));
        for (size_t Row = 0; Row < Rows.size(); ++Row)
            for (int Field = 0; Field < PQnfields(Result.get()); ++Field)
                Rows[Row].push_back(
                    ValueAt(Result.get(), static_cast<int>(Row), Field, FSessions->CodePage()));
        return Rows;
    }

    std::shared_ptr<TSessions> FSessions;
};

}  // namespace

std::shared_ptr<Connection> ConnectPostgreSQL(const String& ConnectionString) {
    return std::make_shared<PostgresConnection>(ConnectionString);
}

}  // namespace platform::engine
