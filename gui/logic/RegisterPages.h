// The register browser of the subscriber window without the toolkit: three
// pages (organizations, profiles, SSIs), each a sortable list of rows filled
// from the register through the host table, and the rules for what each page
// lets the operator open, change and delete. The window's grid shows a
// page's rows and hands clicks and keys back here.
//
//   CRegisterBrowser browser(host);
//   browser.SetOwnSsi(ownSsi);        // with the connection state 3
//   browser.ClearAll();               // at each completed download
//   browser.LoadAll();
//   while (browser.ProcessUpdates() == -3) ...; // every 200 ms
//
// Rows are counted from 0 (the first data row); the header is not a row here.
// A change is possible only while the own SSI's record permits register
// changes, and only for rows of the own home organization.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gui/host/GuiHostApi.h"
#include "gui/logic/RecordDialogs.h"

enum class RegisterPageKind : std::uint8_t { Organizations = 0, Profiles = 1, Ssis = 2 };
inline constexpr std::size_t kRegisterPageCount = 3;

// Button mask bits.
inline constexpr std::uint32_t kPageDeleteBit = 1;
inline constexpr std::uint32_t kPageChangeBit = 2;
inline constexpr std::uint32_t kPageAddCopyBit = 4;

// The SSI page's IP Address column.
inline constexpr int kSsiIpAddressColumn = 6;

inline constexpr const char* kOrganizationChangeMessage
    = "Changes to the organization list are impossible while not connected to a node in master or stand-alone "
      "register mode.";

struct PageColumn {
    const char* header;
    int width;       // pixels
    bool numeric;    // right-aligned, compared by value
    const char* tip; // always shown over the header, or null
};

struct PageTexts {
    const char* tab;
    const char* header;
    const char* searchLabel;
};

struct PageRow {
    std::uint32_t key = 0; // the number in column 0
    // The row's organization for the change rule; none when the cell is empty.
    std::optional<std::uint32_t> organization;
    // SSI rows of the kinds 2, 5, 6 and 7: the IP Address cell is shaded.
    bool shadeIpAddress = false;
    std::vector<std::string> cells;
};

struct PageButtons {
    bool deleteEnabled = false;
    bool changeEnabled = false;
    bool addCopyEnabled = false;
    const char* changeLabel = "Change"; // "Details" when the mask is exactly 2
};

// The SSI page's kind texts: "Mobile", "Group", ..., "Unknown" for the
// kinds that are not stored (3 and 4 included).
const char* BrowserKindText(std::uint8_t kind);

class CRegisterBrowser;

class CRegisterPage {
public:
    CRegisterPage(RegisterPageKind kind, CRegisterBrowser& browser);

    RegisterPageKind Kind() const { return m_kind; }
    const PageTexts& Texts() const;
    const std::vector<PageColumn>& Columns() const;
    bool ShowsRegistration() const { return m_kind == RegisterPageKind::Ssis; }

    // The grid.
    int DataRowCount() const { return static_cast<int>(m_rows.size()); }
    const PageRow& Row(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }
    // The row whose column 0 holds the key, or -1.
    int FindRow(std::uint32_t key) const;
    int SortColumn() const { return m_sortColumn; }
    bool SortAscending() const { return m_sortAscending; }
    // -1 when nothing is selected; one whole row is selected at a time.
    int Selected() const { return m_selected; }
    int FocusColumn() const { return m_focusColumn; }
    // Grows with every change of the rows, their order or the selection,
    // so that the window repaints only after one.
    std::uint64_t Revision() const { return m_revision; }
    // The row a search asked to scroll into view, once.
    std::optional<int> TakeScrollRequest();

    // The search edit.
    const std::string& SearchText() const { return m_searchText; }
    void SetSearchText(std::string text) { m_searchText = std::move(text); }
    void SetSearchFocused(bool focused) { m_searchFocused = focused; }

    // The buttons.
    std::uint32_t Mask() const { return m_mask; }
    PageButtons Buttons() const;
    // Whether the dialog opened from here lets the operator change.
    bool DialogEditable() const { return m_dialogEditable; }

