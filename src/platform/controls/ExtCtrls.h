// Panels that group controls, and the status bar at the foot of a form.
#pragma once

#include <memory>

#include "platform/controls/Controls.h"

namespace platform {

enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised };

// A container with a face, a bevel and a caption in its middle; its children are drawn
// within it and aligned inside the bevel.
class TPanel : public TWinControl {
  public:
    explicit TPanel(TComponent* AOwner);

    String GetCaption() const { return GetText(); }
    void SetCaption(const String& Value);
    TBevelCut GetBevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);

    TRect AlignRect() const override;
    // The face in the panel's colour, the bevel, the caption centred.
    void Paint(TCanvas& Canvas) override;

  private:
    TBevelCut FBevelOuter = bvRaised;
};

class TStatusBar;

// One panel of a status bar: its text and its width in pixels (the last panel takes what
// remains of the bar).
class TStatusPanel : public TCollectionItem {
  public:
    explicit TStatusPanel(TCollection* Collection);

    const String& GetText() const { return FText; }
    void SetText(const String& Value);
    int GetWidth() const { return FWidth; }
    void SetWidth(int Value);

  private:
    String FText;
    int FWidth = 50;
};

// The panels of a status bar; a change repaints the bar.
class TStatusPanels : public TCollection {
  public:
    explicit TStatusPanels(TStatusBar& StatusBar);
    TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
    // REQUIRES: 0 <= Index < Count().
    TStatusPanel* Items(int Index) const {
        return static_cast<TStatusPanel*>(TCollection::Items(Index));
    }

  protected:
    void Update(TCollectionItem* Item) override;

  private:
    TStatusBar& FStatusBar;
};

// A bar of sunken panels of text, at the foot of its parent (Align is alBottom at first).
// With SimplePanel it shows one panel of SimpleText instead of its Panels. Text that does
// not fit its panel is cut with an ellipsis.
class TStatusBar : public TWinControl {
  public:
    explicit TStatusBar(TComponent* AOwner);
    ~TStatusBar() override;

    TStatusPanels* GetPanels() const { return FPanels.get(); }
    bool GetSimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool Value);
    const String& GetSimpleText() const { return FSimpleText; }
    void SetSimpleText(const String& Value);

    // The rectangles of the panels shown, in client coordinates: one for SimplePanel, else
    // one per panel, side by side, the last one reaching the right edge.
    std::vector<TRect> PanelRects() const;
    void Paint(TCanvas& Canvas) override;

  private:
    std::unique_ptr<TStatusPanels> FPanels;
    bool FSimplePanel = false;
    String FSimpleText;
};

// Text cut to its longest start that, followed by "...", is at most Width wide in the
// canvas's font (whole characters only); the text itself when it fits.
String EllipsisText(TCanvas& Canvas, const String& Text, int Width);

}  // namespace platform
