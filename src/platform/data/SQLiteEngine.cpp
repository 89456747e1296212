// The SQLite engine: local database files. Their text is UTF-8; a connection in a
// single-byte code page converts text at this edge, both ways.
#include <sqlite3.h>

#include <algorithm>
#include <map>

#include "platform/core/CodePage.h"
#include "platform/core/LetterCase.h"
#include "platform/data/DBEngine.h"

namespace platform::engine {

namespace {

// varn_fold(text) and varn_upper(text): the text's letters folded or upper-cased as the
// platform does in UTF-8, the encoding SQLite stores; a null stays null.
template <String (*Map)(const String&, TCodePage)>
void MapTextFunction(sqlite3_context* Context, int, sqlite3_value** Args) {
    const auto* Text = reinterpret_cast<const char*>(sqlite3_value_text(Args[0]));
    if (Text == nullptr) {
        sqlite3_result_null(Context);
        return;
    }
    String Mapped = Map(String(Text, static_cast<size_t>(sqlite3_value_bytes(Args[0]))), cpUTF8);
    sqlite3_result_text(Context, Mapped.data(), static_cast<int>(Mapped.size()), SQLITE_TRANSIENT);
}

void RegisterLetterCaseFunctions(sqlite3* Db) {
    const int Flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(Db, "varn_fold", 1, Flags, nullptr, MapTextFunction<FoldCase>,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(Db, "varn_upper", 1, Flags, nullptr,
                               MapTextFunction<UpperCaseLetters>, nullptr, nullptr, nullptr);
}

class SQLiteStatement final : public Statement {
  public:
    // Changes tells that the statement may change the database: then text that is not
    // valid UTF-8 is refused rather than stored.
    SQLiteStatement(sqlite3* Db, sqlite3_stmt* Stmt, TCodePage CodePage, bool Changes)
        : FDb(Db), FStmt(Stmt), FCodePage(CodePage), FChanges(Changes) {}
    ~SQLiteStatement() override { sqlite3_finalize(FStmt); }

    bool Changes() const { return FChanges; }

    void Bind(int Index, const TValue& Value) override {
        int Rc = SQLITE_OK;
        switch (Value.Kind) {
            case TValue::vkNull:
                Rc = sqlite3_bind_null(FStmt, Index);
                break;
            case TValue::vkInteger:
                Rc = sqlite3_bind_int64(FStmt, Index, Value.Integer);
                break;
            case TValue::vkFloat:
                Rc = sqlite3_bind_double(FStmt, Index, Value.Float);
                break;
            case TValue::vkText:
                Rc = BindText(Index, Value);
                break;
            case TValue::vkBlob:
                Rc = sqlite3_bind_blob(FStmt, Index, Value.Text.data(),
                                       static_cast<int>(Value.Text.size()), SQLITE_TRANSIENT);
                break;
        }
        if (Rc != SQLITE_OK)
            throw EDatabaseError(InCodePage(sqlite3_errmsg(FDb), FCodePage));
    }

    bool Step() override {
        int Rc = sqlite3_step(FStmt);
        if (Rc == SQLITE_ROW)
            return true;
        if (Rc == SQLITE_DONE)
            return false;
        String Message = InCodePage(sqlite3_errmsg(FDb), FCodePage);
        sqlite3_reset(FStmt);
        throw EDatabaseError(Message);
    }

    int ColumnCount() const override { return sqlite3_column_count(FStmt); }
    String ColumnName(int Index) const override {
        return InCodePage(sqlite3_column_name(FStmt, Index), FCodePage);
    }
    String ColumnDeclaredType(int Index) const override {
        return InCodePage(sqlite3_column_decltype(FStmt, Index), FCodePage);
    }

    TValue Column(int Index) const override { return ValueOf(sqlite3_column_value(FStmt, Index)); }

    // A window's rows are read here, column by column without a call through the table of
    // virtual functions for each.
    TRow Row() const override {
        const int Count = sqlite3_column_count(FStmt);
        TRow Values;
        Values.reserve(static_cast<size_t>(Count));
        for (int C = 0; C < Count; ++C)
            Values.push_back(ValueOf(sqlite3_column_value(FStmt, C)));
        return Values;
    }

    void Reset() override {
        sqlite3_reset(FStmt);
        sqlite3_clear_bindings(FStmt);
    }

    bool SortsRows() const override {
        return sqlite3_stmt_status(FStmt, SQLITE_STMTSTATUS_SORT, 0) > 0;
    }

  private:
    // A column's value read through the value object itself: one call into the statement
    // per column rather than one for its type and more for its content, which a window of
    // many rows of several columns feels. The statement's connection is used by one thread
    // at a time (it is opened without a mutex), as reading the value this way asks.
    TValue ValueOf(sqlite3_value* Value) const {
        switch (sqlite3_value_type(Value)) {
            case SQLITE_INTEGER:
                return TValue::FromInteger(sqlite3_value_int64(Value));
            case SQLITE_FLOAT:
                return TValue::FromFloat(sqlite3_value_double(Value));
            case SQLITE_TEXT: {
                auto* Text = reinterpret_cast<const char*>(sqlite3_value_text(Value));
                return TextFromEngine(Text, static_cast<size_t>(sqlite3_value_bytes(Value)),
                                      FCodePage);
            }
            case SQLITE_BLOB: {
                auto* Bytes = static_cast<const char*>(sqlite3_value_blob(Value));
                size_t Size = static_cast<size_t>(sqlite3_value_bytes(Value));
                return TValue::FromBlob(Bytes ? String(Bytes, Size) : String());
            }
            default:
                return TValue::Null();
        }
    }

    // Text of the code page goes to the file as UTF-8; unconverted text goes back as it was
    // read, so a value that shows '?' still stands for exactly what is stored.
    int BindText(int Index, const TValue& Value) {
        if (FCodePage != cpUTF8 && !Value.Unconverted) {
            String Utf8 = CodePageToUTF8(Value.Text, FCodePage);
            return sqlite3_bind_text(FStmt, Index, Utf8.data(), static_cast<int>(Utf8.size()),
                                     SQLITE_TRANSIENT);
        }
        if (FChanges && !IsValidUTF8(Value.Text))
            throw EDatabaseError("Parameter " + IntToStr(Index) +
                                 " is not valid UTF-8 text and cannot be stored");
        return sqlite3_bind_text(FStmt, Index, Value.Text.data(),
                                 static_cast<int>(Value.Text.size()), SQLITE_TRANSIENT);
    }

    sqlite3* FDb;
    sqlite3_stmt* FStmt;
    TCodePage FCodePage;
    bool FChanges;
};

class SQLiteConnection : public Connection {
  public:
    explicit SQLiteConnection(const String& Path) : FPath(Path), FCodePage(GetCodePage()) {
        int Rc = sqlite3_open_v2(Path.c_str(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (Rc != SQLITE_OK) {
            String Message = FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(Rc);
            sqlite3_close(FDb);
            throw EDatabaseError("Cannot open database '" + Path + "': " + Message);
        }
        sqlite3_busy_timeout(FDb, 5000);
        // Declared foreign keys hold, as they do on the server; SQLite enforces them only
        // when asked, per connection.
        sqlite3_exec(FDb, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        RegisterLetterCaseFunctions(FDb);
    }
    ~SQLiteConnection() override { sqlite3_close_v2(FDb); }

    std::unique_ptr<Statement> Prepare(const String& Sql) override {
        if (FCodePage != cpUTF8)
            return PrepareUTF8(CodePageToUTF8(Sql, FCodePage));
        std::unique_ptr<SQLiteStatement> Prepared = PrepareUTF8(Sql);
        if (Prepared->Changes() && !IsValidUTF8(Sql))
            throw EDatabaseError("The SQL text is not valid UTF-8 and cannot be run: " + Sql);
        return Prepared;
    }

    // The columns and indexes of a table are remembered while the schema stays as it was:
    // its version changes with every change of structure (a new index too), made through
    // any connection, and reading it costs far less than reading the catalogue.
    std::vector<TColumnInfo> TableColumns(const String& Table) override {
        ForgetStructureIfChanged();
        auto Known = FKnownColumns.find(Table);
        if (Known != FKnownColumns.end())
            return Known->second;
        std::vector<TColumnInfo> Columns = ReadTableColumns(Table);
        FKnownColumns[Table] = Columns;
        return Columns;
    }

    bool ForgetTable(const String& Table) override {
        FKnownIndexes.erase(Table);
        return FKnownColumns.erase(Table) > 0;
    }

    std::vector<TColumnInfo> ReadTableColumns(const String& Table) {
        // The plain pragma costs a new connection far less to prepare than a query over the
        // pragma's table; it names the table in its text, so it is prepared for this read.
        std::unique_ptr<Statement> Info = Prepare("PRAGMA table_info(" + QuoteSqlName(Table) + ")");
        std::vector<TColumnInfo> Columns;
        while (Info->Step()) {
            TColumnInfo C;
            C.Name = ShownText(Info->Column(1));
            C.DeclaredType = ShownText(Info->Column(2));
            C.NotNull = Info->Column(3).Integer != 0;
            C.PrimaryKeyPosition = static_cast<int>(Info->Column(5).Integer);
            C.HasDefault = !Info->Column(4).IsNull();
            Columns.push_back(C);
        }
        if (Columns.empty())
            throw EDatabaseError("Table '" + Table + "' does not exist in database '" + FPath +
                                 "'");
        for (TColumnInfo& C : Columns)
            C.TextOrder = TextOrderOf(Table, C.Name);
        // Only an INTEGER PRIMARY KEY declared AUTOINCREMENT counts as an auto-increment key.
        // An INTEGER PRIMARY KEY is the row id, which is never null.
        int KeyColumns = static_cast<int>(
            std::count_if(Columns.begin(), Columns.end(),
                          [](const TColumnInfo& C) { return C.PrimaryKeyPosition > 0; }));
        for (TColumnInfo& C : Columns) {
            bool IsRowId = KeyColumns == 1 && C.PrimaryKeyPosition == 1 &&
                           UpperCase(C.DeclaredType) == "INTEGER";
            C.AutoIncrement = IsRowId && DeclaredAutoIncrement(Table, C.Name);
            C.NotNull = C.NotNull || IsRowId;
            C.HasDefault = C.HasDefault || IsRowId;  // the engine numbers a new row
        }
        return Columns;
    }

    std::vector<TIndexInfo> TableIndexes(const String& Table) override {
        std::vector<TColumnInfo> Columns = TableColumns(Table);
        auto Known = FKnownIndexes.find(Table);
        if (Known != FKnownIndexes.end())
            return Known->second;
        return FKnownIndexes[Table] = ReadTableIndexes(Table, Columns);
    }

    std::vector<TIndexInfo> ReadTableIndexes(const String& Table,
                                             const std::vector<TColumnInfo>& Columns) {
        // Every index with its fields, in the order in which the indexes were made. The plain
        // pragmas cost a new connection far less to prepare than one query over the pragmas'
        // tables, which sets up a virtual table for each.
        Statement& Made = Cached(FIndexesStatement,
                                 "SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                 "tbl_name = ? COLLATE NOCASE ORDER BY rowid");
        Made.Bind(1, TValue::FromText(Table));
        std::vector<TIndexInfo> Listed;
        while (Made.Step())
            Listed.push_back({ShownText(Made.Column(0)), {}, false, false});
        Made.Reset();
        std::unique_ptr<Statement> Kinds = Prepare("PRAGMA index_list(" + QuoteSqlName(Table) + ")");
        while (Kinds->Step()) {
            const String Name = ShownText(Kinds->Column(1));
            for (TIndexInfo& Index : Listed)
                if (Index.Name == Name) {
                    Index.Unique = Kinds->Column(2).Integer != 0;
                    Index.Primary = Kinds->Column(3).Text == "pk";
                }
        }
        std::vector<bool> OnExpression;
        for (TIndexInfo& Index : Listed) {
            OnExpression.push_back(false);
            std::unique_ptr<Statement> Fields =
                Prepare("PRAGMA index_info(" + QuoteSqlName(Index.Name) + ")");
            while (Fields->Step()) {
                TValue Field = Fields->Column(2);
                if (Field.IsNull())
                    OnExpression.back() = true;
                Index.Fields.push_back(ShownText(Field));
            }
        }

        // The primary key first: an INTEGER PRIMARY KEY is the row id and has no index of
        // its own, so it is described from the columns. An expression is no order of fields.
        std::vector<TIndexInfo> Indexes;
        bool HasPrimaryIndex = std::any_of(Listed.begin(), Listed.end(),
                                           [](const TIndexInfo& I) { return I.Primary; });
        std::vector<TColumnInfo> Key;
        for (const TColumnInfo& C : Columns)
            if (C.PrimaryKeyPosition > 0)
                Key.push_back(C);
        std::sort(Key.begin(), Key.end(), [](const TColumnInfo& A, const TColumnInfo& B) {
            return A.PrimaryKeyPosition < B.PrimaryKeyPosition;
        });
        if (!HasPrimaryIndex && !Key.empty()) {
            TIndexInfo Primary{"", {}, true, true};
            for (const TColumnInfo& C : Key)
                Primary.Fields.push_back(C.Name);
            Indexes.push_back(Primary);
        }
        for (size_t I = 0; I < Listed.size(); ++I)
            if (Listed[I].Primary && !OnExpression[I])
                Indexes.push_back(Listed[I]);
        for (size_t I = 0; I < Listed.size(); ++I)
            if (!Listed[I].Primary && !OnExpression[I])
                Indexes.push_back(Listed[I]);
        return Indexes;
    }

    TDatabaseEngine Engine() const override { return deSQLite; }
    bool NullsSortFirst() const override { return true; }
    String RowIdColumn() const override { return "rowid"; }

    // GLOB compares bytes and can use an index; LIKE folds exactly a to z. Ignoring the case
    // of other letters, both sides are folded and compared by GLOB.
    String PrefixCondition(const String& Column, const String& Param, const String& Prefix,
                           bool CaseInsensitive) const override {
        if (CaseInsensitive && IsAsciiText(Prefix))
            return Column + " LIKE " + Param + " ESCAPE '\\'";
        if (CaseInsensitive)
            return "varn_fold(" + Column + ") GLOB varn_fold(" + Param + ")";
        return Column + " GLOB " + Param;
    }

    // A LIKE pattern for an ASCII prefix ignoring case, else a GLOB pattern, which folding
    // leaves a pattern of the same meaning.
    String PrefixPattern(const String& Prefix, bool CaseInsensitive) const override {
        if (CaseInsensitive && IsAsciiText(Prefix))
            return LikeEscaped(Prefix) + "%";
        return GlobEscaped(Prefix) + "*";
    }

    String ByteCollation() const override { return "BINARY"; }

    String NullSafeEquals(const String& Column, const String& Param) const override {
        return Column + " IS " + Param;
    }

    void StartTransaction() override {
        if (InTransaction())
            throw EDatabaseError("A transaction is already active");
        Execute("BEGIN");
    }
    void Commit() override { EndTransaction("COMMIT"); }
    void Rollback() override { EndTransaction("ROLLBACK"); }
    bool InTransaction() const override { return sqlite3_get_autocommit(FDb) == 0; }

    String EqualsIgnoringCaseCondition(const String& Column, const String& Param,
                                       const String& Value) const override {
        if (IsAsciiText(Value))
            return Column + " = " + Param + " COLLATE NOCASE";
        return "varn_fold(" + Column + ") = varn_fold(" + Param + ")";
    }

  private:
    void EndTransaction(const char* Command) {
        if (!InTransaction())
            throw EDatabaseError("No transaction is active");
        try {
            Execute(Command);
        } catch (const EDatabaseError&) {
            // A commit that fails ends the transaction undone, as a server's does; SQLite
            // would keep it open (a deferred foreign key, a busy database).
            if (InTransaction()) {
                try {
                    Execute("ROLLBACK");
                } catch (const EDatabaseError&) {
                }
            }
            throw;
        }
    }

    std::unique_ptr<SQLiteStatement> PrepareUTF8(const String& Sql) {
        sqlite3_stmt* Stmt = nullptr;
        int Rc = sqlite3_prepare_v3(FDb, Sql.c_str(), static_cast<int>(Sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &Stmt, nullptr);
        if (Rc != SQLITE_OK)
            throw EDatabaseError(InCodePage(sqlite3_errmsg(FDb), FCodePage));
        if (Stmt == nullptr)
            throw EDatabaseError("Empty SQL statement");
        return std::make_unique<SQLiteStatement>(FDb, Stmt, FCodePage,
                                                 sqlite3_stmt_readonly(Stmt) == 0);
    }

    // The order of a column's collation; a view's columns, which have none of their own,
    // count as ordered by bytes.
    TTextOrder TextOrderOf(const String& Table, const String& Column) {
        const char* Collation = nullptr;
        if (ColumnMetadata(Table, Column, &Collation, nullptr) != SQLITE_OK ||
            Collation == nullptr || sqlite3_stricmp(Collation, "BINARY") == 0)
            return toBytes;
        return sqlite3_stricmp(Collation, "NOCASE") == 0 ? toBytesFoldingAToZ : toOther;
    }

    // SQLite's metadata of a column (its collation, whether it is AUTOINCREMENT), looked up
    // by the names as the file holds them.
    int ColumnMetadata(const String& Table, const String& Column, const char** Collation,
                       int* AutoIncrement) {
        const String FileTable = TextForEngine(Table, FCodePage);
        const String FileColumn = TextForEngine(Column, FCodePage);
        return sqlite3_table_column_metadata(FDb, nullptr, FileTable.c_str(), FileColumn.c_str(),
                                             nullptr, Collation, nullptr, nullptr, AutoIncrement);
    }

    // Whether a column is declared AUTOINCREMENT, as the schema the connection has read says.
    bool DeclaredAutoIncrement(const String& Table, const String& Column) {
        int AutoIncrement = 0;
        if (ColumnMetadata(Table, Column, nullptr, &AutoIncrement) != SQLITE_OK)
            throw EDatabaseError(InCodePage(sqlite3_errmsg(FDb), FCodePage));
        return AutoIncrement != 0;
    }

    void ForgetStructureIfChanged() {
        int64_t Version = SchemaVersion();
        if (Version == FKnownSchemaVersion)
            return;
        FKnownColumns.clear();
        FKnownIndexes.clear();
        FKnownSchemaVersion = Version;
    }

    int64_t SchemaVersion() {
        Statement& Version = Cached(FSchemaVersionStatement, "PRAGMA schema_version");
        int64_t Result = Version.Step() ? Version.Column(0).Integer : -1;
        Version.Reset();
        return Result;
    }

    // A catalogue statement, prepared on first use and kept.
    Statement& Cached(std::unique_ptr<Statement>& Slot, const char* Sql) {
        if (!Slot)
            Slot = Prepare(Sql);
        return *Slot;
    }

    String FPath;
    TCodePage FCodePage;  // of the platform's text, taken when the connection opened
    sqlite3* FDb = nullptr;
    std::unique_ptr<Statement> FIndexesStatement;
    std::unique_ptr<Statement> FSchemaVersionStatement;
    std::map<String, std::vector<TColumnInfo>> FKnownColumns;
    std::map<String, std::vector<TIndexInfo>> FKnownIndexes;
    int64_t FKnownSchemaVersion = -1;
};

}  // namespace

std::shared_ptr<Connection> ConnectSQLite(const String& Path) {
    return std::make_shared<SQLiteConnection>(Path);
}

}  // namespace platform::engine
