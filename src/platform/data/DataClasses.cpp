// The published properties of the datasets and data sources, registered parent before
// child when the library is loaded.
#include "platform/core/TypInfo.h"
#include "platform/data/DBTables.h"

namespace platform {

namespace {

// Called once, from the initializer of DataClassesRegistered below.
void RegisterDataClasses() {
    // Runs before the builders, which name core classes such as TComponent as parents.
    RegisterCoreClasses();
    TClassBuilder<TDataSource>("TDataSource", "TComponent")
        .Property("DataSet", ClassType("TDataSet"), &TDataSource::GetDataSet,
                  &TDataSource::SetDataSet);
    // Unlike TDataSource, TTable and TQuery, TDataSet, TBDEDataSet and TDBDataSet are each built
    // with false as a third argument.
    TClassBuilder<TDataSet>("TDataSet", "TComponent", false)
        .Property("Active", BooleanType(), &TDataSet::GetActive, &TDataSet::SetActive)
        .Property("Filter", StringType(), &TDataSet::GetFilter, &TDataSet::SetFilter)
        .Property("Filtered", BooleanType(), &TDataSet::GetFiltered, &TDataSet::SetFiltered)
        .Property("FilterOptions",
                  SetType("TFilterOptions", {"foCaseInsensitive", "foNoPartialCompare"}),
                  &TDataSet::GetFilterOptions, &TDataSet::SetFilterOptions);
    // Adds no properties; registered so that TDBDataSet can name it as its parent.
    TClassBuilder<TBDEDataSet>("TBDEDataSet", "TDataSet", false);
    TClassBuilder<TDBDataSet>("TDBDataSet", "TBDEDataSet", false)
        .Property("DatabaseName", StringType(), &TDBDataSet::GetDatabaseName,
                  &TDBDataSet::SetDatabaseName);
    TClassBuilder<TTable>("TTable", "TDBDataSet")
        .Property("TableName", StringType(), &TTable::GetTableName, &TTable::SetTableName)
        .Property("IndexFieldNames", StringType(), &TTable::GetIndexFieldNames,
                  &TTable::SetIndexFieldNames)
        .Property("MasterSource", ClassType("TDataSource"), &TTable::GetMasterSource,
                  &TTable::SetMasterSource)
        .Property("MasterFields", StringType(), &TTable::GetMasterFields, &TTable::SetMasterFields);
    // With no setter, SQL is changed through the TStrings that GetSQL returns.
    TClassBuilder<TQuery>("TQuery", "TDBDataSet")
        .Property("SQL", StringsType(), &TQuery::GetSQL, nullptr);
}

// The comma operator runs RegisterDataClasses during this file's static initialization and then
// yields true, so registration needs no explicit call.
const bool DataClassesRegistered = (RegisterDataClasses(), true);
}  // namespace

}  // namespace platform
