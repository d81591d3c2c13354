// "Subscriber Class": the sixteen classes a profile presets in its mobiles
// (none: the mobile decides), on the caller's copy of the profile.
#pragma once

#include <wx/dialog.h>

#include "gui/logic/ProfileSetupModels.h"

class wxStaticText;
class CGridCtrlNusk;

namespace subscriber_class_ids {
inline constexpr int kControl = 1442;
inline constexpr int kSetAll = 1333;
inline constexpr int kClearAll = 1334;
} // namespace subscriber_class_ids

class CProfileSubscrClassDlg : public wxDialog {
public:
    CProfileSubscrClassDlg(wxWindow* parent, ProfileRecord* record, bool editable);

    const CSubscriberClassModel& Model() const { return m_model; }

private:
    void FillGrid();
    void ShowData();
    void ShowChecks();
    void OnGridClick(int windowRow, int column, bool checked);
    // The class (1 to 16) a grid row shows, whatever the sort order.
    int ClassOfRow(int windowRow) const;

    CSubscriberClassModel m_model;
    CGridCtrlNusk* m_grid = nullptr;
    wxStaticText* m_control = nullptr;
    wxWindow* m_ok = nullptr;
    wxWindow* m_setAll = nullptr;
    wxWindow* m_clearAll = nullptr;
};
