// The window building blocks on an X server of the test's own, driven the
// way a user drives them (real keys and clicks through the server): the
// register grid's Enter and Delete, pages that Enter and Escape leave open,
// sorting by a header click, check cells, the stretched last column, cell
// tips and the anchored layout.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "gui/wx/AnchorSizer.h"
#include "gui/wx/CustomGrid.h"
#include "gui/wx/CustomTab.h"
#include "gui/wx/GridCtrlNusk.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/WindowLook.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/ScreenGrab.h"
#include "tests/support/WorkingFolder.h"

extern "C" const GuiPluginEntries* KorvaldenGuiEntries();

namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 20s;

// A page with a register grid that counts what the grid asks of it.
class CCountingPage : public wxPanel, public CGridPage {
public:
    explicit CCountingPage(wxWindow* parent)
        : wxPanel(parent)
    {
    }
    void OnChange() override { ++changes; }
    void OnDelete() override { ++deletes; }
    std::atomic<int> changes { 0 };
    std::atomic<int> deletes { 0 };
};

// A dialog with a default button (OK) and an escape button, as the
// windows have them; it counts its button presses.
class CTestDialog : public wxDialog {
public:
    explicit CTestDialog(const wxString& title)
        : wxDialog(nullptr, wxID_ANY, title, wxPoint(40, 40), wxSize(460, 320))
    {
        ok = new wxButton(this, wxID_OK, "OK");
        ok->SetDefault();
        SetAffirmativeId(wxID_OK);
        SetEscapeId(wxID_CANCEL);
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { ++presses; }, wxID_OK);
    }
    wxButton* ok = nullptr;
    std::atomic<int> presses { 0 };
};

class Blocks : public testing::Test {
protected:
    void SetUp() override
    {
        g_library.gui.SetPluginEntriesForTest(&KorvaldenGuiEntries);
        ASSERT_TRUE(ProcessXvfb().Running()) << "Xvfb did not start";
        setenv("DISPLAY", ProcessXvfb().Display().c_str(), 1);
        ASSERT_TRUE(folder.Enter("korvalden-blocks"));
        GuiRanInThisProcess() = true;
        ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
        ASSERT_TRUE(WindowComesUp(kConfigurationWindowId));
    }
    void TearDown() override
    {
        if (dialog != nullptr)
            RunOnGui([this] { dialog->Destroy(); });
        KorvaldenApiShutdown();
        EXPECT_TRUE(folder.Leave());
    }

    // Shows the dialog and waits until the server shows it.
    void ShowDialog()
    {
        ASSERT_TRUE(RunOnGui([this] {
            dialog->Show();
            dialog->Raise();
        }));
        ASSERT_TRUE(Eventually([this] { return ServerShowsWindow(title); }, kWait));
        // Laid out and drawn before the pointer goes to it.
        ASSERT_TRUE(RunOnGui([this] {
            dialog->Layout();
            dialog->Update();
        }));
    }

    // A real click at a point of the window's client area.
    static void Click(wxWindow* window, const wxPoint& point)
    {
        RunOnGui([window, point] {
            wxUIActionSimulator input;
            input.MouseMove(window->ClientToScreen(point));
            input.MouseClick();
        });
    }
    static void Key(int key, int modifiers = wxMOD_NONE)
    {
        RunOnGui([key, modifiers] { wxUIActionSimulator().Char(key, modifiers); });
    }
    // Gives the window the keyboard: the pointer over it and a click, as a
    // user would, then the toolkit's focus.
    static void FocusByClick(wxWindow* window, const wxPoint& point)
    {
        Click(window, point);
        RunOnGui([window] { window->SetFocus(); });
    }

    CWorkingFolder folder;
    CTestDialog* dialog = nullptr;
    std::string title;
};

