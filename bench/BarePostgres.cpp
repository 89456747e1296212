// The bare PostgreSQL engine: the large table on the server of VARN_PG_CONNINFO read
// through libpq, each read in one round trip with the whole result at once.
#include <stdexcept>

#include "BareEngine.h"
#include "BenchSupport.h"
#include "LargePgDb.h"
#include "PgConnection.h"
#include "platform/data/DBEngine.h"

namespace varnbench {

namespace {

constexpr int NameColumn = 1;

}  // namespace

std::string ReadRow(const PGresult* Result, int Row) {
    int64_t Sink = 0;
    for (int C = 0; C < PQnfields(Result); ++C)
        if (!PQgetisnull(Result, Row, C))
            Sink += *PQgetvalue(Result, Row, C) + PQgetlength(Result, Row, C);
    benchmark::DoNotOptimize(Sink);
    return std::string(PQgetvalue(Result, Row, NameColumn),
                       static_cast<size_t>(PQgetlength(Result, Row, NameColumn)));
}

namespace {

// The alias through which the data layer opens the same database.
const char* const AliasName = "VarnBenchPostgres";

void FoldRows(const PGresult* Result, uint64_t& Sum) {
    for (int Row = 0; Row < PQntuples(Result); ++Row)
        Fold(Sum, ReadRow(Result, Row));
}

// Names of server-side statements and cursors, unique within the process.
std::string UniqueName(const char* Stem) {
    static int Count = 0;
    return Stem + std::to_string(++Count);
}

class TLocator : public TBareLocator {
  public:
    // One round trip per seek: the first Name at or after a text is read from the Name index
    // alone, then that name's record of smallest Id. Asked in one go with ORDER BY "Name",
    // "Id", the server would sort each run of equal names by Id and read on to learn where
    // the run ends. Where rows after the record are shown too, one statement reads them
    // from the text on.
    TLocator(TPgConnection& Db, bool CaseInsensitive, int Shown)
        : FDb(Db), FCaseInsensitive(CaseInsensitive), FName(UniqueName("bare_locate_")) {
        const std::string Range = CaseInsensitive ? R"( WHERE "Name" >= $1)"
                                                  : R"( WHERE "Name" >= $1 AND "Name" < $2)";
        if (Shown == 1)
            FDb.Prepare(FName, std::string("SELECT ") + SelectList +
                                   R"( FROM people WHERE "Name" = (SELECT "Name" FROM people)" +
                                   Range + R"( ORDER BY "Name" LIMIT 1) ORDER BY "Id" LIMIT 1)");
        else
            FDb.Prepare(FName, std::string("SELECT ") + SelectList + " FROM people" + Range +
                                   R"( ORDER BY "Name", "Id" LIMIT )" + std::to_string(Shown));
    }
    ~TLocator() override { PQclear(PQexec(FDb.Handle(), ("DEALLOCATE " + FName).c_str())); }
    TLocator(const TLocator&) = delete;
    TLocator& operator=(const TLocator&) = delete;

    bool Find(const std::string& Prefix, uint64_t& Sum) override {
        if (!FCaseInsensitive) {
            auto [Low, High] = PrefixRange(Prefix);
            TPgResult Result = FDb.RunPrepared(FName, {Low, High});
            FoldRows(Result.get(), Sum);
            return PQntuples(Result.get()) > 0;
        }
        // The skip scan over the spellings of the prefix (BareEngine.h).
        std::string Spelling = FirstSpelling(Prefix);
        while (!Spelling.empty()) {
            TPgResult Result = FDb.RunPrepared(FName, {Spelling});
            if (PQntuples(Result.get()) == 0)
                return false;
            std::string Name(PQgetvalue(Result.get(), 0, NameColumn),
                             static_cast<size_t>(PQgetlength(Result.get(), 0, NameColumn)));
            if (BeginsInAnyCase(Name, Prefix)) {
                FoldRows(Result.get(), Sum);
                return true;
            }
            Spelling = SpellingBeyond(Prefix, Name);
        }
        return false;
    }

