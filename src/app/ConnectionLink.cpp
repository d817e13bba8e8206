/*
 * Adapts a net::CNetConnection to the handshake's HandshakeLink: the constructor points the
 * connection at the discovery port and keeps its current port count as the discovery range, Open
 * chooses the range by port, and PrepareDataPort and ReapplySettings only write connection
 * settings for later opens.
 */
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
    : m_Connection(connection),
      m_DiscoveryPort(discoveryPort),
      m_Notify(std::move(notify)),
      m_DiscoveryPortCount(connection.PortCount()) {
    m_Connection.SetDiscoveryPort(discoveryPort);
}

void ConnectionLink::Open(const std::string& host, int port, int keepAlivePeriodMs) {
    // With discovery port 1200, opening 1200 uses the kept count, while a data port such as 1205
    // gets a count of 1.
    m_Connection.SetPortCount(port == m_DiscoveryPort ? m_DiscoveryPortCount : 1);
    m_Connection.Open(host, port, keepAlivePeriodMs, m_Notify);
}

void ConnectionLink::PrepareDataPort() {
    m_Connection.SetReceiveIdleTimeoutMs(0);
    m_Connection.SetKeepAliveText("k");
}

void ConnectionLink::ReapplySettings() {
    m_Connection.SetLoopPeriodMs(kLoopPeriodMs);
    m_Connection.SetReceiveIdleTimeoutMs(kReceiveIdleTimeoutMs);
    m_Connection.SetNotifyTarget(m_Notify);
    m_Connection.SetKeepAlivePeriodMs(kKeepAlivePeriodMs);
    // This also sets the range that later discovery opens use.
    m_DiscoveryPortCount = kDiscoveryPortCount;
}

}  // namespace velmora
