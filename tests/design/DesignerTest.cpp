// The designer host on the installed packages: the palette with its bitmaps, what each
// package registers and takes out again, components made in the designing state, and the
// default property editors.
#include <gtest/gtest.h>

#include "platform/data/DBTables.h"
#include "platform/design/DesignHost.h"
#include "varn/filtergrid/DBFilterGrid.h"
#include "varn/locateedit/DBLocateEdit.h"
#include "varn/sortcombo/DBSortComboBox.h"
#include "varn/titlesort/DBGridTitleSort.h"

using namespace platform;
using namespace varn;

namespace {

// The expected palette order. The tests compare name lists with this whole vector, so order
// counts.
const std::vector<String> VarnComponents = {"TDBLocateEdit", "TDBFieldComboBox", "TDBSortComboBox",
                                            "TDBGridTitleSort", "TDBFilterGrid"};

// A host with the runtime package installed, and the design package when asked, and an
// empty form.
class DesignerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { AddPackageDirectory(VARN_PACKAGE_DIR); }
    // Only the runtime package is installed by default. Runtime keeps its module so a test can
    // uninstall it, and NewForm gives CreateComponent a form to place onto.
    void SetUp() override {
        Runtime = Host.InstallPackage("varnrt");
        Host.NewForm();
    }
    // The design package is installed only on request, so a test can check what exists before and
    // after it.
    void InstallDesignPackage() { Design = Host.InstallPackage("varndt"); }

    TDesignHost Host;
    // 0 stands for a package not installed in this test.
    TModule Runtime = 0;
    TModule Design = 0;
};

TEST_F(DesignerTest, Palette_HoldsExactlyTheFiveComponentsWithTheirBitmaps) {
    InstallDesignPackage();
    std::vector<TPalettePage> Pages = PalettePages();
    ASSERT_EQ(Pages.size(), 1u);
    EXPECT_EQ(Pages[0].Name, "Varn");
    std::vector<String> Names;
    for (const TPaletteEntry& Entry : Pages[0].Entries) {
        Names.push_back(Entry.ComponentClass->Name());
        // Every entry comes from the runtime module, even with the design package installed, so
        // the bitmaps are the runtime package's resources.
        EXPECT_EQ(Entry.Module, RuntimeModule());
        TBitmap Bitmap;
        LoadPaletteBitmap(Entry, Bitmap);
        EXPECT_EQ(Bitmap.GetWidth(), 24) << Names.back();
        EXPECT_EQ(Bitmap.GetHeight(), 24) << Names.back();
        EXPECT_EQ(Bitmap.GetBitsPerPixel(), 4) << Names.back();
        EXPECT_EQ(Bitmap.TransparentColor(), clFuchsia) << Names.back();
    }
    EXPECT_EQ(Names, VarnComponents);
}

TEST_F(DesignerTest, Registration_OnlyTheDesignPackageRegistersAnEditor) {
    // Walks every property of each of the five classes and collects Class.Property for each one
    // that has an editor registered.
    auto RegisteredEditors = [] {
        std::vector<String> Found;
        for (const String& Name : VarnComponents) {
            const TClassInfo* Info = FindClassInfo(Name);
            for (const TPropertyInfo* Property : Info->Properties())
                if (FindPropertyEditor(Info, *Property) != nullptr)
                    Found.push_back(Name + "." + Property->Name);
        }
        return Found;
    };
    EXPECT_TRUE(RegisteredEditors().empty());
    // A second install of the same package throws, and the palette still holds five entries rather
    // than ten.
    EXPECT_THROW(Host.InstallPackage("varnrt"), EDesignError);  // installed already
    EXPECT_EQ(PalettePages().at(0).Entries.size(), VarnComponents.size());
    InstallDesignPackage();
    EXPECT_EQ(RegisteredEditors(), std::vector<String>{"TDBGridTitleSort.ClickedTitleMask"});

    // Uninstalling the design package removes its editor but keeps the page. Uninstalling the
    // runtime package then empties the palette.
    Host.UninstallPackage(Design);
    EXPECT_TRUE(RegisteredEditors().empty());
    EXPECT_EQ(PalettePages().size(), 1u);
    Host.UninstallPackage(Runtime);
    EXPECT_TRUE(PalettePages().empty());
}