// A grid of rows x 2 columns with header texts; the first column's texts.
void Fill(CGridCtrlNusk* grid, const std::vector<const char*>& first, const std::vector<const char*>& second = {})
{
    grid->AppendCols(2);
    grid->AppendRows(static_cast<int>(first.size()));
    grid->SetColLabelValue(0, "Number");
    grid->SetColLabelValue(1, "Name");
    for (std::size_t r = 0; r < first.size(); ++r) {
        grid->SetCellValue(static_cast<int>(r), 0, first[r]);
        if (r < second.size())
            grid->SetCellValue(static_cast<int>(r), 1, second[r]);
    }
    grid->SetColSize(0, 120);
    grid->SetColSize(1, 160);
}

std::vector<std::string> Column(CGridCtrlNusk* grid, int col)
{
    std::vector<std::string> texts;
    for (int r = 0; r < grid->GetNumberRows(); ++r)
        texts.emplace_back(grid->GetCellValue(r, col).utf8_str());
    return texts;
}

TEST_F(Blocks, EnterInARegisterGridAsksThePageOnceAndPressesNoDefaultButton)
{
    title = "Register grid";
    CCountingPage* page = nullptr;
    CCustomGrid* grid = nullptr;
    wxTextCtrl* text = nullptr;
    ASSERT_TRUE(RunOnGui([&] {
        dialog = new CTestDialog(title);
        page = new CCountingPage(dialog);
        grid = new CCustomGrid(page, wxID_ANY, wxPoint(0, 0), wxSize(400, 150));
        Fill(grid, { "1", "2", "3" });
        text = new wxTextCtrl(dialog, wxID_ANY, "", wxPoint(10, 200), wxSize(200, -1));
        page->SetSize(10, 10, 400, 150);
        dialog->ok->Move(300, 240);
    }));
    ShowDialog();

    // The fixture's check of itself: Enter in a plain edit presses OK.
    FocusByClick(text, wxPoint(5, 5));
    Key(WXK_RETURN);
    ASSERT_TRUE(Eventually([&] { return dialog->presses == 1; }, kWait)) << "Enter reaches the default button";

    // Not the cursor's cell: a click there would open its editor.
    wxPoint cell;
    RunOnGui([&] {
        const wxRect rect = grid->CellToRect(1, 1);
        cell = rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
    });
    FocusByClick(grid->GetGridWindow(), cell);
    ASSERT_TRUE(Eventually(
        [&] {
            wxGridCellCoords cursor;
            RunOnGui([&] { cursor = { grid->GetGridCursorRow(), grid->GetGridCursorCol() }; });
            return cursor == wxGridCellCoords(1, 1);
        },
        kWait))
        << "the click put the cursor on the cell";
    Key(WXK_RETURN);
    ASSERT_TRUE(Eventually([&] { return page->changes == 1; }, kWait));
    // Delete comes after Enter: once it is handled, so is all that Enter did.
    Key(WXK_DELETE);
    ASSERT_TRUE(Eventually([&] { return page->deletes == 1; }, kWait));
    EXPECT_EQ(page->changes, 1);
    EXPECT_EQ(dialog->presses, 1) << "Enter in the grid pressed the default button";
    int row = -1;
    RunOnGui([&] { row = grid->GetGridCursorRow(); });
    EXPECT_EQ(row, 2) << "the grid's own Enter moves the cursor down";
}

// A page of a notebook with an edit and a static header.
class CTestPage : public CCustomTabDialog {
public:
    CTestPage(wxWindow* notebook, const wxString& title)
    {
        CreatePage(notebook, title);
        new wxStaticText(this, kHeaderTextId, "Header", wxPoint(6, 6));
        edit = new wxTextCtrl(this, wxID_ANY, "", wxPoint(6, 40), wxSize(200, -1));
    }
    wxTextCtrl* edit = nullptr;
};

