// A designer on the installed packages, the platform's palette pages and the sample
// database under the alias the shipped forms use (DEMO), with a folder for files.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "Designer.h"
#include "platform/data/DBEngine.h"
#include "platform/design/DesignIntf.h"
#include "support/TempDatabase.h"

namespace testing_support {

class DesignerFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        platform::AddPackageDirectory(VARN_PACKAGE_DIR);
    }
    void SetUp() override {
        Host.InstallPackage("varnrt");
        Host.InstallPackage("varndt");
        static bool Registered = false;
        if (!Registered) {
            designer::RegisterPlatformPalette();
            designer::RegisterDesignerEditors();
            Registered = true;
        }
        platform::RegisterAlias("DEMO", platform::deSQLite, Database.Path());
        Designer = std::make_unique<designer::TDesigner>(Host);
    }
    void TearDown() override { Designer.reset(); }

    static std::string ReadSql(const char* Path) {
        std::ifstream In(Path, std::ios::binary);
        std::ostringstream Text;
        Text << In.rdbuf();
        return Text.str();
    }
    std::string File(const char* Name) const { return Database.Directory() + "/" + Name; }
    // A customer browser whose layout the tests know: its controls lie on the form itself,
    // where the tests click and drag them.
    static std::string CustomersForm() { return VARN_DESIGNED_FORM; }
    // The forms of the tree that the designer opens.
    static std::vector<std::string> ShippedForms() {
        std::string Corpus = VARN_SOURCE_DIR "/tests/fuzz/corpus/form_reader/";
        return {VARN_DEMO_FORM, CustomersForm(), Corpus + "seed-customers.form",
                Corpus + "seed-controls.form", Corpus + "seed-layout.form"};
    }

    TempDatabase Database{ReadSql(VARN_DEMO_SQL)};
    platform::TDesignHost Host;
    std::unique_ptr<designer::TDesigner> Designer;
};

}  // namespace testing_support
