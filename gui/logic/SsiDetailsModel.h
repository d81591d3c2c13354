// The SSI details dialog without the window: one SSI of the register shown,
// changed, or added as a copy, on one of five type pages chosen by its kind.
// OK and Apply check the SSI and the shown page, store the page into the
// edited record and hand the edited and the old record to the progress
// dialog, which sends the differences as register command lines. The
// register itself changes only when the gateway's update comes back, which
// the browser passes on as OnSsiChanged / OnSsiRemoved.
//
//   CSsiDetailsModel dialog(host, accessLevel, progress);
//   dialog.SetEditMode(true);
//   dialog.Open(1234, SsiPageMode::Change, ownSsi);   // then run the window
//   dialog.Page(0).OnEditChanged(ssi_ids::kDescription, "Van 7");
//   if (dialog.Ok()) ...;                              // close with OK
//   dialog.Close();
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gui/logic/SsiPageApplication.h"
#include "gui/logic/SsiPageDialIn.h"
#include "gui/logic/SsiPageEmergency.h"
#include "gui/logic/SsiPageGroup.h"
#include "gui/logic/SsiPageMobile.h"

// The progress dialog the details dialog sends through (its member).
class ISsiProgress {
public:
    virtual ~ISsiProgress() = default;
    // Runs until its last step or Cancel; true when it ended with OK.
    virtual bool RunModal(const SsiRecord& edited, const SsiRecord& old) = 0;
    // The register updates of the SSI while it runs; nothing when it does not.
    virtual void ChangeSsiStep() = 0;
    virtual void AddSsiStep() = 0;
};

inline constexpr std::size_t kSsiPageCount = 5;
// The kind list, in page order.
inline constexpr const char* kSsiKindNames[kSsiPageCount]
    = { "Mobile", "Group", "Application", "Dial-In", "Emergency" };
inline constexpr std::uint8_t kSsiPageKinds[kSsiPageCount]
    = { SSI_KIND_MOBILE, SSI_KIND_GROUP, SSI_KIND_APPLICATION, SSI_KIND_DIAL_IN, SSI_KIND_EMERGENCY };
// The page of a kind; a kind without a page of its own shows the mobile page.
int SsiPageOfKind(std::uint8_t kind);

inline constexpr const char* kRefreshText = "Refresh";
inline constexpr const char* kRefreshMarkedText = "Refresh *";

class CSsiDetailsModel {
public:
    CSsiDetailsModel(const GuiHostApi& host, std::uint32_t accessLevel, ISsiProgress& progress);

    // From the browser, before it opens the dialog.
    void SetEditMode(bool editMode);
    bool EditMode() const { return m_editMode; }

    // What opening does before the modal loop runs: reads the SSI (a missing
    // one gives a cleared mobile record of that SSI), creates the pages and
    // shows the record. In add/copy mode the SSI is the one copied.
    void Open(std::uint32_t ssi, SsiPageMode mode, std::uint32_t ownSsi);
    // The modal loop ended: the window and its pages are gone.
    void Close() { m_open = false; }
    bool IsOpen() const { return m_open; }

    void ShowRecord();
    // The kind list's selection changed (the type switch).
    void SelectKind(int index);
    // The SSI field was typed into.
    void OnSsiTextChanged(std::string_view text);
    // The shown page's checks and the SSI's; OK and Apply follow the result.
    bool ValidateAll();
    bool StoreAndValidate();
    // True when the dialog closes with OK: the record was stored and the
    // progress dialog ended with OK. Otherwise it stays open with its edits.
    bool Ok();
    // Stores and sends; the dialog stays open and keeps the old record.
    void Apply();
    // Reads the SSI of the SSI field again; nothing when it is gone.
    void Refresh();

    // Register notices from the browser.
    void OnSsiChanged(std::uint32_t ssi);
    void OnSsiRemoved(std::uint32_t ssi);
    void OnCurrentSsiChanged();

    CSsiPageModel& Page(std::size_t index) { return *m_pages.at(index); }
    const CSsiPageModel& Page(std::size_t index) const { return *m_pages.at(index); }
    CSsiGroupPage& GroupPage() { return *m_group; }
    int CurrentPage() const { return m_current; }
    int KindSelection() const { return m_kindSelection; }
    bool KindListShown() const { return m_kindListShown; }
    bool KindListEnabled() const { return m_kindListEnabled; }
    const std::string& KindText() const { return m_kindText.text; }
    const SsiControl& KindTextControl() const { return m_kindText; }
    const SsiControl& SsiField() const { return m_ssiField; }
    const std::string& Message() const { return m_message; }
    bool OkEnabled() const { return m_okEnabled; }
    bool ApplyEnabled() const { return m_okEnabled; }
    const std::string& Title() const { return m_title; }
    const std::string& RefreshLabel() const { return m_refreshText; }
    bool RefreshBold() const { return m_refreshBold; }
    bool PageFrameShown() const { return m_pageFrameShown; }
    SsiPageMode Mode() const { return m_mode; }
    bool SsiExists() const { return (m_addFlags & 1u) != 0; }
    const SsiRecord& Edited() const { return m_edited; }
    const SsiRecord& Old() const { return m_old; }

private:
    void CreatePages();
    void SetSsiText(std::string text);
    bool ValidateSsi(std::string& message);
    void ApplyAccessLevel();
    void UpdateMode();
    bool Send();
    std::uint32_t SsiNumber() const;
    void MarkRefresh();

    const GuiHostApi& m_host;
    const std::uint32_t m_accessLevel;
    ISsiProgress& m_progress;
    SsiPageMode m_mode = SsiPageMode::Change;
    std::uint32_t m_addFlags = 0;
    CSsiMobilePage* m_mobile;
    CSsiGroupPage* m_group;
    std::array<std::unique_ptr<CSsiPageModel>, kSsiPageCount> m_pages;
    int m_current = 0;
    bool m_editMode = false;
    std::uint32_t m_ownSsi = 0;
    bool m_open = false;
    SsiRecord m_edited {};
    SsiRecord m_old {};

    int m_kindSelection = -1;
    bool m_kindListShown = true;
    bool m_kindListEnabled = true;
    SsiControl m_kindText;
    SsiControl m_ssiField;
    std::string m_message;
    bool m_okEnabled = false;
    std::string m_title = "Subscriber details";
    std::string m_refreshText = kRefreshText;
    bool m_refreshBold = false;
    bool m_pageFrameShown = true;
};
