#include "app/ConnectionLink.h"

namespace velmora {
namespace {

constexpr int kLoopPeriodMs = 1000;
constexpr int kReceiveIdleTimeoutMs = 15000;
constexpr int kKeepAlivePeriodMs = 2000;
constexpr int kDiscoveryPortCount = 10;

}  // namespace

ConnectionLink::ConnectionLink(net::CNetConnection& connection, int discoveryPort,
                               net::NetNotifyPoster notify)
    : connection_(connection),
      discoveryPort_(discoveryPort),
      notify_(std::move(notify)),
      discoveryPortCount_(connection.PortCount()) {
    connection_.SetDiscoveryPort(discoveryPort);
}

void ConnectionLink::Open(const std::string& host, int port, int keepAlivePeriodMs) {
    connection_.SetPortCount(port == discoveryPort_ ? discoveryPortCount_ : 1);
    connection_.Open(host, port, keepAlivePeriodMs, notify_);
}

void ConnectionLink::PrepareDataPort() {
    connection_.SetReceiveIdleTimeoutMs(0);
    connection_.SetKeepAliveText("k");
}

void ConnectionLink::ReapplySettings() {
    connection_.SetLoopPeriodMs(kLoopPeriodMs);
    connection_.SetReceiveIdleTimeoutMs(kReceiveIdleTimeoutMs);
    connection_.SetNotifyTarget(notify_);
    connection_.SetKeepAlivePeriodMs(kKeepAlivePeriodMs);
    discoveryPortCount_ = kDiscoveryPortCount;
}

}  // namespace velmora
