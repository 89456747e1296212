// The published properties of the controls, registered parent before child when the
// library is loaded.
#include "platform/controls/Buttons.h"
#include "platform/controls/DBCtrls.h"
#include "platform/controls/DBGrids.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Grids.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/TypInfo.h"

namespace platform {

namespace {

// The limits of what a form may ask of a control, stated once: what a screen can use. A
// form file or the designer that asks for more is refused before the control grows.
constexpr int64_t MaxCoordinate = 32767;  // positions and sizes, in pixels
constexpr int64_t MaxGridCols = 256;      // a grid holds cells for every column and row
constexpr int64_t MaxGridRows = 10000;
constexpr int64_t MaxDropDownCount = 100;  // lines of an open list

// Positions may be negative, from -32767 to 32767.
TTypeInfo PositionType() {
    return IntegerType("Integer", -MaxCoordinate, MaxCoordinate);
}
// Shared by every width and height published here, including grid default cell sizes and status
// panel widths.
TTypeInfo SizeType() {
    return IntegerType("Integer", 0, MaxCoordinate);
}
// Every count keeps the type name "Integer" and differs from the others only in its bounds.
TTypeInfo CountType(int64_t Least, int64_t Most) {
    return IntegerType("Integer", Least, Most);
}

void RegisterControlClasses() {
    // Core classes come first so that "TComponent" already exists when TControl names it as its
    // parent. Every later entry likewise follows the class it names as its parent.
    RegisterCoreClasses();

    // The base entries here and TStatusPanel pass false as the third argument, while the leaf
    // classes leave it out.
    TClassBuilder<TControl>("TControl", "TComponent", false)
        .Property("Left", PositionType(), &TControl::GetLeft, &TControl::SetLeft)
        .Property("Top", PositionType(), &TControl::GetTop, &TControl::SetTop)
        .Property("Width", SizeType(), &TControl::GetWidth, &TControl::SetWidth)
        .Property("Height", SizeType(), &TControl::GetHeight, &TControl::SetHeight)
        .Property("Align",
                  EnumType("TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}),
                  &TControl::GetAlign, &TControl::SetAlign)
        .Property("Anchors", SetType("TAnchors", {"akLeft", "akTop", "akRight", "akBottom"}),
                  &TControl::GetAnchors, &TControl::SetAnchors)
        .Property("Visible", BooleanType(), &TControl::GetVisible, &TControl::SetVisible)
        .Property("Enabled", BooleanType(), &TControl::GetEnabled, &TControl::SetEnabled)
        .Property("Color", IntegerType("TColor"), &TControl::GetColor, &TControl::SetColor)
        .Property("ParentFont", BooleanType(), &TControl::GetParentFont, &TControl::SetParentFont);
    // Registered with no properties of its own, so that it can be named as a parent and as the
    // class of a TLabel's FocusControl.
    TClassBuilder<TWinControl>("TWinControl", "TControl", false);
    TClassBuilder<TCustomForm>("TCustomForm", "TWinControl", false)
        .Property("Caption", StringType(), &TCustomForm::GetText, &TCustomForm::SetText);
    // TForm adds nothing; it inherits Caption and the TControl properties through its parents.
    TClassBuilder<TForm>("TForm", "TCustomForm");

    TClassBuilder<TCustomEdit>("TCustomEdit", "TWinControl", false)
        .Property("Text", StringType(), &TCustomEdit::GetText, &TCustomEdit::SetText);
    TClassBuilder<TEdit>("TEdit", "TCustomEdit");
    // DropDownCount accepts 0 to 100. Items is registered with a null setter, as Panels is below.
    TClassBuilder<TCustomComboBox>("TCustomComboBox", "TWinControl", false)
        .Property("DropDownCount", CountType(0, MaxDropDownCount), &TCustomComboBox::GetDropDownCount,
                  &TCustomComboBox::SetDropDownCount)
        .Property("Items", StringsType(), &TCustomComboBox::GetItems, nullptr)
        .Property("Text", StringType(), &TCustomComboBox::GetText, &TCustomComboBox::SetText);
    TClassBuilder<TComboBox>("TComboBox", "TCustomComboBox");
    // Only the inherited TControl properties are published; the glyph is not among them.
    TClassBuilder<TSpeedButton>("TSpeedButton", "TControl");
    TClassBuilder<TLabel>("TLabel", "TControl")
        .Property("Caption", StringType(), &TLabel::GetCaption, &TLabel::SetCaption)
        .Property("AutoSize", BooleanType(), &TLabel::GetAutoSize, &TLabel::SetAutoSize)
        .Property("Alignment", EnumType("TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}),
                  &TLabel::GetAlignment, &TLabel::SetAlignment)
        .Property("FocusControl", ClassType("TWinControl"), &TLabel::GetFocusControl,
                  &TLabel::SetFocusControl);

    TClassBuilder<TPanel>("TPanel", "TWinControl")
        .Property("Caption", StringType(), &TPanel::GetCaption, &TPanel::SetCaption)
        .Property("BevelOuter", EnumType("TBevelCut", {"bvNone", "bvLowered", "bvRaised"}),
                  &TPanel::GetBevelOuter, &TPanel::SetBevelOuter);
    // A status bar's panels are items of a collection, stored item by item.
    TClassBuilder<TStatusPanel>("TStatusPanel", "", false)
        .Property("Text", StringType(), &TStatusPanel::GetText, &TStatusPanel::SetText)
        .Property("Width", SizeType(), &TStatusPanel::GetWidth, &TStatusPanel::SetWidth);
    // Panels has a null setter, and its items are stored through the TStatusPanel entry.
    TClassBuilder<TStatusBar>("TStatusBar", "TWinControl")
        .Property("Panels", CollectionType("TStatusPanels", "TStatusPanel"), &TStatusBar::GetPanels,
                  nullptr)
        .Property("SimplePanel", BooleanType(), &TStatusBar::GetSimplePanel,
                  &TStatusBar::SetSimplePanel)
        .Property("SimpleText", StringType(), &TStatusBar::GetSimpleText,
                  &TStatusBar::SetSimpleText);

    // ColCount and RowCount are at least 1. Fixed counts may reach one less than the maximum. For
    // example, 256 columns allow up to 255 fixed.
    TClassBuilder<TCustomGrid>("TCustomGrid", "TWinControl", false)
        .Property("ColCount", CountType(1, MaxGridCols), &TCustomGrid::GetColCount, &TCustomGrid::SetColCount)
        .Property("RowCount", CountType(1, MaxGridRows), &TCustomGrid::GetRowCount, &TCustomGrid::SetRowCount)
        .Property("FixedCols", CountType(0, MaxGridCols - 1), &TCustomGrid::GetFixedCols, &TCustomGrid::SetFixedCols)
        .Property("FixedRows", CountType(0, MaxGridRows - 1), &TCustomGrid::GetFixedRows, &TCustomGrid::SetFixedRows)
        .Property("DefaultColWidth", SizeType(), &TCustomGrid::GetDefaultColWidth,
                  &TCustomGrid::SetDefaultColWidth)
        .Property("DefaultRowHeight", SizeType(), &TCustomGrid::GetDefaultRowHeight,
                  &TCustomGrid::SetDefaultRowHeight)
        .Property("Options",
                  SetType("TGridOptions",
                          {"goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine",
                           "goRangeSelect", "goDrawFocusSelected", "goRowSizing", "goColSizing",
                           "goRowMoving", "goColMoving", "goEditing", "goTabs", "goRowSelect",
                           "goAlwaysShowEditor", "goThumbTracking"}),
                  &TCustomGrid::GetOptions, &TCustomGrid::SetOptions);
    TClassBuilder<TStringGrid>("TStringGrid", "TCustomGrid");
    // A data grid's columns and rows follow its dataset; the form keeps its data source.
    // Its Options are the data grid's own, in place of the cell grid's.
    TClassBuilder<TCustomDBGrid>("TCustomDBGrid", "TCustomGrid", false)
        .Property("DataSource", ClassType("TDataSource"), &TCustomDBGrid::GetDataSource,
                  &TCustomDBGrid::SetDataSource)
        .Property("Options",
                  SetType("TDBGridOptions", {"dgEditing", "dgAlwaysShowEditor", "dgTabs",
                                             "dgConfirmDelete", "dgEnterMovesDown"}),
                  &TCustomDBGrid::GetOptions, &TCustomDBGrid::SetOptions)
        .Property("ReadOnly", BooleanType(), &TCustomDBGrid::GetReadOnly,
                  &TCustomDBGrid::SetReadOnly);
    // TDBGrid adds nothing to TCustomDBGrid, including its own Options.
    TClassBuilder<TDBGrid>("TDBGrid", "TCustomDBGrid");

    // Inherits Text from TCustomEdit and adds the data link properties beside it.
    TClassBuilder<TDBEdit>("TDBEdit", "TCustomEdit")
        .Property("DataSource", ClassType("TDataSource"), &TDBEdit::GetDataSource,
                  &TDBEdit::SetDataSource)
        .Property("DataField", StringType(), &TDBEdit::GetDataField, &TDBEdit::SetDataField)
        .Property("ReadOnly", BooleanType(), &TDBEdit::GetReadOnly, &TDBEdit::SetReadOnly);
    // Derives from TControl, not TWinControl, like TSpeedButton above.
    TClassBuilder<TDBNavigator>("TDBNavigator", "TControl")
        .Property("DataSource", ClassType("TDataSource"), &TDBNavigator::GetDataSource,
                  &TDBNavigator::SetDataSource)
        .Property("VisibleButtons",
                  SetType("TNavButtonSet", {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert",
                                            "nbDelete", "nbEdit", "nbPost", "nbCancel",
                                            "nbRefresh"}),
                  &TDBNavigator::GetVisibleButtons, &TDBNavigator::SetVisibleButtons)
        .Property("ConfirmDelete", BooleanType(), &TDBNavigator::GetConfirmDelete,
                  &TDBNavigator::SetConfirmDelete);

}

// The comma expression runs the registration during static initialisation of this translation unit
// and stores true. Being in an anonymous namespace, the flag is not visible outside this file.
const bool ControlClassesRegistered = (RegisterControlClasses(), true);
}  // namespace

}  // namespace platform
