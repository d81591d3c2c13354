// "Associated Organizations": up to sixteen organizations a profile serves
// besides its home organization, and whether the list is active, on the
// caller's copy of the profile (kept by the caller only on OK).
#pragma once

#include "gui/logic/ProfileSetupModels.h"
#include "gui/wx/ListEntryDlg.h"

class wxCheckBox;

namespace associated_org_ids {
inline constexpr int kOrganization = 1102;
inline constexpr int kOrganizationLabel = 1113;
inline constexpr int kAdd = 1333;
inline constexpr int kDel = 1334;
inline constexpr int kActive = 1325;
} // namespace associated_org_ids

class CProfileAssOrgsDlg : public CListEntryDlg {
public:
    CProfileAssOrgsDlg(
        wxWindow* parent, ProfileRecord* record, bool editable, const IRegisterRecords* records = nullptr);

    const CAssociatedOrgsModel& Model() const { return m_model; }

private:
    int DataRows() const override { return CAssociatedOrgsModel::kSlots; }
    bool Editable() const override { return m_model.Editable(); }
    void FillRow(int windowRow) override;
    const std::string& EntryText() const override { return m_model.EditText(); }
    void SetEntryText(const std::string& text) override { m_model.SetEditText(text); }
    void SelectRow(int windowRow) override { m_model.SelectRow(windowRow); }
    AddOutcome AddEntry() override { return Outcome(m_model.Add()); }
    bool DelEntry() override { return m_model.Del(); }

    CAssociatedOrgsModel m_model;
    wxCheckBox* m_active = nullptr;
};
