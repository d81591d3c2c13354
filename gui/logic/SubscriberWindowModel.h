// What the subscriber window does with its two 200 ms timers, without the
// toolkit: it waits (download timer, status line shown) until the register
// is downloaded, loads every record into the browser's pages, then follows
// (update timer) the register's updates until the register goes away or a
// new download is pending, and waits again.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gui/host/GuiHostApi.h"
#include "gui/logic/ConnectionState.h"
#include "gui/logic/RegisterPages.h"

enum class SubscriberTimer : std::uint32_t { Download = 1, Update = 2 };
inline constexpr std::uint32_t kSubscriberTimerMs = 200;

inline constexpr const char* kNotConnectedText = "Not connected";
inline constexpr const char* kDownloadInProgressText = "Download in progress";

// The window's controls as the model drives them.
class ISubscriberWindowView {
public:
    virtual ~ISubscriberWindowView() = default;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void ShowStatus(bool shown) = 0;
    // Counters 0 organizations, 1 profiles, 2 SSIs.
    virtual std::string CounterText(std::size_t counter) const = 0;
    virtual void SetCounterText(std::size_t counter, const std::string& text) = 0;
    // Starting a running timer starts it anew.
    virtual void StartTimer(SubscriberTimer timer) = 0;
    virtual void StopTimer(SubscriberTimer timer) = 0;
};

// "<long user number or SSI: n> - Subscriber Register", or "Subscriber
// Register" alone without user information (null).
std::string SubscriberWindowTitle(const KorvaldenApiUserInformation* user);

class CSubscriberWindowModel {
public:
    CSubscriberWindowModel(const GuiHostApi& host, CRegisterBrowser& browser, ISubscriberWindowView& view);

    void OnInitDialog();
    void OnConnectionState(ConnectionState state);
    void OnTimer(SubscriberTimer timer);
    void OnReload();
    void OnDestroy();

    bool Following() const { return m_following; }

    void UpdateTitle();
    void UpdateCounts();
    void ResetCounts();

private:
    void Wait();

    const GuiHostApi& m_host;
    CRegisterBrowser& m_browser;
    ISubscriberWindowView& m_view;
    bool m_following = false;
};
