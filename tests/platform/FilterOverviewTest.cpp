// The filter grid's use in an application, through the input layer: a user writes two
// condition rows, the application applies the grid's expression to the table, the data grid
// shows only the matching records, and a title click re-sorts the filtered table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/DBGrids.h"
#include "platform/data/DBTables.h"
#include "support/TempDatabase.h"
#include "support/TestForm.h"
#include "varn/filtergrid/DBFilterGrid.h"
#include "varn/titlesort/DBGridTitleSort.h"

using namespace platform;
using namespace varn;

namespace {

const char* const CustomersSql =
    "CREATE TABLE customer (CustNo INTEGER PRIMARY KEY, Name VARCHAR(30), City VARCHAR(30),"
    " Visits INTEGER);"
    "CREATE INDEX customer_name ON customer (Name);"
    "INSERT INTO customer VALUES (1, 'Smith', 'Oslo', 12), (2, 'Adams', 'Oslo', 3),"
    " (3, 'Baker', 'Rome', 40), (4, 'Clark', 'Oslo', 25), (5, 'Davis', 'Bern', 30),"
    " (6, 'Abbot', 'Oslo', 11), (7, 'Evans', 'Oslo', NULL)";

class FilterOverviewTest : public ::testing::Test, public testing_support::TestForm {
  protected:
    FilterOverviewTest() : TestForm(900, 700), Db(CustomersSql) {
        Table = new TTable(Form);
        Table->SetDatabaseName(Db.Path());
        Table->SetTableName("customer");
        Table->Open();
        Source = new TDataSource(Form);
        Source->SetDataSet(Table);

        FilterGrid = new TDBFilterGrid(Form);
        FilterGrid->SetParent(Form);
        FilterGrid->SetBounds(10, 10, FilterGrid->GetWidth(), 200);
        FilterGrid->SetDataSource(Source);

        Grid = new TDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(10, 250, 800, 300);
        Grid->SetDataSource(Source);
        TitleSort = new TDBGridTitleSort(Form);
        Grid->OnTitleClick = [this](TColumn* Column) { TitleSort->Execute(Column); };
    }

    // Writes a condition cell as a user does: Return opens the editor over the current
    // cell, the text is typed, Return writes it back and moves on to the next cell.
    void TypeCell(const std::string& Text) {
        Input.Press(VK_RETURN);
        Input.TypeText(Text);
        Input.Press(VK_RETURN);
    }

    // The names the data grid shows, top to bottom.
    std::vector<std::string> ShownNames() const {
        std::vector<std::string> Names;
        int NameColumn = -1;
        for (int I = 0; I < Grid->GetColumns()->Count(); ++I)
            if (Grid->GetColumns()->GetColumn(I)->GetFieldName() == "Name")
                NameColumn = I;
        for (int Row = 0; Row < Grid->VisibleRecordCount(); ++Row)
            Names.push_back(Grid->DisplayText(NameColumn, Row));
        return Names;
    }

    testing_support::TempDatabase Db;
    TTable* Table = nullptr;
    TDataSource* Source = nullptr;
    TDBFilterGrid* FilterGrid = nullptr;
    TDBGrid* Grid = nullptr;
    TDBGridTitleSort* TitleSort = nullptr;
};

}  // namespace

TEST_F(FilterOverviewTest, TwoRowsTypedInTheFilterGridSelectTheRecordsAndATitleClickSortsThem) {
    // The user clicks into the filter grid and writes "City = Oslo and", then, on a new row,
    // "Visits > 10".
    ClickAt(CentreOf(*FilterGrid, FilterGrid->CellRect(FilterGrid->GetFixedCols(), 0)));
    for (const char* Text : {"City", "=", "Oslo", "and"})
        TypeCell(Text);
    Input.Press(VK_DOWN);
    while (FilterGrid->GetCol() > FilterGrid->GetFixedCols())
        Input.Press(VK_LEFT);
    for (const char* Text : {"Visits", ">", "10"})
        TypeCell(Text);
    ASSERT_EQ(FilterGrid->GetRowCount(), FilterGrid->GetFixedRows() + 2);

    // The application applies the grid's expression, in the kind the grid writes.
    const String Expression = FilterGrid->GetFilterExpression();
    TFilterOptions Options;
    if (FilterGrid->GetFilterKind() == fkSQL)
        Options.Include(foNoPartialCompare);
    Table->SetFilterOptions(Options);
    Table->SetFilter(Expression);
    Table->SetFiltered(true);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Smith", "Clark", "Abbot"})) << Expression;

    // A click on the Name title sorts the filtered records by name.
    TColumn* NameColumn = nullptr;
    for (int I = 0; I < Grid->GetColumns()->Count(); ++I)
        if (Grid->GetColumns()->GetColumn(I)->GetFieldName() == "Name")
            NameColumn = Grid->GetColumns()->GetColumn(I);
    ASSERT_NE(NameColumn, nullptr);
    ClickAt(CentreOf(*Grid, Grid->CellRect(NameColumn->GetIndex() + 1, 0)));
    EXPECT_EQ(Table->GetIndexFieldNames(), "Name");
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Abbot", "Clark", "Smith"}));

    // Clearing the filter shows every customer again, still by name.
    Table->SetFiltered(false);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Abbot", "Adams", "Baker", "Clark", "Davis",
                                                      "Evans", "Smith"}));
}