TEST_F(DesignerTest, CreateComponent_DesigningFromItsConstructorOnAndNamedAfterItsClass) {
    auto* First = dynamic_cast<TDBFilterGrid*>(Host.CreateComponent("TDBFilterGrid"));
    ASSERT_NE(First, nullptr);
    TComponent* Second = Host.CreateComponent("TDBFilterGrid");
    // Names are the class name without its T, plus a counter: TDBFilterGrid gives DBFilterGrid1,
    // then DBFilterGrid2.
    EXPECT_EQ(First->GetName(), "DBFilterGrid1");
    EXPECT_EQ(Second->GetName(), "DBFilterGrid2");
    EXPECT_TRUE(Host.GetForm()->GetComponentState().Contains(csDesigning));
    EXPECT_TRUE(First->GetComponentState().Contains(csDesigning));
    // A grid made for the designer makes no cell editor, value query or delete button.
    EXPECT_EQ(First->ComponentCount(), 0);
    EXPECT_EQ(First->GetParent(), Host.GetForm());
    EXPECT_THROW(Host.CreateComponent("TNoSuchComponent"), EDesignError);
    EXPECT_THROW(Host.CreateComponent("TDataSet"), EDesignError);  // cannot be made
}

TEST_F(DesignerTest, DefaultEditors_ShowAndSetValuesAsText) {
    auto* TitleSort = static_cast<TDBGridTitleSort*>(Host.CreateComponent("TDBGridTitleSort"));
    TComponent* Combo = Host.CreateComponent("TDBSortComboBox");
    TComponent* Edit = Host.CreateComponent("TDBLocateEdit");
    Host.CreateComponent("TDataSource");
    Host.CreateComponent("TDataSource");
    struct TCase {
        TComponent* Component;
        const char* Property;
        const char* Typed;
        const char* Shown;
    };
    // Typed text is normalised on the way back. An enumeration ignores letter case ("arnone" shows
    // as "arNone"). A set is shown in a fixed order without spaces. An integer drops surrounding
    // spaces. A string keeps them. A component is found regardless of letter case, and empty text
    // clears it.
    const TCase Cases[] = {
        {TitleSort, "AutoRegister", "arnone", "arNone"},
        {TitleSort, "UnSort", "False", "False"},
        {TitleSort, "ClickedTitleFontStyle", "[ fsItalic , fsBold ]", "[fsBold,fsItalic]"},
        {TitleSort, "ClickedTitleFontStyle", "[]", "[]"},
        {TitleSort, "ClickedTitleColor", " 255 ", "255"},
        {Edit, "DataField", " Name ", " Name "},
        {Combo, "DataSource", "datasource2", "DataSource2"},
        {Combo, "DataSource", "", ""},
    };
    for (const TCase& Case : Cases) {
        Host.SetPropertyValue({Case.Component}, Case.Property, Case.Typed);
        EXPECT_EQ(Host.GetPropertyValue({Case.Component}, Case.Property), Case.Shown)
            << Case.Property << " = " << Case.Typed;
    }
    // The typed "False" reached the component itself, not only the inspector's text.
    EXPECT_FALSE(TitleSort->GetUnSort());
}

TEST_F(DesignerTest, DefaultEditors_RefuseInvalidTextAndKeepTheValue) {
    TComponent* TitleSort = Host.CreateComponent("TDBGridTitleSort");
    TComponent* Combo = Host.CreateComponent("TDBSortComboBox");
    Host.CreateComponent("TDBLocateEdit");
    struct TCase {
        TComponent* Component;
        const char* Property;
        String Typed;
    };
    // Each bad value is refused: an unknown enumeration name, a word for a boolean or colour, a
    // set member that does not exist or a member without brackets, a component that is not a data
    // source or does not exist, and a 256-character mask.
    const TCase Cases[] = {
        {TitleSort, "AutoRegister", "arSometimes"},
        {TitleSort, "UnSort", "Maybe"},
        {TitleSort, "ClickedTitleColor", "red"},
        {TitleSort, "ClickedTitleColor", "12x"},
        {TitleSort, "ClickedTitleFontStyle", "[fsHuge]"},
        {TitleSort, "ClickedTitleFontStyle", "fsBold"},
        {Combo, "DataSource", "DBLocateEdit1"},  // not a data source
        {Combo, "DataSource", "Nowhere"},
        {TitleSort, "ClickedTitleMask", String(256, 'x')},
    };
    for (const TCase& Case : Cases) {
        // The value is read before each attempt, so a refused set must leave it exactly as it was.
        String Before = Host.GetPropertyValue({Case.Component}, Case.Property);
        EXPECT_THROW(Host.SetPropertyValue({Case.Component}, Case.Property, Case.Typed),
                     EDesignError)
            << Case.Property << " = " << Case.Typed;
        EXPECT_EQ(Host.GetPropertyValue({Case.Component}, Case.Property), Before);
    }
    EXPECT_THROW(Host.SetPropertyValue({TitleSort}, "NoSuchProperty", "1"), EDesignError);
}

