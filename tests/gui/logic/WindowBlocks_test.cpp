// The checked fields' colours and range check, and the grids' searches,
// sort order and text pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/logic/FieldLook.h"
#include "gui/logic/GridCells.h"

namespace {

// Text is read as atoi reads it: leading blanks are skipped, digits are taken up to the first
// other character, and no digits reads as 0. Empty text fails in each case here, and a range of
// -1..-1 passes any non-empty text whatever its number. Values outside the 32-bit range are
// clamped, not wrapped: 4294967297 taken modulo 2^32 would be 1 and pass 1..1023, but it is
// rejected.
TEST(CheckRange, ReadsTheTextAsAtoiDoes)
{
    const struct {
        const char* text;
        std::int32_t min;
        std::int32_t max;
        bool valid;
    } cases[] = {
        { "0", 1, 1023, false },
        { "1", 1, 1023, true },
        { "1023", 1, 1023, true },
        { "1024", 1, 1023, false },
        { "", 1, 1023, false },
        { "12ab", 1, 1023, true }, // 12
        { "abc", 1, 1023, false }, // 0
        { " 7", 1, 1023, true },
        { "-5", -10, -1, true },
        { "99999999999", 1, 999999999, false }, // beyond the i32 range, not wrapped into it
        { "4294967297", 1, 1023, false },
        { "x", -1, -1, true },
        { " ", -1, -1, true },
        { "", -1, -1, false },
        { "0", -1, 5, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckRange(c.text, c.min, c.max), c.valid) << '"' << c.text << "\" " << c.min << ".." << c.max;
}

// Both parsers clamp at their type's limits instead of overflowing. A sign followed by a space
// reads as 0, while leading tabs and newlines are skipped. The minimum is written as -2147483647 -
// 1 because 2147483648 alone does not fit in an int.
TEST(LeadingNumber, StopsAtTheRangeEnds)
{
    EXPECT_EQ(LeadingInt("2147483647"), 2147483647);
    EXPECT_EQ(LeadingInt("2147483648"), 2147483647);
    EXPECT_EQ(LeadingInt("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(LeadingInt("-99999999999"), -2147483647 - 1);
    EXPECT_EQ(LeadingInt("+12x3"), 12);
    EXPECT_EQ(LeadingInt("\t\n 0042"), 42);
    EXPECT_EQ(LeadingInt("- 1"), 0);
    EXPECT_EQ(LeadingLong("9223372036854775808"), INT64_MAX);
}

// Each case starts from a fresh field and applies its steps in order. The colour depends on the
// order of the calls, not only on the final flags: SetValid(false) followed by SetEnabled(false)
// gives ButtonFace, while the reverse order gives Invalid.
TEST(FieldLook, ColourSequences)
{
    using C = FieldColour;
    const struct {
        const char* name;
        std::vector<std::function<void(CFieldLook&)>> steps;
        C expected;
    } cases[] = {
        { "new field", {}, C::Window },
        { "read-only then enabled keeps the button face",
            { [](CFieldLook& f) { f.SetReadOnly(true); }, [](CFieldLook& f) { f.SetEnabled(true); } }, C::ButtonFace },
        { "disabled turns button face even when yellow",
            { [](CFieldLook& f) { f.SetValid(false); }, [](CFieldLook& f) { f.SetEnabled(false); } }, C::ButtonFace },
        { "enabled again, editable: window colour",
            { [](CFieldLook& f) { f.SetEnabled(false); }, [](CFieldLook& f) { f.SetEnabled(true); } }, C::Window },
        { "editable again keeps yellow",
            { [](CFieldLook& f) { f.SetReadOnly(true); }, [](CFieldLook& f) { f.SetValid(false); },
                [](CFieldLook& f) { f.SetEditable(true); } },
            C::Invalid },
        { "not editable is button face",
            { [](CFieldLook& f) { f.SetValid(false); }, [](CFieldLook& f) { f.SetEditable(false); } }, C::ButtonFace },
        { "valid while read-only is button face",
            { [](CFieldLook& f) { f.SetReadOnly(true); }, [](CFieldLook& f) { f.SetValid(true); } }, C::ButtonFace },
        { "valid while disabled is button face",
            { [](CFieldLook& f) { f.SetEnabled(false); }, [](CFieldLook& f) { f.SetValid(true); } }, C::ButtonFace },
        { "invalid even while disabled is yellow",
            { [](CFieldLook& f) { f.SetEnabled(false); }, [](CFieldLook& f) { f.SetValid(false); } }, C::Invalid },
        { "read-only off is window colour",
            { [](CFieldLook& f) { f.SetValid(false); }, [](CFieldLook& f) { f.SetReadOnly(false); } }, C::Window },
    };
    for (const auto& c : cases) {
        CFieldLook look;
        for (const auto& step : c.steps)
            step(look);
        EXPECT_EQ(look.Background(), c.expected) << c.name;
    }
    // SetEditable sets the opposite of IsReadOnly, yet the two differ in colour: after a field is
    // marked invalid, SetEditable(true) keeps Invalid, while SetReadOnly(false) gives Window.
    CFieldLook look;
    look.SetEditable(false);
    EXPECT_TRUE(look.IsReadOnly());
    look.SetEditable(true);
    EXPECT_FALSE(look.IsReadOnly());
}

// The lambda captures rows by reference, so the vector must outlive the returned function; a row
// outside the vector throws.
GridColumnText Column(const std::vector<std::string>& rows)
{
    return [&rows](int row) { return rows.at(static_cast<std::size_t>(row)); };
}

// Row 0 is the header and searches begin at row 1. A value search reads each cell as a number, so
// "0007" matches 7 and "abc" matches 0. A text search is exact and case-sensitive. A miss, a
// header-only grid or an empty grid each give -1.
TEST(GridSearch, FromTheFirstDataRowNeverTheHeader)
{
    const std::vector<std::string> rows { "7", "0007", "12", "7", "abc" };
    const int n = static_cast<int>(rows.size());
    EXPECT_EQ(FindRowByValue(n, Column(rows), 7), 1);
    EXPECT_EQ(FindRowByValue(n, Column(rows), 12), 2);
    EXPECT_EQ(FindRowByValue(n, Column(rows), 0), 4) << "abc reads as 0";
    EXPECT_EQ(FindRowByValue(n, Column(rows), 5), -1);
    EXPECT_EQ(FindRowByText(n, Column(rows), "7"), 3) << "the header holds 7 too";
    EXPECT_EQ(FindRowByText(n, Column(rows), "ABC"), -1) << "texts match exactly";
    EXPECT_EQ(FindRowByText(n, Column(rows), "abc"), 4);

    const std::vector<std::string> headerOnly { "7" };
    EXPECT_EQ(FindRowByText(1, Column(headerOnly), "7"), -1);
    EXPECT_EQ(FindRowByValue(1, Column(headerOnly), 7), -1);
    EXPECT_EQ(FindRowByValue(0, Column(headerOnly), 7), -1);

    // Window row 1, the first data row, is toolkit row 0, and ToWindowRow undoes ToToolkitRow.
    EXPECT_EQ(ToToolkitRow(1), 0);
    EXPECT_EQ(ToWindowRow(ToToolkitRow(5)), 5);
}

// Only the sign of CompareCells is checked, so its result is reduced to -1, 0 or 1.
int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Two numeric cells compare by value, so "9" comes before "10" and "0007" equals "7". If either
// cell is text, both compare as text without case, so "9" comes after "10" and a prefix comes
// first. A null on either side gives 0.
TEST(GridSort, NumericByValueTextWithoutCase)
{
    const struct {
        GridCell a;
        GridCell b;
        int sign;
    } cases[] = {
        { { "9", true }, { "10", true }, -1 },
        { { "10", true }, { "9", true }, 1 },
        { { "0007", true }, { "7", true }, 0 },
        { { "-3", true }, { "2", true }, -1 },
        { { "9", false }, { "10", true }, 1 }, // one text cell: compared as texts
        { { "abc", false }, { "ABD", false }, -1 },
        { { "ABC", false }, { "abc", false }, 0 },
        { { "ab", false }, { "abc", false }, -1 },
        { { "b", false }, { "A", false }, 1 },
        { { "", false }, { "", false }, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sign(CompareCells(&c.a, &c.b)), c.sign) << c.a.text << " vs " << c.b.text;
    const GridCell cell { "1", true };
    EXPECT_EQ(CompareCells(nullptr, &cell), 0);
    EXPECT_EQ(CompareCells(&cell, nullptr), 0);
}

// Pieces are counted from 0 between separators. Adjacent separators give an empty piece, and a
// negative index or one past the last piece gives empty text.
TEST(TextLine, PiecesAtTheSeparator)
{
    const struct {
        const char* text;
        int n;
        const char* piece;
    } cases[] = {
        { "a|b|c", 0, "a" },
        { "a|b|c", 1, "b" },
        { "a|b|c", 2, "c" },
        { "a|b|c", 3, "" },
        { "a|b|c", -1, "" },
        { "abc", 0, "abc" },
        { "abc", 1, "" },
        { "a||c", 1, "" },
        { "a||c", 2, "c" },
        { "|", 1, "" },
        { "", 0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTextLine(c.text, c.n, '|'), c.piece) << c.text << " piece " << c.n;
}

} // namespace
