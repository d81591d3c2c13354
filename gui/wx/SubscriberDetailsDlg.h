// The SSI details dialog: one SSI of the register shown, changed, or added
// as a copy. It lives as long as the register browser's SSI page; its
// window exists only while RunModal runs, modal to the browser's window
// alone, so that the register updates keep coming and step its progress
// dialog. What it shows and checks is the details model's.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/host/GuiHostApi.h"
#include "gui/logic/SsiDetailsModel.h"

class wxWindow;
class CSubscriberDetailsWindow;

class CSubscriberDetailsDlg {
public:
    CSubscriberDetailsDlg(wxWindow* parent, const GuiHostApi& host);
    ~CSubscriberDetailsDlg();
    CSubscriberDetailsDlg(const CSubscriberDetailsDlg&) = delete;
    CSubscriberDetailsDlg& operator=(const CSubscriberDetailsDlg&) = delete;

    // True: the operator may change the SSI the browser has selected.
    void SetEditMode(bool editMode);
    // Mode 0 change, 1 add/copy (the SSI is the one copied). wxID_OK when
    // the dialog was closed with OK after its changes went out, else
    // wxID_CANCEL.
    int RunModal(std::uint32_t ssi, std::uint32_t mode, std::uint32_t ownSsi);

    // The register's notices; nothing while the window is not open.
    void OnSsiChanged(std::uint32_t ssi);
    void OnSsiRemoved(std::uint32_t ssi);
    void OnCurrentSsiChanged();

    CSsiDetailsModel& Model() { return m_model; }
    // Null while it does not run.
    wxWindow* Window() const;

private:
    void Show();

    wxWindow* m_parent;
    std::unique_ptr<ISsiProgress> m_progress;
    CSsiDetailsModel m_model;
    CSubscriberDetailsWindow* m_window = nullptr;
};