TEST_F(Blocks, EnterAndEscapeLeaveAPageOpenAndControlTabGoesToTheHolder)
{
    title = "Pages";
    CCustomTabCtrl* tabs = nullptr;
    CTestPage* first = nullptr;
    CTestPage* second = nullptr;
    std::atomic<int> holderKeys { 0 };
    std::atomic<bool> holderControl { false };
    ASSERT_TRUE(RunOnGui([&] {
        dialog = new CTestDialog(title);
        tabs = new CCustomTabCtrl(dialog, wxID_ANY, wxPoint(10, 10), wxSize(420, 200));
        first = new CTestPage(tabs, "First");
        second = new CTestPage(tabs, "Second");
        tabs->AddTabPage(first);
        tabs->AddTabPage(second);
        dialog->ok->Move(300, 240);
        dialog->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_TAB) {
                holderControl = event.ControlDown();
                ++holderKeys;
            }
        });
    }));
    ShowDialog();
    RunOnGui([&] {
        EXPECT_EQ(tabs->CurrentPage(), 0);
        EXPECT_TRUE(first->IsActive());
        EXPECT_FALSE(second->IsActive());
        EXPECT_EQ(first->GetTitle(), "First");
        EXPECT_EQ(tabs->GetPageText(1), "Second");
        EXPECT_EQ(first->ShadeColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_MENU));
        EXPECT_EQ(first->FindWindow(kHeaderTextId)->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    });

    FocusByClick(first->edit, wxPoint(5, 5));
    Key(WXK_RETURN);
    Key(WXK_ESCAPE);
    // Ctrl+Tab comes last: once the holder has it, Enter and Escape are over.
    Key(WXK_TAB, wxMOD_CONTROL);
    ASSERT_TRUE(Eventually([&] { return holderKeys == 1; }, kWait)) << "Ctrl+Tab reaches the window with the notebook";
    EXPECT_TRUE(holderControl);
    EXPECT_EQ(dialog->presses, 0) << "Enter in a page pressed the default button";
    RunOnGui([&] {
        EXPECT_TRUE(dialog->IsShown()) << "Escape in a page closed the window";
        EXPECT_TRUE(first->IsShown());
        EXPECT_EQ(tabs->GetSelection(), 0);
        // Another tab becomes the shown page.
        tabs->SetSelection(1);
    });
    RunOnGui([&] {
        EXPECT_EQ(tabs->CurrentPage(), 1);
        EXPECT_TRUE(second->IsActive());
        EXPECT_FALSE(first->IsActive());
    });
}

// Waits until the screen shows what check (run on the GUI thread) wants:
// the toolkit draws at its own time.
bool ScreenShows(const std::function<bool()>& check)
{
    return Eventually(
        [&] {
            bool shown = false;
            RunOnGui([&] { shown = check(); });
            return shown;
        },
        kWait);
}

// The header colour at the middle of the column's left part, read from the
// screen.
wxColour HeaderPixel(CGridCtrlNusk* grid, int col)
{
    wxWindow* header = grid->GetGridColLabelWindow();
    header->Update();
    const wxPoint point = header->ClientToScreen(wxPoint(grid->CellToRect(0, col).x + 6, grid->GetColLabelSize() / 2));
    const wxImage image = GrabScreen(wxRect(point, wxSize(1, 1)));
    return image.IsOk() ? wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)) : wxColour();
}

