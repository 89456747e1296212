// The document of the designer: one form, read from and written to its form file, with the
// history of its changes for undo and redo. The form's state is its stored text: every
// change is recorded as the text that would be saved after it.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "FormText.h"
#include "platform/design/DesignHost.h"

namespace designer {

using platform::TComponent;
using platform::TDesignHost;

class TFormDocument {
  public:
    // REQUIRES: Host outlives the document; its form is the document's from now on.
    explicit TFormDocument(TDesignHost& Host);
    TFormDocument(const TFormDocument&) = delete;
    TFormDocument& operator=(const TFormDocument&) = delete;

    // A new, empty form named Form1, without a file.
    void New();
    // Reads the form file Path; when it cannot be read, fails with an Exception naming the
    // file and the line ("customers.form: Line 3: ...") and the document stays as it was.
    void Open(const String& Path);
    // Writes the form to its file, or to Path (which becomes its file); fails with an
    // Exception naming the file when it cannot be written, and the form stays unsaved.
    void Save();
    void SaveAs(const String& Path);
    const String& FileName() const { return FFileName; }
    // The form differs from what its file holds (or, without a file, from the new form).
    bool Modified() const { return Text() != FSavedText; }

    // The text that Save writes.
    const String& Text() const { return FHistory[FAt].Stored; }
    // The form being designed. It is made anew by Open, New, Undo and Redo: keep names,
    // not pointers, across them.
    TComponent* Form() const { return FHost.GetForm(); }

    // Runs Edit on the form and records the state it leaves as one step of the history
    // (nothing when the state is the same). When Edit fails, the form is put back as it was
    // and the error passes on.
    void Change(const std::function<void()>& Edit);
    bool CanUndo() const { return FAt > 0; }
    bool CanRedo() const { return FAt + 1 < FHistory.size(); }
    // Puts the form back to the state before the last change, or forward again.
    void Undo();
    void Redo();

    // Called after the form was made anew (Open, New, Undo, Redo, a failed change).
    std::function<void()> OnFormReplaced;

  private:
    struct TState {
        String Stored;  // the text Save writes
        String Full;    // every published property, as WriteFormText writes it
    };
    // Starts a history of one state from the form just loaded from Stored.
    void Reset(const String& Stored);
    void LoadState(const TState& State);
    // Makes the state At of the history the form's. When loading it fails, the error passes
    // on and the form and the position stay as they were.
    void MoveTo(size_t At);
    const TObjectBlock& DefaultsOf(const String& ClassName);

    TDesignHost& FHost;
    String FFileName;
    String FSavedText;
    std::vector<TState> FHistory;
    size_t FAt = 0;
    std::map<String, TObjectBlock> FDefaults;
};

// The text of a file; fails with an Exception naming the file when it cannot be read.
String ReadTextFile(const String& Path);

}  // namespace designer
