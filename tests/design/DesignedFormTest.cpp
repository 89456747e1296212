// A form on a live database read into the designer host, on SQLite and on the PostgreSQL
// test server: everything designing, properties shown and set through their editors.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "platform/data/DBEngine.h"
#include "platform/data/DBTables.h"
#include "platform/design/DesignHost.h"
#include "support/TempDatabase.h"

using namespace platform;

namespace {

// Each test of the suite runs once for each of these values, as INSTANTIATE_TEST_SUITE_P below
// lists both.
enum TEngine { engSQLite, engPostgreSQL };

// The table is active and names the alias DESIGNDB, so loading this text opens the table on
// whichever database SetUp registered under that alias. CustomerSource is the form's only data
// source, so the sort combo's DataSource list holds just that one name.
const char FormText[] =
    "object Browser: TForm\n"
    "  object Customers: TTable\n"
    "    DatabaseName = 'DESIGNDB'\n"
    "    TableName = 'customer'\n"
    "    Active = True\n"
    "  end\n"
    "  object CustomerSource: TDataSource\n"
    "    DataSet = Customers\n"
    "  end\n"
    "  object SortCombo: TDBSortComboBox\n"
    "    DataSource = CustomerSource\n"
    "  end\n"
    "  object TitleSort: TDBGridTitleSort\n"
    "    ClickedTitleMask = '%t %s'\n"
    "  end\n"
    "end\n";

std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// The sample database under the alias DESIGNDB, in a temporary SQLite file or on the
// PostgreSQL test server.
class DesignedFormTest : public ::testing::TestWithParam<TEngine> {
  protected:
    // Runs once, before any SetUp installs a package, so the host can find varnrt and varndt in
    // the build's package directory.
    static void SetUpTestSuite() { AddPackageDirectory(VARN_PACKAGE_DIR); }
    void SetUp() override {
        // SQLite gets a fresh temporary file built from the demo SQL script for every test, and
        // the alias points at that file's path.
        if (GetParam() == engSQLite) {
            File = std::make_unique<testing_support::TempDatabase>(ReadFile(VARN_DEMO_SQL));
            RegisterAlias("DESIGNDB", deSQLite, File->Path());
        } else {
            // If the connection string is missing, ASSERT_NE ends SetUp here and the test body is
            // skipped, so no host is made for that run.
            const char* ConnInfo = std::getenv("VARN_PG_CONNINFO");
            ASSERT_NE(ConnInfo, nullptr) << "VARN_PG_CONNINFO is not set: run the tests through "
                                            "scripts/with-postgres.sh (make test does)";
            RegisterAlias("DESIGNDB", dePostgreSQL, ConnInfo);
        }
        // The host is made after the alias exists, because loading a form with Active = True opens
        // its table through the alias.
        Host = std::make_unique<TDesignHost>();
        Host->InstallPackage("varnrt");
        Host->InstallPackage("varndt");
    }
    void TearDown() override {
        // The host and its designed form go first, while DESIGNDB still names the database, and
        // only then is the alias taken away.
        Host.reset();
        UnregisterAlias("DESIGNDB");
    }
    TComponent* Find(const char* Name) const { return Host->GetForm()->FindComponent(Name); }

    std::unique_ptr<testing_support::TempDatabase> File;
    std::unique_ptr<TDesignHost> Host;
};

TEST_P(DesignedFormTest, LoadForm_DesigningAndEditedThroughTheEditors) {
    TComponent* Form = Host->LoadForm(FormText);
    EXPECT_TRUE(Form->GetComponentState().Contains(csDesigning));
    for (int I = 0; I < Form->ComponentCount(); ++I)
        EXPECT_TRUE(Form->Components(I)->GetComponentState().Contains(csDesigning))
            << Form->Components(I)->GetName();

    auto* Customers = dynamic_cast<TTable*>(Find("Customers"));
    ASSERT_NE(Customers, nullptr);
    EXPECT_TRUE(Customers->GetActive());
    // The property is read back as the text its editor shows, so a boolean comes back as "True".
    EXPECT_EQ(Host->GetPropertyValue({Customers}, "Active"), "True");
    EXPECT_EQ(Host->GetPropertyValues({Find("SortCombo")}, "DataSource"),
              std::vector<String>{"CustomerSource"});
    EXPECT_EQ(Host->GetPropertyValue({Find("TitleSort")}, "ClickedTitleMask"), "%t %s");
    // The mask's editor offers four masks, so its value list has four entries.
    EXPECT_EQ(Host->GetPropertyValues({Find("TitleSort")}, "ClickedTitleMask").size(), 4u);

    // Setting Active to "False" through the editor closes the live table itself, not only the text
    // shown.
    Host->SetPropertyValue({Customers}, "Active", "False");
    EXPECT_FALSE(Customers->GetActive());
    // Empty text clears the reference, and the property then reads back as empty text.
    Host->SetPropertyValue({Find("SortCombo")}, "DataSource", "");
    EXPECT_EQ(Host->GetPropertyValue({Find("SortCombo")}, "DataSource"), "");
}

TEST_P(DesignedFormTest, LoadForm_BadFormKeepsTheFormBeingDesigned) {
    TComponent* Form = Host->LoadForm(FormText);
    String Bad = FormText;
    // Both class names are 16 characters long, so replacing 16 characters swaps one for the other
    // and leaves the rest of the text unchanged.
    Bad.replace(Bad.find("TDBGridTitleSort"), 16, "TNoSuchComponent");
    EXPECT_THROW(Host->LoadForm(Bad), Exception);
    // A load that throws leaves the earlier form in place as the one being designed, with its
    // components still findable.
    EXPECT_EQ(Host->GetForm(), Form);
    EXPECT_NE(Find("TitleSort"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, DesignedFormTest, ::testing::Values(engSQLite, engPostgreSQL),
                         [](const ::testing::TestParamInfo<TEngine>& Info) {
                             return Info.param == engSQLite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace
