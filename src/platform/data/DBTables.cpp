// Tables and queries on the database engines.
#include "platform/data/DBTables.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/data/DBCursor.h"
#include "platform/data/QueryCursor.h"
#include "platform/data/TableCursor.h"
#include "platform/data/TableWriter.h"

namespace platform {

namespace {

TFieldType TypeOfValue(const TValue& Value) {
    switch (Value.Kind) {
        case TValue::vkInteger:
            return ftInteger;
        case TValue::vkFloat:
            return ftFloat;
        case TValue::vkText:
            return ftString;
        case TValue::vkBlob:
            return ftBlob;
        default:
            return ftUnknown;
    }
}

// Gives a table back the order it had when a failure in the scope leaves it closed, so
// that it can be opened again as it was; a table still open keeps the order its cursor has.
class TOrderRestorer {
  public:
    TOrderRestorer(const TTable& Table, String& Order)
        : FTable(Table), FOrder(Order), FOld(Order) {}
    ~TOrderRestorer() {
        if (!FTable.GetActive())
            FOrder = std::move(FOld);
    }
    TOrderRestorer(const TOrderRestorer&) = delete;
    TOrderRestorer& operator=(const TOrderRestorer&) = delete;

  private:
    const TTable& FTable;
    String& FOrder;
    String FOld;
};

bool IsTextFieldType(TFieldType Type) {
    return Type == ftString || Type == ftMemo;
}

// The length a type declares in parentheses ("VARCHAR(40)", "character varying(40)"), else 0.
int DeclaredSize(const String& DeclaredType) {
    size_t Open = DeclaredType.find('(');
    if (Open == String::npos)
        return 0;
    return std::atoi(DeclaredType.c_str() + Open + 1);
}

// Whether an index's fields begin with the fields of an order.
bool IndexServes(const engine::TIndexInfo& Index, const std::vector<String>& Order) {
    return Index.Fields.size() >= Order.size() &&
           std::equal(Order.begin(), Order.end(), Index.Fields.begin(), SameText);
}

}  // namespace

namespace {

// Every dataset of a named database, so that a database's rollback can tell its datasets.
std::vector<TDBDataSet*>& AllDBDataSets() {
    static std::vector<TDBDataSet*> DataSets;
    return DataSets;
}

}  // namespace

// ---- TBDEDataSet, TDBDataSet ----

TField* TBDEDataSet::GetIndexField(int Index) const {
    throw ListIndexError(Index);
}

TDBDataSet::TDBDataSet(TComponent* AOwner) : TBDEDataSet(AOwner) {
    AllDBDataSets().push_back(this);
}

TDBDataSet::~TDBDataSet() {
    std::erase(AllDBDataSets(), this);
}

void TDBDataSet::SetDatabaseName(const String& Value) {
    CheckInactive();
    FDatabaseName = Value;
    FConnection.reset();
}

void TDBDataSet::CheckInactive() const {
    if (GetActive())
        throw EDatabaseError(NamedMessage("Cannot perform this operation on an open dataset"));
}

bool TDBDataSet::IsLocalDatabase() const {
    return platform::IsLocalDatabase(FDatabaseName);
}

std::shared_ptr<engine::Connection> TDBDataSet::Connection() {
    // A connection the server ended is replaced, so that a post tried again once the server
    // is back reaches it; not while it holds a transaction, whose next statement fails saying
    // the transaction is lost, rather than running outside it on a new connection.
    if (!FConnection || (FConnection->IsBroken() && !FConnection->InTransaction()))
        FConnection = ConnectDatabase(FDatabaseName);
    return FConnection;
}

// ---- TDatabase ----

TDatabase::TDatabase(TComponent* AOwner) : TComponent(AOwner) {}

TDatabase::~TDatabase() {
    Destroying();
    if (InTransaction()) {
        try {
            FConnection->Rollback();
        } catch (const EDatabaseError&) {
            // The server may be gone; its transaction went with it.
        }
    }
}

void TDatabase::SetDatabaseName(const String& Value) {
    if (InTransaction())
        throw EDatabaseError("Cannot change the database of an open transaction");
    FDatabaseName = Value;
    FConnection.reset();
}

bool TDatabase::InTransaction() const {
    return FConnection != nullptr && FConnection->InTransaction();
}

void TDatabase::StartTransaction() {
    // The connection the database's datasets share, held for as long as the transaction.
    if (!FConnection || FConnection->IsBroken())
        FConnection = ConnectDatabase(FDatabaseName);
    FConnection->StartTransaction();
}

void TDatabase::Commit() {
    if (!FConnection)
        throw EDatabaseError("No transaction is active");
    try {
        FConnection->Commit();
    } catch (const EDatabaseError&) {
        // A commit that fails ends the transaction undone: the datasets show the database as
        // it is, and the commit's error is the one to report.
        try {
            RefreshDataSets();
        } catch (const Exception&) {
        }
        throw;
    }
}

void TDatabase::Rollback() {
    if (!FConnection)
        throw EDatabaseError("No transaction is active");
    FConnection->Rollback();
    RefreshDataSets();
}

void TDatabase::RefreshDataSets() {
    for (TDBDataSet* DataSet : std::vector<TDBDataSet*>(AllDBDataSets()))
        if (std::ranges::count(AllDBDataSets(), DataSet) > 0 && DataSet->GetActive() &&
            DataSet->FConnection == FConnection && DataSet->GetState() == dsBrowse)
            DataSet->Refresh();
}

// ---- TTable ----

// Follows the master dataset: any change of it may change the detail's records.
class TTable::TMasterLink : public TDataLink {
  public:
    explicit TMasterLink(TTable* Table) : FTable(Table) {}

