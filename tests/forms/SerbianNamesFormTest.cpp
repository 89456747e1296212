// The filter grid's Serbian operator names (Windows-1250 bytes) in a form file: written and
// read back unchanged whatever the platform's code page, since the file holds every byte
// outside printable ASCII as a #nnn code.
#include <gtest/gtest.h>

#include <memory>

#include "platform/controls/StdCtrls.h"
#include "platform/design/FormFiles.h"
#include "support/CodePageScope.h"
#include "varn/filtergrid/DBFilterGrid.h"

using namespace platform;
using namespace varn;

namespace {

// A search form as a Serbian application makes it: a filter grid and a list of its
// operators under their Serbian names, the caption in Serbian.
TForm* SerbianSearchForm(TComponent* Owner) {
    auto* Form = new TForm(Owner);
    Form->SetName("SearchForm");
    Form->SetText(
        "Pretraga \x9A"
        "ifara");  // "Pretraga šifara"
    auto* Filter = new TDBFilterGrid(Form);
    Filter->SetName("Filter");
    Filter->SetParent(Form);
    Filter->SetWildcards("*?\\");
    auto* Operators = new TComboBox(Form);
    Operators->SetName("Operators");
    Operators->SetParent(Form);
    for (const String& Name : fonSerbian)
        Operators->GetItems()->Add(Name);
    Operators->SetText(fonSerbian[foiStartingWith]);
    return Form;
}

TEST(SerbianNamesForm, OperatorNamesSurviveAFormFileInEveryCodePage) {
    for (TCodePage CodePage : {cpUTF8, cpWindows1250, cpWindows1252}) {
        SCOPED_TRACE(CodePage);
        testing_support::TCodePageScope Scope(CodePage);
        TComponent Application{nullptr};
        String Text;
        {
            std::unique_ptr<TForm> Form(SerbianSearchForm(&Application));
            Text = WriteFormText(Form.get());
        }
        // The file is printable ASCII, so no editor or transfer can change its bytes.
        for (char C : Text)
            EXPECT_TRUE(C == '\n' || (C >= 32 && C < 127)) << static_cast<int>(C);
        EXPECT_NE(Text.find("'po'#232'inje sa'"), String::npos) << Text;

        std::unique_ptr<TComponent> Read(ReadFormText(Text, &Application));
        auto* Operators = dynamic_cast<TComboBox*>(Read->FindComponent("Operators"));
        ASSERT_NE(Operators, nullptr);
        ASSERT_EQ(Operators->GetItems()->Count(), static_cast<int>(fonSerbian.size()));
        for (size_t I = 0; I < fonSerbian.size(); ++I)
            EXPECT_EQ(Operators->GetItems()->Get(static_cast<int>(I)), fonSerbian[I]) << I;
        EXPECT_EQ(Operators->GetText(), "po\350inje sa");
        EXPECT_EQ(dynamic_cast<TForm*>(Read.get())->GetText(),
                  "Pretraga \x9A"
                  "ifara");
        EXPECT_EQ(WriteFormText(Read.get()), Text);
    }
}

}  // namespace