  private:
    TPgConnection& FDb;
    bool FCaseInsensitive;
    std::string FName;
};

// A server-side cursor over the ordered result, fetched from in portions: the way a
// libpq program reads on through a result too large to take whole.
class TScroller : public TBareScroller {
  public:
    TScroller(TPgConnection& Db, const std::string& OrderBy)
        : FDb(Db), FName(UniqueName("bare_scroll_")) {
        FDb.Execute("BEGIN");
        FDb.Execute("DECLARE " + FName + " NO SCROLL CURSOR FOR SELECT " + SelectList +
                    " FROM people ORDER BY " + OrderBy);
    }
    ~TScroller() override {
        PQclear(PQexec(FDb.Handle(), ("CLOSE " + FName + "; COMMIT").c_str()));
    }
    TScroller(const TScroller&) = delete;
    TScroller& operator=(const TScroller&) = delete;

    bool Next(int Count, uint64_t& Sum) override {
        TPgResult Rows = FDb.Query("FETCH FORWARD " + std::to_string(Count) + " FROM " + FName);
        FoldRows(Rows.get(), Sum);
        return PQntuples(Rows.get()) == Count;
    }

  private:
    TPgConnection& FDb;
    std::string FName;
};

class TConnection : public TBareConnection {
  public:
    explicit TConnection(const std::string& ConnInfo) : FDb(ConnInfo) {}

    void ReadFirst(const std::string& OrderBy, int Count, uint64_t& Sum) override {
        TPgResult Rows = FDb.Query(std::string("SELECT ") + SelectList + " FROM people ORDER BY " +
                                   OrderBy + " LIMIT " + std::to_string(Count));
        FoldRows(Rows.get(), Sum);
    }
    void ReadFromRecord(const std::string& OrderBy, const std::string& Key, int Count,
                        uint64_t& Sum) override {
        TPgResult Rows = FDb.Query(std::string("SELECT ") + SelectList + " FROM people WHERE (" +
                                   OrderBy + ") >= (" + Key + ") ORDER BY " + OrderBy +
                                   " LIMIT " + std::to_string(Count));
        FoldRows(Rows.get(), Sum);
    }
    void ReadLast(const std::string& Column, int Count, uint64_t& Sum) override {
        TPgResult Rows = FDb.Query(std::string("SELECT ") + SelectList + " FROM people ORDER BY " +
                                   Column + " DESC LIMIT " + std::to_string(Count));
        for (int Row = PQntuples(Rows.get()); Row-- > 0;)
            Fold(Sum, ReadRow(Rows.get(), Row));
    }
    std::unique_ptr<TBareLocator> Locator(bool CaseInsensitive, int Shown) override {
        return std::make_unique<TLocator>(FDb, CaseInsensitive, Shown);
    }
    std::unique_ptr<TBareScroller> Scroller(const std::string& OrderBy) override {
        return std::make_unique<TScroller>(FDb, OrderBy);
    }
    int64_t Count() {
        TPgResult Count = FDb.Query("SELECT COUNT(*) FROM people");
        return std::stoll(PQgetvalue(Count.get(), 0, 0));
    }

  private:
    TPgConnection FDb;
};

std::string RequiredConnInfo() {
    std::string ConnInfo = PostgresConnInfo();
    if (ConnInfo.empty())
        throw std::runtime_error("VARN_PG_CONNINFO is not set");
    return ConnInfo;
}

class TEngine : public TBareEngine {
  public:
    TEngine() : FConnInfo(RequiredConnInfo()) {
        CopyLargeDbToPostgres(TLargeDbFile::Get().Path(), FConnInfo);
        platform::RegisterAlias(AliasName, platform::dePostgreSQL, FConnInfo);
        FHeld = std::make_unique<TConnection>(FConnInfo);
        FRows = FHeld->Count();
    }

    std::string Heading() const override {
        return "PostgreSQL, " + std::to_string(FRows) + " rows; bare: libpq";
    }
    std::string DatabaseName() const override { return AliasName; }
    int64_t Rows() const override { return FRows; }
    std::unique_ptr<TBareConnection> Connect() const override {
        return std::make_unique<TConnection>(FConnInfo);
    }
    TBareConnection& Held() override { return *FHeld; }

  private:
    std::string FConnInfo;
    std::unique_ptr<TConnection> FHeld;
    int64_t FRows = 0;
};

}  // namespace

std::unique_ptr<TBareEngine> MakeBarePostgres() {
    return std::make_unique<TEngine>();
}

}  // namespace varnbench
