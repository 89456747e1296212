// The server sessions behind one PostgreSQL connection. A statement that is being read keeps
// its session busy until its last row or its reset; so that other statements can run
// meanwhile, a connection is a small pool of sessions: a statement runs on the first free
// one, another is opened only when all are busy. A session keeps no state of its own on the
// server between transactions (its settings are given when it starts, its statements are
// unnamed), so that it works through a pooler that lends a server connection per
// transaction. Internal to the PostgreSQL engine.
#pragma once

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/data/DBEngine.h"

namespace platform::engine {

struct TResultDeleter {
    void operator()(PGresult* Result) const { PQclear(Result); }
};
using TResult = std::unique_ptr<PGresult, TResultDeleter>;

// One server session: a libpq connection.
struct TSession {
    PGconn* Conn = nullptr;
    TCodePage CodePage = cpUTF8;  // of the connection: its names and messages are given in it
    bool Busy = false;            // a statement is reading its rows here
    bool Farewell = false;        // the server said it ends the session
    String FarewellMessage;       // what it said, in the code page

    TSession() = default;
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;
    ~TSession() { PQfinish(Conn); }
};

// A name or message of libpq or the server (UTF-8) in the code page, without its trailing
// line break; empty for none.
String Trimmed(const char* Message, TCodePage CodePage);
// The server's message of a failed result (its text and detail), else libpq's, which
// gathers what went wrong in the session's last command (the server's last words when it
// ended the session, then the loss of the connection); in the session's code page.
String ErrorOf(const PGresult* Result, const TSession& Session);
// Fails with EDatabaseError unless Result is a completed command.
void CheckCommand(const PGresult* Result, const TSession& Session);

// Reads and drops what remains of a session's current statement.
void Drain(TSession& Session);

// Where a result column comes from: its table and column (0 for none), its type and its
// type's modifier, as a result's description gives them.
using TColumnSource = std::tuple<Oid, int, Oid, int>;
// The sources of every column of a result (or a statement's description).
std::vector<TColumnSource> ColumnSources(const PGresult* Description);

// The sessions of one connection; the first is the connection's own, made at once. Every
// session's client encoding is UTF8: the connection converts text to and from the code page
// in force when it was made (its CodePage) on its own side, so that the server never fails
// a row for a character that code page lacks. The settings a session needs (the encoding,
// dates in ISO form, floating-point numbers written exactly) are given in its startup
// packet, or are the server's own; none is set afterwards.
class TSessions {
  public:
    // Fails with EDatabaseError when the server cannot be reached.
    explicit TSessions(String ConnectionString);

    // A session where no statement is reading rows: the first when it is free, else
    // another, opened when all are busy; in a transaction, the transaction's session. Fails
    // when the first session is lost, or the transaction's (see CheckTransaction).
    TSession& Free();
    // A transaction holds one session from its start to its end, and every statement runs
    // there meanwhile (their rows arrive whole, so that the session is free for the next).
    void StartTransaction();
    // Ends the transaction with Command ("COMMIT" or "ROLLBACK"); it is over even when the
    // command fails.
    void EndTransaction(const char* Command);
    bool InTransaction() const { return FTransaction != nullptr; }
    // Frees a session that a statement has finished reading.
    void Release(TSession& Session) { Session.Busy = false; }
    // True when the connection's own session has ended. A server that ended the session
    // has closed its socket: that is noticed here without waiting.
    bool Lost() const;
    // Fails with EDatabaseError when the connection's own session has ended (Lost), or the
    // transaction's (see CheckTransaction).
    void CheckNotLost();
    // A transaction whose session the server ended is over, rolled back by the server: the
    // transaction ends here too, and this fails with EDatabaseError saying so, so that no
    // statement meant for it runs outside it.
    void CheckTransaction();
    // The message of a statement that failed on Session: when the failure ended the
    // transaction's session, the transaction ends and the message says it was rolled back.
    String FailureMessage(TSession& Session, const String& Message);
    // True when the server has ended Session.
    static bool Ended(TSession& Session);
    String DatabaseName() const { return Trimmed(PQdb(Primary().Conn), FCodePage); }
    TCodePage CodePage() const { return FCodePage; }
    // The declared type of each column: a table column's type as the table declares it (a
    // domain by its name), else the result's type; in the code page. Read from the
    // catalogue once per connection for each source (a changed column has a new type or
    // modifier, so a new source).
    std::vector<String> DeclaredTypes(TSession& Session, const std::vector<TColumnSource>& Sources);

  private:
    TSession& Primary() const { return *FSessions.front(); }
    std::unique_ptr<TSession> Open();
    // A libpq connection with the connection string and the settings given at startup;
    // Options, when not empty, are server settings for the startup packet's "options".
    PGconn* Connect(const String& Options) const;
    // Whether the server's own settings are those a session needs, so that the startup
    // packet needs no "options" (which a pooler may refuse).
    static bool HasNeededSettings(PGconn* Conn);
    String LostMessage() const;

    String FConnectionString;
    TCodePage FCodePage;
    std::vector<std::unique_ptr<TSession>> FSessions;
    TSession* FTransaction = nullptr;  // one of FSessions, while a transaction is open
    bool FNeedsOptions = false;        // the server's settings differ from those needed
    std::map<TColumnSource, String> FTypeNames;
};

}  // namespace platform::engine