TEST_F(Blocks, AHeaderClickSortsAndAChangedCellKeepsTheShadedSortHeader)
{
    title = "Sorting";
    CGridCtrlNusk* grid = nullptr;
    ASSERT_TRUE(RunOnGui([&] {
        dialog = new CTestDialog(title);
        grid = new CGridCtrlNusk(dialog, wxID_ANY, wxPoint(10, 10), wxSize(400, 200));
        Fill(grid, { "10", "9", "100", "0007" }, { "ABD", "abc", "b", "Ab" });
        for (int r = 0; r < 4; ++r)
            grid->SetCellKind(r, 0, GridCellKind::Numeric);
        grid->SetCellValue(1, 1, "abc");
    }));
    ShowDialog();
    const wxColour shade = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    ASSERT_TRUE(ScreenShows([&] { return HeaderPixel(grid, 0) == grid->GetLabelBackgroundColour(); }))
        << "the fixture cannot tell the shade";
    RunOnGui([&] { ASSERT_NE(grid->GetLabelBackgroundColour(), shade); });

    const auto clickHeader = [&](int col) {
        wxPoint point;
        RunOnGui([&] { point = wxPoint(grid->CellToRect(0, col).x + 20, grid->GetColLabelSize() / 2); });
        Click(grid->GetGridColLabelWindow(), point);
    };
    clickHeader(0);
    ASSERT_TRUE(Eventually(
        [&] {
            int sort = -2;
            RunOnGui([&] { sort = grid->GetSortColumn(); });
            return sort == 0;
        },
        kWait));
    RunOnGui([&] {
        EXPECT_EQ(Column(grid, 0), (std::vector<std::string> { "0007", "9", "10", "100" })) << "by value";
    });
    EXPECT_TRUE(ScreenShows([&] { return HeaderPixel(grid, 0) == shade && HeaderPixel(grid, 1) != shade; }));
    RunOnGui([&] {
        // A changed cell keeps the sort column and its shade.
        grid->SetCellValue(2, 0, "11");
        grid->SetModified(true, 2, 0);
        EXPECT_EQ(grid->GetSortColumn(), 0);
        EXPECT_TRUE(grid->GetModified(2, 0));
    });
    RunOnGui([&] {
        grid->ForceRefresh();
        grid->GetGridColLabelWindow()->Update();
        EXPECT_EQ(HeaderPixel(grid, 0), shade);
    });

    clickHeader(0);
    ASSERT_TRUE(Eventually(
        [&] {
            bool ascending = true;
            RunOnGui([&] { ascending = grid->GetSortAscending(); });
            return !ascending;
        },
        kWait))
        << "a second click sorts the other way";
    RunOnGui([&] { EXPECT_EQ(Column(grid, 0), (std::vector<std::string> { "100", "11", "9", "0007" })); });

    clickHeader(1);
    ASSERT_TRUE(Eventually(
        [&] {
            int sort = -2;
            RunOnGui([&] { sort = grid->GetSortColumn(); });
            return sort == 1;
        },
        kWait));
    RunOnGui([&] {
        EXPECT_EQ(Column(grid, 1), (std::vector<std::string> { "Ab", "abc", "ABD", "b" })) << "text without case";
        // Searches skip nothing but the header, which is not a row here.
        EXPECT_EQ(grid->FindRowByValue(0, 7), 0) << "0007 went with Ab";
        EXPECT_EQ(grid->FindRowByText(1, "abc"), 1);
        EXPECT_EQ(grid->FindRowByText(1, "Name"), -1);
    });
}

TEST_F(Blocks, ACheckCellTogglesOnAClickInsideItsBoxOnly)
{
    title = "Check cells";
    CGridCtrlNusk* grid = nullptr;
    ASSERT_TRUE(RunOnGui([&] {
        dialog = new CTestDialog(title);
        grid = new CGridCtrlNusk(dialog, wxID_ANY, wxPoint(10, 10), wxSize(400, 200));
        Fill(grid, { "", "", "" });
        for (int r = 0; r < 3; ++r) {
            grid->SetCellKind(r, 0, GridCellKind::Check);
            grid->SetCellValue(r, 0, "Allowed");
        }
        grid->GetCheckCell(1, 0)->SetCheckEnabled(false);
        grid->SetReadOnly(2, 0); // not editable: the box still toggles
    }));
    ShowDialog();
    struct Case {
        const char* name;
        int row;
        bool inBox;
        bool toggles;
    };
    const Case cases[] = {
        { "inside the box", 0, true, true },
        { "beside the box", 0, false, false },
        { "checking disabled", 1, true, false },
        { "read-only cell", 2, true, true },
    };
    RunOnGui([&] { grid->SetGridCursor(0, 1); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxPoint point;
        bool before = false;
        RunOnGui([&] {
            const wxRect box = grid->CheckBoxRect(c.row, 0);
            const wxRect cell = grid->CellToRect(c.row, 0);
            point = c.inBox ? box.GetPosition() + wxPoint(box.width / 2, box.height / 2)
                            : wxPoint(grid->CalcScrolledPosition(cell.GetTopRight()).x - 10, box.y + box.height / 2);
            before = grid->GetCheckCell(c.row, 0)->GetCheck();
        });
        Click(grid->GetGridWindow(), point);
        // The click has been handled once the cursor is on the cell.
        ASSERT_TRUE(Eventually(
            [&] {
                wxGridCellCoords cursor;
                RunOnGui([&] { cursor = { grid->GetGridCursorRow(), grid->GetGridCursorCol() }; });
                return cursor == wxGridCellCoords(c.row, 0);
            },
            kWait));
        bool after = false;
        RunOnGui([&] { after = grid->GetCheckCell(c.row, 0)->GetCheck(); });
        EXPECT_EQ(after != before, c.toggles);
        // Moved off, so that the next click moves the cursor again.
        RunOnGui([&] { grid->SetGridCursor(c.row, 1); });
    }
    bool editorShown = true;
    RunOnGui([&] {
        grid->SetGridCursor(0, 0);
        grid->EnableCellEditControl();
        editorShown = grid->IsCellEditControlShown();
    });
    EXPECT_FALSE(editorShown) << "a check cell has no text editor";
}

// The colour in the middle of a cell, read from the screen.
wxColour CellPixel(CGridCtrlNusk* grid, int row, int col)
{
    grid->GetGridWindow()->Update();
    const wxRect rect = grid->CellToRect(row, col);
    const wxPoint point = grid->GetGridWindow()->ClientToScreen(
        grid->CalcScrolledPosition(rect.GetPosition()) + wxPoint(rect.width / 2, rect.height / 2));
    const wxImage image = GrabScreen(wxRect(point, wxSize(1, 1)));
    return image.IsOk() ? wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)) : wxColour();
}

