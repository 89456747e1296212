// Values, the alias registry and the sharing of connections.
#include "platform/data/DBEngine.h"

#include "platform/core/LetterCase.h"

#include <map>
#include <tuple>
#include <utility>

namespace platform {

bool operator==(const TValue& A, const TValue& B) {
    if (A.Kind != B.Kind)
        return false;
    switch (A.Kind) {
        case TValue::vkNull:
            return true;
        case TValue::vkInteger:
            return A.Integer == B.Integer;
        case TValue::vkFloat:
            return A.Float == B.Float;
        default:
            return A.Unconverted == B.Unconverted && A.Text == B.Text;
    }
}

String ShownText(const TValue& Value) {
    return Value.Unconverted ? UTF8ToCodePage(Value.Text) : Value.Text;
}

String QuoteSqlName(const String& Name) {
    String Result = "\"";
    for (char C : Name) {
        if (C == '"')
            Result += '"';
        Result += C;
    }
    return Result + "\"";
}

String SqlPlaceholder(TDatabaseEngine Engine, int Number) {
    return Engine == dePostgreSQL ? "$" + std::to_string(Number) : "?";
}

String ReplaceParamMarks(const String& MarkedSql, TDatabaseEngine Engine, int& Number) {
    String Result;
    for (char C : MarkedSql) {
        if (C == SqlParamMark)
            Result += SqlPlaceholder(Engine, Number++);
        else
            Result += C;
    }
    return Result;
}

TRow engine::Statement::Row() const {
    TRow Values;
    Values.reserve(static_cast<size_t>(ColumnCount()));
    for (int C = 0; C < ColumnCount(); ++C)
        Values.push_back(Column(C));
    return Values;
}

bool engine::IsPlainIdentifier(const String& Name) {
    if (Name.empty())
        return false;
    for (size_t I = 0; I < Name.size(); ++I) {
        char C = Name[I];
        bool Letter = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
        if (!Letter && !(I > 0 && C >= '0' && C <= '9'))
            return false;
    }
    return true;
}

String engine::InCodePage(const char* Utf8, TCodePage CodePage) {
    if (Utf8 == nullptr)
        return "";
    return CodePage == cpUTF8 ? String(Utf8) : UTF8ToCodePage(Utf8, CodePage);
}

const char* engine::PostgresCollationFor(const String& Value) {
    return IsAsciiText(Value) ? "\"C\"" : PostgresLetterCollation;
}

String engine::TextForEngine(const String& Text, TCodePage CodePage) {
    return CodePage == cpUTF8 ? Text : CodePageToUTF8(Text, CodePage);
}

// Decoding replaces each byte that begins no valid character, so valid text comes back
// unchanged and nothing else does.
bool engine::IsValidUTF8(const String& Text) {
    return CodePageToUTF8(Text, cpUTF8) == Text;
}

String engine::LikeEscaped(const String& Text) {
    String Result;
    for (char C : Text) {
        if (C == '%' || C == '_' || C == '\\')
            Result += '\\';
        Result += C;
    }
    return Result;
}

String engine::GlobEscaped(const String& Text) {
    String Result;
    for (char C : Text) {
        if (C == '*' || C == '?' || C == '[')
            Result += String("[") + C + "]";
        else
            Result += C;
    }
    return Result;
}

String engine::Connection::NameInSql(const String& Name) const {
    return IsPlainIdentifier(Name) ? Name : QuoteIdentifier(Name);
}

engine::Statement& engine::Connection::CachedStatement(const String& Sql) {
    auto It = FStatementCache.find(Sql);
    if (It == FStatementCache.end()) {
        // The shapes of the statements cursors run are few; keep the cache bounded all the same.
        if (FStatementCache.size() >= 128)
            FStatementCache.clear();
        It = FStatementCache.emplace(Sql, Prepare(Sql)).first;
    }
    return *It->second;
}

std::vector<engine::TRunResult> engine::Connection::RunTogether(
    const std::vector<TStatementRun>& Runs) {
    std::vector<TRunResult> Results;
    for (const TStatementRun& Run : Runs) {
        // Statements of one shape are shared: a new cursor (a new order, a refresh) finds
        // its statements ready.
        Statement& Stmt = CachedStatement(Run.Sql);
        TRunResult& Result = Results.emplace_back();
        try {
            Stmt.SetFewRows();
            for (size_t I = 0; I < Run.Params.size(); ++I)
                Stmt.Bind(static_cast<int>(I) + 1, Run.Params[I]);
            while (Stmt.Step())
                Result.Rows.push_back(Stmt.Row());
            Result.Sorted = Stmt.SortsRows();
            Stmt.Reset();
        } catch (...) {
            // A failed run may leave the shared statement half-read: the next caller
            // prepares it anew.
            ForgetStatement(Run.Sql);
            throw;
        }
    }
    return Results;
}

void engine::Connection::LetGoRead(Statement& Read) {
    if (FHeldReads.erase(&Read) > 0)
        Read.Reset();
}

void engine::Connection::EndHeldReads() {
    for (Statement* Read : std::exchange(FHeldReads, {}))
        Read->Reset();
}

void engine::Connection::Execute(const String& Sql) {
    EndHeldReads();
    ++FWrites;
    std::unique_ptr<Statement> Stmt = Prepare(Sql);
    while (Stmt->Step()) {
    }
}

std::vector<TRow> engine::Connection::Write(const String& Sql, const std::vector<TValue>& Params) {
    EndHeldReads();
    ++FWrites;
    if (!InTransaction())
        return RunWrite(Sql, Params);
    // A failed statement would leave the server's transaction unusable: a savepoint takes
    // the transaction back to where it was.
    Execute("SAVEPOINT varn_write");
    std::vector<TRow> Rows;
    try {
        Rows = RunWrite(Sql, Params);
    } catch (const EDatabaseError& Error) {
        TakeBackToSavepoint(Error);
    }
    Execute("RELEASE SAVEPOINT varn_write");
    return Rows;
}

std::vector<engine::TRunResult> engine::Connection::WriteThenRead(
    const TStatementRun& Written, const std::vector<TStatementRun>& Reads) {
    if (!RunsTogetherAtOnce()) {
        std::vector<TRunResult> Results(1);
        Results[0].Rows = Write(Written.Sql, Written.Params);
        for (TRunResult& Read : RunTogether(Reads))
            Results.push_back(std::move(Read));
        return Results;
    }
    EndHeldReads();
    ++FWrites;
    std::vector<TStatementRun> Runs{Written};
    Runs.insert(Runs.end(), Reads.begin(), Reads.end());
    // Outside a transaction the statements sent together are one transaction of their own.
    if (!InTransaction())
        return RunTogetherAfterWrite(Runs);
    // Within one, a savepoint takes it back to where it was when any of them fails.
    Runs.insert(Runs.begin(), {"SAVEPOINT varn_write", {}});
    Runs.push_back({"RELEASE SAVEPOINT varn_write", {}});
    std::vector<TRunResult> Results;
    try {
        Results = RunTogetherAfterWrite(Runs);
    } catch (const EDatabaseError& Error) {
        TakeBackToSavepoint(Error);
    }
    Results.pop_back();
    Results.erase(Results.begin());
    return Results;
}

void engine::Connection::TakeBackToSavepoint(const EDatabaseError& Error) {
    if (InTransaction()) {
        Execute("ROLLBACK TO SAVEPOINT varn_write");
        throw;
    }
    // The failure ended the whole transaction (a session lost, an engine that undoes all of
    // it after an I/O error): the error says so.
    const String Ended = "the transaction was rolled back";
    if (Error.Message().find(Ended) != String::npos)
        throw;
    throw EDatabaseError(Error.Message() + "; " + Ended);
}

std::vector<TRow> engine::Connection::RunWrite(const String& Sql,
                                               const std::vector<TValue>& Params) {
    Statement& Stmt = CachedStatement(Sql);
    std::vector<TRow> Rows;
    try {
        for (size_t I = 0; I < Params.size(); ++I)
            Stmt.Bind(static_cast<int>(I) + 1, Params[I]);
        while (Stmt.Step())
            Rows.push_back(Stmt.Row());
        Stmt.Reset();
    } catch (...) {
        // A failed run may leave the statement half-run: the next writer prepares it anew.
        ForgetStatement(Sql);
        throw;
    }
    return Rows;
}

namespace {

struct TAlias {
    TDatabaseEngine Engine;
    String Target;
};

std::map<String, TAlias>& Aliases() {
    static std::map<String, TAlias> Registry;
    return Registry;
}

// Open connections by engine, target and code page, shared while anyone holds them.
using TConnectionKey = std::tuple<TDatabaseEngine, String, TCodePage>;
std::map<TConnectionKey, std::weak_ptr<engine::Connection>>& Connections() {
    static std::map<TConnectionKey, std::weak_ptr<engine::Connection>> Open;
    return Open;
}

TAlias Resolve(const String& DatabaseName) {
    auto It = Aliases().find(UpperCase(DatabaseName));
    if (It != Aliases().end())
        return It->second;
    return {deSQLite, DatabaseName};
}

}  // namespace

void RegisterAlias(const String& Name, TDatabaseEngine Engine, const String& Target) {
    if (Trim(Name).empty())
        throw EDatabaseError("An alias needs a name");
    Aliases()[UpperCase(Name)] = {Engine, Target};
}

void UnregisterAlias(const String& Name) {
    Aliases().erase(UpperCase(Name));
}

bool IsAlias(const String& Name) {
    return Aliases().count(UpperCase(Name)) > 0;
}

TDatabaseEngine EngineOfDatabase(const String& DatabaseName) {
    return Resolve(DatabaseName).Engine;
}

bool IsLocalDatabase(const String& DatabaseName) {
    return EngineOfDatabase(DatabaseName) == deSQLite;
}

std::shared_ptr<engine::Connection> ConnectDatabase(const String& DatabaseName) {
    if (Trim(DatabaseName).empty())
        throw EDatabaseError("No database name given");
    TAlias Alias = Resolve(DatabaseName);
    TConnectionKey Key{Alias.Engine, Alias.Target, GetCodePage()};
    if (auto Existing = Connections()[Key].lock(); Existing && !Existing->IsBroken())
        return Existing;
    std::shared_ptr<engine::Connection> Connection;
    switch (Alias.Engine) {
        case deSQLite:
            Connection = engine::ConnectSQLite(Alias.Target);
            break;
        case dePostgreSQL:
            Connection = engine::ConnectPostgreSQL(Alias.Target);
            break;
    }
    Connections()[Key] = Connection;
    return Connection;
}

}  // namespace platform
