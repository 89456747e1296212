// The varn-designer command, run as a user runs it: the palette, a property's value list, a
// bitmap written out, a form file checked, good or bad, on the database its aliases name; and
// the help, version and errors of the designer and the demo.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/core/Resources.h"
#include "support/TempDatabase.h"
#include "varn/filtergrid/DBFilterGrid.h"

using namespace platform;

namespace {

struct TRun {
    int ExitCode;
    // With the default redirect this holds both streams. With " 2>/dev/null" it holds standard
    // output alone, and with " 2>&1 >/dev/null" it holds standard error alone.
    std::string Output;  // standard output and standard error
};

// Runs a command line; Output is what it writes where Redirect sends it (both streams unless
// told otherwise).
TRun RunCommand(const std::string& CommandLine, const std::string& Redirect = " 2>&1") {
    // The redirect goes after the arguments on the shell line, and popen runs the whole line
    // through the shell.
    std::string Command = CommandLine + Redirect;
    FILE* Pipe = popen(Command.c_str(), "r");
    if (Pipe == nullptr)
        return {-1, "cannot run " + Command};
    std::string Output;
    char Buffer[512];
    // Reads until fread returns 0 at the end of the stream, appending only the N bytes each call
    // delivered.
    while (size_t N = fread(Buffer, 1, sizeof Buffer, Pipe))
        Output.append(Buffer, N);
    // pclose returns a wait status, not an exit code. A command ended by a signal rather than an
    // exit reports -1.
    int Status = pclose(Pipe);
    return {WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, Output};
}

TRun Designer(const std::string& Arguments) {
    // Every designer run gets --package-dir, so it loads the packages from the build. The macro is
    // a string literal that joins the literals beside it at compile time.
    return RunCommand(std::string(VARN_DESIGNER) + " --package-dir " VARN_PACKAGE_DIR " " +
                      Arguments);
}

std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

void WriteFile(const std::string& Path, const std::string& Text) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the next command reads it.
    std::ofstream(Path, std::ios::binary) << Text;
}

class DesignerCommandTest : public ::testing::Test {
  protected:
    // A fresh database for each test, holding one customer row. Its directory also holds the files
    // that File names.
    testing_support::TempDatabase Database{
        "CREATE TABLE customer (id INTEGER PRIMARY KEY, name TEXT, city TEXT);"
        "INSERT INTO customer VALUES (1, 'Smith', 'Oslo');"};
    std::string File(const char* Name) const { return Database.Directory() + "/" + Name; }
};

TEST_F(DesignerCommandTest, Palette_ShowsThePackagesAndTheFiveComponents) {
    TRun Run = Designer("palette");
    EXPECT_EQ(Run.ExitCode, 0);
    const char* Bitmap = ", bitmap 24x24, 4 bits per pixel\n";
    // The whole output is compared, so the two packages and the five components must appear in
    // this exact order, each with the same bitmap line.
    EXPECT_EQ(Run.Output,
              "package varnrt: Varn - Database Components, version 1.0.0.2\n"
              "package varndt: Varn - Database Components Design, version 1.0.0.2\n"
              "page Varn\n"
              "  TDBLocateEdit" +
                  std::string(Bitmap) + "  TDBFieldComboBox" + Bitmap + "  TDBSortComboBox" +
                  Bitmap + "  TDBGridTitleSort" + Bitmap + "  TDBFilterGrid" + Bitmap);
}

TEST_F(DesignerCommandTest, Values_ListsThroughThePropertysEditor) {
    struct TCase {
        const char* Arguments;
        int ExitCode;
        const char* Output;
    };
    // Lists come out one value per line with exit code 0. Errors exit with 1 and a single line
    // prefixed by the program name. An unknown property is reported against DBGridTitleSort1, the
    // instance the designer made to ask.
    const TCase Cases[] = {
        {"values TDBGridTitleSort ClickedTitleMask", 0, "%t (sorted)\n%t %s\n%t (%i)\n%i: %t\n"},
        {"values TDBLocateEdit AutoLocate", 0, "alNone\nalOnChange\nalReturnKey\n"},
        {"values TDBGridTitleSort UnSort", 0, "False\nTrue\n"},
        {"values TDBGridTitleSort ClickedTitleColor", 1,
         "varn-designer: Property ClickedTitleColor has no value list\n"},
        {"values TDBGridTitleSort Nothing", 1,
         "varn-designer: DBGridTitleSort1 has no property Nothing\n"},
        {"values TNoSuchClass Name", 1, "varn-designer: Class TNoSuchClass cannot be made\n"},
    };
    for (const TCase& Case : Cases) {
        TRun Run = Designer(Case.Arguments);
        EXPECT_EQ(Run.ExitCode, Case.ExitCode) << Case.Arguments;
        EXPECT_EQ(Run.Output, Case.Output) << Case.Arguments;
    }
}