TEST_F(Blocks, ASelectedCellLooksSelectedUnlessItSaysNo)
{
    title = "Selection";
    CGridCtrlNusk* grid = nullptr;
    ASSERT_TRUE(RunOnGui([&] {
        dialog = new CTestDialog(title);
        grid = new CGridCtrlNusk(dialog, wxID_ANY, wxPoint(10, 10), wxSize(400, 200));
        Fill(grid, { "", "" });
        grid->GetCell(0, 1)->m_bShowSelection = false;
        grid->SetGridCursor(1, 0);
        grid->SelectRow(0);
    }));
    ShowDialog();
    // The toolkit's selected look (its colour depends on the focus); the
    // grid is drawn once a plain and a selected cell show.
    wxColour plain;
    RunOnGui([&] { plain = grid->GetDefaultCellBackgroundColour(); });
    ASSERT_TRUE(ScreenShows([&] { return CellPixel(grid, 1, 1) == plain && CellPixel(grid, 0, 0) != plain; }));
    RunOnGui([&] { EXPECT_EQ(CellPixel(grid, 0, 1), plain) << "a selected cell with m_bShowSelection cleared"; });
}

TEST_F(Blocks, AStretchedLastColumnKeepsItsMinimumAndShowsTheBarWhenNarrow)
{
    title = "Stretched";
    CGridCtrlNusk* grid = nullptr;
    ASSERT_TRUE(RunOnGui([&] {
        dialog = new CTestDialog(title);
        grid = new CGridCtrlNusk(dialog, wxID_ANY, wxPoint(0, 0), wxSize(600, 150));
        grid->AppendCols(3);
        grid->AppendRows(2);
        grid->SetColSize(0, 100);
        grid->SetColSize(1, 100);
        grid->m_bStretchLastColumn = true;
        grid->m_nLastColumnMinWidth = 150;
    }));
    ShowDialog();
    struct Case {
        int width;
        bool narrow;
    };
    for (const Case c : { Case { 300, true }, Case { 600, false }, Case { 351, false }, Case { 340, true } }) {
        SCOPED_TRACE(c.width);
        RunOnGui([&] { grid->SetSize(c.width, 150); });
        // The toolkit shows or hides its bars once the server has sized the grid.
        int last = 0;
        int room = 0;
        bool bar = false;
        const bool settled = Eventually(
            [&] {
                RunOnGui([&] {
                    last = grid->GetColSize(2);
                    room = grid->GetClientSize().x - 200;
                    bar = grid->IsScrollbarShown(wxHORIZONTAL);
                });
                return c.narrow ? last == 150 && bar : last == room && !bar;
            },
            kWait);
        EXPECT_TRUE(settled) << "last column " << last << ", room " << room << ", bar " << bar;
    }
}

