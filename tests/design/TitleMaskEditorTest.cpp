// The title-mask editor of ClickedTitleMask: its four masks in order whatever the value, its
// attributes, typed masks kept as typed, several components set at once, and the property
// and classes it serves.
#include <gtest/gtest.h>

#include "platform/design/DesignHost.h"
#include "varn/design/DBGridTitleSort_Design.h"
#include "varn/titlesort/DBGridTitleSort.h"

using namespace platform;
using namespace varn;

namespace {

// The four masks the editor offers, in the order it offers them; the tests compare against this
// exact order, and the list stays the same whatever mask the component holds.
const std::vector<String> Masks = {"%t (sorted)", "%t %s", "%t (%i)", "%i: %t"};

// A title sort component of an application's own.
class TAppTitleSort : public TDBGridTitleSort {
  public:
    using TDBGridTitleSort::TDBGridTitleSort;
};

// A component of another kind with a String property of the same name.
class TMaskHolder : public TComponent {
  public:
    using TComponent::TComponent;
    // TMaskHolder gives a class outside the TDBGridTitleSort line a String property with the same
    // name, so the tests can show that the editor is chosen by class and not by property name
    // alone.
    String GetClickedTitleMask() const { return FMask; }
    void SetClickedTitleMask(const String& Value) { FMask = Value; }

  private:
    String FMask;
};

class TitleMaskEditorTest : public ::testing::Test {
  protected:
    // Runs once for the suite. TAppTitleSort is registered with TDBGridTitleSort as its parent,
    // which is what lets the editor lookup treat it as a descendant. TMaskHolder's property is
    // published through its getter and setter.
    static void SetUpTestSuite() {
        AddPackageDirectory(VARN_PACKAGE_DIR);
        TClassBuilder<TAppTitleSort>("TAppTitleSort", "TDBGridTitleSort");
        TClassBuilder<TMaskHolder>("TMaskHolder", "TComponent")
            .Property("ClickedTitleMask", StringType(), &TMaskHolder::GetClickedTitleMask,
                      &TMaskHolder::SetClickedTitleMask);
    }
    // Removes the class info that SetUpTestSuite registered, in the reverse order.
    static void TearDownTestSuite() {
        UnregisterClassInfo(typeid(TMaskHolder));
        UnregisterClassInfo(typeid(TAppTitleSort));
    }
    // Each test gets both packages installed and a fresh form before any component is created.
    void SetUp() override {
        Host.InstallPackage("varnrt");
        Host.InstallPackage("varndt");
        Host.NewForm();
    }
    // The host creates components by class name, and the cast holds because the name is exactly
    // TDBGridTitleSort.
    TDBGridTitleSort* NewTitleSort() {
        return static_cast<TDBGridTitleSort*>(Host.CreateComponent("TDBGridTitleSort"));
    }

