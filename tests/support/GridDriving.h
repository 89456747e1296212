// What the tests and benchmarks that drive a data grid share: the point of a column's title,
// and a grid grown until it shows a number of records.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/controls/DBGrids.h"

namespace testing_support {

// The centre of the title of Grid's column that shows FieldName, as a point of the form.
// Throws std::runtime_error when no column shows it.
inline platform::TPoint TitleCentre(platform::TDBGrid& Grid, const std::string& FieldName) {
    platform::TDBGridColumns* Columns = Grid.GetColumns();
    for (int I = 0; I < Columns->Count(); ++I) {
        if (Columns->GetColumn(I)->GetFieldName() != FieldName)
            continue;
        const platform::TRect Cell = Grid.CellRect(I + 1, 0);
        return Grid.ClientToForm({(Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2});
    }
    throw std::runtime_error("No column " + FieldName);
}

// Places Grid at Left, Top, Width, as tall as Count rows and its title, and grows it two
// pixels at a time until it shows Count records of its open dataset; gives the height.
// Throws std::runtime_error when no height shows exactly Count.
inline int FitToRecords(platform::TDBGrid& Grid, int Count, int Left, int Top, int Width) {
    int Height = Grid.GetDefaultRowHeight() * (Count + 1);
    Grid.SetBounds(Left, Top, Width, Height);
    while (Grid.VisibleRecordCount() < Count) {
        Height += 2;
        Grid.SetBounds(Left, Top, Width, Height);
    }
    if (Grid.VisibleRecordCount() != Count)
        throw std::runtime_error("The grid cannot be fitted to " + std::to_string(Count) +
                                 " records");
    return Height;
}

}  // namespace testing_support
