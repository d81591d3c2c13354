#include "gui/wx/GuiApp.h"

#include "gui/wx/GuiDlgBase.h"
#include "gui/wx/GuiHostAccess.h"
#include "gui/wx/ParentModal.h"
#include "korvalden/KorvaldenApi.h"

namespace {

constexpr int kTickMs = 1000;
constexpr int kQuitRetryMs = 10;
constexpr int kTickTimerId = 1;
constexpr int kQuitTimerId = 2;

void DestroyWindow(CGuiDlgBase*& window)
{
    if (window != nullptr)
        window->Destroy();
    window = nullptr;
}

} // namespace

CGuiApp::CGuiApp(const GuiHostApi& host)
    : m_host(host)
    , m_timer(this, kTickTimerId)
    , m_quitRetry(this, kQuitTimerId)
{
    Bind(wxEVT_TIMER, &CGuiApp::OnTimerTick, this, kTickTimerId);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { Quit(); }, kQuitTimerId);
}

bool CGuiApp::OnInit()
{
    // No command line to read: the base's OnInit would parse the host's.
    m_accessLevel = 1;
    // The windows hide when closed; none of them ends the GUI.
    SetExitOnFrameDelete(false);
    AllowParentModal();
    m_configuration = CreateConfigurationWindow();
    m_subscriber = CreateSubscriberWindow();
    m_timer.Start(kTickMs);
    return true;
}

int CGuiApp::OnExit()
{
    m_timer.Stop();
    m_quitRetry.Stop();
    return wxApp::OnExit();
}

void CGuiApp::PostOpen(std::uint32_t request)
{
    std::atomic<bool>& waiting = m_openWaiting[request == KORVALDEN_GUI_OPEN_SUBSCRIBER_WINDOW ? 1 : 0];
    if (waiting.exchange(true))
        return;
    CallAfter([this, request, &waiting] {
        waiting = false;
        Open(request);
    });
}

void CGuiApp::Open(std::uint32_t request)
{
    if (m_ending)
        return;
    CGuiDlgBase* window = request == KORVALDEN_GUI_OPEN_CONFIG_WINDOW ? m_configuration
        : request == KORVALDEN_GUI_OPEN_SUBSCRIBER_WINDOW             ? m_subscriber
                                                                      : nullptr;
    if (window != nullptr)
        window->PostShowWindow();
}

void CGuiApp::Quit()
{
    m_ending = true;
    m_timer.Stop();
    EndAllParentModal();
    // The ended loops return once this call is over, one level at a time;
    // their dialogs may be children of the windows, so the windows go only
    // when no loop is left. A timer, not a posted call: the pending calls
    // are all handled before a loop gets to end.
    if (ParentModalDepth() > 0) {
        m_quitRetry.StartOnce(kQuitRetryMs);
        return;
    }
    DestroyWindow(m_configuration);
    DestroyWindow(m_subscriber);
    ExitMainLoop();
}

void CGuiApp::OnTimerTick(wxTimerEvent&)
{
    if (m_ending || m_configuration == nullptr || m_subscriber == nullptr || !m_configuration->IsWindowOpen()
        || !m_subscriber->IsWindowOpen())
        return;
    KorvaldenApiConnectionRecord record {};
    const std::int32_t result = m_host.GetConnectionStatus(&record);
    const ConnectionState state = ConnectionStateFrom(result, record.nodeNumber);
    if (!m_teller.Changed(state))
        return;
    m_configuration->SendConnectionState(state);
    m_subscriber->SendConnectionState(state);
}

// The windows' way to the run's table and access level.
const GuiHostApi& Host()
{
    return CGuiApp::Running().Host();
}

void SetGuiAccessLevel(std::uint32_t level)
{
    CGuiApp::Running().SetAccessLevel(level);
}

std::uint32_t GetGuiAccessLevel()
{
    return CGuiApp::Running().AccessLevel();
}
