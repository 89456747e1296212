// The field combo box driven as a user drives it, on real SQLite tables: listing fields by
// kind, and handing the chosen field to a related locate edit.
#include <gtest/gtest.h>

#include <utility>

#include <functional>
#include <memory>
#include <vector>

#include "platform/data/DBTables.h"
#include "support/ComboItems.h"
#include "support/TempDatabase.h"
#include "support/TestForm.h"
#include "varn/fieldcombo/DBFieldComboBox.h"
#include "varn/locateedit/DBLocateEdit.h"

using namespace platform;
using namespace varn;
using testing_support::TempDatabase;

using testing_support::ItemsOf;

namespace {

// Orders has the data columns OrderNo, CustNo, Carrier in that order, so list index 2 is Carrier.
// Order 10 (UPS) is the first record. Order 11 is the only carrier that starts with "fe".
const char* Schema =
    "CREATE TABLE customer (CustNo INTEGER PRIMARY KEY, Name VARCHAR(30));"
    "CREATE TABLE orders (OrderNo INTEGER PRIMARY KEY, CustNo INTEGER, Carrier VARCHAR(20));"
    "INSERT INTO customer VALUES (1, 'Adams'), (2, 'Baker');"
    "INSERT INTO orders VALUES (10, 2, 'UPS'), (11, 1, 'FedEx');";

class FieldComboBoxTest : public ::testing::Test, public testing_support::TestForm {
  protected:
    // The tables are created closed. The lookup and calculated fields are attached to Orders
    // before it opens, which places them after the data fields in the lists. The combo box and the
    // edit stay unbound until OpenOrders.
    FieldComboBoxTest() : TestForm(400, 300), Db(Schema) {
        Customers = MakeTable("customer");
        Orders = MakeTable("orders");
        // A lookup field and a calculated field after the data fields.
        TField* Customer = MakeField("Customer", fkLookup);
        // The lookup matches orders.CustNo to customer.CustNo and shows the customer's Name.
        Customer->SetLookupDataSet(Customers);
        Customer->KeyFields = "CustNo";
        Customer->LookupKeyFields = "CustNo";
        Customer->LookupResultField = "Name";
        MakeField("Label", fkCalculated);
        OrderSource = new TDataSource(Form);
        OrderSource->SetDataSet(Orders);
        Combo = new TDBFieldComboBox(Form);
        Combo->SetParent(Form);
        Edit = new TDBLocateEdit(Form);
        Edit->SetParent(Form);
        // The edit is moved down so that clicks on the combo box and clicks on the edit land on
        // different controls.
        Edit->SetTop(100);
    }

    TTable* MakeTable(const char* Name) {
        auto* Table = new TTable(Form);
        Table->SetDatabaseName(Db.Path());
        Table->SetTableName(Name);
        return Table;
    }

    // Every extra field is a string field on Orders; only its kind decides which lists it appears
    // in.
    TField* MakeField(const char* Name, TFieldKind Kind) {
        auto* Field = new TField(Form);
        Field->SetFieldName(Name);
        Field->SetFieldKind(Kind);
        Field->SetDataType(ftString);
        Field->SetDataSet(Orders);
        return Field;
    }

    // Opens the tables and binds the combo box and the locate edit to the orders.
    void OpenOrders() {
        // The tables are opened first, then both controls are bound, and the edit is related to
        // the combo box last.
        Customers->Open();
        Orders->Open();
        Combo->SetDataSource(OrderSource);
        Edit->SetDataSource(OrderSource);
        Combo->SetRelatedComponent(Edit);
    }

    // The click moves focus to the combo box. The text length is read once, giving one Backspace
    // per character; for "Carrier" that is 7 presses, after which Text is typed into an empty box.
    void Retype(const String& Text) {
        Input.ClickOn(*Combo);
        for (size_t I = Combo->GetText().size(); I > 0; --I)
            Input.Press(VK_BACK);
        Input.TypeText(Text);
    }

    TempDatabase Db;
    TTable* Customers = nullptr;
    TTable* Orders = nullptr;
    TDataSource* OrderSource = nullptr;
    TDBFieldComboBox* Combo = nullptr;
    TDBLocateEdit* Edit = nullptr;
};

}  // namespace

