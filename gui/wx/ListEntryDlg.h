// The shape of the list dialogs that edit a list by typed entries (group
// includes, group restriction, associated organizations): the header and
// what the dialog shows above its grid, the grid, an entry row (label, edit,
// Add, Del) under it and OK and Cancel at the bottom right. The grid grows
// with the dialog; the entry row and the buttons keep to the bottom, the
// buttons to the right. A selected row puts its entry into the edit, Add
// stores or selects the edit's entry or shows why not, Del empties the
// entry's row.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/wx/RecordDialogLook.h"

class wxBoxSizer;
class wxButton;
class wxStaticText;
class wxTextCtrl;

// The controls of the entry row, with the ids the dialog's Part gives them.
struct ListEntrySpec {
    int labelId;
    const char* label;
    int editId;
    unsigned long maxLength;
    int addId;
    int delId;
};

class CListEntryDlg : public wxDialog {
protected:
    CListEntryDlg(wxWindow* parent, wxWindowID id, const wxString& title);

    // Creates the entry row and OK and Cancel, after the controls above
    // them (the creation order is the tab order).
    void CreateEntryRow(const ListEntrySpec& spec);
    // Lays the dialog out: the header, what aboveGrid adds to the outer
    // sizer, the grid, the entry row and the buttons; anchors the grid and
    // the entry row. A twin stands in for the control it names.
    void LayOut(wxStaticText* header, const std::function<void(wxBoxSizer* outer)>& aboveGrid,
        const std::vector<AnchorTwin>& twins = {});
    // Add, Del, the edit and OK are enabled only when editable; OK is the
    // default button. Then the grid is filled.
    void EnableEntry(bool editable);
    // Every data row, its cells from the entry column on locked when the
    // list is not editable.
    void FillGrid();

    CGridCtrlNusk* m_grid = nullptr;
    wxTextCtrl* m_edit = nullptr;
    wxButton* m_ok = nullptr;

    // What Add did: refused with a message, or a row to show and select (0
    // or less: none).
    struct AddOutcome {
        std::string message;
        int selectedRow;
    };
    // For the models' results, which carry the same two fields.
    template <typename Result> static AddOutcome Outcome(const Result& result)
    {
        return { result.message, result.selectedRow };
    }

private:
    // The list's model.
    virtual int DataRows() const = 0;
    virtual bool Editable() const = 0;
    virtual void FillRow(int windowRow) = 0;
    virtual const std::string& EntryText() const = 0;
    virtual void SetEntryText(const std::string& text) = 0;
    virtual void SelectRow(int windowRow) = 0;
    virtual AddOutcome AddEntry() = 0;
    virtual bool DelEntry() = 0;

    void OnGridSelChanged(int windowRow);
    void OnBnClickedAdd();
    void OnBnClickedDel();

    wxStaticText* m_label = nullptr;
    wxButton* m_add = nullptr;
    wxButton* m_del = nullptr;
    wxButton* m_cancel = nullptr;
    wxBoxSizer* m_buttons = nullptr;
};