    // What the operator does.
    // A header click: the same column again reverses the order.
    void SortBy(int column);
    // A click on a cell, -1 for none.
    void SelectCell(int row, int column);
    void OnSearch();
    void OnChange(); // button, Enter in the grid
    void OnAddCopy();
    // Double or right click on a data row.
    void OnOpenRow(int row, int column);
    void OnDelete(); // button, Delete in the grid
    void OnRegistration();

    // What the browser does.
    bool UpdateRow(int row, std::uint32_t key);
    void OnUpdateRecord(std::uint32_t key) { UpdateRow(-1, key); }
    void OnRecordChanged(std::uint32_t key);
    void RemoveRow(std::uint32_t key);
    void KeepSelectionVisible();
    // Sorts now when a record change asked for it.
    void KeepSelectionVisibleIfChanged();
    void SelectionToSearchEdit();
    void ClearGrid();
    void SetButtons(std::uint32_t mask);
    void UpdateButtons();

private:
    bool FillRow(PageRow& row, std::uint32_t key) const;
    void Sort();
    void Open(int row, RecordDialogMode mode);
    void DeleteRow(int row);
    void Select(int row, int column);

    RegisterPageKind m_kind;
    CRegisterBrowser& m_browser;
    std::vector<PageRow> m_rows;
    int m_sortColumn = 0;
    bool m_sortAscending = true;
    bool m_sortPending = false;
    int m_selected = -1;
    int m_focusColumn = 0;
    std::uint64_t m_revision = 0;
    std::optional<int> m_scrollRequest;
    std::string m_searchText;
    bool m_searchFocused = false;
    std::uint32_t m_mask = 0;
    bool m_dialogEditable = false;
};

class CRegisterBrowser {
public:
    explicit CRegisterBrowser(const GuiHostApi& host);
    CRegisterBrowser(const CRegisterBrowser&) = delete;
    CRegisterBrowser& operator=(const CRegisterBrowser&) = delete;

    // The dialogs and message boxes of the window; until set, the pages
    // open nothing and ask nothing (a delete is then not confirmed and not sent).
    void SetDialogs(const RecordDialogs& dialogs) { m_dialogs = dialogs; }
    void SetPrompts(IPagePrompts* prompts) { m_prompts = prompts; }

    CRegisterPage& Page(RegisterPageKind kind) { return m_pages[static_cast<std::size_t>(kind)]; }
    const CRegisterPage& Page(RegisterPageKind kind) const { return m_pages[static_cast<std::size_t>(kind)]; }
    CRegisterPage& Page(std::size_t index) { return m_pages.at(index); }

    void ClearAll();
    void LoadAll();
    // -3 when every update was read, -2 when the register is gone, -4 when
    // a new download is pending (the pages are then cleared).
    std::int32_t ProcessUpdates();
    // Data rows of the organization, profile and SSI pages.
    std::array<std::uint32_t, kRegisterPageCount> GetRowCounts() const;
    void SetOwnSsi(std::uint32_t ssi);
    void CheckOwnSubscriber(std::uint32_t ssi);

    std::uint32_t OwnSsi() const { return m_ownSsi; }
    std::int32_t OwnHomeOrganization() const { return m_ownHome; }
    bool ChangesPermitted() const { return m_permitted; }

    const GuiHostApi& Host() const { return m_host; }
    const RecordDialogs& Dialogs() const { return m_dialogs; }
    IPagePrompts* Prompts() const { return m_prompts; }

private:
    // The own subscriber's rights; the dialogs hear of a changed permission
    // and of a missing record.
    void SetRights(bool permitted, std::int32_t home, bool recordMissing);

    const GuiHostApi& m_host;
    RecordDialogs m_dialogs;
    IPagePrompts* m_prompts = nullptr;
    std::array<CRegisterPage, kRegisterPageCount> m_pages;
    std::uint32_t m_ownSsi = 0;
    std::int32_t m_ownHome = -1;
    bool m_permitted = false;
};
