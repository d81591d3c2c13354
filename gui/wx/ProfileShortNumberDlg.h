// "Short Numbering": a profile's short-number scheme, a prefix followed by a
// number of digits, on the caller's copy of the profile.
#pragma once

#include <wx/dialog.h>

#include "gui/logic/ProfileSetupModels.h"

class wxCheckBox;
class wxSpinButton;
class CColorEdit;

namespace short_number_ids {
inline constexpr int kEnable = 1448;
inline constexpr int kPrefix = 1445;
inline constexpr int kLength = 1446;
inline constexpr int kPattern = 1447;
inline constexpr int kSpin = 1449;
} // namespace short_number_ids

class CProfileShortNumberDlg : public wxDialog {
public:
    CProfileShortNumberDlg(wxWindow* parent, ProfileRecord* record, bool editable);

    const CShortNumberModel& Model() const { return m_model; }

private:
    void ShowData();
    void OnBnClickedEnable();
    void OnEnChangePrefix();
    void OnEnChangeLength();

    CShortNumberModel m_model;
    wxCheckBox* m_enable = nullptr;
    CColorEdit* m_prefix = nullptr;
    CColorEdit* m_length = nullptr;
    CColorEdit* m_pattern = nullptr;
    wxSpinButton* m_spin = nullptr;
    wxWindow* m_ok = nullptr;
};