  protected:
    void ActiveChanged() override { FTable->MasterChanged(); }
    void DataSetChanged() override { FTable->MasterChanged(); }
    void RecordChanged(TField*) override { FTable->MasterChanged(); }
    // The master is about to move: the detail posts its pending change first.
    void CheckBrowseMode() override {
        if (FTable->GetActive())
            FTable->CheckBrowseMode();
    }

  private:
    TTable* FTable;
};

TTable::TTable(TComponent* AOwner)
    : TDBDataSet(AOwner),
      FIndexDefs(std::make_unique<TIndexDefs>(this)),
      FMasterLink(std::make_unique<TMasterLink>(this)) {}

TTable::~TTable() {
    Destroying();
    Close();
    FMasterLink.reset();
}

void TTable::SetTableName(const String& Value) {
    CheckInactive();
    FTableName = Value;
}

void TTable::SetIndexFieldNames(const String& Value) {
    if (!GetActive()) {
        FIndexFieldNames = Value;
        return;
    }
    CheckBrowseMode();
    TOrderRestorer Restorer(*this, FIndexFieldNames);
    // The indexes as the database has them now; a database that fails to tell fails as the
    // reopening would, and leaves the table closed.
    try {
        ReadIndexesFor(*Connection(), Value);
    } catch (const EDatabaseError&) {
        CloseAfterFailure();
        throw;
    }
    // An order the table refuses is refused before the cursor is touched: nothing changes.
    CheckOrder(Value);
    FIndexFieldNames = Value;
    ReopenCursor(true);
}

TDataSource* TTable::GetMasterSource() const {
    return FMasterSource;
}

void TTable::SetMasterSource(TDataSource* Value) {
    if (Value != nullptr && Value->GetDataSet() == this)
        throw EDatabaseError(NamedMessage("A table cannot be its own master"));
    FMasterSource = Value;
    FMasterLink->SetDataSource(Value);
    MasterChanged();
}

void TTable::SetMasterFields(const String& Value) {
    FMasterFields = Value;
    MasterChanged();
}

int TTable::GetIndexFieldCount() const {
    return GetActive() ? static_cast<int>(FIndexFieldIndexes.size()) : 0;
}

TField* TTable::GetIndexField(int Index) const {
    if (Index < 0 || Index >= GetIndexFieldCount())
        throw ListIndexError(Index);
    return Fields(FIndexFieldIndexes[static_cast<size_t>(Index)]);
}

bool TTable::IsSequenced() const {
    return IsLocalDatabase();
}

bool TTable::ForgetStructure() {
    return Connection()->ForgetTable(FTableName);
}

void TTable::ReadIndexDefs(TIndexDefs& Defs) {
    if (Trim(FTableName).empty())
        throw EDatabaseError(NamedMessage("No table name given"));
    // Read from the database every time, so that an index made since the table opened is
    // offered at once; the engine knows whether what it read before still holds.
    ReadKnownIndexes(*Connection());
    for (const engine::TIndexInfo& Info : FKnownIndexes) {
        auto* Def = static_cast<TIndexDef*>(Defs.Add());
        Def->Name = Info.Name;
        Def->Primary = Info.Primary;
        Def->Unique = Info.Unique;
        Def->Fields = JoinList(Info.Fields, ';');
    }
    if (!GetActive())
        CursorClosed();
}

std::optional<std::vector<TValue>> TTable::MasterValues() const {
    TDataSource* Source = GetMasterSource();
    TDataSet* Master = Source ? Source->GetDataSet() : nullptr;
    std::vector<String> Names = SplitFieldNames(FMasterFields);
    if (Master == nullptr || !Master->GetActive() || Names.empty())
        return std::nullopt;
    std::vector<TValue> Values;
    for (const String& Name : Names)
        Values.push_back(Master->FieldByName(Name)->GetValue());
    return Values;
}

void TTable::MasterChanged() {
    if (!GetActive())
        return;
    if (MasterValues() == FAppliedMasterValues)
        return;
    ReopenCursor(false);
}

std::vector<int> TTable::ResolveOrder(const std::vector<String>& Names) const {
    std::vector<int> Columns;
    for (const String& Name : Names) {
        auto It = std::find_if(FColumns.begin(), FColumns.end(),
                               [&](const String& C) { return SameText(C, Name); });
        if (It == FColumns.end())
            throw EDatabaseError(NamedMessage("Field '" + Name + "' not found"));
        Columns.push_back(static_cast<int>(It - FColumns.begin()));
    }
    return Columns;
}

std::vector<TFieldType> TTable::ReadStructure(engine::Connection& Db,
                                              std::vector<TColumnTraits>& Traits) {
    std::vector<engine::TColumnInfo> Info = Db.TableColumns(FTableName);
    Traits.clear();
    FColumns.clear();
    FTextColumns.clear();
    FTextOrders.clear();
    FNotNullColumns.clear();
    FComparableColumns.clear();
    std::vector<TFieldType> Types;
    std::vector<std::pair<int, int>> Key;  // position in key, column
    for (size_t I = 0; I < Info.size(); ++I) {
        FColumns.push_back(Info[I].Name);
        Types.push_back(FieldTypeOfDeclaration(Info[I].DeclaredType, Info[I].AutoIncrement));
        FTextColumns.push_back(Types.back() == ftString || Types.back() == ftMemo);
        FTextOrders.push_back(Info[I].TextOrder);
        FNotNullColumns.push_back(Info[I].NotNull);
        FComparableColumns.push_back(Types.back() != ftUnknown);
        Traits.push_back({Info[I].NotNull && !Info[I].HasDefault && !Info[I].AutoIncrement,
                          IsTextFieldType(Types.back()) ? DeclaredSize(Info[I].DeclaredType) : 0});
        if (Info[I].PrimaryKeyPosition > 0)
            Key.push_back({Info[I].PrimaryKeyPosition, static_cast<int>(I)});
    }
    std::sort(Key.begin(), Key.end());
    FIdentityColumns.clear();
    for (auto [Position, Column] : Key)
        FIdentityColumns.push_back(Column);
    // Without a primary key the engine's row id, hidden behind the fields, tells records apart.
    FHasPrimaryKey = !FIdentityColumns.empty();
    if (!FHasPrimaryKey) {
        if (Db.RowIdColumn().empty())
            throw EDatabaseError(NamedMessage("Table '" + FTableName + "' has no primary key"));
        FColumns.push_back(Db.RowIdColumn());
        FTextColumns.push_back(false);
        FTextOrders.push_back(engine::toBytes);
        FNotNullColumns.push_back(true);
        FComparableColumns.push_back(true);
        FIdentityColumns.push_back(static_cast<int>(FColumns.size()) - 1);
    }
    return Types;
}

void TTable::ReadIndexesFor(engine::Connection& Db, const String& Order) {
    if (IsLocalDatabase() && !SplitFieldNames(Order).empty())
        ReadKnownIndexes(Db);
}

std::vector<int> TTable::CheckOrder(const String& Order) const {
    std::vector<String> Names = SplitFieldNames(Order);
    std::vector<int> OrderColumns = ResolveOrder(Names);
    if (!Names.empty() && IsLocalDatabase()) {
        bool Served = std::any_of(FKnownIndexes.begin(), FKnownIndexes.end(),
                                  [&](const engine::TIndexInfo& I) { return IndexServes(I, Names); });
        if (!Served)
            throw EDatabaseError(NamedMessage(NoIndexMessage(Order)));
    }
    if (Names.empty() && FHasPrimaryKey)
        OrderColumns = FIdentityColumns;
    std::vector<String> MasterNames = SplitFieldNames(FMasterFields);
    if (MasterValues() && MasterNames.size() > OrderColumns.size())
        throw EDatabaseError(NamedMessage("The order '" + Order +
                                          "' has fewer fields than the master fields '" +
                                          FMasterFields + "'"));
    return OrderColumns;
}

void TTable::ReadKnownIndexes(engine::Connection& Db) {
    FKnownIndexes = Db.TableIndexes(FTableName);
}

String TTable::NoIndexMessage(const String& Order) const {
    std::vector<String> Served;
    for (const engine::TIndexInfo& Index : FKnownIndexes) {
        String Fields = "'" + JoinList(Index.Fields, ';') + "'";
        if (std::find(Served.begin(), Served.end(), Fields) == Served.end())
            Served.push_back(Fields);
    }
    String Message = "Table '" + FTableName + "' has no index for fields '" + Order + "'";
    if (Served.empty())
        return Message + "; it has no index";
    String List;
    for (size_t I = 0; I < Served.size(); ++I)
        List += (I == 0 ? "" : I + 1 == Served.size() ? " or " : ", ") + Served[I];
    return Message + "; it can be ordered on the leading fields of " + List;
}

TTableCursorSetup TTable::CursorSetup(std::shared_ptr<engine::Connection> Db,
                                      const std::vector<int>& OrderColumns,
                                      const std::optional<std::vector<TValue>>& Master) const {
    TTableCursorSetup Setup;
    Setup.Connection = std::move(Db);
    Setup.Table = FTableName;
    Setup.Columns = FColumns;
    // The order ends with the record's identity, so that it is total.
    Setup.OrderColumns = OrderColumns;
    for (int Column : FIdentityColumns)
        if (std::find(OrderColumns.begin(), OrderColumns.end(), Column) == OrderColumns.end())
            Setup.OrderColumns.push_back(Column);
    Setup.IdentityColumns = FIdentityColumns;
    Setup.TextColumns = FTextColumns;
    Setup.TextOrders = FTextOrders;
    Setup.NotNullColumns = FNotNullColumns;
    // A detail table keeps the records whose leading order fields equal the master's.
    if (Master) {
        Setup.FilterColumns.assign(OrderColumns.begin(),
                                   OrderColumns.begin() + static_cast<long>(Master->size()));
        Setup.FilterValues = *Master;
    }
    return Setup;
}

std::unique_ptr<TCursor> TTable::OpenCursor(bool InitializeFields) {
    if (Trim(FTableName).empty())
        throw EDatabaseError(NamedMessage("No table name given"));
    std::shared_ptr<engine::Connection> Db = Connection();

    // Reads the structure: the columns, their field types and the record's identity.
    if (InitializeFields) {
        std::vector<TColumnTraits> Traits;
        std::vector<TFieldType> Types = ReadStructure(*Db, Traits);
        BindFields(FColumns, Types, Traits);
    }

    // Checks the order: the named fields, or the primary key; a local table needs an index
    // whose leading fields they are.
    ReadIndexesFor(*Db, FIndexFieldNames);
    std::vector<int> OrderColumns = CheckOrder(FIndexFieldNames);

    // Makes the cursor over the records in that order, a detail table's kept to its master's,
    // those the filter selects.
    std::optional<std::vector<TValue>> Master = MasterValues();
    TTableCursorSetup Setup = CursorSetup(Db, OrderColumns, Master);
    Setup.Where = FilterCondition(EngineOfDatabase(GetDatabaseName()));
    // A cursor reopened in a new order reads its first window from the current record when
    // links follow the table, as a grid that shows the records about it; a table that only
    // code uses reads the record alone, since its next move is as likely to go anywhere.
    if (!InitializeFields && CurrentRow() != nullptr && HasDataLinks())
        Setup.StartRow = *CurrentRow();
    if (FWrittenWindow)
        Setup.WrittenWindow = std::move(*std::exchange(FWrittenWindow, nullptr));
    auto Cursor = std::make_unique<TTableCursor>(std::move(Setup));
    FAppliedMasterValues = Master;
    FIndexFieldIndexes.clear();
    for (int Column : OrderColumns) {
        TField* Field = FindField(FColumns[static_cast<size_t>(Column)]);
        if (Field != nullptr)
            FIndexFieldIndexes.push_back(Field->GetIndex());
    }
    return Cursor;
}

TTableWriter TTable::Writer() {
    TTableWriterSetup Setup;
    Setup.Connection = Connection();
    Setup.Table = FTableName;
    Setup.Columns = FColumns;
    Setup.IdentityColumns = FIdentityColumns;
    // The row id that stands in for a primary key is the engine's to give.
    Setup.Writable.assign(FColumns.size(), true);
    if (!FHasPrimaryKey)
        Setup.Writable.back() = false;
    Setup.Comparable = FComparableColumns;
    Setup.UpdateMode = FUpdateMode;
    return TTableWriter(std::move(Setup));
}

TRow TTable::WriteRecord(const TRow* Old, const TRow& New, const std::vector<bool>& Changed) {
    FWrittenWindow.reset();
    try {
        if (Old != nullptr && WritesWithWindow())
            return UpdateWithWindow(*Old, New, Changed);
        if (Old == nullptr && WritesWithWindow())
            return InsertWithWindow(New, Changed);
        return Old != nullptr ? Writer().Update(*Old, New, Changed) : Writer().Insert(New, Changed);
    } catch (const EDatabaseError& Error) {
        throw EDatabaseError(NamedMessage(Error.Message()));
    }
}

void TTable::DeleteRecord(const TRow& Old) {
    FWrittenWindow.reset();
    try {
        if (WritesWithWindow())
            DeleteWithWindow(Old);
        else
            Writer().Delete(Old);
    } catch (const EDatabaseError& Error) {
        throw EDatabaseError(NamedMessage(Error.Message()));
    }
}

bool TTable::WritesWithWindow() {
    return Connection()->RunsTogetherAtOnce();
}

TTableCursorSetup TTable::NextCursorSetup() {
    // The setup OpenCursor gives the cursor that shows the written record next.
    TTableCursorSetup Setup = CursorSetup(Connection(), CheckOrder(FIndexFieldNames), MasterValues());
    Setup.Where = FilterCondition(EngineOfDatabase(GetDatabaseName()));
    return Setup;
}

TRow TTable::UpdateWithWindow(const TRow& Old, const TRow& New, const std::vector<bool>& Changed) {
    TTableWriter Written = Writer();
    std::optional<engine::TStatementRun> Update = Written.UpdateRun(Old, New, Changed);
    if (!Update)
        return Old;
    TTableCursor Next(NextCursorSetup());
    std::vector<engine::TStatementRun> Reads =
        Next.WindowFromIdentityRuns(Written.IdentityAfterUpdate(Old, New, Changed));
    std::vector<engine::TRunResult> Results = Connection()->WriteThenRead(*Update, Reads);
    TRow Row = Written.Updated(std::move(Results[0].Rows), Old, New, Changed);
    if (std::optional<TWrittenWindow> Window = Next.WrittenWindow(Row, Results, 1, Reads.size(), true))
        FWrittenWindow = std::make_unique<TWrittenWindow>(std::move(*Window));
    return Row;
}

TRow TTable::InsertWithWindow(const TRow& New, const std::vector<bool>& Given) {
    TTableWriter Written = Writer();
    TTableCursor Next(NextCursorSetup());
    // The record is found by the identity it is given, or by the one the engine gives it.
    bool IdentityGiven = FHasPrimaryKey;
    for (int Column : FIdentityColumns)
        IdentityGiven = IdentityGiven && Given[static_cast<size_t>(Column)];
    std::vector<engine::TStatementRun> Reads;
    if (IdentityGiven) {
        std::vector<TValue> Identity;
        for (int Column : FIdentityColumns)
            Identity.push_back(New[static_cast<size_t>(Column)]);
        Reads = Next.WindowFromIdentityRuns(Identity);
    } else if (FHasPrimaryKey) {
        Reads = Next.WindowFromInsertedRuns();
    }
    if (Reads.empty())
        return Written.Insert(New, Given);
    std::vector<engine::TRunResult> Results =
        Connection()->WriteThenRead(Written.InsertRun(New, Given), Reads);
    TRow Row = Written.Inserted(std::move(Results[0].Rows));
    if (std::optional<TWrittenWindow> Window = Next.WrittenWindow(Row, Results, 1, Reads.size(), true))
        FWrittenWindow = std::make_unique<TWrittenWindow>(std::move(*Window));
    return Row;
}

void TTable::DeleteWithWindow(const TRow& Old) {
    TTableWriter Written = Writer();
    TTableCursor Next(NextCursorSetup());
    std::vector<engine::TStatementRun> Reads = Next.WindowFromRowRuns(Old);
    std::vector<engine::TRunResult> Results =
        Connection()->WriteThenRead(Written.DeleteRun(Old), Reads);
    Written.Deleted(Results[0].Rows, Old);
    if (std::optional<TWrittenWindow> Window = Next.WrittenWindow(Old, Results, 1, Reads.size(), false))
        FWrittenWindow = std::make_unique<TWrittenWindow>(std::move(*Window));
}

// ---- TQuery ----

TQuery::TQuery(TComponent* AOwner) : TDBDataSet(AOwner), FSQL(std::make_unique<TStringList>()) {
    FSQL->OnChange = [this](TObject*) { Close(); };
}

TQuery::~TQuery() {
    Destroying();
    Close();
    FSQL->OnChange = nullptr;
}

bool TQuery::GetLocal() const {
    return IsLocalDatabase();
}

void TQuery::ExecSQL() {
    Connection()->Write(FSQL->GetText(), {});
}

std::unique_ptr<TCursor> TQuery::OpenCursor(bool InitializeFields) {
    if (Trim(FSQL->GetText()).empty())
        throw EDatabaseError(NamedMessage("No SQL statement given"));
    auto Cursor = std::make_unique<TQueryCursor>(Connection(), FSQL->GetText());
    if (InitializeFields)
        BindColumns(*Cursor);
    TDatabaseEngine Engine = EngineOfDatabase(GetDatabaseName());
    TSqlCondition Filter = FilterCondition(Engine);
    if (Filter.IsEmpty())
        return Cursor;
    // The filter selects from the statement's rows as from a table.
    return std::make_unique<TQueryCursor>(
        Connection(),
        SelectFromStatement("*", FSQL->GetText()) + " WHERE " + Filter.WithPlaceholders(Engine),
        std::move(Filter.Params));
}

void TQuery::BindColumns(TQueryCursor& Cursor) {
    // Columns of expressions have no declared type: the first row's values tell.
    std::vector<TFieldType> Types;
    bool HasRow = Cursor.First();
    for (size_t I = 0; I < Cursor.ColumnNames().size(); ++I) {
        const String& Declared = Cursor.ColumnTypes()[I];
        if (!Declared.empty() || !HasRow)
            Types.push_back(FieldTypeOfDeclaration(Declared, false));
        else
            Types.push_back(TypeOfValue(Cursor.Current()[I]));
    }
    BindFields(Cursor.ColumnNames(), Types);
}

}  // namespace platform
