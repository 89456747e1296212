// varn-designer: installs the packages varnrt and varndt into the designer host and shows
// the palette, a property's value list, a package's bitmap, or what a form file holds; or
// opens the designer's window on a form file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "DesignerWindow.h"
#include "platform/controls/Input.h"
#include "platform/data/DBEngine.h"
#include "platform/design/DesignHost.h"
#include "platform/design/FormFiles.h"
#include "platform/window/Application.h"
#include "platform/window/Pictures.h"

namespace {

using namespace platform;

// Printed to standard output for --help. It goes to standard error, with exit code 2, when the
// arguments are not understood.
const char Usage[] =
    "usage: varn-designer [OPTION]... COMMAND\n"
    "Commands:\n"
    "  palette                each palette page with its components\n"
    "  values CLASS PROPERTY  the value list of a property, through its editor\n"
    "  bitmap NAME FILE       writes the bitmap resource NAME of the packages to FILE\n"
    "  check FORMFILE         reads a form in the designing state and shows what it holds\n"
    "  edit [EDITOPTION]... [FORMFILE]\n"
    "                         the designer's window on the form file, or on a new form\n"
    "Edit options:\n"
    "  --screenshot FILE      draws the window off screen into FILE (PNG) instead of\n"
    "                         showing it: palette, form and inspector, a component selected\n"
    "  --select NAME          selects the component NAME (else the first title sort, else\n"
    "                         the first component)\n"
    "  --drop-down PROPERTY   opens the inspector's value list of PROPERTY\n"
    "  --state FILE           with the window: keeps FILE up to date with where the palette\n"
    "                         entries, the form and the inspector's rows are, what is\n"
    "                         selected and whether the form is saved (for tests)\n"
    "Options:\n"
    "  --package-dir DIR      looks for the packages in DIR first (repeatable)\n"
    "  --alias NAME=PATH      the database name NAME stands for the SQLite file PATH\n"
    "                         (repeatable); DEMO is the sample database unless given\n"
    "  --help                 this text\n"
    "  --version              the version\n";

// The alias the shipped forms use for the sample database.
const char SampleAlias[] = "DEMO";

String VersionText(const uint16_t (&Version)[4]) {
    return IntToStr(Version[0]) + "." + IntToStr(Version[1]) + "." + IntToStr(Version[2]) + "." +
           IntToStr(Version[3]);
}

void ShowPalette(const TDesignHost& Host) {
    // One line for each installed package comes first, then the palette pages with their entries.
    for (TModule Module : Host.Packages())
        std::cout << "package " << GetPackageInfo(Module).Name() << ": "
                  << GetPackageDescription(Module) << ", version "
                  << VersionText(GetVersionInfo(Module).FileVersion) << "\n";
    for (const TPalettePage& Page : PalettePages()) {
        std::cout << "page " << Page.Name << "\n";
        for (const TPaletteEntry& Entry : Page.Entries) {
            std::cout << "  " << Entry.ComponentClass->Name();
            TBitmap Bitmap;
            // An entry whose bitmap fails to load is still listed, with "no bitmap", and the
            // listing goes on.
            try {
                LoadPaletteBitmap(Entry, Bitmap);
                std::cout << ", bitmap " << Bitmap.GetWidth() << "x" << Bitmap.GetHeight() << ", "
                          << Bitmap.GetBitsPerPixel() << " bits per pixel";
            } catch (const Exception&) {
                std::cout << ", no bitmap";
            }
            std::cout << "\n";
        }
    }
}

void ShowValues(TDesignHost& Host, const String& ClassName, const String& Property) {
    // A new form is made for the component to be created on. The values come from the host for a
    // selection of just that component.
    Host.NewForm();
    TComponent* Component = Host.CreateComponent(ClassName);
    for (const String& Value : Host.GetPropertyValues({Component}, Property))
        std::cout << Value << "\n";
}

void WriteBitmap(const TDesignHost& Host, const String& Name, const String& File) {
    TResource Resource = Host.FindPackageResource(Name);
    if (!Resource.Found())
        throw Exception("No package has a resource " + Name);
    // Only a resource starting with the two bytes "BM" is written, and its data is copied
    // unchanged.
    if (Resource.Size < 2 || Resource.Data[0] != 'B' || Resource.Data[1] != 'M')
        throw Exception("Resource " + Name + " is not a bitmap");
    std::ofstream Out(File, std::ios::binary);
    Out.write(reinterpret_cast<const char*>(Resource.Data),
              static_cast<std::streamsize>(Resource.Size));
    // Testing the flush also catches a file that could not be opened, since every later operation
    // on the stream then fails.
    if (!Out.flush())
        throw Exception("Cannot write " + File);
}

// A property's value as its editor shows it, a colour by name where it has one, as form
// files write it.
String ShownValue(const TDesignHost& Host, TComponent* Component, const TPropertyInfo& Property) {
    // Only a TColor property holding an integer can be shown by name. A colour without a name, and
    // every other property, shows the host's text.
    if (Property.Type.Name == "TColor") {
        TPropertyValue Value = Property.Get(Component);
        if (const auto* Number = std::get_if<int64_t>(&Value)) {
            String Name = ColorName(static_cast<TColor>(*Number));
            if (!Name.empty())
                return Name;
        }
    }
    return Host.GetPropertyValue({Component}, Property.Name);
}

void ShowComponent(const TDesignHost& Host, TComponent* Component) {
    const TClassInfo* Info = ClassInfoOf(Component);
    std::cout << Component->GetName() << ": " << Info->Name() << "\n";
    // Each property that Info lists is shown, in its order, indented under the component's line.
    for (const TPropertyInfo* Property : Info->Properties())
        std::cout << "  " << Property->Name << " = " << ShownValue(Host, Component, *Property)
                  << "\n";
}

void CheckForm(TDesignHost& Host, const String& File) {
    // The whole file is read as bytes. A file that cannot be opened ends the command with an
    // Exception.
    std::ifstream In(File, std::ios::binary);
    if (!In)
        throw Exception("Cannot read " + File);
    std::ostringstream Text;
    Text << In.rdbuf();
    TComponent* Form = nullptr;
    try {
        // A form file error passes on with the file name in front, the way the document's Open
        // reports it.
        Form = Host.LoadForm(Text.str());
    } catch (const EFormFileError& E) {
        throw Exception(File + ": " + E.Message());
    }
    ShowComponent(Host, Form);
    // The form is shown first, then each component it owns, by index.
    for (int I = 0; I < Form->ComponentCount(); ++I)
        ShowComponent(Host, Form->Components(I));
}

// What the options of the edit command ask for.
struct TEditOptions {
    String Screenshot;
    String State;
    String Select;
    String DropDown;
    String FormFile;
};

// Reads the edit command's options; false when they are not understood.
bool ReadEditOptions(const std::vector<String>& Args, TEditOptions& Options) {
    // Args[0] is "edit" itself, so reading starts after it.
    for (size_t At = 1; At < Args.size(); ++At) {
        const String& Arg = Args[At];
        String* Value = Arg == "--screenshot" ? &Options.Screenshot
                        : Arg == "--select"   ? &Options.Select
                        : Arg == "--drop-down" ? &Options.DropDown
                        : Arg == "--state"    ? &Options.State
                                              : nullptr;
        // An option with a value takes the next argument, and a repeated one keeps the last. An
        // option without its value, an unknown option or a second form file makes the options not
        // understood. Example: "edit a.form b.form" fails at b.form.
        if (Value != nullptr && At + 1 < Args.size())
            *Value = Args[++At];
        else if (Arg.rfind("--", 0) != 0 && Options.FormFile.empty())
            Options.FormFile = Arg;
        else
            return false;
    }
    return true;
}

// The component a picture shows selected: the one named, else the first title sort, else
// the first component of the form.
TComponent* PictureSelection(const designer::TDesigner& Designer, const String& Name) {
    TComponent* Form = Designer.Form();
    // A name that is given but not found is an error, with no fallback to the other choices.
    if (!Name.empty()) {
        if (TComponent* Named = Form->FindComponent(Name))
            return Named;
        throw Exception("The form has no component " + Name);
    }
    // Components are matched by the exact class name, and the first by index wins.
    for (int I = 0; I < Form->ComponentCount(); ++I)
        if (ClassInfoOf(Form->Components(I))->Name() == "TDBGridTitleSort")
            return Form->Components(I);
    for (int I = 0; I < Form->ComponentCount(); ++I)
        if (designer::IsFormComponent(Form->Components(I)))
            return Form->Components(I);
    // Null when no component passes either test.
    return nullptr;
}

String PointText(TPoint P) {
    return IntToStr(P.X) + " " + IntToStr(P.Y);
}

// What a test of the window reads: where things are (in the window's coordinates), what is
// selected, and whether the form is saved.
String WindowState(designer::TDesignerWindow& Window, const designer::TDesigner& Designer) {
    String State;
    designer::TPaletteBar& Palette = Window.Palette();
    const std::vector<TPaletteEntry>& Entries = Palette.PageEntries(Palette.GetActivePage());
    for (size_t I = 0; I < Entries.size(); ++I) {
        // Each entry is given by the centre of its rectangle in form coordinates. Example: a
        // rectangle from (10, 20) to (34, 44) gives "22 32".
        TRect R = Palette.EntryRect(static_cast<int>(I));
        State += "palette " + Entries[I].ComponentClass->Name() + ": " +
                 PointText(Palette.ClientToForm({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2})) +
                 "\n";
    }
    // The position of the surface's origin, through the surface's own coordinate mapping.
    State += "form: " +
             PointText(Window.Surface().ClientToForm(designer::TFormSurface::ToSurface({0, 0}))) +
             "\n";
    designer::TInspector& Inspector = Window.Inspector();
    // Only the rows scrolled into view are listed, and never past the last row.
    for (int I = Inspector.GetTopRow();
         I < Inspector.GetTopRow() + Inspector.RowsShown() &&
         I < static_cast<int>(Inspector.Rows().size());
         ++I) {
        const designer::TInspectorRow& Row = Inspector.Rows()[static_cast<size_t>(I)];
        // Rows with a non-empty Member are left out.
        if (!Row.Member.empty())
            continue;
        TRect R = Inspector.RowRect(I);
        State += "row " + Row.Property + ": " +
                 PointText(Inspector.ClientToForm({R.Right * 3 / 4, (R.Top + R.Bottom) / 2})) +
                 " = " + Row.Value + "\n";
    }
    String Selected;
    for (TComponent* Component : Designer.Selection())
        Selected += (Selected.empty() ? "" : " ") + Component->GetName();
    State += "selected: " + Selected + "\n";
    State += String("modified: ") + (Designer.Document().Modified() ? "yes" : "no") + "\n";
    return State;
}

// Writes Text to Path whole: readers never see half a state.
void WriteStateFile(const String& Path, const String& Text) {
    {
        // The text is written beside the file and then renamed over it, so a reader sees the old
        // state or the new one whole.
        std::ofstream Out(Path + ".part", std::ios::binary | std::ios::trunc);
        Out << Text;
    }
    std::rename((Path + ".part").c_str(), Path.c_str());
}

int Edit(TDesignHost& Host, const TEditOptions& Options) {
    // Palette entries and editors are registered before the designer and its window are made.
    designer::RegisterPlatformPalette();
    designer::RegisterDesignerEditors();
    designer::TDesigner Designer(Host);
    // The form file is opened before the window exists. If opening fails, main reports the
    // Exception and returns 1.
    if (!Options.FormFile.empty())
        Designer.Document().Open(Options.FormFile);
    // The offscreen platform is chosen before the application is initialized, so the window is
    // painted without being shown.
    if (!Options.Screenshot.empty())
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application()->Initialize();
    std::unique_ptr<designer::TDesignerWindow> Window =
        std::make_unique<designer::TDesignerWindow>(nullptr, Designer);
    Window->OnShowForm = [](TCustomForm& Form) { Application()->ShowForm(Form); };
    Window->FitToForm(1270, 1000);
    if (Options.Screenshot.empty()) {
        Application()->SetMainForm(Window.get());
        if (!Options.State.empty())
            Application()->OnIdle = [&, Written = String()](TObject*) mutable {
                String State = WindowState(*Window, Designer);
                if (State != Written)
                    WriteStateFile(Options.State, Written = State);
            };
        Application()->Run();
        // The handler is cleared after Run, since it refers to this function's locals.
        Application()->OnIdle = nullptr;
        return 0;
    }
    // For a screenshot, the steps run in order: the component is selected, the window is updated,
    // the list is opened if asked for, and the window is painted.
    Designer.Select(PictureSelection(Designer, Options.Select));
    Window->Changed();
    if (!Options.DropDown.empty()) {
        designer::TInspector& Inspector = Window->Inspector();
        // A negative row means the selection has no such property.
        int Row = Inspector.RowIndex(Options.DropDown);
        if (Row < 0)
            throw Exception("The selection has no property " + Options.DropDown);
        Inspector.EditRow(Row);
        // The list is opened only when editing the row made the list editor visible.
        if (Inspector.ListEditor().GetVisible())
            TInput(*Window).OpenList(Inspector.ListEditor());
    }
    SavePicture(PaintFormToImage(*Window), Options.Screenshot);
    return 0;
}

// A command's name and the number of its arguments.
struct TCommand {
    const char* Name;
    size_t Arguments;
};

// Each command here takes an exact number of arguments. "edit" is not listed because its number
// varies.
const TCommand Commands[] = {{"palette", 0}, {"values", 2}, {"bitmap", 2}, {"check", 1}};

bool IsCommand(const std::vector<String>& Command) {
    // "edit" with any arguments passes here. Its options are checked by ReadEditOptions.
    if (!Command.empty() && Command[0] == "edit")
        return true;
    return !Command.empty() &&
           std::any_of(std::begin(Commands), std::end(Commands), [&](const TCommand& C) {
               return Command[0] == C.Name && Command.size() == C.Arguments + 1;
           });
}

// What the options before the command ask for.
struct TOptions {
    bool Help = false;
    bool Version = false;
    std::map<String, String> Aliases;  // the SQLite file of each name, by the name in upper case
    std::vector<String> Command;
};

// Reads the options; false when they are not understood.
bool ReadOptions(const std::vector<String>& Args, TOptions& Options) {
    size_t At = 0;
    // Options end at the first argument that does not start with "--". That argument and all after
    // it form the command.
    for (; At < Args.size() && Args[At].rfind("--", 0) == 0; ++At) {
        const String& Option = Args[At];
        if (Option == "--help") {
            Options.Help = true;
        } else if (Option == "--version") {
            Options.Version = true;
        } else if (Option == "--package-dir" && At + 1 < Args.size()) {
            // Each package directory is added as soon as it is read, before any package is
            // installed.
            AddPackageDirectory(Args[++At]);
        } else if (Option == "--alias" && At + 1 < Args.size()) {
            const String& Alias = Args[++At];
            size_t Equals = Alias.find('=');
            // Both the name and the path must be non-empty, so "=a.db", "demo=" and "demo" are all
            // rejected.
            if (Equals == String::npos || Equals == 0 || Equals + 1 == Alias.size())
                return false;
            Options.Aliases[UpperCase(Alias.substr(0, Equals))] = Alias.substr(Equals + 1);
        } else {
            return false;
        }
    }
    // Example: "--alias demo=a.db check f.form" gives the alias DEMO for a.db and the command
    // {check, f.form}.
    Options.Command.assign(Args.begin() + static_cast<long>(At), Args.end());
    return true;
}

// Registers the aliases of the options, and DEMO for the sample database of the runtime
// package unless the options name it.
void RegisterAliases(const TDesignHost& Host, const TOptions& Options) {
    // The aliases from the options are registered first.
    for (const auto& [Name, Path] : Options.Aliases)
        RegisterAlias(Name, deSQLite, Path);
    // Names were stored in upper case, so "--alias demo=..." also keeps the sample path from being
    // registered.
    if (Options.Aliases.count(SampleAlias) != 0)
        return;
    // The first installed package that exports the symbol gives the sample path. Without one, DEMO
    // stays unregistered.
    for (TModule Module : Host.Packages())
        if (auto* SamplePath = reinterpret_cast<const char* (*)()>(
                FindPackageSymbol(Module, "VarnSampleDatabasePath"))) {
            RegisterAlias(SampleAlias, deSQLite, SamplePath());
            return;
        }
}

int Run(const std::vector<String>& Args) {
    TOptions Options;
    bool Understood = ReadOptions(Args, Options);
    // Help and version are honoured only when all options were understood, and help wins when both
    // are given.
    if (Understood && Options.Help) {
        std::cout << Usage;
        return 0;
    }
    if (Understood && Options.Version) {
        std::cout << "varn-designer " VARN_VERSION "\n";
        return 0;
    }
    const std::vector<String>& Command = Options.Command;
    TEditOptions EditOptions;
    // Command[0] is read only after IsCommand has found the command non-empty.
    if (!Understood || !IsCommand(Command) ||
        (Command[0] == "edit" && !ReadEditOptions(Command, EditOptions))) {
        std::cerr << Usage;
        return 2;
    }
    TDesignHost Host;
    // The packages are installed before the aliases, since RegisterAliases looks up the sample
    // path in them.
    Host.InstallPackage("varnrt");
    Host.InstallPackage("varndt");
    RegisterAliases(Host, Options);
    if (Command[0] == "palette")
        ShowPalette(Host);
    else if (Command[0] == "values")
        ShowValues(Host, Command[1], Command[2]);
    else if (Command[0] == "bitmap")
        WriteBitmap(Host, Command[1], Command[2]);
    else if (Command[0] == "edit")
        return Edit(Host, EditOptions);
    else
        CheckForm(Host, Command[1]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // argv[0], the program's own path, is left out.
        return Run(std::vector<String>(argv + 1, argv + argc));
    } catch (const Exception& E) {
        std::cerr << "varn-designer: " << E.Message() << "\n";
        return 1;
    }
}