TEST_F(FieldComboBoxTest, OpeningTheList_ListsTheFieldsOfTheChosenKinds) {
    struct Case {
        TFieldKinds Kinds;
        std::vector<String> Expected;
    } Cases[] = {
        {{fkData}, {"OrderNo", "CustNo", "Carrier"}},
        {{fkData, fkCalculated}, {"OrderNo", "CustNo", "Carrier", "Label"}},
        {{fkData, fkLookup}, {"OrderNo", "CustNo", "Carrier", "Customer"}},
        {{fkLookup, fkCalculated}, {"Customer", "Label"}},
        {{}, {}},
    };
    OpenOrders();
    // The default kind set is data fields only, and the set must fit in one byte.
    EXPECT_EQ(Combo->GetFieldKinds(), TFieldKinds{fkData});
    EXPECT_EQ(sizeof(TFieldKinds), 1u);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Kinds.Bits());
        Combo->SetFieldKinds(C.Kinds);
        std::vector<String> SeenInOnDropDown;
        // The handler copies the items while OnDropDown runs, so the test also checks that the
        // list is already filled before the event fires.
        Combo->OnDropDown = [&](TObject*) { SeenInOnDropDown = ItemsOf(*Combo); };
        Input.OpenList(*Combo);
        EXPECT_EQ(ItemsOf(*Combo), C.Expected);
        EXPECT_EQ(SeenInOnDropDown, C.Expected);
        // The list is closed again so that the next case's OpenList drops it down afresh.
        Combo->SetDroppedDown(false);
    }
}

TEST_F(FieldComboBoxTest, WithoutAnOpenDataSet_TheListStaysAsItWas) {
    Combo->SetDataSource(OrderSource);  // closed: nothing listed yet
    EXPECT_TRUE(ItemsOf(*Combo).empty());
    Orders->Open();
    Input.OpenList(*Combo);
    Input.PickListItem(*Combo, 2);
    EXPECT_EQ(Combo->GetText(), "Carrier");
    // Once the dataset is closed, dropping the list down again keeps the last three names;
    // removing the data source clears the text and still keeps them.
    Orders->Close();
    Input.OpenList(*Combo);
    EXPECT_EQ(ItemsOf(*Combo), (std::vector<String>{"OrderNo", "CustNo", "Carrier"}));
    Combo->SetDataSource(nullptr);
    EXPECT_EQ(Combo->GetText(), "");
    EXPECT_EQ(ItemsOf(*Combo).size(), 3u);
}

// A handler that frees the box (its OnClick as an entry is picked, its OnKeyDown at Return)
// ends what the box does: the related edit searches as it did.
TEST_F(FieldComboBoxTest, AHandlerThatFreesTheBoxEndsItsPickOrKey) {
    OpenOrders();
    const String Before = Edit->GetDataField();
    // std::exchange nulls the fixture pointer before the delete, so the checks below can see that
    // the box is gone. DataField staying at Before shows that the pick never reached the edit.
    Combo->OnClick = [this](TObject*) { delete std::exchange(Combo, nullptr); };
    Input.OpenList(*Combo);
    Input.PickListItem(*Combo, 2);
    EXPECT_EQ(Combo, nullptr);
    EXPECT_EQ(Edit->GetDataField(), Before);

    // The replacement is bound like OpenOrders does it, but its text is set directly, so the only
    // thing that could relate is Return.
    Combo = new TDBFieldComboBox(Form);
    Combo->SetParent(Form);
    Combo->SetDataSource(OrderSource);
    Combo->SetRelatedComponent(Edit);
    Combo->SetText("Carrier");
    Combo->OnKeyDown = [this](TObject*, Word&, TShiftState) { delete std::exchange(Combo, nullptr); };
    Input.ClickOn(*Combo);
    Input.Press(VK_RETURN);
    EXPECT_EQ(Combo, nullptr);
    EXPECT_EQ(Edit->GetDataField(), Before);
}

TEST_F(FieldComboBoxTest, PickingAField_BecomesTheLocateEditsSearchField) {
    OpenOrders();
    // AutoUpdate makes the edit show the current record's value of the chosen field: Carrier on
    // order 10 gives "UPS".
    Edit->SetAutoUpdate(true);
    int Relates = 0;
    Combo->SetOnRelate([&](TComponent* Sender, TComponent* Target, bool& DefaultRelating) {
        EXPECT_EQ(Sender, Combo);
        EXPECT_EQ(Target, Edit);
        EXPECT_TRUE(DefaultRelating);
        ++Relates;
    });
    Input.OpenList(*Combo);
    Input.PickListItem(*Combo, 2);
    EXPECT_EQ(Edit->GetDataField(), "Carrier");
    EXPECT_EQ(Edit->GetText(), "UPS");
    Input.ClickOn(*Edit);
    Edit->SetText("");
    // Typing "fe" locates FedEx, which moves Orders to order 11.
    Input.TypeText("fe");
    EXPECT_EQ(Orders->FieldByName("OrderNo")->GetAsString(), "11");

    // Return relates the text again, also a typed one.
    Input.ClickOn(*Combo);
    Input.Press(VK_RETURN);
    // Relates counts one pick and one Return. The two Returns below bring it to 4, and the cursor
    // stays on order 11, hence "11".
    EXPECT_EQ(Relates, 2);
    Retype("CustNo");
    Input.Press(VK_RETURN);
    EXPECT_EQ(Edit->GetDataField(), "CustNo");
    Retype("");
    Input.Press(VK_RETURN);
    EXPECT_EQ(Edit->GetDataField(), "");  // falls back to the first sort field
    EXPECT_EQ(Edit->GetText(), "11");
    EXPECT_EQ(Relates, 4);
}

