// The demo: a customer browser read from a form file, played through a short scripted
// walk-through with the input layer as a user would (a title click, a Ctrl-click, a typed
// search, a filter written into the filter grid and applied to the table with F9, then
// cleared with Shift+F9; then a city changed in the grid, a customer added through the
// navigator and the detail edits, a value the field refuses, and a delete that asks first),
// showing the browser after each step, and drawing a picture of it after each step if
// asked; or shown in a window for a user to browse and edit the customers.
//
//   varn-demo [--screenshots DIR | --window [--state FILE]] [FORMFILE [DATABASE]]
//   varn-demo --help | --version
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/data/DBEngine.h"
#include "platform/data/DBFilter.h"
#include "platform/controls/DBCtrls.h"
#include "platform/controls/DBGrids.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Input.h"
#include "platform/design/FormFiles.h"
#include "platform/window/Application.h"
#include "platform/window/Pictures.h"
#include "varn/fieldcombo/DBFieldComboBox.h"
#include "varn/filtergrid/DBFilterGrid.h"
#include "varn/locateedit/DBLocateEdit.h"
#include "varn/package/SampleDatabase.h"
#include "varn/sortcombo/DBSortComboBox.h"
#include "varn/titlesort/DBGridTitleSort.h"

namespace {

using namespace platform;
using namespace varn;

const char Usage[] =
    "usage: varn-demo [--screenshots DIR | --window [--state FILE]] [FORMFILE [DATABASE]]\n"
    "Plays a scripted walk-through of a customer browser, showing it after each step; the\n"
    "walk-through edits a copy of the database, never the database itself.\n"
    "  FORMFILE  the browser's form file (default: the demo's customers.form)\n"
    "  DATABASE  the SQLite database the form's alias DEMO names (default: the sample\n"
    "            database)\n"
    "  --screenshots DIR  also writes a picture (PNG) of the browser after each step into\n"
    "            DIR; needs no display (it draws off screen)\n"
    "  --window  shows the browser in a window for you to use and edit instead; exits\n"
    "            with status 3 when there is no display\n"
    "  --state FILE  with --window: writes the points of the titles, of the first row's\n"
    "            cells and of the search box\n"
    "            into FILE, and the browser's state each time it changes and at the end\n"
    "  --help     this text\n"
    "  --version  the version\n";

// What the command line asked for.
struct TOptions {
    enum TMode { mdText, mdScreenshots, mdWindow } Mode = mdText;
    String PictureFolder;
    String StateFile;
    String FormPath = VARN_DEMO_FORM;
    String DatabasePath;
};

// Exit status of --window when no window can be shown.
constexpr int NoDisplayStatus = 3;

String ReadTextFile(const String& Path) {
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        throw Exception("Cannot read " + Path);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// A component of the form by name; the form must have it.
template <typename T>
T* Find(TComponent* Form, const String& Name) {
    auto* Component = dynamic_cast<T*>(Form->FindComponent(Name));
    if (Component == nullptr)
        throw Exception("The form has no " + Name);
    return Component;
}

TPoint CellCentre(const TCustomGrid& Grid, int Col, int Row) {
    TRect Cell = Grid.CellRect(Col, Row);
    return Grid.ClientToForm({(Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2});
}

// Text cut or padded to Width columns, with a blank after it.
String Fitted(const String& Text, int Width) {
    String Result = Text.substr(0, static_cast<size_t>(Width - 1));
    return Result + String(static_cast<size_t>(Width) - Result.size(), ' ');
}

// The fields the grid shows, the width of each column in the grid, and the width each is
// printed in.
struct TShownColumn {
    const char* FieldName;
    int GridWidth;
    int Width;
};
const TShownColumn ShownColumns[] = {{"CustNo", 64, 8},
                                     {"Name", 250, 30},
                                     {"City", 140, 16},
                                     {"Phone", 130, 16},
                                     {"CreditLimit", 100, 12}};

String StateName(TDataSetState State) {
    switch (State) {
        case dsBrowse:
            return "Browsing";
        case dsEdit:
            return "Editing";
        case dsInsert:
            return "Inserting";
        default:
            return "Closed";
    }
}

// Keeps the status bar saying what the user works on: whether the record is being edited,
// the order of the records and the filter in force.
class TStatusLink : public TDataLink {
  public:
    explicit TStatusLink(TStatusBar* Bar) : FBar(Bar) {}

    // Shows Message in place of the filter until the dataset next changes.
    void ShowMessage(const String& Message) { SetPanel(2, Message); }

    void Update() {
        TDataSet* DataSet = GetDataSet();
        SetPanel(0, StateName(DataSet != nullptr ? DataSet->GetState() : dsInactive));
        const String Order = ExtractSortFieldNames(DataSet);
        SetPanel(1, "Order: " + (Order.empty() ? String("as stored") : Order));
        const bool Filtered = DataSet != nullptr && DataSet->GetFiltered() &&
                              !DataSet->GetFilter().empty();
        SetPanel(2, Filtered ? "Filter: " + DataSet->GetFilter() : String("No filter"));
    }

  protected:
    void ActiveChanged() override { Update(); }
    void DataSetChanged() override { Update(); }
    void EditingChanged() override { Update(); }

  private:
    void SetPanel(int Index, const String& Text) {
        TStatusPanels* Panels = FBar->GetPanels();
        if (Index < Panels->Count())
            Panels->Items(Index)->SetText(Text);
    }

    TStatusBar* FBar;
};

// The browser's components as the form file names them, and what a user does with them.
class TCustomerBrowser {
  public:
    explicit TCustomerBrowser(TForm* Form)
        : FForm(Form),
          FInput(*Form),
          FCustomers(Find<TTable>(Form, "Customers")),
          FSource(Find<TDataSource>(Form, "CustomerSource")),
          FGrid(Find<TDBGrid>(Form, "Grid")),
          FTitleSort(Find<TDBGridTitleSort>(Form, "TitleSort")),
          FSortCombo(Find<TDBSortComboBox>(Form, "SortCombo")),
          FFieldCombo(Find<TDBFieldComboBox>(Form, "FieldCombo")),
          FSearch(Find<TDBLocateEdit>(Form, "Search")),
          FFilter(Find<TDBFilterGrid>(Form, "Filter")),
          FNavigator(Find<TDBNavigator>(Form, "Navigator")),
          FStatus(Find<TStatusBar>(Form, "Status")) {
        // Events are code, not part of the form: the application sorts on a title click,
        // gives a new customer its defaults and asks before a customer is deleted.
        FGrid->OnTitleClick = [this](TColumn* Column) { FTitleSort->Execute(Column); };
        FGrid->OnDeleteConfirm = [this](TCustomDBGrid*, bool& Delete) {
            Delete = MessageDlg("Delete the customer " + CurrentName() + "?", mtConfirmation,
                                mbOKCancel, 0) == mrOk;
        };
        FCustomers->OnNewRecord = [](TDataSet* DataSet) {
            DataSet->FieldByName("TaxExempt")->SetAsBoolean(false);
        };
        FFilter->OnKeyDown = [this](TObject*, Word& Key, TShiftState Shift) {
            FilterKeyDown(Key, Shift);
        };
        // The grid shows five of the fields, in columns of the application's own; their
        // titles take the title sort's mask.
        for (const TShownColumn& C : ShownColumns) {
            TColumn* Column = FGrid->GetColumns()->Add();
            Column->SetFieldName(C.FieldName);
            Column->SetWidth(C.GridWidth);
        }
        FTitleSort->UpdateTitle(FGrid);
        FStatusLink.SetDataSource(FSource);
        FStatusLink.Update();
    }

    TForm& Form() const { return *FForm; }

    // The centre of the title of a field's column, as a point of the form.
    TPoint TitleCentre(const String& FieldName) const {
        return CellCentre(*FGrid, DataColumnOf(FieldName) + 1, 0);
    }
    // The centre of a field's cell in the grid's first record.
    TPoint FirstRowCentre(const String& FieldName) const {
        return CellCentre(*FGrid, DataColumnOf(FieldName) + 1, 1);
    }
    TPoint SearchCentre() const { return Centre(*FSearch); }

    void ClickTitle(const String& FieldName, TShiftState Shift = {}) {
        TPoint Centre = TitleCentre(FieldName);
        FInput.Click(Centre.X, Centre.Y, Shift);
    }

    // The browser's state as lines of "name: value": the order, the current record's name,
    // the search text and field, and whether the record is being edited.
    String State() const {
        return "order: " + ExtractSortFieldNames(FCustomers) + "\n" + "current: " +
               CurrentName() + "\n" + "search: " + FSearch->GetText() + "\n" +
               "search field: " + FFieldCombo->GetText() + "\n" +
               "state: " + StateName(FCustomers->GetState()) + "\n";
    }

    // Picks the search field in the field combo box, then types into the search box.
    void SearchFor(const String& FieldName, const String& Text) {
        FInput.OpenList(*FFieldCombo);
        FInput.PickListItem(*FFieldCombo, FFieldCombo->GetItems()->IndexOf(FieldName));
        FInput.ClickOn(*FSearch);
        FInput.TypeText(Text);
    }

    // Writes condition cells through the filter grid's cell editor, from the first field
    // cell on: Return enters a cell's text and moves to the next cell (a link word in the
    // last column adds a row), and Return in the grid opens the editor there.
    void WriteFilter(const std::vector<String>& Cells) {
        TPoint First = CellCentre(*FFilter, FFilter->GetFixedCols(), FFilter->GetFixedRows());
        FInput.Click(First.X, First.Y);
        for (size_t I = 0; I < Cells.size(); ++I) {
            if (I > 0)
                FInput.Press(VK_RETURN);
            FInput.TypeText(Cells[I]);
            FInput.Press(VK_RETURN);
        }
    }

    // Clicks the current record's cell of a field in the grid and types Text over it; the
    // record then holds the text once Return is pressed.
    void TypeIntoCurrentRecord(const String& FieldName, const String& Text) {
        TPoint Centre = CellCentre(*FGrid, DataColumnOf(FieldName) + 1, FGrid->GetRow());
        FInput.Click(Centre.X, Centre.Y);
        FInput.TypeText(Text);
    }

    // Clicks a detail edit and types Text into it.
    void TypeIntoEdit(const String& EditName, const String& Text) {
        FInput.ClickOn(*Find<TDBEdit>(FForm.get(), EditName));
        FInput.TypeText(Text);
    }

    void ClickNavigator(TNavigateBtn Button) {
        TRect R = FNavigator->ButtonRect(Button);
        TPoint P = FNavigator->ClientToForm({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
        FInput.Click(P.X, P.Y);
    }

    // Presses a key in the control that has the focus, as a user does. An error the key
    // brings is shown as the window shows it: in the status bar (and, in a window, a
    // message box), and the browser goes on.
    void Press(Word Key, TShiftState Shift = {}) {
        try {
            FInput.Press(Key, Shift);
        } catch (const Exception& E) {
            FRefused = E.Message();
            ShowError(E.Message());
        }
    }

    // Shows an error in the status bar until the records next change.
    void ShowError(const String& Message) { FStatusLink.ShowMessage(Message); }

    void Show(const String& Step) {
        String Filter = FFilter->GetFilterExpression();
        std::printf("%s\n", Step.c_str());
        std::printf("  sort order: %-13s sort box: %-13s search box: '%s'\n",
                    ExtractSortFieldNames(FCustomers).c_str(), FSortCombo->GetText().c_str(),
                    FSearch->GetText().c_str());
        std::printf("  filter: %s\n", Filter.empty() ? "(none)" : Filter.c_str());
        std::printf("  status: %s\n", StatusText().c_str());
        if (!FRefused.empty())
            std::printf("  refused: %s\n", std::exchange(FRefused, String()).c_str());
        ShowRows();
        std::printf("\n");
    }

  private:
    // F9 in the filter grid applies its expression to the customers, Shift+F9 clears it: the
    // table then shows only the matching customers, or all again.
    void FilterKeyDown(Word& Key, TShiftState Shift) {
        if (Key != VK_F9)
            return;
        Key = 0;
        if (Shift.Contains(ssShift)) {
            FCustomers->SetFiltered(false);
            return;
        }
        // The grid writes the SQL kind or the simple kind; only the simple kind reads a
        // trailing "*" as "begins with".
        TFilterOptions Options;
        if (FFilter->GetFilterKind() == fkSQL)
            Options.Include(foNoPartialCompare);
        FCustomers->SetFiltered(false);
        FCustomers->SetFilterOptions(Options);
        FCustomers->SetFilter(FFilter->GetFilterExpression());
        FCustomers->SetFiltered(true);
    }

    String CurrentName() const {
        return FCustomers->GetActive() ? FCustomers->FieldByName("Name")->GetAsString() : "";
    }

    static TPoint Centre(const TControl& Control) {
        return Control.ClientToForm({Control.GetWidth() / 2, Control.GetHeight() / 2});
    }

    int DataColumnOf(const String& FieldName) const {
        TDBGridColumns* Columns = FGrid->GetColumns();
        for (int I = 0; I < Columns->Count(); ++I)
            if (Columns->GetColumn(I)->GetFieldName() == FieldName)
                return I;
        throw Exception("The grid has no column " + FieldName);
    }

    String StatusText() const {
        String Text;
        for (int I = 0; I < FStatus->GetPanels()->Count(); ++I)
            Text += (I > 0 ? " | " : "") + FStatus->GetPanels()->Items(I)->GetText();
        return Text;
    }

    // The grid's cells, row by row: the titles, a marked one (sorted on) in brackets, then
    // the visible records, the indicator marking the current one.
    void ShowRows() const {
        for (int Row = 0; Row < FGrid->GetRowCount(); ++Row) {
            String Line = String("  ").append(Fitted(FGrid->CellText(0, Row), 2));
            for (int Col = 1; Col < FGrid->GetColCount(); ++Col)
                Line += Fitted(CellText(Col, Row), ShownColumns[Col - 1].Width);
            Line.erase(Line.find_last_not_of(' ') + 1);
            std::printf("%s\n", Line.c_str());
        }
    }

    String CellText(int Col, int Row) const {
        TColumnTitle* Title = FGrid->GetColumns()->GetColumn(Col - 1)->GetTitle();
        bool Marked = Title->GetFont()->GetColor() == FTitleSort->GetClickedTitleFontColor();
        if (Row != 0 || !Marked)
            return FGrid->CellText(Col, Row);
        return String("[").append(Title->GetCaption()).append("]");
    }

    std::unique_ptr<TForm> FForm;
    TInput FInput;
    TTable* FCustomers;
    TDataSource* FSource;
    TDBGrid* FGrid;
    TDBGridTitleSort* FTitleSort;
    TDBSortComboBox* FSortCombo;
    TDBFieldComboBox* FFieldCombo;
    TDBLocateEdit* FSearch;
    TDBFilterGrid* FFilter;
    TDBNavigator* FNavigator;
    TStatusBar* FStatus;
    TStatusLink FStatusLink{FStatus};
    String FRefused;  // the error of the last key pressed, until shown
};

// The browser of a form file; an error in the form or a component it lacks names the file.
std::unique_ptr<TCustomerBrowser> LoadBrowser(const String& FormPath) {
    const String Text = ReadTextFile(FormPath);
    try {
        std::unique_ptr<TComponent> Root(ReadFormText(Text, nullptr));
        auto* Form = dynamic_cast<TForm*>(Root.get());
        if (Form == nullptr)
            throw Exception("it does not hold a form");
        Root.release();
        return std::make_unique<TCustomerBrowser>(Form);
    } catch (const Exception& E) {
        throw Exception(FormPath + ": " + E.Message());
    }
}

// Writes a picture of the browser after each step when asked to (a folder is given).
class TPictures {
  public:
    explicit TPictures(String Folder) : FFolder(std::move(Folder)) {
        if (FFolder.empty())
            return;
        std::filesystem::create_directories(FFolder);
        Application()->Initialize();
    }
    void Take(TCustomerBrowser& Browser, const String& Name) {
        if (FFolder.empty())
            return;
        char Number[8];
        std::snprintf(Number, sizeof Number, "%02d-", FCount++);
        const String Path = (std::filesystem::path(FFolder) / (Number + Name + ".png")).string();
        SavePicture(PaintFormToImage(Browser.Form()), Path);
    }
    void Report() const {
        if (!FFolder.empty())
            std::printf("%d pictures of the walk-through are in %s\n", FCount,
                        std::filesystem::absolute(FFolder).lexically_normal().c_str());
    }

  private:
    String FFolder;
    int FCount = 0;
};

// MessageDlg in the walk-through: the question is shown and answered OK, as the user would.
TModalResult AnswerOk(const String& Msg, TMsgDlgType, TMsgDlgButtons) {
    std::printf("  asked: %s  OK\n", Msg.c_str());
    return mrOk;
}

void RunWalkThrough(const String& FormPath, const String& PictureFolder) {
    const TMessageDlgHook Previous = SetMessageDlgHook(AnswerOk);
    // Pictures need the window library started before the form is read: its labels size
    // themselves by the text as windows draw it.
    TPictures Pictures(PictureFolder);
    const std::unique_ptr<TCustomerBrowser> Browser = LoadBrowser(FormPath);
    const String FormName = std::filesystem::path(FormPath).filename().string();
    Browser->Show("Loaded " + FormName + ": the customers in their default order");
    Pictures.Take(*Browser, "loaded");

    Browser->ClickTitle("City");
    Browser->Show("1. Click on the title City: sorted by City");
    Pictures.Take(*Browser, "sorted-by-city");

    Browser->ClickTitle("Name", {ssCtrl});
    Browser->Show("2. Ctrl+click on the title Name: Name added to the order");
    Pictures.Take(*Browser, "ctrl-click-name");

    Browser->SearchFor("Name", "van");
    Browser->Show("3. Pick Name in the field box, type 'van' in the search box: found as typed");
    Pictures.Take(*Browser, "search-van");

    Browser->WriteFilter({"City", "=", "Riverton", "AND", "CreditLimit", ">=", "2000"});
    Browser->Show("4. Write City = Riverton AND CreditLimit >= 2000 into the filter grid");
    Pictures.Take(*Browser, "filter-written");

    Browser->Press(VK_F9);
    Browser->Show("5. Press F9 in the filter grid: only the matching customers are shown");
    Pictures.Take(*Browser, "filtered");

    Browser->Press(VK_F9, {ssShift});
    Browser->Show("6. Press Shift+F9: the filter is cleared, every customer is shown again");

    Browser->TypeIntoCurrentRecord("City", "Ashby Cross");
    Browser->Show("7. Type Ashby Cross over the current customer's city in the grid: editing");
    Pictures.Take(*Browser, "editing-city");

    Browser->Press(VK_RETURN);
    Browser->ClickNavigator(nbPost);
    Browser->Show("8. Press Return, then Post on the navigator: the customer moves to its place "
                  "under City;Name and stays current");
    Pictures.Take(*Browser, "city-posted");

    Browser->ClickNavigator(nbInsert);
    Browser->TypeIntoEdit("NameEdit", "Wren & Daughters Seeds");
    Browser->TypeIntoEdit("CityEdit", "Riverton");
    Browser->TypeIntoEdit("PhoneEdit", "01632 960412");
    Browser->Show("9. Insert on the navigator, then type the new customer into the detail edits");
    Pictures.Take(*Browser, "inserting");

    Browser->ClickNavigator(nbPost);
    Browser->Show("10. Post on the navigator: the new customer is stored, in its place");

    Browser->TypeIntoCurrentRecord("CreditLimit", "plenty");
    Browser->Press(VK_RETURN);
    Browser->Show("11. Type 'plenty' as the credit limit and press Return: the value is refused, "
                  "the typing stays");
    Pictures.Take(*Browser, "refused");

    Browser->Press(VK_ESCAPE);
    Browser->Press(VK_ESCAPE);
    Browser->Show("12. Press Escape twice: the typing, then the record's change, are dropped");

    Browser->Press(VK_DELETE, {ssCtrl});
    Browser->Show("13. Press Ctrl+Delete and answer OK: the new customer is deleted");
    Pictures.Take(*Browser, "deleted");
    Pictures.Report();
    SetMessageDlgHook(Previous);
}

void WriteTextFile(const String& Path, const String& Text) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Text;
    if (!Out.flush())
        throw Exception("Cannot write " + Path);
}

// Written to a side file and renamed, so a reader never sees half of it.
void WriteStateFile(const String& Path, const String& Text) {
    WriteTextFile(Path + ".part", Text);
    std::filesystem::rename(Path + ".part", Path);
}

// The browser in a window until the user closes it. StateFile, when given, gets the points
// a test clicks at once the window is up, and the browser's state when the window closes.
void RunWindow(const String& FormPath, const String& StateFile) {
    TApplication App(nullptr);
    App.Initialize();
    const std::unique_ptr<TCustomerBrowser> Browser = LoadBrowser(FormPath);
    App.SetMainForm(&Browser->Form());
    // An error (a value the field refuses, a post the database refuses) shows in a message
    // box and stays in the status bar; what the user typed stays where it was.
    App.OnException = [&Browser](TObject*, const std::exception& E) {
        Browser->ShowError(E.what());
        ShowErrorMessage(E.what());
    };
    if (!StateFile.empty()) {
        String Points;
        auto Line = [](const String& What, TPoint P) {
            return What + ": " + std::to_string(P.X) + " " + std::to_string(P.Y) + "\n";
        };
        for (const TShownColumn& C : ShownColumns) {
            Points += Line("title " + String(C.FieldName), Browser->TitleCentre(C.FieldName));
            Points += Line("first row " + String(C.FieldName),
                           Browser->FirstRowCentre(C.FieldName));
        }
        Points += Line("search box", Browser->SearchCentre());
        WriteStateFile(StateFile, Points);
        // Whenever what the user did has been handled, the state as it is now.
        App.OnIdle = [&Browser, StateFile, Points, Written = String()](TObject*) mutable {
            String State = Points + Browser->State();
            if (State != Written)
                WriteStateFile(StateFile, Written = State);
        };
    }
    App.Run();
    if (!StateFile.empty())
        WriteStateFile(StateFile, Browser->State() + "closed\n");
}

// A copy of a file in the temporary folder, removed again when done with.
class TScratchCopy {
  public:
    explicit TScratchCopy(const String& Source) {
        const auto Folder = std::filesystem::temp_directory_path();
        for (int Attempt = 0; FPath.empty(); ++Attempt) {
            auto Candidate = Folder / ("varn-demo-" + std::to_string(getpid()) + "-" +
                                       std::to_string(Attempt) + ".db");
            std::error_code Error;
            if (std::filesystem::copy_file(Source, Candidate, Error))
                FPath = Candidate.string();
            else if (Error != std::errc::file_exists)
                throw Exception("Cannot copy " + Source + ": " + Error.message());
        }
    }
    ~TScratchCopy() {
        std::error_code Ignored;
        std::filesystem::remove(FPath, Ignored);
    }
    TScratchCopy(const TScratchCopy&) = delete;
    TScratchCopy& operator=(const TScratchCopy&) = delete;

    const String& Path() const { return FPath; }

  private:
    String FPath;
};

// Reads the command line into Options; false when it is not one the demo knows.
bool ParseOptions(int argc, char** argv, TOptions& Options) {
    std::vector<String> Paths;
    for (int I = 1; I < argc; ++I) {
        const String Arg = argv[I];
        if (Arg == "--screenshots" && I + 1 < argc && Options.Mode == TOptions::mdText) {
            Options.Mode = TOptions::mdScreenshots;
            Options.PictureFolder = argv[++I];
        } else if (Arg == "--window" && Options.Mode == TOptions::mdText) {
            Options.Mode = TOptions::mdWindow;
        } else if (Arg == "--state" && I + 1 < argc) {
            Options.StateFile = argv[++I];
        } else if (!Arg.empty() && Arg[0] == '-') {
            return false;
        } else {
            Paths.push_back(Arg);
        }
    }
    if (Paths.size() > 2 || (!Options.StateFile.empty() && Options.Mode != TOptions::mdWindow))
        return false;
    if (!Paths.empty())
        Options.FormPath = Paths[0];
    Options.DatabasePath = Paths.size() > 1 ? Paths[1] : SampleDatabasePath();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("varn-demo " VARN_VERSION);
        return 0;
    }
    TOptions Options;
    if (!ParseOptions(argc, argv, Options)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    try {
        if (!std::filesystem::exists(Options.DatabasePath))
            throw Exception("No sample database at " + Options.DatabasePath +
                            " (the build makes it: target demo_db)");
        // The form names its database by this alias. The walk-through edits a copy, so that
        // it plays the same each time and leaves the database as it was.
        if (Options.Mode == TOptions::mdWindow) {
            RegisterAlias("DEMO", deSQLite, Options.DatabasePath);
            RunWindow(Options.FormPath, Options.StateFile);
        } else {
            const TScratchCopy Copy(Options.DatabasePath);
            RegisterAlias("DEMO", deSQLite, Copy.Path());
            RunWalkThrough(Options.FormPath, Options.PictureFolder);
        }
    } catch (const EWindowError& E) {
        std::fprintf(stderr, "varn-demo: %s\n", E.Message().c_str());
        return NoDisplayStatus;
    } catch (const Exception& E) {
        std::fprintf(stderr, "varn-demo: %s\n", E.Message().c_str());
        return 1;
    }
    return 0;
}
