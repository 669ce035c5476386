#pragma once
// A report list view with a check box on every row and text columns. Rows are numbered from 1 in
// the order they were added; the first column is the row's own text, the others its sub-items.
// The row-click event is routed by the window's shell to the window's handler.

#include <string>

namespace controls {

class ListView {
  public:
    virtual ~ListView() = default;
    // Adds a row at the end and returns its number.
    virtual int AddRow(const std::wstring& text) = 0;
    virtual int Count() const = 0;
    virtual std::wstring Text(int row) const = 0;
    virtual void SetText(int row, const std::wstring& text) = 0;
    virtual std::wstring SubItem(int row, int column) const = 0;
    virtual void SetSubItem(int row, int column, const std::wstring& text) = 0;
    virtual bool Checked(int row) const = 0;
    virtual void SetChecked(int row, bool checked) = 0;
    // Makes `row` the one selected row.
    virtual void Select(int row) = 0;
    // The selected row, or 0 when none is.
    virtual int Selected() const = 0;
    virtual void Clear() = 0;
};

}  // namespace controls
