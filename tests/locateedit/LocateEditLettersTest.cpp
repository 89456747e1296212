// The locate edit on names with letters beyond ASCII, on both engines: typed as a user types
// them, in either letter case, they find the names in any case.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/data/DBTables.h"
#include "support/TestDatabase.h"
#include "support/TestForm.h"
#include "varn/locateedit/DBLocateEdit.h"

using namespace platform;
using namespace varn;
using testing_support::EngineOf;
using testing_support::TTestDatabase;
using testing_support::TTestEngine;

namespace {

const char* const Firms = R"(
CREATE TABLE firms ("Id" INTEGER PRIMARY KEY, "Name" VARCHAR(40) NOT NULL);
CREATE INDEX firms_name ON firms ("Name");
INSERT INTO firms VALUES (1, 'Arzt Weber'), (2, 'Ärztehaus Müller'), (3, 'Éloïse Écoles'),
 (4, 'ĐURĐEVIĆ i sinovi'), (5, 'Σοφία Παπαδοπούλου'), (6, 'Zebra')
)";

class LocateEditLetters : public ::testing::TestWithParam<TTestEngine>,
                          public testing_support::TestForm {
  protected:
    LocateEditLetters() : Db(TTestDatabase::Make(GetParam(), Firms)) {
        Table = new TTable(Form);
        Table->SetDatabaseName(Db->DatabaseName());
        Table->SetTableName("firms");
        auto* Source = new TDataSource(Form);
        Source->SetDataSet(Table);
        Edit = new TDBLocateEdit(Form);
        Edit->SetParent(Form);
        Edit->SetDataSource(Source);
    }

    // Types the UTF-8 text character by character, as a window reports each key.
    void Type(const std::u32string& Text) {
        for (char32_t C : Text)
            ASSERT_TRUE(Input.TypeUnicode(0, C));
    }

    String Current() const { return Table->FieldByName("Name")->GetAsString(); }

    std::unique_ptr<TTestDatabase> Db;
    TTable* Table = nullptr;
    TDBLocateEdit* Edit = nullptr;
};

TEST_P(LocateEditLetters, TypedLettersFindTheNameInAnyCase) {
    struct {
        const char* Order;
        std::u32string Typed;
        const char* Found;  // the name shown after the last key; nullptr: not found
    } Cases[] = {
        {"Name", U"ärz", "Ärztehaus Müller"},
        {"Name", U"ÄRZTEHAUS M", "Ärztehaus Müller"},
        {"Name", U"arz", "Arzt Weber"},
        {"Name", U"éloï", "Éloïse Écoles"},
        {"Name", U"đurđević I", "ĐURĐEVIĆ i sinovi"},
        {"Name", U"σοφ", "Σοφία Παπαδοπούλου"},
        {"Name", U"ärzta", nullptr},
        {"", U"ärz", "Ärztehaus Müller"},  // in the order of Id: a search, not a seek
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Order);
        Table->Close();
        Table->SetIndexFieldNames(Case.Order);
        Table->Open();
        Edit->SetDataField("Name");
        Edit->SetText("");
        Input.ClickOn(*Edit);
        Table->First();
        Type(Case.Typed);
        EXPECT_EQ(Edit->GetLocateResult(), Case.Found != nullptr);
        if (Case.Found != nullptr) {
            EXPECT_EQ(Current(), Case.Found);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, LocateEditLetters,
                         ::testing::Values(testing_support::teSQLite,
                                           testing_support::tePostgreSQL),
                         EngineOf);

}  // namespace
