#include "app/Handshake.h"

#include "net/CommandNumbers.h"
#include "net/CommandText.h"
#include "net/Tick.h"

namespace velmora {
namespace {

constexpr std::uint64_t kReapplyAfterMs = 14000;
constexpr std::uint64_t kSilentDataPortMs = 6000;
constexpr std::uint64_t kDataPortComeUpMs = 15000;
constexpr int kPortSwitchToRequestMs = 500;

// Unsigned, as tick counts are: "no receive loop" (all ones) reads as long ago.
std::uint64_t Since(std::uint64_t tick) {
    return TickMs() - tick;
}

}  // namespace

bool Handshake::OnReapplyTick() {
    if (Since(reapplyTick_) > kReapplyAfterMs &&
        Since(link_.LastRecvActivity()) > kReapplyAfterMs) {
        reapplyTick_ = TickMs();
        link_.ReapplySettings();
        return true;
    }
    return false;
}

void Handshake::OnPortSwitchTick(int pendingPort) {
    host_.KillTimer(4);
    if (pendingPort <= 0) {
        return;
    }
    link_.PrepareDataPort();
    link_.Close();
    link_.Open(link_.Host(), pendingPort, 0);
    openTick_ = TickMs();
    handshakeCount_ = 0;
    host_.StartTimer(timers::kPanelRequest, kPortSwitchToRequestMs);
}

void Handshake::OpenDiscovery() {
    link_.Open(link_.Host(), discoveryPort_, kDiscoveryKeepAliveMs);
}

void Handshake::OnWatchdogTick() {
    const bool connected = link_.State() == net::LinkState::Connected;
    const int port = link_.Port();
    if (handshakeCount_ == kDone && port == discoveryPort_) {
        if (connected) {
            net::SendCommand(link_.Channel(), net::cmd::kAnnounce, host_.AnnouncementText());
        } else {
            OpenDiscovery();
        }
    }
    if (port != discoveryPort_) {
        if (!connected) {
            if (Since(openTick_) > kDataPortComeUpMs) {
                OpenDiscovery();
            }
        } else if (Since(link_.LastRecvActivity()) > kSilentDataPortMs) {
            link_.Close();
        } else {
            host_.ShowStationIcon(true);
        }
    }
    if (!connected) {
        host_.ShowStationIcon(false);
    }
}

void Handshake::OnPanelRequestTick() {
    if (handshakeCount_ < kDone) {
        ++handshakeCount_;
    } else {
        host_.KillTimer(timers::kPanelRequest);
    }
    const int port = link_.Port();
    if (port == discoveryPort_) {
        host_.KillTimer(timers::kPanelRequest);
        handshakeCount_ = kDone;
        return;
    }
    if (link_.State() == net::LinkState::Connected) {
        if (!host_.PanelHasPages()) {
            net::SendCommand(link_.Channel(), net::cmd::kRequestPanel, host_.PanelRequestText());
        }
        host_.KillTimer(timers::kPanelRequest);
        handshakeCount_ = kDone;
    }
}

}  // namespace velmora
