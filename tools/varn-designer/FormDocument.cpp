// The designer's document: its form, its file and its history.
#include "FormDocument.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/design/FormFiles.h"

namespace designer {

using namespace platform;

namespace {

// Writes the whole text beside the file first, then puts it in the file's place: a write
// that fails leaves the file as it was.
void WriteTextFile(const String& Path, const String& Text) {
    // The text goes first to Path plus ".part" in the same directory, and the rename then puts it
    // in place in one step. A ".part" file left from an earlier write is emptied when it is
    // opened.
    const String Part = Path + ".part";
    {
        std::ofstream Out(Part, std::ios::binary | std::ios::trunc);
        Out.write(Text.data(), static_cast<std::streamsize>(Text.size()));
        // close runs only when the flush succeeded. A failure of either sets the stream's failbit,
        // which the check below sees.
        if (Out.flush())
            Out.close();
        if (!Out) {
            std::remove(Part.c_str());
            throw Exception("Cannot write " + Path);
        }
    }
    // When the rename fails, the partial file is removed and the form file keeps its old content.
    if (std::rename(Part.c_str(), Path.c_str()) != 0) {
        std::remove(Part.c_str());
        throw Exception("Cannot write " + Path);
    }
}

}  // namespace

String ReadTextFile(const String& Path) {
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        throw Exception("Cannot read " + Path);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

TFormDocument::TFormDocument(TDesignHost& Host) : FHost(Host) {
    New();
}

void TFormDocument::New() {
    FHost.NewForm();
    String Stored = WriteFormText(Form());
    FFileName.clear();
    // A new form has no previous stored text, so each of its properties is stored only where it
    // differs from its class's defaults. DefaultsOf keeps each class's defaults for later calls.
    Reset(StoredFormText(Stored, "", "", [this](const String& C) -> const TObjectBlock& {
        return DefaultsOf(C);
    }));
    // The saved text is taken after Reset, so Modified stays false until the first change.
    FSavedText = Text();
    if (OnFormReplaced)
        OnFormReplaced();
}

void TFormDocument::Open(const String& Path) {
    String Text = ReadTextFile(Path);
    try {
        // The form is loaded before any member changes, so a failing load leaves the file name,
        // history and saved text as they were. The error passes on with the path in front.
        FHost.LoadForm(Text);
    } catch (const EFormFileError& E) {
        throw Exception(Path + ": " + E.Message());
    }
    FFileName = Path;
    // The file's own text becomes the stored state, so saving an unchanged form writes the file
    // back byte for byte.
    Reset(Text);
    FSavedText = Text;
    if (OnFormReplaced)
        OnFormReplaced();
}

void TFormDocument::Reset(const String& Stored) {
    // FAt must point at this one state, because Text() reads FHistory[FAt].
    FHistory = {{Stored, WriteFormText(Form())}};
    FAt = 0;
}

void TFormDocument::Save() {
    if (FFileName.empty())
        throw Exception("The form has no file yet");
    SaveAs(FFileName);
}

void TFormDocument::SaveAs(const String& Path) {
    // FFileName and FSavedText change only after the write has succeeded, so a failing write
    // leaves the form unsaved.
    WriteTextFile(Path, Text());
    FFileName = Path;
    FSavedText = Text();
}

const TObjectBlock& TFormDocument::DefaultsOf(const String& ClassName) {
    auto It = FDefaults.find(ClassName);
    if (It != FDefaults.end())
        return It->second;
    TObjectBlock Defaults;
    const TClassInfo* Info = FindClassInfo(ClassName);
    // A class that cannot be created gets an empty block, so every property of an object of that
    // class counts as differing from its defaults.
    if (Info != nullptr && Info->CanCreate()) {
        TComponent Owner(nullptr);
        Owner.SetDesigning(true);
        TComponent* Fresh = Info->Create(&Owner);
        Defaults = SplitFormText(WriteFormText(Fresh));
    }
    // An empty result is kept too, so a class that cannot be created is not looked up again.
    return FDefaults[ClassName] = std::move(Defaults);
}

void TFormDocument::Change(const std::function<void()>& Edit) {
    // Before is a reference into the history. It is used only before the history is resized below.
    const TState& Before = FHistory[FAt];
    String Full;
    try {
        Edit();
        Full = WriteFormText(Form());
    } catch (...) {
        // The form is reloaded only when the failed edit removed it or changed its full text.
        // LoadState leaves FAt as it was, so the position still matches the form.
        if (Form() == nullptr || WriteFormText(Form()) != Before.Full)
            LoadState(Before);
        throw;
    }
    // An edit that leaves every property as it was adds no step, so Undo never steps over a change
    // that did nothing.
    if (Full == Before.Full)
        return;
    String Stored = StoredFormText(Full, Before.Stored, Before.Full,
                                   [this](const String& C) -> const TObjectBlock& {
                                       return DefaultsOf(C);
                                   });
    // A change made after undos drops the states beyond FAt. Example: a history of 4 with FAt 1
    // shrinks to 2, then grows to 3 with FAt 2.
    FHistory.resize(FAt + 1);
    FHistory.push_back({Stored, Full});
    ++FAt;
}

void TFormDocument::LoadState(const TState& State) {
    FHost.LoadForm(State.Stored);
    if (OnFormReplaced)
        OnFormReplaced();
}

void TFormDocument::Undo() {
    if (CanUndo())
        MoveTo(FAt - 1);
}

void TFormDocument::Redo() {
    if (CanRedo())
        MoveTo(FAt + 1);
}

void TFormDocument::MoveTo(size_t At) {
    // The position follows the form only once it is loaded: a load that fails leaves both
    // where they were, so that Save writes what the screen shows.
    FHost.LoadForm(FHistory[At].Stored);
    FAt = At;
    // Full is taken again from the form just loaded, so the next Change compares against what this
    // form writes now.
    FHistory[FAt].Full = WriteFormText(Form());
    if (OnFormReplaced)
        OnFormReplaced();
}

}  // namespace designer
