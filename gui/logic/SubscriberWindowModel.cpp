/*
 * Drives the subscriber window between waiting and following. The download timer polls the host
 * until a download can start; then the browser's pages are cleared and loaded in full, and the
 * update timer takes over. Each update tick feeds register updates to the browser until
 * ProcessUpdates returns anything but -3, when Wait empties everything and returns to the download
 * timer. The view only receives titles, the status line, the page counters and which timer runs.
 */
#include "gui/logic/SubscriberWindowModel.h"

std::string SubscriberWindowTitle(const KorvaldenApiUserInformation* user)
{
    return OwnIdentityWindowTitle(user, "Subscriber Register");
}

CSubscriberWindowModel::CSubscriberWindowModel(
    const GuiHostApi& host, CRegisterBrowser& browser, ISubscriberWindowView& view)
    : m_host(host)
    , m_browser(browser)
    , m_view(view)
{
}

void CSubscriberWindowModel::OnInitDialog()
{
    UpdateTitle();
    m_view.StartTimer(SubscriberTimer::Download);
    m_view.SetStatusText(kNotConnectedText);
}

void CSubscriberWindowModel::UpdateTitle()
{
    KorvaldenApiUserInformation user {};
    // A nonzero result from GetUserInformation means the read failed, so the title is the plain
    // register name.
    m_view.SetTitle(SubscriberWindowTitle(m_host.GetUserInformation(&user) == 0 ? &user : nullptr));
}

void CSubscriberWindowModel::OnConnectionState(ConnectionState state)
{
    if (state == ConnectionState::Connected) {
        m_view.SetStatusText(kDownloadInProgressText);
        KorvaldenApiUserInformation user {};
        // The browser is given an own SSI only when the read succeeds; otherwise SetOwnSsi is not
        // called.
        if (m_host.GetUserInformation(&user) == 0)
            m_browser.SetOwnSsi(user.ownSsi);
    } else {
        m_view.SetStatusText(kNotConnectedText);
    }
    // A download complete before this tell leaves the line away: it shows
    // only while the window waits, and waiting shows the text set here.
    if (!m_following)
        m_view.ShowStatus(true);
    UpdateTitle();
}

void CSubscriberWindowModel::OnTimer(SubscriberTimer timer)
{
    if (timer == SubscriberTimer::Download) {
        // While following, or while InitDownload reports nonzero, the download timer keeps running
        // and polls again on its next tick.
        if (m_following || m_host.InitDownload() != 0)
            return;
        m_view.StopTimer(SubscriberTimer::Download);
        m_view.ShowStatus(false);
        // Counters and pages are emptied before LoadAll, so the counts set afterwards reflect only
        // the loaded records.
        ResetCounts();
        m_browser.ClearAll();
        m_browser.LoadAll();
        UpdateCounts();
        m_following = true;
        m_view.StartTimer(SubscriberTimer::Update);
        return;
    }
    if (!m_following)
        return;
    // -3 is the only result that keeps following; any other value sends the window back to
    // waiting.
    if (m_browser.ProcessUpdates() == -3) {
        UpdateCounts();
        return;
    }
    Wait();
}

void CSubscriberWindowModel::Wait()
{
    // The update timer stops first. The status line reappears with whatever text OnConnectionState
    // last set, and pages and counters stay empty until the next download.
    m_view.StopTimer(SubscriberTimer::Update);
    m_following = false;
    m_view.ShowStatus(true);
    ResetCounts();
    m_browser.ClearAll();
    m_view.StartTimer(SubscriberTimer::Download);
}

void CSubscriberWindowModel::OnReload()
{
    m_host.RequestRegisterReload(1);
}

void CSubscriberWindowModel::OnDestroy()
{
    m_view.StopTimer(SubscriberTimer::Download);
    m_view.StopTimer(SubscriberTimer::Update);
    m_following = false;
}

void CSubscriberWindowModel::UpdateCounts()
{
    const std::array<std::uint32_t, kRegisterPageCount> counts = m_browser.GetRowCounts();
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const std::string text = std::to_string(counts[i]);
        // Only a counter whose text differs is rewritten, so an unchanged count costs no view
        // update on each tick.
        if (m_view.CounterText(i) != text)
            m_view.SetCounterText(i, text);
    }
}

void CSubscriberWindowModel::ResetCounts()
{
    for (std::size_t i = 0; i < kRegisterPageCount; ++i)
        m_view.SetCounterText(i, "0");
}