TEST_F(Blocks, ACellShowsItsTipWhenItsTextDoesNotFitOrWhenAlwaysAsked)
{
    title = "Tips";
    CGridCtrlNusk* grid = nullptr;
    ASSERT_TRUE(RunOnGui([&] {
        dialog = new CTestDialog(title);
        grid = new CGridCtrlNusk(dialog, wxID_ANY, wxPoint(10, 10), wxSize(400, 200));
        Fill(grid, { "7", "A text far too long for its narrow column", "8", "9" });
        grid->GetCell(2, 0)->SetTitleTip("Line one\nLine two", false);
        grid->GetCell(3, 0)->SetTitleTip("Short", true);
        grid->SetColSize(0, 60);
    }));
    ShowDialog();
    RunOnGui([&] {
        EXPECT_EQ(grid->TipToShow(0, 0), "") << "fits";
        EXPECT_EQ(grid->TipToShow(1, 0), "A text far too long for its narrow column") << "the text stands for the tip";
        EXPECT_EQ(grid->TipToShow(2, 0), "Line one\nLine two") << "two lines";
        EXPECT_EQ(grid->TipToShow(3, 0), "Short") << "always shown";
        EXPECT_EQ(grid->GetTipText(0, 0), "7");
    });
    // The pointer on the long cell brings up a tip window below it.
    wxPoint screen;
    RunOnGui([&] {
        grid->SetFocus();
        const wxRect rect = grid->CellToRect(1, 0);
        screen = grid->GetGridWindow()->ClientToScreen(
            grid->CalcScrolledPosition(rect.GetPosition()) + wxPoint(20, rect.height / 2));
        wxUIActionSimulator input;
        input.MouseMove(screen - wxPoint(0, 2));
        input.MouseMove(screen);
    });
    ASSERT_TRUE(Eventually(
        [&] {
            bool shown = false;
            RunOnGui([&] { shown = grid->ShownTip() != nullptr; });
            return shown;
        },
        kWait));
    RunOnGui([&] {
        wxWindow* tip = grid->ShownTip();
        ASSERT_NE(tip, nullptr);
        EXPECT_GE(tip->GetScreenPosition().y, screen.y) << "below the pointer";
    });
}

// Rows kept outside the grid: numbers and names, sorted when the grid asks.
class CTestRows : public CGridSortedTable {
public:
    std::vector<std::pair<wxString, wxString>> rows;
    std::vector<std::pair<int, bool>> sorts;

    int GetNumberRows() override { return static_cast<int>(rows.size()); }
    int GetNumberCols() override { return 2; }
    wxString GetValue(int row, int col) override
    {
        const auto& r = rows.at(static_cast<std::size_t>(row));
        return col == 0 ? r.first : r.second;
    }
    void SetValue(int row, int col, const wxString& value) override
    {
        auto& r = rows.at(static_cast<std::size_t>(row));
        (col == 0 ? r.first : r.second) = value;
    }
    wxString GetTypeName(int, int col) override { return col == 0 ? wxGRID_VALUE_NUMBER : wxGRID_VALUE_STRING; }
    wxString GetColLabelValue(int col) override { return col == 0 ? "Number" : "Name"; }
    void SortRows(int col, bool ascending) override
    {
        sorts.emplace_back(col, ascending);
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            const wxString& x = col == 0 ? a.first : a.second;
            const wxString& y = col == 0 ? b.first : b.second;
            return ascending ? x.CmpNoCase(y) < 0 : x.CmpNoCase(y) > 0;
        });
    }
};

// A grid that draws one of its cells into an image, as it draws it on screen.
class CDrawingGrid : public CGridCtrlNusk {
public:
    using CGridCtrlNusk::CGridCtrlNusk;
    wxImage DrawCell(int row, int col)
    {
        const wxRect rect(0, 0, GetColSize(col), GetRowSize(row));
        wxBitmap bitmap(rect.GetSize());
        {
            wxMemoryDC dc(bitmap);
            wxGridCellAttr* attr = GetCellAttr(row, col);
            wxGridCellRenderer* renderer = attr->GetRenderer(this, row, col);
            renderer->Draw(*this, *attr, dc, rect, row, col, false);
            renderer->DecRef();
            attr->DecRef();
        }
        return bitmap.ConvertToImage();
    }
};