TEST_F(DesignerCommandTest, Bitmap_WritesTheResourceAsItIs) {
    // The resource name is given in capitals, the way the resource itself is named.
    TRun Run = Designer("bitmap TDBFILTERGRID " + File("grid.bmp"));
    EXPECT_EQ(Run.ExitCode, 0) << Run.Output;
    TResource Resource = FindResource(varn::RuntimeModule(), "TDBFILTERGRID");
    ASSERT_TRUE(Resource.Found());
    // The file must equal the runtime module's resource byte for byte, with Size bytes taken from
    // Data.
    EXPECT_EQ(ReadFile(File("grid.bmp")),
              std::string(reinterpret_cast<const char*>(Resource.Data), Resource.Size));

    // MAINICON is found but is not a bitmap, which is a different error from a resource no package
    // has.
    Run = Designer("bitmap MAINICON " + File("icon.bmp"));
    EXPECT_EQ(Run.ExitCode, 1);
    EXPECT_EQ(Run.Output, "varn-designer: Resource MAINICON is not a bitmap\n");
    Run = Designer("bitmap NOSUCHBITMAP " + File("none.bmp"));
    EXPECT_EQ(Run.ExitCode, 1);
    EXPECT_EQ(Run.Output, "varn-designer: No package has a resource NOSUCHBITMAP\n");
}

TEST_F(DesignerCommandTest, Check_ReportsTheComponentsOfAFormColoursByName) {
    // DatabaseName is the database file's path itself, so this form opens its table without any
    // alias.
    WriteFile(File("good.form"),
              "object Browser: TForm\n"
              "  Caption = 'Customers'\n"
              "  object Customers: TTable\n"
              "    DatabaseName = '" +
                  Database.Path() +
                  "'\n"
                  "    TableName = 'customer'\n"
                  "    Active = True\n"
                  "  end\n"
                  "  object Source: TDataSource\n"
                  "    DataSet = Customers\n"
                  "  end\n"
                  "  object TitleSort: TDBGridTitleSort\n"
                  "    ClickedTitleMask = '%t (%i)'\n"
                  "    ClickedTitleFontStyle = [fsBold, fsUnderline]\n"
                  "    ClickedTitleColor = 255\n"
                  "    ClickedTitleFontColor = -2147483633\n"
                  "  end\n"
                  "  object Plain: TDBGridTitleSort\n"
                  "    ClickedTitleColor = 1193046\n"
                  "  end\n"
                  "  object Search: TDBLocateEdit\n"
                  "    DataSource = Source\n"
                  "  end\n"
                  "end\n");
    TRun Run = Designer("check " + File("good.form"));
    EXPECT_EQ(Run.ExitCode, 0) << Run.Output;
    // Each line may appear anywhere in the output. Values are printed without the quotes of the
    // form file, and a set is printed without the space after its comma.
    for (const char* Line :
         {"Browser: TForm\n", "  Caption = Customers\n", "Customers: TTable\n",
          "  TableName = customer\n", "  Active = True\n", "Source: TDataSource\n",
          "  DataSet = Customers\n", "TitleSort: TDBGridTitleSort\n",
          "  ClickedTitleMask = %t (%i)\n", "  ClickedTitleFontStyle = [fsBold,fsUnderline]\n",
          "Search: TDBLocateEdit\n", "  DataSource = Source\n"})
        EXPECT_NE(Run.Output.find(Line), std::string::npos) << Line << "in:\n" << Run.Output;
    // Colours by name where they have one, as form files write them; others as numbers.
    const size_t Plain = Run.Output.find("Plain: TDBGridTitleSort\n");
    ASSERT_NE(Plain, std::string::npos) << Run.Output;
    // This holds everything printed before Plain, so the checks below cannot match Plain's own
    // colour. Color appears nowhere in the form file, so its line is printed from a component's
    // own value; the 255 and -2147483633 written for TitleSort are expected back as clRed and
    // clBtnFace.
    const String TitleSort = Run.Output.substr(0, Plain);
    for (const char* Line : {"  Color = clBtnFace\n", "  ClickedTitleColor = clRed\n",
                             "  ClickedTitleFontColor = clBtnFace\n"})
        EXPECT_NE(TitleSort.find(Line), std::string::npos) << Line << "in:\n" << TitleSort;
    // The search starts at Plain, so it checks that Plain's 1193046 is printed as a plain number.
    EXPECT_NE(Run.Output.find("  ClickedTitleColor = 1193046\n", Plain), std::string::npos);
}

