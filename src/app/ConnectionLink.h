#pragma once

#include <string>

#include "app/Handshake.h"
#include "net/CNetConnection.h"

namespace velmora {

// The server connection as the handshake timers drive it. It applies the settings the main
// window writes, and keeps the port range to the discovery port: a data port that refuses is
// never followed by the ports after it, which may belong to other stations.
class ConnectionLink : public HandshakeLink {
public:
    ConnectionLink(net::CNetConnection& connection, int discoveryPort, net::NetNotifyPoster notify);

    net::LinkState State() const override { return m_Connection.State(); }
    int Port() const override { return m_Connection.Port(); }
    std::string Host() const override { return m_Connection.Host(); }
    std::uint64_t LastRecvActivity() const override { return m_Connection.LastRecvActivity(); }

    void Open(const std::string& host, int port, int keepAlivePeriodMs) override;
    void Close() override { m_Connection.Close(); }
    void PrepareDataPort() override;
    void ReapplySettings() override;
    net::CommandChannel& Channel() override { return m_Connection; }

private:
    net::CNetConnection& m_Connection;
    const int m_DiscoveryPort;
    net::NetNotifyPoster m_Notify;
    int m_DiscoveryPortCount;
};

}  // namespace velmora
