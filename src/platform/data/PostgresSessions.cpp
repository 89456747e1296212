// The session pool of a PostgreSQL connection.
#include "platform/data/PostgresSessions.h"

#include <cstring>
#include <utility>

#include <poll.h>

namespace platform::engine {

String Trimmed(const char* Message, TCodePage CodePage) {
    return Trim(InCodePage(Message, CodePage));
}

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

void CheckCommand(const PGresult* Result, const TSession& Session) {
    if (PQresultStatus(Result) != PGRES_COMMAND_OK)
        throw EDatabaseError(ErrorOf(Result, Session));
}

void Drain(TSession& Session) {
    while (TResult Result{PQgetResult(Session.Conn)}) {
        switch (PQresultStatus(Result.get())) {
            case PGRES_COPY_IN:
                PQputCopyEnd(Session.Conn, "COPY is not supported");
                break;
            case PGRES_COPY_OUT: {
                char* Buffer = nullptr;
                while (PQgetCopyData(Session.Conn, &Buffer, 0) > 0)
                    PQfreemem(Buffer);
                break;
            }
            default:
                break;
        }
    }
}

TSessions::TSessions(String ConnectionString)
    : FConnectionString(std::move(ConnectionString)), FCodePage(GetCodePage()) {
    FSessions.push_back(Open());
}

TSession& TSessions::Free() {
    if (Primary().Farewell || PQstatus(Primary().Conn) == CONNECTION_BAD)
        throw EDatabaseError(LostMessage());
    if (FTransaction != nullptr) {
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
    FSessions.push_back(Open());
    return *FSessions.back();
}

void TSessions::StartTransaction() {
    if (FTransaction != nullptr)
        throw EDatabaseError("A transaction is already active");
    TSession& Session = Free();
    TResult Result(PQexec(Session.Conn, "BEGIN"));
    CheckCommand(Result.get(), Session);
    FTransaction = &Session;
}

void TSessions::EndTransaction(const char* Command) {
    if (FTransaction == nullptr)
        throw EDatabaseError("No transaction is active");
    TSession& Session = *std::exchange(FTransaction, nullptr);
    TResult Result(PQexec(Session.Conn, Command));
    CheckCommand(Result.get(), Session);
}

void TSessions::Release(TSession& Session) {
    Session.Busy = false;
    if (Session.ToDeallocate.empty())
        return;
    String Sql;
    for (const String& Name : Session.ToDeallocate)
        Sql += "DEALLOCATE " + Name + ";";
    Session.ToDeallocate.clear();
    if (PQstatus(Session.Conn) == CONNECTION_OK)
        PQclear(PQexec(Session.Conn, Sql.c_str()));
}

void TSessions::Deallocate(const String& Name) {
    for (auto& Session : FSessions) {
        if (Session->Prepared.erase(Name) == 0)
            continue;
        if (Session->Busy)
            Session->ToDeallocate.push_back(Name);
        else if (PQstatus(Session->Conn) == CONNECTION_OK)
            PQclear(PQexec(Session->Conn, ("DEALLOCATE " + Name).c_str()));
    }
}

// Input waiting is read into libpq's buffer (also while a statement reads its rows there)
// until the socket is empty or its end is seen. On an idle session, what was read is parsed
// too, so that the server's farewell reaches the notice receiver.
bool TSessions::Ended(TSession& Session) {
    pollfd Socket{PQsocket(Session.Conn), POLLIN, 0};
    for (int I = 0; I < 8 && PQstatus(Session.Conn) == CONNECTION_OK; ++I)
        if (poll(&Socket, 1, 0) <= 0 || !PQconsumeInput(Session.Conn))
            break;
    if (!Session.Busy)
        PQisBusy(Session.Conn);
    return Session.Farewell || PQstatus(Session.Conn) == CONNECTION_BAD;
}

bool TSessions::Lost() const {
    return Ended(*FSessions.front());
}

std::vector<String> TSessions::DeclaredTypes(TSession& Session, const PGresult* Description) {
    const int Count = PQnfields(Description);
    std::vector<String> Types(static_cast<size_t>(Count));
    std::vector<int> Missing;
    String Tables = "{", Columns = "{", TypeOids = "{", Modifiers = "{";
    for (int I = 0; I < Count; ++I) {
        TTypeKey Key{PQftable(Description, I), PQftablecol(Description, I), PQftype(Description, I),
                     PQfmod(Description, I)};
        auto Known = FTypeNames.find(Key);
        if (Known != FTypeNames.end()) {
            Types[static_cast<size_t>(I)] = Known->second;
            continue;
        }
        const char* Comma = Missing.empty() ? "" : ",";
        Tables.append(Comma).append(std::to_string(std::get<0>(Key)));
        Columns.append(Comma).append(std::to_string(std::get<1>(Key)));
        TypeOids.append(Comma).append(std::to_string(std::get<2>(Key)));
        Modifiers.append(Comma).append(std::to_string(std::get<3>(Key)));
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
        int I = Missing[Row];
        String Name = InCodePage(PQgetvalue(Names.get(), static_cast<int>(Row), 0), FCodePage);
        FTypeNames[{PQftable(Description, I), PQftablecol(Description, I), PQftype(Description, I),
                    PQfmod(Description, I)}] = Name;
        Types[static_cast<size_t>(I)] = Name;
    }
    return Types;
}

std::unique_ptr<TSession> TSessions::Open() const {
    auto Session = std::make_unique<TSession>();
    Session->CodePage = FCodePage;
    Session->Conn = PQconnectdb(FConnectionString.c_str());
    if (Session->Conn == nullptr)
        throw EDatabaseError("Out of memory");
    if (PQstatus(Session->Conn) != CONNECTION_OK)
        throw EDatabaseError(ErrorOf(nullptr, *Session));
    // A library writes nothing to the console: notices are dropped. The server's last words
    // before it ends an idle session (a FATAL error) arrive as a notice too: they mark the
    // session ended before its socket closes.
    PQsetNoticeReceiver(
        Session->Conn,
        [](void* Arg, const PGresult* Notice) {
            const char* Severity = PQresultErrorField(Notice, PG_DIAG_SEVERITY_NONLOCALIZED);
            if (Severity != nullptr &&
                (std::strcmp(Severity, "FATAL") == 0 || std::strcmp(Severity, "PANIC") == 0))
                static_cast<TSession*>(Arg)->Farewell = true;
        },
        Session.get());
    // Text as UTF-8 whatever the database stores, converted to the code page on this side.
    // Dates and times as ISO 8601; floating-point numbers written exactly.
    // The three settings go in one round trip; libpq learns the new encoding from the
    // server's report of it.
    TResult Settings(PQexec(Session->Conn,
                            "SET client_encoding = 'UTF8'; SET DateStyle = ISO; "
                            "SET extra_float_digits = 3"));
    CheckCommand(Settings.get(), *Session);
    return Session;
}

String TSessions::LostMessage() const {
    String Reason = Trimmed(PQerrorMessage(Primary().Conn), FCodePage);
    return "The connection to the database server was lost" +
           (Reason.empty() ? String() : ": " + Reason);
}

}  // namespace platform::engine
