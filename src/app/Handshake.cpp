/*
 * Drives the server handshake from four window timers. The reapply tick refreshes the connection
 * settings after a long silence, and the port switch tick moves to the data port and arms the
 * panel request. The panel request tick counts up to kDone, and the watchdog announces the
 * station, falls back to discovery or shows the station icon.
 */
#include "app/Handshake.h"

#include "net/CommandNumbers.h"
#include "net/CommandText.h"
#include "platform/Tick.h"

namespace velmora {
namespace {

constexpr std::uint64_t kReapplyAfterMs = 14000;
constexpr std::uint64_t kSilentDataPortMs = 6000;
constexpr std::uint64_t kDataPortComeUpMs = 15000;
constexpr int kPortSwitchToRequestMs = 500;

// Unsigned, as tick counts are: "no receive loop" (all ones) reads as long ago.
std::uint64_t Since(std::uint64_t tick) {
    return platform::TickMs() - tick;
}

}  // namespace

bool Handshake::OnReapplyTick() {
    // Both ages must exceed 14 s. Since m_ReapplyTick starts at 0, a silent link is re-applied
    // once and then at most every 14 s.
    if (Since(m_ReapplyTick) > kReapplyAfterMs &&
        Since(m_Link.LastRecvActivity()) > kReapplyAfterMs) {
        m_ReapplyTick = platform::TickMs();
        m_Link.ReapplySettings();
        return true;
    }
    return false;
}

void Handshake::OnPortSwitchTick(int pendingPort) {
    m_Host.KillTimer(4);
    if (pendingPort <= 0) {
        return;
    }
    m_Link.PrepareDataPort();
    m_Link.Close();
    m_Link.Open(m_Link.Host(), pendingPort, 0);
    m_OpenTick = platform::TickMs();
    // This restarts the count and the open time that OnPanelRequestTick and the watchdog's 15 s
    // limit measure.
    m_HandshakeCount = 0;
    m_Host.StartTimer(timers::kPanelRequest, kPortSwitchToRequestMs);
}

void Handshake::OpenDiscovery() {
    m_Link.Open(m_Link.Host(), m_DiscoveryPort, kDiscoveryKeepAliveMs);
}

void Handshake::OnWatchdogTick() {
    const bool connected = m_Link.State() == net::LinkState::Connected;
    const int port = m_Link.Port();
    if (m_HandshakeCount == kDone && port == m_DiscoveryPort) {
        if (connected) {
            net::SendCommand(m_Link.Channel(), net::cmd::kAnnounce, m_Host.AnnouncementText());
        } else {
            OpenDiscovery();
        }
    }
    if (port != m_DiscoveryPort) {
        if (!connected) {
            if (Since(m_OpenTick) > kDataPortComeUpMs) {
                OpenDiscovery();
            }
        } else if (Since(m_Link.LastRecvActivity()) > kSilentDataPortMs) {
            // A data port silent for over 6 s is closed, so a later tick finds it down.
            m_Link.Close();
        } else {
            m_Host.ShowStationIcon(true);
        }
    }
    if (!connected) {
        m_Host.ShowStationIcon(false);
    }
}

void Handshake::OnPanelRequestTick() {
    // The count climbs from 0 to kDone. At 500 ms per tick, a link still down after the tenth tick
    // has its timer killed on the eleventh.
    if (m_HandshakeCount < kDone) {
        ++m_HandshakeCount;
    } else {
        m_Host.KillTimer(timers::kPanelRequest);
    }
    const int port = m_Link.Port();
    if (port == m_DiscoveryPort) {
        m_Host.KillTimer(timers::kPanelRequest);
        m_HandshakeCount = kDone;
        return;
    }
    if (m_Link.State() == net::LinkState::Connected) {
        if (!m_Host.PanelHasPages()) {
            net::SendCommand(m_Link.Channel(), net::cmd::kRequestPanel, m_Host.PanelRequestText());
        }
        m_Host.KillTimer(timers::kPanelRequest);
        m_HandshakeCount = kDone;
    }
}

}  // namespace velmora
