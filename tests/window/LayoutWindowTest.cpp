// Forms that lay themselves out on screen: a window's new size reaches the aligned and
// anchored controls, labels and status bars paint what they say, Alt with a label's
// accelerator focuses its control, and MessageDlg shows a real modal box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/Canvas.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Grids.h"
#include "platform/controls/StdCtrls.h"
#include "platform/window/Application.h"
#include "platform/window/Pictures.h"

using namespace platform;

namespace {

class LayoutWindowTest : public ::testing::Test {
  protected:
    // Qt reads QT_QPA_PLATFORM when its application starts, so it is set before Initialize. The
    // panel takes the top 64 pixels and the grid, aligned to the client, takes whatever the panel
    // and the status bar leave.
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        App.Initialize();
        Form = App.CreateForm<TForm>();
        Form->SetBounds(0, 0, 480, 300);
        Fields = new TPanel(Form);
        Fields->SetParent(Form);
        Fields->SetAlign(alTop);
        Fields->SetHeight(64);
        NameEdit = AddField("&Name:", 8);
        CityEdit = AddField("&City:", 34);
        Bar = new TStatusBar(Form);
        Bar->SetParent(Form);
        // The first panel is 110 wide; the second's text is too long for the bar, so it must be
        // cut.
        TStatusPanel* Count = Bar->GetPanels()->Add();
        Count->SetText("12 customers");
        Count->SetWidth(110);
        Bar->GetPanels()->Add()->SetText(
            "Sorted by City, then by Name, then by the customer number and the credit limit");
        Grid = new TStringGrid(Form);
        Grid->SetParent(Form);
        Grid->SetAlign(alClient);
        for (int Col = 1; Col < Grid->GetColCount(); ++Col)
            Grid->SetCells(Col, 0, "Column " + std::to_string(Col));
    }

    // A labelled edit in the panel at Top, stretching with the panel.
    TEdit* AddField(const String& Caption, int Top) {
        auto* Edit = new TEdit(Form);
        Edit->SetParent(Fields);
        Edit->SetBounds(70, Top, 400, 22);
        Edit->SetAnchors({akLeft, akTop, akRight});
        auto* Label = new TLabel(Form);
        Label->SetParent(Fields);
        Label->SetBounds(8, Top + 4, 50, 14);
        Label->SetCaption(Caption);
        // Alt with the caption's letter after & moves the focus to this edit.
        Label->SetFocusControl(Edit);
        Labels.push_back(Label);
        return Edit;
    }

    // The form as its window shows it; with VARN_PAINT_PICTURES set to a folder, also
    // written there as Name.png for a person to look at.
    QImage Picture(const std::string& Name) {
        QImage Image = PaintFormToImage(*Form);
        if (const char* Folder = std::getenv("VARN_PAINT_PICTURES"))
            SavePicture(Image, std::string(Folder) + "/" + Name + ".png");
        return Image;
    }
    // Counts the pixels of R, right and bottom edges excluded, whose gray is below 100; text
    // pixels count, and the tests want more than 20.
    static int DarkIn(const QImage& Image, const TRect& R) {
        int Count = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                if (qGray(Image.pixel(X, Y)) < 100)
                    ++Count;
        return Count;
    }
    // The picture is the whole form, so a rectangle in a control's client coordinates is moved to
    // form coordinates first.
    static TRect FormRect(const TControl& Control, const TRect& R) {
        TPoint TopLeft = Control.ClientToForm({R.Left, R.Top});
        return {TopLeft.X, TopLeft.Y, TopLeft.X + R.Width(), TopLeft.Y + R.Height()};
    }

    TApplication App{nullptr};
    TForm* Form = nullptr;
    TPanel* Fields = nullptr;
    TEdit* NameEdit = nullptr;
    TEdit* CityEdit = nullptr;
    std::vector<TLabel*> Labels;
    TStatusBar* Bar = nullptr;
    TStringGrid* Grid = nullptr;
};

}  // namespace

TEST_F(LayoutWindowTest, ResizingTheWindowLaysTheFormOutAgain) {
    App.ShowForm(*Form);
    QWindow* Window = App.WindowOf(*Form);
    for (auto [Width, Height] : {std::pair{720, 420}, std::pair{400, 260}}) {
        SCOPED_TRACE(std::to_string(Width) + " x " + std::to_string(Height));
        Window->resize(Width, Height);
        App.ProcessMessages();
        // The bar is at the bottom and 19 high, although no Align is set for it here.
        EXPECT_EQ(Fields->BoundsRect(), (TRect{0, 0, Width, 64}));
        EXPECT_EQ(Bar->BoundsRect(), (TRect{0, Height - 19, Width, Height}));
        EXPECT_EQ(Grid->BoundsRect(), (TRect{0, 64, Width, Height - 19}));
        // The edits keep their distance of 10 pixels to the panel's right edge.
        EXPECT_EQ(NameEdit->BoundsRect().Right, Width - 10);
    }
}

