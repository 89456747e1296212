// The session pool of a PostgreSQL connection.
#include "platform/data/PostgresSessions.h"

#include <cstring>
#include <utility>

#include <poll.h>

namespace platform::engine {

// Converts a libpq message to the session's code page and trims it, so surrounding whitespace such
// as a trailing newline does not reach the text shown.
String Trimmed(const char* Message, TCodePage CodePage) {
    return Trim(InCodePage(Message, CodePage));
}

// Builds the error text for a failed statement or connection. Result may be null, as Open passes
// for a failed connection. With a primary message in the result, that message is used, plus its
// detail on a new line; otherwise the connection's error, then the result's own error text, then a
// fixed phrase, so the text is never empty.
String ErrorOf(const PGresult* Result, const TSession& Session) {
    const char* Primary = Result ? PQresultErrorField(Result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (Primary == nullptr) {
        String Message = Trimmed(PQerrorMessage(Session.Conn), Session.CodePage);
        if (Message.empty() && Result)
            Message = Trimmed(PQresultErrorMessage(Result), Session.CodePage);
        return Message.empty() ? "The database server gave no reason" : Message;
    }
    String Message = InCodePage(Primary, Session.CodePage);
    if (const char* Detail = PQresultErrorField(Result, PG_DIAG_MESSAGE_DETAIL))
        Message.append("\n").append(InCodePage(Detail, Session.CodePage));
    return Message;
}

// Anything but PGRES_COMMAND_OK counts as failure, so a statement that returns rows also throws
// here.
void CheckCommand(const PGresult* Result, const TSession& Session) {
    if (PQresultStatus(Result) != PGRES_COMMAND_OK)
        throw EDatabaseError(ErrorOf(Result, Session));
}

// Reads and discards every pending result until PQgetResult returns null, leaving the connection
// ready for its next statement; each TResult frees its result at the end of its iteration.
void Drain(TSession& Session) {
    while (TResult Result{PQgetResult(Session.Conn)}) {
        switch (PQresultStatus(Result.get())) {
            case PGRES_COPY_IN:
                // Ending a copy-in with an error text makes the server abort it, so the loop then
                // receives the failure result and goes on.
                PQputCopyEnd(Session.Conn, "COPY is not supported");
                break;
            case PGRES_COPY_OUT: {
                char* Buffer = nullptr;
                // A last argument of 0 makes each read wait for a row; each row buffer is freed,
                // and the loop stops at -1 (copy done) or -2 (error).
                while (PQgetCopyData(Session.Conn, &Buffer, 0) > 0)
                    PQfreemem(Buffer);
                break;
            }
            default:
                break;
        }
    }
}

// The first session is opened at once, so connection errors surface at construction; Free never
// erases slot 0, so FSessions stays non-empty for Lost.
TSessions::TSessions(String ConnectionString)
    : FConnectionString(std::move(ConnectionString)), FCodePage(GetCodePage()) {
    FSessions.push_back(Open());
}

// Returns a session that can run a statement now: the transaction's session while one is active,
// else the first idle one, else a newly opened one. Idle ended sessions after the first are
// dropped on the way.
TSession& TSessions::Free() {
    // A lost transaction throws here first, so the caller learns that its transaction was rolled
    // back rather than seeing a plain loss.
    CheckTransaction();
    if (Primary().Farewell || PQstatus(Primary().Conn) == CONNECTION_BAD)
        throw EDatabaseError(LostMessage());
    if (FTransaction != nullptr) {
        // A transaction has only one session, and while a statement still reads rows on it, no
        // other statement can run there.
        if (FTransaction->Busy)
            throw EDatabaseError("The transaction's session is still reading another statement");
        return *FTransaction;
    }
    for (size_t I = 0; I < FSessions.size();) {
        TSession& Session = *FSessions[I];
        if (!Session.Busy && I > 0 && Ended(Session)) {
            FSessions.erase(FSessions.begin() + static_cast<long>(I));
            continue;
        }
        if (!Session.Busy)
            return Session;
        ++I;
    }
    // Example: with two sessions, both busy, the loop passes over both, and a third is opened and
    // returned.
    FSessions.push_back(Open());
    return *FSessions.back();
}

void TSessions::StartTransaction() {
    if (FTransaction != nullptr)
        throw EDatabaseError("A transaction is already active");
    TSession& Session = Free();
    TResult Result(PQexec(Session.Conn, "BEGIN"));
    CheckCommand(Result.get(), Session);
    // Set only after BEGIN succeeded, so a failed BEGIN leaves no transaction active; from here
    // on, Free returns this session.
    FTransaction = &Session;
}

// Runs COMMIT or ROLLBACK on the transaction's session; every path past the first check clears
// FTransaction, whether it returns or throws.
void TSessions::EndTransaction(const char* Command) {
    if (FTransaction == nullptr)
        throw EDatabaseError("No transaction is active");
    // A session the server ended before the command took its transaction with it: a
    // rollback has nothing left to do, a commit fails saying so.
    if (Ended(*FTransaction)) {
        if (std::strcmp(Command, "ROLLBACK") == 0) {
            FTransaction = nullptr;
            return;
        }
        // Ended was just true, so this clears FTransaction and throws the transaction-lost error.
        CheckTransaction();
    }
    // Cleared before the command runs, so a failing command still ends the transaction on this
    // side.
    TSession& Session = *std::exchange(FTransaction, nullptr);
    TResult Result(PQexec(Session.Conn, Command));
    // A commit whose answer the lost connection took: the server may have committed or not.
    if (PQresultStatus(Result.get()) != PGRES_COMMAND_OK && std::strcmp(Command, "COMMIT") == 0 &&
        Ended(Session))
        throw EDatabaseError("The connection to the database server was lost during the commit; "
                             "the transaction may have been committed: " +
                             ErrorOf(Result.get(), Session));
    CheckCommand(Result.get(), Session);
}

// Input waiting is read into libpq's buffer (also while a statement reads its rows there)
// until the socket is empty or its end is seen. On an idle session, what was read is parsed
// too, so that the server's farewell reaches the notice receiver.
bool TSessions::Ended(TSession& Session) {
    // A zero timeout makes poll only check for readable input, without waiting.
    pollfd Socket{PQsocket(Session.Conn), POLLIN, 0};
    // At most eight reads per call; no input, a failed PQconsumeInput or a connection that is no
    // longer OK stops the loop early.
    for (int I = 0; I < 8 && PQstatus(Session.Conn) == CONNECTION_OK; ++I)
        if (poll(&Socket, 1, 0) <= 0 || !PQconsumeInput(Session.Conn))
            break;
    // PQisBusy parses the buffered input, which runs the notice receiver.
    if (!Session.Busy)
        PQisBusy(Session.Conn);
    // Farewell is set by the notice receiver that Open installs.
    return Session.Farewell || PQstatus(Session.Conn) == CONNECTION_BAD;
}

// Checks the transaction's session before the first session, so the transaction-lost message takes
// precedence.
void TSessions::CheckNotLost() {
    CheckTransaction();
    if (Lost())
        throw EDatabaseError(LostMessage());
}

namespace {

const char* const TransactionLost = "The connection was lost; the transaction was rolled back";

}  // namespace

// If the transaction's session has ended, clears FTransaction and throws, giving the server's
// farewell text, or else libpq's connection error, as the reason.
void TSessions::CheckTransaction() {
    if (FTransaction == nullptr || !Ended(*FTransaction))
        return;
    TSession& Session = *std::exchange(FTransaction, nullptr);
    const String Reason = Session.FarewellMessage.empty()
                              ? Trimmed(PQerrorMessage(Session.Conn), FCodePage)
                              : Session.FarewellMessage;
    throw EDatabaseError(String(TransactionLost) + (Reason.empty() ? "" : ": " + Reason));
}

// Adds the transaction-lost prefix, and clears FTransaction, only when Session is the
// transaction's and is already marked ended or broken; unlike Ended, it reads no socket.
String TSessions::FailureMessage(TSession& Session, const String& Message) {
    if (&Session != FTransaction ||
        (!Session.Farewell && PQstatus(Session.Conn) != CONNECTION_BAD))
        return Message;
    FTransaction = nullptr;
    return String(TransactionLost) + ": " + Message;
}

bool TSessions::Lost() const {
    return Ended(*FSessions.front());
}

// One tuple per result column: source table, column number in that table, type and type modifier.
// PQftable and PQftablecol give zero for columns not taken straight from a table.
std::vector<TColumnSource> ColumnSources(const PGresult* Description) {
    std::vector<TColumnSource> Sources;
    for (int I = 0; I < PQnfields(Description); ++I)
        Sources.emplace_back(PQftable(Description, I), PQftablecol(Description, I),
                             PQftype(Description, I), PQfmod(Description, I));
    return Sources;
}

// Returns each column's declared type name, such as "character varying(20)". Names found in
// FTypeNames are reused. The rest are fetched in one query, their four fields packed as array
// literals, and then cached under the whole tuple.
std::vector<String> TSessions::DeclaredTypes(TSession& Session,
                                             const std::vector<TColumnSource>& Sources) {
    std::vector<String> Types(Sources.size());
    std::vector<size_t> Missing;
    String Tables = "{", Columns = "{", TypeOids = "{", Modifiers = "{";
    for (size_t I = 0; I < Sources.size(); ++I) {
        auto Known = FTypeNames.find(Sources[I]);
        if (Known != FTypeNames.end()) {
            Types[I] = Known->second;
            continue;
        }
        // Example: with columns 0 and 2 unknown, Tables becomes "{A,B}", holding the table of
        // column 0 and then that of column 2, and Missing becomes {0, 2}.
        const char* Comma = Missing.empty() ? "" : ",";
        Tables.append(Comma).append(std::to_string(std::get<0>(Sources[I])));
        Columns.append(Comma).append(std::to_string(std::get<1>(Sources[I])));
        TypeOids.append(Comma).append(std::to_string(std::get<2>(Sources[I])));
        Modifiers.append(Comma).append(std::to_string(std::get<3>(Sources[I])));
        Missing.push_back(I);
    }
    if (Missing.empty())
        return Types;
    Tables += "}", Columns += "}", TypeOids += "}", Modifiers += "}";
    const char* Values[] = {Tables.c_str(), Columns.c_str(), TypeOids.c_str(), Modifiers.c_str()};
    TResult Names(
        PQexecParams(Session.Conn,
                     "SELECT COALESCE((SELECT pg_catalog.format_type(a.atttypid, a.atttypmod) "
                     "FROM pg_catalog.pg_attribute a WHERE a.attrelid = k.tab AND a.attnum = k.col "
                     "AND k.col > 0), pg_catalog.format_type(k.typ, k.modifier)) "
                     "FROM unnest($1::oid[], $2::int2[], $3::oid[], $4::int4[]) WITH ORDINALITY "
                     "AS k(tab, col, typ, modifier, n) ORDER BY k.n",
                     4, nullptr, Values, nullptr, nullptr, 0));
    if (PQresultStatus(Names.get()) != PGRES_TUPLES_OK ||
        PQntuples(Names.get()) != static_cast<int>(Missing.size()))
        throw EDatabaseError(ErrorOf(Names.get(), Session));
    for (size_t Row = 0; Row < Missing.size(); ++Row) {
        size_t I = Missing[Row];
        String Name = InCodePage(PQgetvalue(Names.get(), static_cast<int>(Row), 0), FCodePage);
        FTypeNames[Sources[I]] = Name;
        Types[I] = Name;
    }
    return Types;
}

// Text as UTF-8 whatever the database stores, converted to the code page on this side; the
// client encoding is a startup parameter that poolers pass on. Options go in the startup
// packet after any the connection string gives.
PGconn* TSessions::Connect(const String& Options) const {
    // A keyword given later overrides the same one in the connection string, so an options value
    // found there is joined with Options rather than replaced.
    String AllOptions = Options;
    if (!Options.empty()) {
        char* Error = nullptr;
        if (PQconninfoOption* Given = PQconninfoParse(FConnectionString.c_str(), &Error)) {
            for (PQconninfoOption* Option = Given; Option->keyword != nullptr; ++Option)
                if (std::strcmp(Option->keyword, "options") == 0 && Option->val != nullptr)
                    AllOptions = String(Option->val) + " " + Options;
            PQconninfoFree(Given);
        }
        PQfreemem(Error);
    }
    // With no options, the nullptr ends the keyword list early, so no options keyword is passed.
    const char* Keywords[] = {"dbname", "client_encoding", AllOptions.empty() ? nullptr : "options",
                              nullptr};
    const char* Values[] = {FConnectionString.c_str(), "UTF8", AllOptions.c_str(), nullptr};
    // Passing 1 makes libpq expand the dbname value as a connection string; the keywords after it
    // then override its settings.
    return PQconnectdbParams(Keywords, Values, 1);
}

// Dates and times are read in ISO 8601 form; floating-point numbers are written exactly by
// servers from version 12 on, unless extra_float_digits is set below its default.
bool TSessions::HasNeededSettings(PGconn* Conn) {
    // DateStyle reads, for example, "ISO, MDY", so only its first three characters are compared.
    const char* DateStyle = PQparameterStatus(Conn, "DateStyle");
    return DateStyle != nullptr && std::strncmp(DateStyle, "ISO", 3) == 0 &&
           PQserverVersion(Conn) >= 120000;
}

// Opens a connected session with its notice receiver set. Once one server lacks the needed
// settings, FNeedsOptions stays set, and every later session asks for the options at startup.
std::unique_ptr<TSession> TSessions::Open() {
    const char* NeededOptions = "-c DateStyle=ISO -c extra_float_digits=3";
    auto Session = std::make_unique<TSession>();
    Session->CodePage = FCodePage;
    Session->Conn = Connect(FNeedsOptions ? NeededOptions : "");
    if (Session->Conn == nullptr)
        throw EDatabaseError("Out of memory");
    if (PQstatus(Session->Conn) != CONNECTION_OK)
        throw EDatabaseError(ErrorOf(nullptr, *Session));
    if (!FNeedsOptions && !HasNeededSettings(Session->Conn)) {
        // A server of other settings is asked for them at startup, on a new session.
        FNeedsOptions = true;
        // The first connection is closed only after the replacement attempt, whose result then
        // becomes Session->Conn.
        PQfinish(std::exchange(Session->Conn, Connect(NeededOptions)));
        if (Session->Conn == nullptr)
            throw EDatabaseError("Out of memory");
        if (PQstatus(Session->Conn) != CONNECTION_OK)
            throw EDatabaseError(
                "The server's DateStyle is not ISO (or the server is older than PostgreSQL 12), "
                "and the connection refuses the startup option that sets it (a connection "
                "pooler passes on no options): " +
                ErrorOf(nullptr, *Session) +
                "\nSet DateStyle to ISO for the database (ALTER DATABASE ... SET DateStyle = "
                "ISO), or let the pooler pass the startup parameter 'options'.");
    }
    // A library writes nothing to the console: notices are dropped. The server's last words
    // before it ends an idle session (a FATAL error) arrive as a notice too: they mark the
    // session ended before its socket closes.
    PQsetNoticeReceiver(
        Session->Conn,
        [](void* Arg, const PGresult* Notice) {
            const char* Severity = PQresultErrorField(Notice, PG_DIAG_SEVERITY_NONLOCALIZED);
            if (Severity != nullptr &&
                (std::strcmp(Severity, "FATAL") == 0 || std::strcmp(Severity, "PANIC") == 0)) {
                // Arg is the session passed below. That session lives on the heap under the
                // unique_ptr, so its address stays the same when the pointer is moved into
                // FSessions.
                auto* Ended = static_cast<TSession*>(Arg);
                Ended->Farewell = true;
                Ended->FarewellMessage = Trimmed(
                    PQresultErrorField(Notice, PG_DIAG_MESSAGE_PRIMARY), Ended->CodePage);
            }
        },
        Session.get());
    return Session;
}

// Takes the first session's farewell text, or else libpq's error for its connection.
String TSessions::LostMessage() const {
    String Reason = Primary().FarewellMessage;
    if (Reason.empty())
        Reason = Trimmed(PQerrorMessage(Primary().Conn), FCodePage);
    return "The connection to the database server was lost" +
           (Reason.empty() ? String() : ": " + Reason);
}

}  // namespace platform::engine
