// What the two group list dialogs (group includes, group restriction) share
// beyond the list dialogs' shape: the user-number entry row and the model
// of the sixteen group entries, on the caller's copy of the record.
#pragma once

#include "gui/logic/GroupListModels.h"
#include "gui/wx/HostRegisterRecords.h"
#include "gui/wx/ListEntryDlg.h"

namespace group_list_ids {
inline constexpr int kUserNumberLabel = 1177;
inline constexpr int kUserNumber = 1433;
inline constexpr int kAdd = 1434;
inline constexpr int kDel = 1435;
inline constexpr int kScopeText = 1083;
inline constexpr int kScope = 1441;
inline constexpr int kPermittedLabel = 1480;
inline constexpr int kEnableIncludes = 1325;
} // namespace group_list_ids

template <typename ListModel> class TGroupListDlg : public CListEntryDlg {
public:
    const ListModel& Model() const { return m_model; }

protected:
    // records: where the listed subscribers are looked up; the host's
    // register when none is given.
    template <typename Record>
    TGroupListDlg(wxWindow* parent, wxWindowID id, const wxString& title, Record& record, bool editable,
        const IRegisterRecords* records)
        : CListEntryDlg(parent, id, title)
        , m_model(record, editable, records != nullptr ? *records : HostRegisterRecords())
    {
    }

    void CreateUserNumberRow()
    {
        using namespace group_list_ids;
        CreateEntryRow({ kUserNumberLabel, "User no.:", kUserNumber, kGroupUserNumberLength, kAdd, kDel });
    }

    ListModel m_model;

private:
    int DataRows() const override { return kGroupListRows; }
    bool Editable() const override { return m_model.Editable(); }
    const std::string& EntryText() const override { return m_model.UserNumberText(); }
    void SetEntryText(const std::string& text) override { m_model.SetUserNumberText(text); }
    void SelectRow(int windowRow) override { m_model.SelectRow(windowRow); }
    AddOutcome AddEntry() override { return Outcome(m_model.Add()); }
    bool DelEntry() override { return m_model.Del(); }
};