TEST_F(LayoutWindowTest, LabelsAndTheStatusBarPaintWhatTheySayAtEverySize) {
    for (auto [Width, Height] : {std::pair{480, 300}, std::pair{720, 420}}) {
        SCOPED_TRACE(std::to_string(Width) + " x " + std::to_string(Height));
        // The form is resized without a window; Picture paints it at the new bounds.
        Form->SetBounds(0, 0, Width, Height);
        QImage Image = Picture("layout-" + std::to_string(Width) + "x" + std::to_string(Height));
        // Each label writes its caption.
        for (TLabel* Label : Labels) {
            TRect Text = FormRect(*Label, Label->ClientRect());
            EXPECT_GT(DarkIn(Image, Text), 20);
        }
        // The status bar's text panels: the first one's text whole, the second's cut with an
        // ellipsis before the bar's right edge.
        std::vector<TRect> Panels = Bar->PanelRects();
        ASSERT_EQ(Panels.size(), 2u);
        EXPECT_GT(DarkIn(Image, FormRect(*Bar, Panels[0])), 20);
        TRect Second = FormRect(*Bar, Panels[1]);
        EXPECT_GT(DarkIn(Image, Second), 20);
        // Its last three pixels hold no text, so the ellipsis ends before the edge.
        EXPECT_EQ(DarkIn(Image, {Second.Right - 3, Second.Top, Second.Right, Second.Bottom}), 0);
        // The grid fills what the panel and the bar leave.
        EXPECT_EQ(Grid->BoundsRect(), (TRect{0, 64, Width, Height - 19}));
    }
}

TEST_F(LayoutWindowTest, TextThatDoesNotFitIsCutBeforeAnEllipsis) {
    PaintToImage(10, 10, [](TCanvas& Canvas) {
        const String Text = "Sorted by City";
        int Whole = Canvas.TextWidth(Text);
        // Text exactly as wide as the room is kept whole.
        EXPECT_EQ(EllipsisText(Canvas, Text, Whole), Text);
        // With one pixel less, the result keeps a start of the text, adds "...", and fits in the
        // room.
        String Cut = EllipsisText(Canvas, Text, Whole - 1);
        EXPECT_EQ(Cut.substr(Cut.size() - 3), "...");
        EXPECT_EQ(Text.compare(0, Cut.size() - 3, Cut, 0, Cut.size() - 3), 0);
        EXPECT_LE(Canvas.TextWidth(Cut), Whole - 1);
        // When nothing fits, only the ellipsis is left.
        EXPECT_EQ(EllipsisText(Canvas, Text, 0), "...");
    });
}

TEST_F(LayoutWindowTest, AltAndALabelsLetterInTheWindowFocusesItsControl) {
    App.ShowForm(*Form);
    QWindow* Window = App.WindowOf(*Form);
    NameEdit->SetFocus();
    // Alt+C matches the & in "&City:".
    for (QEvent::Type Type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent Event(Type, Qt::Key_C, Qt::AltModifier, "c");
        QCoreApplication::sendEvent(Window, &Event);
    }
    EXPECT_TRUE(CityEdit->Focused());
    // The accelerator only moves the focus; its letter is not typed into either edit.
    EXPECT_EQ(CityEdit->GetText(), "");
    EXPECT_EQ(NameEdit->GetText(), "");
}

TEST_F(LayoutWindowTest, AnAutoSizedLabelIsAsWideAsItsTextOnScreen) {
    TLabel* Label = Labels[0];
    PaintToImage(10, 10, [&](TCanvas& Canvas) {
        Canvas.Font.Assign(Label->GetFont());
        // The width is that of "Name:": the & is not drawn, so it adds no width.
        EXPECT_EQ(Label->GetWidth(), Canvas.TextWidth("Name:"));
    });
}

TEST_F(LayoutWindowTest, MessageDlgShowsAModalBoxAndGivesTheButtonsResult) {
    QString Title, Text;
    QStringList Buttons;
    QTimer Answer;
    // MessageDlg runs a modal loop, in which this timer keeps firing until the box shows up.
    QObject::connect(&Answer, &QTimer::timeout, [&] {
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (Box == nullptr)
            return;
        Title = Box->windowTitle();
        Text = Box->text();
        for (QAbstractButton* Button : Box->buttons())
            Buttons << Button->text().remove('&');
        Box->button(QMessageBox::No)->click();
    });
    Answer.start(10);
    TModalResult Result = MessageDlg("Delete the record?", mtConfirmation, mbYesNoCancel, 0);
    Answer.stop();
    EXPECT_EQ(Result, mrNo);
    EXPECT_EQ(Title, "Confirm");
    EXPECT_EQ(Text, "Delete the record?");
    // Sorted because the order of the buttons depends on the platform's style.
    Buttons.sort();
    EXPECT_EQ(Buttons, (QStringList{"Cancel", "No", "Yes"}));
}
