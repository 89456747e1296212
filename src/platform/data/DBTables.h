// Datasets of a database: tables (a cursor over one table, ordered by an index's
// fields, optionally the detail of a master) and queries (the rows of an SQL statement).
#pragma once

#include <memory>
#include <optional>

#include "platform/data/DB.h"

namespace platform {

struct TTableCursorSetup;
struct TWrittenWindow;
class TQueryCursor;
class TTableWriter;

// A dataset that may have a current index; its fields are counted here.
class TBDEDataSet : public TDataSet {
  public:
    using TDataSet::TDataSet;
    // The number of fields of the current index; 0 when there is none or it is closed.
    virtual int GetIndexFieldCount() const { return 0; }
    // The field at a 0-based position of the current index.
    virtual TField* GetIndexField(int Index) const;
};

// A dataset of a named database: an alias or an SQLite file path.
class TDBDataSet : public TBDEDataSet {
  public:
    explicit TDBDataSet(TComponent* AOwner);
    ~TDBDataSet() override;
    const String& GetDatabaseName() const { return FDatabaseName; }
    // REQUIRES: the dataset is closed.
    void SetDatabaseName(const String& Value);
    // A table or column name as the database's SQL text must give it.
    String SqlName(const String& Name) { return Connection()->NameInSql(Name); }

  protected:
    void CheckInactive() const;
    // The database's connection, opened on first use and held while the dataset is open; one
    // known to be lost is replaced.
    std::shared_ptr<engine::Connection> Connection();
    void CursorClosed() override { FConnection.reset(); }
    bool ConnectionLost() const override { return FConnection && FConnection->IsBroken(); }
    bool ConnectionInTransaction() const override {
        return FConnection && FConnection->InTransaction();
    }
    // True when the database is a local file (see IsLocalDatabase in DBEngine.h).
    bool IsLocalDatabase() const;

  private:
    friend class TDatabase;
    String FDatabaseName;
    std::shared_ptr<engine::Connection> FConnection;
};

// A database as the datasets of one DatabaseName share it: its transactions. From
// StartTransaction to Commit or Rollback, what every dataset of the database writes belongs to
// one transaction, which the others see only once it is committed; outside one, each post and
// delete commits by itself.
class TDatabase : public TComponent {
  public:
    explicit TDatabase(TComponent* AOwner);
    // A transaction still open is rolled back.
    ~TDatabase() override;

    const String& GetDatabaseName() const { return FDatabaseName; }
    // REQUIRES: no transaction is open.
    void SetDatabaseName(const String& Value);
    // Each fails with EDatabaseError: a second start, an end without a start, or the
    // database's own failure (a commit the database refuses ends the transaction undone, and
    // the datasets read their records again, as after Rollback). A transaction whose
    // connection the server ended is over: the next statement of the database fails saying
    // so, and the database is then outside any transaction.
    void StartTransaction();
    void Commit();
    // Undoes what the transaction wrote; the open datasets of the database that are not
    // editing read their records again, so that they show the database as it is.
    void Rollback();
    bool InTransaction() const;

  private:
    // The open datasets of the database that browse read their records again.
    void RefreshDataSets();

    String FDatabaseName;
    std::shared_ptr<engine::Connection> FConnection;  // held while a transaction is open
};

// The records of one table. IndexFieldNames ("Name;City") sets the order; the empty text
// orders by the primary key. A local table can be ordered only by the leading fields of
// one of its indexes; a server table by any fields. With MasterSource and MasterFields the
// table shows the records whose leading index fields equal the master's current record.
class TTable : public TDBDataSet {
  public:
    explicit TTable(TComponent* AOwner);
    ~TTable() override;

    const String& GetTableName() const { return FTableName; }
    // REQUIRES: the table is closed.
    void SetTableName(const String& Value);

    const String& GetIndexFieldNames() const { return FIndexFieldNames; }
    // On an open table, reopens the cursor in the new order on the same record. An order
    // the table refuses (a field it does not have; on a local table, no index whose leading
    // fields the order's are; on a detail table, fewer fields than the master fields) fails
    // with EDatabaseError and changes nothing. When the database fails while reopening, the
    // error passes on and the table is left closed, with its previous order.
    void SetIndexFieldNames(const String& Value);
    TIndexDefs* GetIndexDefs() const { return FIndexDefs.get(); }

    TDataSource* GetMasterSource() const;
    void SetMasterSource(TDataSource* Value);
    const String& GetMasterFields() const { return FMasterFields; }
    void SetMasterFields(const String& Value);

    int GetIndexFieldCount() const override;
    TField* GetIndexField(int Index) const override;
    bool IsSequenced() const override;

    // Which columns a post checks still hold what was read (upWhereChanged: the columns the
    // post changes); a delete checks every column unless upWhereKeyOnly. A record found changed fails with "Record changed by
    // another user", one found gone with "Record deleted by another user".
    TUpdateMode GetUpdateMode() const { return FUpdateMode; }
    void SetUpdateMode(TUpdateMode Value) { FUpdateMode = Value; }
    // A table is edited by its primary key, or (SQLite) by the row id of a table without one.
    String ReadOnlyReason() const override { return ""; }

  protected:
    std::unique_ptr<TCursor> OpenCursor(bool InitializeFields) override;
    void ReadIndexDefs(TIndexDefs& Defs) override;
    bool ForgetStructure() override;
    TRow WriteRecord(const TRow* Old, const TRow& New, const std::vector<bool>& Changed) override;
    void DeleteRecord(const TRow& Old) override;

  private:
    class TMasterLink;
    friend class TMasterLink;
    // The master values that the detail records must match, or none when the table does
    // not follow an open master.
    std::optional<std::vector<TValue>> MasterValues() const;
    void MasterChanged();
    // The steps of opening the cursor.
    // Reads the columns, their field types (given back), their traits and the record's
    // identity.
    std::vector<TFieldType> ReadStructure(engine::Connection& Db,
                                          std::vector<TColumnTraits>& Traits);
    TTableWriter Writer();
    // The positions in the columns of the fields Names; fails for a field the table lacks.
    std::vector<int> ResolveOrder(const std::vector<String>& Names) const;
    // A local table's order is checked against its indexes as the database has them now:
    // reads them when the order names fields.
    void ReadIndexesFor(engine::Connection& Db, const String& Order);
    // The columns of Order (the primary key's for none), or EDatabaseError for an order the
    // table refuses (see SetIndexFieldNames), by the indexes ReadIndexesFor read.
    std::vector<int> CheckOrder(const String& Order) const;
    String NoIndexMessage(const String& Order) const;
    void ReadKnownIndexes(engine::Connection& Db);
    TTableCursorSetup CursorSetup(std::shared_ptr<engine::Connection> Db,
                                  const std::vector<int>& OrderColumns,
                                  const std::optional<std::vector<TValue>>& Master) const;
    // On a server, a write goes out with the read of the window the next cursor shows it
    // in, which that cursor then takes (FWrittenWindow).
    bool WritesWithWindow();
    TTableCursorSetup NextCursorSetup();
    TRow UpdateWithWindow(const TRow& Old, const TRow& New, const std::vector<bool>& Changed);
    void DeleteWithWindow(const TRow& Old);
    TRow InsertWithWindow(const TRow& New, const std::vector<bool>& Given);

    String FTableName;
    String FIndexFieldNames;
    String FMasterFields;
    std::unique_ptr<TIndexDefs> FIndexDefs;
    TComponentRef<TDataSource> FMasterSource{this};
    std::unique_ptr<TMasterLink> FMasterLink;
    std::vector<String> FColumns;  // the table's columns, the hidden row id last
    std::vector<bool> FTextColumns;
    std::vector<engine::TTextOrder> FTextOrders;
    std::vector<bool> FNotNullColumns;
    // Per column: of a known field type, whose values the engine compares (a delete checks
    // them; a server's json, say, has no equality).
    std::vector<bool> FComparableColumns;
    std::vector<int> FIdentityColumns;    // primary key (or row id) columns
    bool FHasPrimaryKey = false;          // else the identity is the engine's row id
    std::vector<int> FIndexFieldIndexes;  // positions in Fields() of the current order's fields
    std::optional<std::vector<TValue>> FAppliedMasterValues;
    TUpdateMode FUpdateMode = upWhereChanged;
    std::vector<engine::TIndexInfo> FKnownIndexes;  // as last read
    std::unique_ptr<TWrittenWindow> FWrittenWindow;  // read with the last write, for the next cursor
};

// The rows of an SQL statement, read in sequence. A filter selects from the statement's
// rows as from a table.
class TQuery : public TDBDataSet {
  public:
    explicit TQuery(TComponent* AOwner);
    ~TQuery() override;

    // The statement; changing it closes the query.
    TStrings* GetSQL() const { return FSQL.get(); }
    // True when the database is local (SQLite).
    bool GetLocal() const;
    // Runs the statement without reading rows (for statements that change data).
    void ExecSQL();

  protected:
    std::unique_ptr<TCursor> OpenCursor(bool InitializeFields) override;

  private:
    // Binds the fields to the statement's columns.
    void BindColumns(TQueryCursor& Cursor);

    std::unique_ptr<TStringList> FSQL;
};

}  // namespace platform
