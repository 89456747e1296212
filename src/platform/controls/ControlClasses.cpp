// The published properties of the controls, registered parent before child when the
// library is loaded.
#include "platform/controls/Buttons.h"
#include "platform/controls/DBGrids.h"
#include "platform/controls/Grids.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/TypInfo.h"

namespace platform {

namespace {

void RegisterControlClasses() {
    RegisterCoreClasses();

    TClassBuilder<TControl>("TControl", "TComponent", false)
        .Property("Left", IntegerType(), &TControl::GetLeft, &TControl::SetLeft)
        .Property("Top", IntegerType(), &TControl::GetTop, &TControl::SetTop)
        .Property("Width", IntegerType(), &TControl::GetWidth, &TControl::SetWidth)
        .Property("Height", IntegerType(), &TControl::GetHeight, &TControl::SetHeight)
        .Property("Visible", BooleanType(), &TControl::GetVisible, &TControl::SetVisible)
        .Property("Enabled", BooleanType(), &TControl::GetEnabled, &TControl::SetEnabled)
        .Property("Color", IntegerType("TColor"), &TControl::GetColor, &TControl::SetColor)
        .Property("ParentFont", BooleanType(), &TControl::GetParentFont, &TControl::SetParentFont);
    TClassBuilder<TWinControl>("TWinControl", "TControl", false);
    TClassBuilder<TCustomForm>("TCustomForm", "TWinControl", false)
        .Property("Caption", StringType(), &TCustomForm::GetText, &TCustomForm::SetText);
    TClassBuilder<TForm>("TForm", "TCustomForm");

    TClassBuilder<TCustomEdit>("TCustomEdit", "TWinControl", false)
        .Property("Text", StringType(), &TCustomEdit::GetText, &TCustomEdit::SetText);
    TClassBuilder<TEdit>("TEdit", "TCustomEdit");
    TClassBuilder<TCustomComboBox>("TCustomComboBox", "TWinControl", false)
        .Property("DropDownCount", IntegerType(), &TCustomComboBox::GetDropDownCount,
                  &TCustomComboBox::SetDropDownCount)
        .Property("Items", StringsType(), &TCustomComboBox::GetItems, nullptr)
        .Property("Text", StringType(), &TCustomComboBox::GetText, &TCustomComboBox::SetText);
    TClassBuilder<TComboBox>("TComboBox", "TCustomComboBox");
    TClassBuilder<TSpeedButton>("TSpeedButton", "TControl");

    TClassBuilder<TCustomGrid>("TCustomGrid", "TWinControl", false)
        .Property("ColCount", IntegerType(), &TCustomGrid::GetColCount, &TCustomGrid::SetColCount)
        .Property("RowCount", IntegerType(), &TCustomGrid::GetRowCount, &TCustomGrid::SetRowCount)
        .Property("FixedCols", IntegerType(), &TCustomGrid::GetFixedCols, &TCustomGrid::SetFixedCols)
        .Property("FixedRows", IntegerType(), &TCustomGrid::GetFixedRows, &TCustomGrid::SetFixedRows)
        .Property("DefaultColWidth", IntegerType(), &TCustomGrid::GetDefaultColWidth,
                  &TCustomGrid::SetDefaultColWidth)
        .Property("DefaultRowHeight", IntegerType(), &TCustomGrid::GetDefaultRowHeight,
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
    TClassBuilder<TCustomDBGrid>("TCustomDBGrid", "TCustomGrid", false)
        .Property("DataSource", ClassType("TDataSource"), &TCustomDBGrid::GetDataSource,
                  &TCustomDBGrid::SetDataSource);
    TClassBuilder<TDBGrid>("TDBGrid", "TCustomDBGrid");

}

const bool ControlClassesRegistered = (RegisterControlClasses(), true);
}  // namespace

}  // namespace platform