TEST_F(DesignerCommandTest, Check_BadFormFailsWithTheFileAndLine) {
    struct TCase {
        const char* Text;
        const char* Error;
    };
    // Each case checks the line number and the message the reader gives: an unknown class, a
    // number where a string belongs, and an object whose end never comes.
    const TCase Cases[] = {
        {"object F: TForm\n  object X: TNoSuch\n  end\nend\n",
         "Line 2: unknown class TNoSuch of X"},
        {"object F: TForm\n  object T: TDBGridTitleSort\n    ClickedTitleMask = 12\n  end\nend\n",
         "Line 3: T.ClickedTitleMask: a string expected"},
        {"object F: TForm\n  object T: TDBGridTitleSort\n", "Line 2: object T has no end"},
    };
    // The designer's check and the demo both name the file.
    for (const TCase& Case : Cases) {
        // The same bad.form is rewritten for every case, so each of the three programs reads only
        // that case's text.
        WriteFile(File("bad.form"), Case.Text);
        TRun Run = Designer("check " + File("bad.form"));
        EXPECT_EQ(Run.ExitCode, 1) << Case.Text;
        EXPECT_EQ(Run.Output, "varn-designer: " + File("bad.form") + ": " + Case.Error + "\n");
        Run = RunCommand(std::string(VARN_DEMO) + " " + File("bad.form"));
        EXPECT_EQ(Run.ExitCode, 1) << Case.Text;
        EXPECT_EQ(Run.Output, "varn-demo: " + File("bad.form") + ": " + Case.Error + "\n");
        // The designer's window opens nothing.
        Run = Designer("edit --screenshot " + File("bad.png") + " " + File("bad.form"));
        EXPECT_EQ(Run.ExitCode, 1) << Case.Text;
        EXPECT_EQ(Run.Output, "varn-designer: " + File("bad.form") + ": " + Case.Error + "\n");
        // The screenshot file must not exist, so the window failed before drawing anything.
        EXPECT_FALSE(std::ifstream(File("bad.png")).good());
    }
    TRun Run = Designer("check " + File("missing.form"));
    EXPECT_EQ(Run.ExitCode, 1);
    // A missing file reports that it cannot be read, with no line number.
    EXPECT_EQ(Run.Output, "varn-designer: Cannot read " + File("missing.form") + "\n");
}

TEST_F(DesignerCommandTest, Usage_WrongCommandsExitWithTwo) {
    for (const char* Arguments :
         {"", "paint", "palette extra", "values TDBGridTitleSort", "check", "edit --screenshot",
          "edit --bogus", "edit one.form two.form"}) {
        TRun Run = Designer(Arguments);
        EXPECT_EQ(Run.ExitCode, 2) << Arguments;
        // rfind with position 0 returns 0 only when the output begins with the usage text.
        EXPECT_EQ(Run.Output.rfind("usage: varn-designer", 0), 0u) << Arguments;
    }
}

TEST_F(DesignerCommandTest, Check_ShippedFormPassesOnTheSampleDatabase) {
    // No --alias is given, yet the shipped form's DEMO resolves, so the designer supplies DEMO on
    // its own.
    TRun Run = Designer("check " VARN_DEMO_FORM);
    EXPECT_EQ(Run.ExitCode, 0) << Run.Output;
    for (const char* Line : {"CustomerBrowser: TForm\n", "Customers: TTable\n",
                             "  DatabaseName = DEMO\n", "  Active = True\n",
                             "TitleSort: TDBGridTitleSort\n", "Filter: TDBFilterGrid\n"})
        EXPECT_NE(Run.Output.find(Line), std::string::npos) << Line << "in:\n" << Run.Output;
}

