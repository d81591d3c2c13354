/*
 * Finds grid rows by a column's text or number, orders cells for sorting, and cuts text into
 * separated pieces. Column text comes through a callback indexed by window row, so the header row
 * is skipped.
 */
#include "gui/logic/GridCells.h"

#include <algorithm>

#include "gui/logic/FieldLook.h"

namespace {

// Scans window rows 1 to rowCount - 1 and returns the first match, or -1.
template <typename Match> int FindRow(int rowCount, const GridColumnText& column, Match match)
{
    for (int row = kGridHeaderRow + 1; row < rowCount; ++row) {
        if (match(column(row)))
            return row;
    }
    return -1;
}

// Lowers only ASCII A to Z; every other byte compares by its unsigned value.
int LowerByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

} // namespace

int FindRowByText(int rowCount, const GridColumnText& column, std::string_view text)
{
    return FindRow(rowCount, column, [&](const std::string& cell) { return cell == text; });
}

int FindRowByValue(int rowCount, const GridColumnText& column, std::uint32_t value)
{
    // atoi's value taken as unsigned, as the comparison with a u32 does.
    return FindRow(rowCount, column,
        [&](const std::string& cell) { return static_cast<std::uint32_t>(LeadingInt(cell)) == value; });
}

// Two numeric cells compare as 64-bit values. Otherwise the texts compare byte by byte and return
// the raw byte difference, not just -1 or 1; a shared prefix orders the shorter text first.
int CompareCells(const GridCell* a, const GridCell* b)
{
    if (a == nullptr || b == nullptr)
        return 0;
    if (a->numeric && b->numeric) {
        const std::int64_t x = LeadingLong(a->text);
        const std::int64_t y = LeadingLong(b->text);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const std::size_t n = std::min(a->text.size(), b->text.size());
    for (std::size_t k = 0; k < n; ++k) {
        const int d = LowerByte(a->text[k]) - LowerByte(b->text[k]);
        if (d != 0)
            return d;
    }
    return a->text.size() < b->text.size() ? -1 : (a->text.size() > b->text.size() ? 1 : 0);
}

// For example, "a,b,,c" split at ',' gives "" as piece 2, "c" as piece 3, and "" for piece 4,
// which does not exist.
std::string GetTextLine(std::string_view text, int n, char separator)
{
    if (n < 0)
        return {};
    std::size_t start = 0;
    for (int piece = 0; piece < n; ++piece) {
        const std::size_t cut = text.find(separator, start);
        if (cut == std::string_view::npos)
            return {};
        start = cut + 1;
    }
    const std::size_t end = text.find(separator, start);
    return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}
