// Windows that close with a change pending, off screen: the change is stored, or the window
// stays open saying why and closes once the person has dropped the change with Escape; for
// a form of the test's own beside the main form, and for the demo's customer browser.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/controls/DBCtrls.h"
#include "platform/controls/DBGrids.h"
#include "platform/data/DBEngine.h"
#include "platform/data/DBTables.h"
#include "platform/design/FormFiles.h"
#include "platform/window/Application.h"
#include "support/TempDatabase.h"

using namespace platform;

namespace {

std::string ReadFile(const char* Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

class ClosingWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        App.Initialize();
        App.OnException = [this](TObject*, const std::exception& E) {
            Reported.push_back(E.what());
        };
    }

    static void Send(const TApplication& App, const TCustomForm& Form, QEvent&& Event) {
        QCoreApplication::sendEvent(App.WindowOf(Form), &Event);
    }
    // Types Text (letters and blanks) into the focused control of Form's window.
    void Type(const TCustomForm& Form, const std::string& Text) {
        for (char C : Text) {
            const int Key =
                std::isalpha(static_cast<unsigned char>(C)) ? std::toupper(C) : int(Qt::Key_Space);
            Send(App, Form, QKeyEvent(QEvent::KeyPress, Key, {}, QString(QChar(C))));
            Send(App, Form, QKeyEvent(QEvent::KeyRelease, Key, {}, QString(QChar(C))));
        }
    }
    void Press(const TCustomForm& Form, int QtKey) {
        Send(App, Form, QKeyEvent(QEvent::KeyPress, QtKey, {}));
        Send(App, Form, QKeyEvent(QEvent::KeyRelease, QtKey, {}));
    }
    bool Shown(const TCustomForm& Form) const {
        return App.WindowOf(Form) != nullptr && App.WindowOf(Form)->isVisible();
    }

    TApplication App{nullptr};
    std::vector<std::string> Reported;
};

// A form's own window closing posts its typing; the main window closing posts what every
// other form shown holds first, and a post that fails keeps the main window open.
TEST_F(ClosingWindowTest, ClosingPostsWhatTheFormAndTheOtherFormsShownHold) {
    testing_support::TempDatabase Db(
        "CREATE TABLE customer (Id INTEGER PRIMARY KEY, Name VARCHAR(20));"
        "INSERT INTO customer VALUES (1, 'Adams'), (2, 'Baker');");
    auto Stored = [&] { return Db.Column("SELECT Name FROM customer WHERE Id = 1").at(0); };
    TForm* Main = App.CreateForm<TForm>();
    TForm* Other = App.CreateForm<TForm>();
    Other->SetBounds(0, 0, 300, 100);
    auto* Table = new TTable(Other);
    Table->SetDatabaseName(Db.Path());
    Table->SetTableName("customer");
    auto* Source = new TDataSource(Other);
    Source->SetDataSet(Table);
    auto* Edit = new TDBEdit(Other);
    Edit->SetParent(Other);
    Edit->SetBounds(10, 10, 150, 24);
    Edit->SetDataSource(Source);
    Edit->SetDataField("Name");
    Table->Open();
    App.ShowForm(*Main);

    App.ShowForm(*Other);
    Edit->SetFocus();
    Type(*Other, "s");
    App.CloseForm(*Other);
    EXPECT_FALSE(Shown(*Other));
    EXPECT_EQ(Stored(), "Adamss");

    App.ShowForm(*Other);
    Edit->SetFocus();
    Type(*Other, "t");
    Db.Execute("UPDATE customer SET Name = 'Abbot' WHERE Id = 1");
    App.CloseForm(*Main);
    ASSERT_EQ(Reported.size(), 1u);
    EXPECT_NE(Reported[0].find("Record changed by another user"), std::string::npos) << Reported[0];
    EXPECT_TRUE(Shown(*Main));
    EXPECT_TRUE(Shown(*Other));
    EXPECT_FALSE(App.Terminated());
    EXPECT_EQ(Edit->GetText(), "Adamsst");
    EXPECT_EQ(Table->GetState(), dsEdit);

    Press(*Other, Qt::Key_Escape);
    App.CloseForm(*Main);
    EXPECT_EQ(Reported.size(), 1u) << Reported.back();
    EXPECT_TRUE(App.Terminated());
    EXPECT_FALSE(Shown(*Main));
    EXPECT_EQ(Table->GetState(), dsBrowse);
    EXPECT_EQ(Stored(), "Abbot");
}

// The demo's browser: a city typed over in the grid is stored when the window closes; when
// another user changed the customer meanwhile, the window stays open saying so, with the
// typing; Escape drops it, F5 shows the other user's city, and a city typed then is stored.
TEST_F(ClosingWindowTest, TheDemosBrowserStoresACityTypedIntoTheGridAsItsWindowCloses) {
    testing_support::TempDatabase Db(ReadFile(VARN_DEMO_SQL));
    RegisterAlias("DEMO", deSQLite, Db.Path());
    std::unique_ptr<TComponent> Root(ReadFormText(ReadFile(VARN_DEMO_FORM), nullptr));
    auto* Form = dynamic_cast<TForm*>(Root.get());
    ASSERT_NE(Form, nullptr);
    auto* Grid = dynamic_cast<TDBGrid*>(Form->FindComponent("Grid"));
    auto* Customers = dynamic_cast<TTable*>(Form->FindComponent("Customers"));
    ASSERT_TRUE(Grid != nullptr && Customers != nullptr);
    App.SetMainForm(Form);
    App.ShowForm(*Form);
    for (int I = 0; I < Grid->GetColumns()->Count(); ++I)
        if (Grid->GetColumns()->GetColumn(I)->GetFieldName() == "City")
            Grid->SetCol(I + 1);
    Grid->SetFocus();
    const std::string CustNo = Customers->FieldByName("CustNo")->GetAsString();
    auto StoredCity = [&] {
        return Db.Column("SELECT \"City\" FROM customer WHERE \"CustNo\" = " + CustNo).at(0);
    };

    Type(*Form, "Ashby Cross");
    EXPECT_EQ(Customers->GetState(), dsEdit);
    Db.Execute("UPDATE customer SET \"City\" = 'Elsewhere' WHERE \"CustNo\" = " + CustNo);
    App.CloseForm(*Form);
    ASSERT_EQ(Reported.size(), 1u);
    EXPECT_NE(Reported[0].find("Record changed by another user"), std::string::npos) << Reported[0];
    EXPECT_TRUE(Shown(*Form));
    EXPECT_FALSE(App.Terminated());
    EXPECT_EQ(Customers->FieldByName("City")->GetAsString(), "Ashby Cross");
    EXPECT_EQ(StoredCity(), "Elsewhere");

    Press(*Form, Qt::Key_Escape);
    EXPECT_EQ(Customers->GetState(), dsBrowse);
    Press(*Form, Qt::Key_F5);
    EXPECT_EQ(Customers->FieldByName("City")->GetAsString(), "Elsewhere");
    Type(*Form, "Wren");
    App.CloseForm(*Form);
    EXPECT_EQ(Reported.size(), 1u);
    EXPECT_TRUE(App.Terminated());
    EXPECT_FALSE(Form->GetVisible());
    EXPECT_EQ(StoredCity(), "Wren");
}

}  // namespace