TEST_F(DesignerCommandTest, Edit_ScreenshotDrawsTheWindowIntoAPicture) {
    TRun Run = Designer("edit --screenshot " + File("designer.png") +
                        " --select Search --drop-down AutoLocate " VARN_DEMO_FORM);
    EXPECT_EQ(Run.ExitCode, 0) << Run.Output;
    std::string Picture = ReadFile(File("designer.png"));
    ASSERT_GT(Picture.size(), 24u);
    // These eight bytes are the fixed PNG file signature.
    EXPECT_EQ(Picture.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Wide enough for the inspector beside the whole form (880 pixels).
    auto Byte = [&Picture](size_t At) { return static_cast<unsigned char>(Picture[At]); };
    // In a PNG the image width is stored big-endian in bytes 16 to 19, and this reads the low two
    // of them. That is enough for widths below 65536, which must reach 880 + 340 = 1220.
    EXPECT_GE((Byte(18) << 8) | Byte(19), 880 + 340);
    // An unknown component to select, or a property to drop down that does not exist, fails with 1
    // and not with a usage error.
    for (const char* Wrong : {"--select Nobody", "--drop-down NoProperty"}) {
        Run = Designer("edit --screenshot " + File("wrong.png") + " " + Wrong + " " VARN_DEMO_FORM);
        EXPECT_EQ(Run.ExitCode, 1) << Wrong;
    }
}

TEST_F(DesignerCommandTest, Check_AliasesNameTheDatabases) {
    const std::string Form = File("aliased.form");
    WriteFile(Form,
              "object F: TForm\n"
              "  object Customers: TTable\n"
              "    DatabaseName = 'Mine'\n"
              "    TableName = 'customer'\n"
              "    Active = True\n"
              "  end\n"
              "end\n");
    struct TCase {
        std::string Options;
        int ExitCode;
        const char* Expected;  // in the output
    };
    // An alias maps a name to a database file. Names ignore letter case and the last one given
    // wins: MINE points at a missing file, but mine overrides it. With no alias, or with one
    // naming a missing file, the check fails with 1. An alias without a name or without a path is
    // a usage error, 2.
    const TCase Cases[] = {
        {"--alias Mine=" + Database.Path(), 0, "  DatabaseName = Mine\n"},
        {"--alias MINE=" + File("none.db") + " --alias mine=" + Database.Path(), 0,
         "  Active = True\n"},  // the last one given counts, letter case ignored
        {"", 1, "varn-designer: "},
        {"--alias Mine=" + File("none.db"), 1, "varn-designer: "},
        {"--alias Mine", 2, "usage: varn-designer"},
        {"--alias =x.db", 2, "usage: varn-designer"},
        {"--alias Mine=", 2, "usage: varn-designer"},
    };
    for (const TCase& Case : Cases) {
        TRun Run = Designer(Case.Options + " check " + Form);
        EXPECT_EQ(Run.ExitCode, Case.ExitCode) << Case.Options << "\n" << Run.Output;
        EXPECT_NE(Run.Output.find(Case.Expected), std::string::npos)
            << Case.Options << "\n" << Run.Output;
    }
    // An alias of the options replaces the sample database's DEMO.
    TRun Run = Designer("--alias DEMO=" + File("none.db") + " check " VARN_DEMO_FORM);
    EXPECT_EQ(Run.ExitCode, 1) << Run.Output;
    EXPECT_NE(Run.Output.find(File("none.db")), std::string::npos) << Run.Output;
}

TEST(CommandLines, HelpAndVersionGoToStandardOutputWithSuccess) {
    struct TCase {
        const char* Program;
        const char* Arguments;
        const char* Begins;
    };
    const TCase Cases[] = {
        {VARN_DESIGNER, "--help", "usage: varn-designer"},
        {VARN_DESIGNER, "--version", "varn-designer " VARN_VERSION "\n"},
        {VARN_DESIGNER, "--package-dir /nowhere --help", "usage: varn-designer"},
        {VARN_DEMO, "--help", "usage: varn-demo"},
        {VARN_DEMO, "--version", "varn-demo " VARN_VERSION "\n"},
    };
    for (const TCase& Case : Cases) {
        // Standard error is discarded here, so the expected beginning must come from standard
        // output.
        TRun Run = RunCommand(std::string(Case.Program) + " " + Case.Arguments, " 2>/dev/null");
        EXPECT_EQ(Run.ExitCode, 0) << Case.Program << " " << Case.Arguments;
        EXPECT_EQ(Run.Output.rfind(Case.Begins, 0), 0u) << Case.Arguments << ":\n" << Run.Output;
    }
    // The redirections apply in order: standard error goes into the pipe, then standard output
    // goes to /dev/null. The usage text for a bad option must therefore be written to standard
    // error.
    TRun Run = RunCommand(std::string(VARN_DEMO) + " --nonsense", " 2>&1 >/dev/null");
    EXPECT_EQ(Run.ExitCode, 2);
    EXPECT_EQ(Run.Output.rfind("usage: varn-demo", 0), 0u) << Run.Output;
}

TEST_F(DesignerCommandTest, Demo_NamesTheFormFileWhenItLacksTheBrowser) {
    // The demo needs a form that holds a Customers component: one form lacks it, and the other
    // file's top object is not a form at all.
    const std::pair<const char*, const char*> FormsAndErrors[] = {
        {"object F: TForm\nend\n", "The form has no Customers"},
        {"object S: TDataSource\nend\n", "it does not hold a form"},
    };
    for (const auto& [Text, Error] : FormsAndErrors) {
        WriteFile(File("demo.form"), Text);
        TRun Run = RunCommand(std::string(VARN_DEMO) + " " + File("demo.form"));
        EXPECT_EQ(Run.ExitCode, 1) << Text;
        EXPECT_EQ(Run.Output, "varn-demo: " + File("demo.form") + ": " + Error + "\n");
    }
}

}  // namespace
