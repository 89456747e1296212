// A throwaway database for a test on either engine, made from SQL text: an SQLite file in a
// temporary folder, or a schema of its own on the PostgreSQL test server (whose connection
// string scripts/with-postgres.sh puts in VARN_PG_CONNINFO). Datasets reach it through
// DatabaseName(); Execute and Column use a connection of their own, as another program would.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/data/DBEngine.h"
#include "support/TempDatabase.h"

namespace testing_support {

enum TTestEngine { teSQLite, tePostgreSQL };

inline const char* EngineName(TTestEngine Engine) {
    return Engine == teSQLite ? "SQLite" : "PostgreSQL";
}

// Names each instance of a test suite on engines after its engine, for
// INSTANTIATE_TEST_SUITE_P.
inline std::string EngineOf(const ::testing::TestParamInfo<TTestEngine>& Info) {
    return EngineName(Info.param);
}

// The start of CREATE TABLE Table whose first column "Id" is a key the engine numbers from
// Next on: SQLite's row id, a sequence on the server. The caller adds the other columns and
// the closing parenthesis.
inline std::string CreateTableWithNumberedKey(TTestEngine Engine, const std::string& Table,
                                              int Next) {
    if (Engine == teSQLite)
        return "CREATE TABLE " + Table + " (\"Id\" INTEGER PRIMARY KEY";
    const std::string Sequence = Table + "_id";
    return "CREATE SEQUENCE " + Sequence + " START " + std::to_string(Next) + ";CREATE TABLE " +
           Table + " (\"Id\" INTEGER PRIMARY KEY DEFAULT nextval('" + Sequence + "')";
}

class TTestDatabase {
  public:
    virtual ~TTestDatabase() = default;
    // The name a dataset's DatabaseName takes: a file path or an alias.
    virtual std::string DatabaseName() const = 0;
    // Runs statements separated by ";".
    virtual void Execute(const std::string& Sql) = 0;
    // The first column of every row of a query, as text ("NULL" for null).
    virtual std::vector<std::string> Column(const std::string& Sql) = 0;

    static std::unique_ptr<TTestDatabase> Make(TTestEngine Engine, const std::string& Sql);
};

class TSQLiteTestDatabase : public TTestDatabase {
  public:
    // The file is made in a new folder in Parent (the system's temporary folder unless given).
    explicit TSQLiteTestDatabase(const std::string& Sql, const std::filesystem::path& Parent = {})
        : FFile(Sql, Parent) {}
    std::string DatabaseName() const override { return FFile.Path(); }
    void Execute(const std::string& Sql) override { FFile.Execute(Sql); }
    std::vector<std::string> Column(const std::string& Sql) override { return FFile.Column(Sql); }

  private:
    TempDatabase FFile;
};

// The statements of a script: split at ";" outside quotes.
inline std::vector<std::string> SplitStatements(const std::string& Sql) {
    std::vector<std::string> Statements;
    std::string Current;
    char Quote = 0;
    for (char C : Sql) {
        if (Quote != 0) {
            if (C == Quote)
                Quote = 0;
        } else if (C == '\'' || C == '"') {
            Quote = C;
        } else if (C == ';') {
            if (Current.find_first_not_of(" \t\r\n") != std::string::npos)
                Statements.push_back(Current);
            Current.clear();
            continue;
        }
        Current += C;
    }
    if (Current.find_first_not_of(" \t\r\n") != std::string::npos)
        Statements.push_back(Current);
    return Statements;
}

// True when the tests reach the server through a connection pooler (scripts/with-pgbouncer.sh),
// which lends a server connection per transaction: a session's own settings are not possible,
// and the server ending a session is not seen by its client.
inline bool BehindPooler() {
    return std::getenv("VARN_PG_POOLER") != nullptr;
}

class TPostgresTestDatabase : public TTestDatabase {
  public:
    // RoleSettings ("lock_timeout = 3000", say) apply to every session of the test.
    explicit TPostgresTestDatabase(const std::string& Sql, const std::string& RoleSettings = "") {
        const char* ConnInfo = std::getenv("VARN_PG_CONNINFO");
        if (ConnInfo == nullptr)
            throw std::runtime_error(
                "VARN_PG_CONNINFO is not set: run the tests through scripts/with-postgres.sh "
                "(make test does)");
        static std::atomic<int> Counter{0};
        std::string Suffix = std::to_string(getpid()) + "_" + std::to_string(Counter++);
        FSchema = "t" + Suffix;
        FAlias = "TESTPG" + Suffix;
        // A role of the test's own finds its tables (and the domains of the sample database in
        // public) without qualification: its search path is a setting of the role, which
        // every session takes at its start, through a pooler too.
        FSuper = platform::engine::ConnectPostgreSQL(ConnInfo);
        FSuper->Execute("CREATE ROLE " + FSchema + " LOGIN SUPERUSER");
        FSuper->Execute("ALTER ROLE " + FSchema + " SET search_path = " + FSchema + ", public");
        if (!RoleSettings.empty())
            FSuper->Execute("ALTER ROLE " + FSchema + " SET " + RoleSettings);
        FSuper->Execute("CREATE SCHEMA " + FSchema + " AUTHORIZATION " + FSchema);
        std::string AsRole = std::string(ConnInfo) + " user=" + FSchema;
        FAdmin = platform::engine::ConnectPostgreSQL(AsRole);
        // The datasets' sessions carry the alias as their name, so a test can end them.
        FConnInfo = AsRole + " application_name=" + FAlias;
        platform::RegisterAlias(FAlias, platform::dePostgreSQL, FConnInfo);
        Execute(Sql);
    }
    ~TPostgresTestDatabase() override {
        platform::UnregisterAlias(FAlias);
        FAdmin.reset();
        try {
            FSuper->Execute("DROP SCHEMA " + FSchema + " CASCADE");
            FSuper->Execute("DROP ROLE " + FSchema);
        } catch (const std::exception&) {
            // The server may be gone after a test that ended the connection, or a session of
            // the role may linger a moment.
        }
    }

    std::string DatabaseName() const override { return FAlias; }
    // The connection string of the alias.
    const std::string& ConnInfo() const { return FConnInfo; }
    // Ends, from the server's side, every session that the datasets opened.
    void EndDataSetSessions() {
        Execute(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '" +
            FAlias + "'");
    }
    void Execute(const std::string& Sql) override {
        for (const std::string& Statement : SplitStatements(Sql))
            FAdmin->Execute(Statement);
    }
    std::vector<std::string> Column(const std::string& Sql) override {
        std::vector<std::string> Values;
        auto Statement = FAdmin->Prepare(Sql);
        while (Statement->Step()) {
            platform::TValue V = Statement->Column(0);
            switch (V.Kind) {
                case platform::TValue::vkNull:
                    Values.push_back("NULL");
                    break;
                case platform::TValue::vkInteger:
                    Values.push_back(std::to_string(V.Integer));
                    break;
                default:
                    Values.push_back(V.Text);
                    break;
            }
        }
        return Values;
    }

  private:
    std::string FSchema;  // and the role's name
    std::string FAlias;
    std::string FConnInfo;
    std::shared_ptr<platform::engine::Connection> FSuper;  // as the server's user
    std::shared_ptr<platform::engine::Connection> FAdmin;  // as the test's role
};

inline std::unique_ptr<TTestDatabase> TTestDatabase::Make(TTestEngine Engine,
                                                          const std::string& Sql) {
    if (Engine == teSQLite)
        return std::make_unique<TSQLiteTestDatabase>(Sql);
    return std::make_unique<TPostgresTestDatabase>(Sql);
}

}  // namespace testing_support
