#pragma once

#include <cstdint>
#include <string>

#include "app/WindowTimers.h"
#include "net/CommandChannel.h"

namespace velmora {

// What the handshake timers need of the server connection.
class HandshakeLink {
public:
    virtual ~HandshakeLink() = default;

    virtual net::LinkState State() const = 0;
    virtual int Port() const = 0;
    virtual std::string Host() const = 0;
    // Tick of the last received block; all ones while no receive loop runs.
    virtual std::uint64_t LastRecvActivity() const = 0;

    virtual void Open(const std::string& host, int port, int keepAlivePeriodMs) = 0;
    virtual void Close() = 0;
    // Before a port switch: the keep-alive text becomes "k" and the idle timeout 0.
    virtual void PrepareDataPort() = 0;
    // Loop period 1000 ms, idle timeout 15000 ms, keep-alive 2000 ms, 10 ports: effective at
    // the next Open.
    virtual void ReapplySettings() = 0;
    virtual net::CommandChannel& Channel() = 0;
};

// What the handshake timers need of the window.
class HandshakeHost {
public:
    virtual ~HandshakeHost() = default;

    virtual void StartTimer(int id, int periodMs) = 0;
    virtual void KillTimer(int id) = 0;
    virtual void ShowStationIcon(bool connected) = 0;
    virtual bool PanelHasPages() const = 0;
    // "[PlexaIp:%s ,Far:%s,PanIdx:%d,Name:%s]" with this station's values.
    virtual std::string AnnouncementText() const = 0;
    // "[%s][Loaded:%s]" with the panel name and the last loaded file.
    virtual std::string PanelRequestText() const = 0;
};

// The two-step conversation with the server as the window's timers drive it: announce the
// station on the discovery port, switch to the data port the server names, ask for the panel,
// and fall back to the discovery port when the data connection goes quiet.
class Handshake {
public:
    static constexpr int kDone = 10;
    static constexpr int kDiscoveryKeepAliveMs = 2000;

    Handshake(HandshakeLink& link, HandshakeHost& host, int discoveryPort)
        : m_Link(link), m_Host(host), m_DiscoveryPort(discoveryPort) {}

    // timers::kReapply, first step. True when it re-applied the settings (the tick ends there).
    bool OnReapplyTick();
    // timers::kPortSwitch: switch to `pendingPort` when it is one.
    void OnPortSwitchTick(int pendingPort);
    // timers::kWatchdog: watchdog and self-announcement.
    void OnWatchdogTick();
    // timers::kPanelRequest: ask for the panel once the data port is up.
    void OnPanelRequestTick();

    int HandshakeCount() const { return m_HandshakeCount; }

private:
    void OpenDiscovery();

    HandshakeLink& m_Link;
    HandshakeHost& m_Host;
    const int m_DiscoveryPort;
    int m_HandshakeCount = kDone;
    std::uint64_t m_OpenTick = 0;
    std::uint64_t m_ReapplyTick = 0;
};

}  // namespace velmora
