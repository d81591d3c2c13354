// Searches, the sort order and text pieces of the windows' grids.
//
// The windows count grid rows with the header as row 0 and data from row 1;
// a toolkit grid keeps its header apart and counts data from 0. The two
// conversions below are the one place where that difference is made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

inline constexpr int kGridHeaderRow = 0;
constexpr int ToToolkitRow(int windowRow)
{
    return windowRow - 1;
}
constexpr int ToWindowRow(int toolkitRow)
{
    return toolkitRow + 1;
}

// The text of one column's cell in a window row (1 to rowCount - 1).
using GridColumnText = std::function<std::string(int windowRow)>;

// The first data row whose text equals text exactly, or -1; the header is
// never searched, and a grid of fewer than 2 rows has no data.
int FindRowByText(int rowCount, const GridColumnText& column, std::string_view text);
// The first data row whose text, read as atoi reads it, equals value, or -1.
int FindRowByValue(int rowCount, const GridColumnText& column, std::uint32_t value);

struct GridCell {
    std::string text;
    bool numeric = false; // the grid's numeric cell kind
};
// The sort comparison: 0 when either cell is missing; two numeric cells by
// their values (-1, 0, 1); else their texts without regard to case.
int CompareCells(const GridCell* a, const GridCell* b);

// Piece n (from 0) of text cut at separator; empty when there is no such piece.
std::string GetTextLine(std::string_view text, int n, char separator);
