// A type page of the SSI details dialog: a panel in the dialog's page frame
// whose controls show the page model's state. Every edit, click and focus
// change goes to the model; then the dialog shows the model's state again.
// Enter and Escape inside a page do nothing.
#pragma once

#include <wx/panel.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gui/logic/SsiPageModel.h"

// Where a page's controls stand: a label, or controls sharing one cell (one
// of them is shown at a time, or they stand side by side).
struct SsiLayoutCell {
    int row;
    int column;
    int columnSpan;
    const char* label; // a static text; null for controls
    std::vector<int> ids;
};

class CSubscriberDetailsChildDlg : public wxPanel {
public:
    CSubscriberDetailsChildDlg(
        wxWindow* parent, wxWindowID id, CSsiPageModel& model, const std::vector<SsiLayoutCell>& layout);

    CSsiPageModel& Model() { return m_model; }
    // Called after every change the page passes to its model.
    void SetOwnerChanged(std::function<void()> changed) { m_ownerChanged = std::move(changed); }

    // The model's slots, as the dialog uses them.
    void StoreControls() { m_model.StoreControls(); }
    bool Validate(std::string& message) { return m_model.Validate(message); }
    void SetEditable() { m_model.SetEditable(); }
    void SetEditMode(bool editMode) { m_model.SetEditMode(editMode); }
    void FillControls() { m_model.FillControls(); }
    void ApplyAccessLevel() { m_model.ApplyAccessLevel(); }
    bool GetOrganization(OrganizationRecord* out) const { return m_model.GetOrganization(out); }
    void Activate();
    void Deactivate();
    void NotifyOwnerChanged();
    // The page fills its frame; the book that holds it does the sizing.
    void FitToParent();

    // Paints every control from the model.
    void ShowModel();

    wxWindow* ControlWindow(int id) const;

private:
    void CreateControls(const std::vector<SsiLayoutCell>& layout);
    wxWindow* CreateControl(const SsiControl& control, bool firstOfGroup);
    void BindFocus(int id, wxWindow* window);
    void OnButton(int id);
    void OnCharHook(wxKeyEvent& event);

    CSsiPageModel& m_model;
    std::map<int, wxWindow*> m_windows;
    std::function<void()> m_ownerChanged;
};

// The captions of the page's radios, check boxes and buttons.
const char* SsiControlCaption(int id);