    TDesignHost Host;
};

TEST_F(TitleMaskEditorTest, Values_TheFourMasksInOrderWhateverTheValue) {
    TDBGridTitleSort* TitleSort = NewTitleSort();
    // Covers an empty mask, a listed one, another listed one and a custom one that is not in the
    // list; the offered values must equal Masks each time.
    for (const String& Value :
         {String(""), String("%t (sorted)"), String("%i: %t"), String("Custom %t")}) {
        TitleSort->SetClickedTitleMask(Value);
        EXPECT_EQ(Host.GetPropertyValues({TitleSort}, "ClickedTitleMask"), Masks) << Value;
    }
}

TEST_F(TitleMaskEditorTest, Attributes_ValueListMultiSelectRevertableAndUnsorted) {
    std::unique_ptr<TPropertyEditor> Editor =
        GetPropertyEditor({NewTitleSort()}, "ClickedTitleMask");
    ASSERT_NE(dynamic_cast<TDBGridTitleSortMaskProperty*>(Editor.get()), nullptr);
    // The attributes must be exactly these three. With no sorting attribute, GetValues must hand
    // the masks over in the order of Masks.
    EXPECT_EQ(Editor->GetAttributes(),
              (TPropertyAttributes{paValueList, paMultiSelect, paRevertable}));
    std::vector<String> Given;
    Editor->GetValues([&Given](const String& Value) { Given.push_back(Value); });
    EXPECT_EQ(Given, Masks);
}

TEST_F(TitleMaskEditorTest, TypedMask_StoredUnchanged) {
    TDBGridTitleSort* TitleSort = NewTitleSort();
    // Covers leading and trailing spaces, a doubled percent sign, the empty string and a listed
    // mask. Each must be read back unchanged, both from the component and through the host.
    for (const String& Typed : {String("[%i] %t"), String("  %t  "), String("%%t %s1"), String(""),
                                String("%t (sorted)")}) {
        Host.SetPropertyValue({TitleSort}, "ClickedTitleMask", Typed);
        EXPECT_EQ(TitleSort->GetClickedTitleMask(), Typed);
        EXPECT_EQ(Host.GetPropertyValue({TitleSort}, "ClickedTitleMask"), Typed);
    }
}

TEST_F(TitleMaskEditorTest, SeveralSelected_ShownWhenCommonAndSetAtOnce) {
    std::vector<TComponent*> Selection;
    // Two of the three components share "%t %s", so the selection is mixed. A mixed selection
    // reads as "" while still offering the full mask list.
    for (const char* Mask : {"%t %s", "%i: %t", "%t %s"}) {
        TDBGridTitleSort* TitleSort = NewTitleSort();
        TitleSort->SetClickedTitleMask(Mask);
        Selection.push_back(TitleSort);
    }
    EXPECT_EQ(Host.GetPropertyValue(Selection, "ClickedTitleMask"), "");
    EXPECT_EQ(Host.GetPropertyValues(Selection, "ClickedTitleMask"), Masks);

    // One set writes to every selected component; afterwards they agree, so the common value
    // shows.
    Host.SetPropertyValue(Selection, "ClickedTitleMask", "%t (%i)");
    for (TComponent* Component : Selection)
        EXPECT_EQ(static_cast<TDBGridTitleSort*>(Component)->GetClickedTitleMask(), "%t (%i)");
    EXPECT_EQ(Host.GetPropertyValue(Selection, "ClickedTitleMask"), "%t (%i)");
}

TEST_F(TitleMaskEditorTest, Editor_ServesThatPropertyOfThatClassAndItsDerivedClasses) {
    struct TCase {
        const char* ClassName;
        const char* Property;
        bool MaskEditor;
    };
    // The lowercase row shows that the property name is matched without regard to case.
    // TAppTitleSort gets the mask editor as a derived class. TMaskHolder and TDBLocateEdit get
    // other editors. Because the check below also passes for the true rows, the mask editor is
    // itself a TStringProperty.
    const TCase Cases[] = {
        {"TDBGridTitleSort", "ClickedTitleMask", true},
        {"TDBGridTitleSort", "clickedtitlemask", true},
        {"TAppTitleSort", "ClickedTitleMask", true},
        {"TMaskHolder", "ClickedTitleMask", false},
        {"TDBLocateEdit", "DataField", false},
    };
    for (const TCase& Case : Cases) {
        TComponent* Component = Host.CreateComponent(Case.ClassName);
        std::unique_ptr<TPropertyEditor> Editor = GetPropertyEditor({Component}, Case.Property);
        EXPECT_EQ(dynamic_cast<TDBGridTitleSortMaskProperty*>(Editor.get()) != nullptr,
                  Case.MaskEditor)
            << Case.ClassName << "." << Case.Property;
        EXPECT_NE(dynamic_cast<TStringProperty*>(Editor.get()), nullptr);
    }
    // Other properties of the class keep their default editors.
    std::unique_ptr<TPropertyEditor> Editor = GetPropertyEditor({NewTitleSort()}, "AutoRegister");
    // AutoRegister, a property of the same class, still resolves to an enum editor.
    EXPECT_NE(dynamic_cast<TEnumProperty*>(Editor.get()), nullptr);
}

TEST_F(TitleMaskEditorTest, Selection_WithAnotherClassOfThePropertyIsRefused) {
    TComponent* Holder = Host.CreateComponent("TMaskHolder");
    // Both classes have a ClickedTitleMask property, yet selecting one of each makes
    // GetPropertyValue throw EDesignError.
    EXPECT_THROW(Host.GetPropertyValue({NewTitleSort(), Holder}, "ClickedTitleMask"), EDesignError);
}

}  // namespace