// The leftmost and rightmost columns of an image that differ from its first
// pixel (the background); -1 and -1 when none does.
std::pair<int, int> InkColumns(const wxImage& image)
{
    int first = -1;
    int last = -1;
    const unsigned char* background = image.GetData();
    for (int x = 0; x < image.GetWidth(); ++x)
        for (int y = 0; y < image.GetHeight(); ++y) {
            const unsigned char* pixel = image.GetData() + 3 * (y * image.GetWidth() + x);
            if (pixel[0] != background[0] || pixel[1] != background[1] || pixel[2] != background[2]) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    return { first, last };
}

bool SameImage(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize()
        && std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

TEST_F(Blocks, ABoundTableSortsOnAHeaderClickAndItsCellsEndInAnEllipsis)
{
    title = "Bound table";
    CDrawingGrid* grid = nullptr;
    CTestRows* table = nullptr;
    ASSERT_TRUE(RunOnGui([&] {
        dialog = new CTestDialog(title);
        grid = new CDrawingGrid(dialog, wxID_ANY, wxPoint(10, 10), wxSize(400, 200));
        table = new CTestRows;
        table->rows = { { "12", "Wireless terminal of the night shift" }, { "7", "abc" }, { "9", "ABD" } };
        grid->SetTable(table, true, wxGrid::wxGridSelectRows);
        grid->SetColSize(0, 80);
        grid->SetColSize(1, 90);
        EXPECT_FALSE(grid->HasOwnCells());
        EXPECT_EQ(grid->GetCell(0, 0), nullptr);
    }));
    ShowDialog();

    RunOnGui([&] {
        // A number is drawn at the cell's right, a text at its left.
        const auto [numberFrom, numberTo] = InkColumns(grid->DrawCell(1, 0));
        EXPECT_GT(numberFrom, 80 / 2) << "right-aligned";
        EXPECT_GE(numberTo, 80 - 6);
        grid->SetCellValue(1, 1, "7");
        const auto [textFrom, textTo] = InkColumns(grid->DrawCell(1, 1));
        EXPECT_LT(textTo, 90 / 2) << "left-aligned";
        EXPECT_GE(textFrom, 0);

        // The long text ends in an ellipsis: it is drawn exactly as a piece
        // of its beginning followed by one.
        const wxString text = grid->GetCellValue(0, 1);
        const wxImage drawn = grid->DrawCell(0, 1);
        int cut = -1;
        for (std::size_t k = 1; k < text.length() && cut < 0; ++k) {
            grid->SetCellValue(0, 1, text.Left(k) + wxString::FromUTF8("\u2026"));
            if (SameImage(grid->DrawCell(0, 1), drawn))
                cut = static_cast<int>(k);
        }
        grid->SetCellValue(0, 1, text);
        EXPECT_GT(cut, 3) << "no ellipsis, or too early";
        EXPECT_LE(InkColumns(drawn).second, 90 - 2) << "within the cell";
        // The tip of a cell kept outside is its text, where it does not fit.
        EXPECT_EQ(grid->TipToShow(0, 1), text);
        EXPECT_EQ(grid->TipToShow(1, 1), "");
    });

    const auto clickHeader = [&](int col) {
        wxPoint point;
        RunOnGui([&] { point = wxPoint(grid->CellToRect(0, col).x + 20, grid->GetColLabelSize() / 2); });
        Click(grid->GetGridColLabelWindow(), point);
    };
    const auto sorts = [&] {
        std::size_t count = 0;
        RunOnGui([&] { count = table->sorts.size(); });
        return count;
    };
    clickHeader(1);
    ASSERT_TRUE(Eventually([&] { return sorts() == 1; }, kWait));
    clickHeader(1);
    ASSERT_TRUE(Eventually([&] { return sorts() == 2; }, kWait));
    RunOnGui([&] {
        EXPECT_EQ(table->sorts, (std::vector<std::pair<int, bool>> { { 1, true }, { 1, false } }));
        EXPECT_EQ(grid->GetSortColumn(), 1);
        EXPECT_FALSE(grid->GetSortAscending());
        EXPECT_EQ(grid->GetCellValue(0, 1), "Wireless terminal of the night shift");
        EXPECT_EQ(grid->HeaderColour(1), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
        EXPECT_TRUE(grid->SortArrowRect(0).IsEmpty());
        EXPECT_FALSE(grid->SortArrowRect(1).IsEmpty());
        // The direction is the caller's to mark without a sort.
        grid->SetSortColumn(0, true);
        EXPECT_EQ(table->sorts.size(), 2u);
        EXPECT_TRUE(grid->GetSortAscending());
        // Header cells carry tips: always shown, or where the text does not fit.
        grid->GetHeaderCell(0)->SetTitleTip("The number", true);
        EXPECT_EQ(grid->HeaderTipToShow(0), "The number");
        EXPECT_EQ(grid->HeaderTipToShow(1), "");
        EXPECT_EQ(grid->GetHeaderCell(2), nullptr);
    });
}

TEST(AnchorSizer, EachAnchorKeepsItsEdgesWhenTheAreaGrows)
{
    const wxSize design(300, 200);
    const wxSize grown(330, 220); // by 30 and 20
    const wxRect place(50, 40, 100, 20);
    struct Case {
        unsigned anchors;
        wxRect expected;
    };
    const Case cases[] = {
        { 240, { 50, 40, 130, 40 } }, // grows both ways
        { 224, { 50, 60, 130, 20 } }, // grows in width, keeps the bottom
        { 208, { 50, 40, 130, 20 } }, // grows in width
        { 160, { 80, 60, 100, 20 } }, // keeps the bottom-right corner
        { 144, { 80, 40, 100, 20 } }, // keeps the right
        { 96, { 50, 60, 100, 20 } },  // keeps the bottom
        { 80, { 50, 40, 100, 20 } },  // left and top: stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CAnchorSizer::Place(place, c.anchors, design, grown), c.expected) << c.anchors;
        EXPECT_EQ(CAnchorSizer::Place(place, c.anchors, design, design), place) << "unchanged size moves nothing";
    }
}

TEST_F(Blocks, AnAnchoredDialogMovesItsControlsWithItsEdges)
{
    title = "Anchored";
    wxWindow* list = nullptr;
    wxWindow* button = nullptr;
    wxWindow* hidden = nullptr;
    ASSERT_TRUE(RunOnGui([&] {
        dialog = new CTestDialog(title);
        dialog->SetWindowStyleFlag(dialog->GetWindowStyleFlag() | wxRESIZE_BORDER);
        auto* sizer = new CAnchorSizer(wxSize(300, 200));
        list = new wxPanel(dialog, wxID_ANY);
        sizer->AddAnchored(list, wxRect(10, 10, 280, 150), kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom);
        button = dialog->ok;
        sizer->AddAnchored(button, wxRect(210, 170, 80, 24), kAnchorRight | kAnchorBottom);
        hidden = new wxPanel(dialog, wxID_ANY);
        hidden->Hide();
        sizer->AddAnchored(hidden, wxRect(10, 170, 100, 20), kAnchorLeft | kAnchorRight | kAnchorBottom);
        dialog->SetSizer(sizer);
        dialog->SetClientSize(300, 200);
    }));
    ShowDialog();
    RunOnGui([&] {
        EXPECT_EQ(button->GetPosition(), wxPoint(210, 170));
        dialog->SetClientSize(400, 260);
        dialog->Layout();
        EXPECT_EQ(button->GetPosition(), wxPoint(310, 230));
        EXPECT_EQ(list->GetSize(), wxSize(380, 210));
        EXPECT_EQ(hidden->GetRect(), wxRect(10, 230, 200, 20)) << "a hidden control is in place when shown";
    });
}

} // namespace