TEST_F(DesignerTest, ValueLists_SortedWhenTheEditorAsks) {
    TComponent* TitleSort = Host.CreateComponent("TDBGridTitleSort");
    TComponent* Combo = Host.CreateComponent("TDBSortComboBox");
    Host.CreateComponent("TDataSource");
    Host.CreateComponent("TTable");
    // Index 2 is the first data source made, first named DataSource1 and renamed here to Zeta.
    // That frees DataSource1 for the data source made next.
    Host.GetForm()->Components(2)->SetName("Zeta");
    Host.CreateComponent("TDataSource");
    EXPECT_EQ(Host.GetPropertyValues({TitleSort}, "AutoRegister"),
              (std::vector<String>{"arForm", "arNone"}));
    EXPECT_EQ(Host.GetPropertyValues({TitleSort}, "UnSort"),
              (std::vector<String>{"False", "True"}));
    // Only the form's data sources, by name.
    EXPECT_EQ(Host.GetPropertyValues({Combo}, "DataSource"),
              (std::vector<String>{"DataSource1", "Zeta"}));
    // A colour has no value list to give.
    EXPECT_THROW(Host.GetPropertyValues({TitleSort}, "ClickedTitleColor"), EDesignError);
}

TEST_F(DesignerTest, Selection_OfDifferentClassesSharesTheCommonProperty) {
    TComponent* Combo = Host.CreateComponent("TDBSortComboBox");
    TComponent* Edit = Host.CreateComponent("TDBLocateEdit");
    TComponent* TitleSort = Host.CreateComponent("TDBGridTitleSort");
    Host.SetPropertyValue({Combo, Edit}, "Left", "40");
    EXPECT_EQ(Host.GetPropertyValue({Combo}, "Left"), "40");
    // When all selected components agree, the common value is shown.
    EXPECT_EQ(Host.GetPropertyValue({Combo, Edit}, "Left"), "40");
    Host.SetPropertyValue({Edit}, "Left", "41");
    // Once the two Left values differ (40 and 41), the shared row shows empty text.
    EXPECT_EQ(Host.GetPropertyValue({Combo, Edit}, "Left"), "");
    // The title sort has no Left, so no property is common to the selection. An empty selection is
    // refused too.
    EXPECT_THROW(Host.GetPropertyValue({Combo, TitleSort}, "Left"), EDesignError);
    EXPECT_THROW(Host.GetPropertyValue({}, "Left"), EDesignError);
    // Text of a combo box and Text of an edit are two properties of one name and type.
    EXPECT_THROW(Host.GetPropertyValue({Combo, Edit}, "Text"), EDesignError);
    EXPECT_THROW(Host.SetPropertyValue({Combo, Edit}, "Text", "x"), EDesignError);
}

TEST_F(DesignerTest, LoadForm_ReplacesAFormOfTheSameName) {
    const String Text = "object Form1: TForm\n  Caption = 'A'\nend\n";
    // Loading a second form named Form1 replaces the first instead of adding another.
    Host.LoadForm(Text);
    TComponent* Second = Host.LoadForm("object Form1: TForm\n  Caption = 'B'\nend\n");
    EXPECT_EQ(Host.GetForm(), Second);
    EXPECT_EQ(Host.GetPropertyValue({Second}, "Caption"), "B");
}

}  // namespace