TEST_F(FieldComboBoxTest, DefaultRelating_OnlyForALocateEditOnTheSameDataSource) {
    OpenOrders();
    auto* OtherSource = new TDataSource(Form);
    OtherSource->SetDataSet(Orders);
    auto* PlainEdit = new TEdit(Form);
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
    } Cases[] = {
        {"handler declines",
         [&] {
             Combo->SetOnRelate(
                 [](TComponent*, TComponent*, bool& DefaultRelating) { DefaultRelating = false; });
         }},
        {"another data source for the same dataset", [&] { Edit->SetDataSource(OtherSource); }},
        {"no locate edit", [&] { Combo->SetRelatedComponent(PlainEdit); }},
        {"nothing related", [&] { Combo->SetRelatedComponent(nullptr); }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each case first restores the working setup: the edit on OrderSource with OrderNo, the
        // combo box related to it and no handler. Arrange then breaks one condition. OtherSource
        // shows that sharing the dataset is not enough.
        Edit->SetDataSource(OrderSource);
        Edit->SetDataField("OrderNo");
        Combo->SetRelatedComponent(Edit);
        Combo->SetOnRelate(nullptr);
        C.Arrange();
        Input.OpenList(*Combo);
        Input.PickListItem(*Combo, 2);
        EXPECT_EQ(Edit->GetDataField(), "OrderNo");
    }
}

TEST_F(FieldComboBoxTest, UnknownFieldName_FailsOutOfTheKeyPress) {
    OpenOrders();
    Edit->SetDataField("OrderNo");
    Retype("Nope");
    // The exception leaves Input.Press itself, and the edit keeps its previous field.
    EXPECT_THROW(Input.Press(VK_RETURN), EDatabaseError);
    EXPECT_EQ(Edit->GetDataField(), "OrderNo");
}

TEST_F(FieldComboBoxTest, RelatedComponentDestroyed_IsForgotten) {
    for (bool OtherOwner : {false, true}) {
        SCOPED_TRACE(OtherOwner);
        TComponent ForeignOwner(nullptr);
        // The edit is owned either by the form or by an owner outside it. Deleting it must clear
        // the combo box's reference in both cases, and the pick afterwards must not touch the
        // freed edit.
        auto* Related = new TDBLocateEdit(OtherOwner ? &ForeignOwner : Form);
        Related->SetDataSource(OrderSource);
        OpenOrders();
        Combo->SetRelatedComponent(Related);
        delete Related;
        EXPECT_EQ(Combo->GetRelatedComponent(), nullptr);
        Input.OpenList(*Combo);
        Input.PickListItem(*Combo, 1);  // relates to nothing
        // Closing Orders lets the next pass's OpenOrders open it again.
        Orders->Close();
    }
}

TEST_F(FieldComboBoxTest, DataSourceRemoved_EmptiesTheTextAndKeepsTheList) {
    for (bool OtherOwner : {false, true}) {
        SCOPED_TRACE(OtherOwner);
        TComponent ForeignOwner(nullptr);
        // As above, both ownerships are tried. The source is freed while still bound, which must
        // empty the text but leave the three listed names.
        auto* Source = new TDataSource(OtherOwner ? &ForeignOwner : Form);
        Source->SetDataSet(Orders);
        Orders->Open();
        Combo->SetDataSource(Source);
        Combo->SetRelatedComponent(Source);   // a watch of the combo box's own that ends
        Combo->SetRelatedComponent(nullptr);  // leaves the data source to the link
        Input.OpenList(*Combo);
        Input.PickListItem(*Combo, 0);
        delete Source;
        EXPECT_EQ(Combo->GetDataSource(), nullptr);
        EXPECT_EQ(Combo->GetText(), "");
        EXPECT_EQ(ItemsOf(*Combo).size(), 3u);
        Orders->Close();
    }
}
