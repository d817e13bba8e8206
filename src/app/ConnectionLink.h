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

    net::LinkState State() const override { return connection_.State(); }
    int Port() const override { return connection_.Port(); }
    std::string Host() const override { return connection_.Host(); }
    std::uint64_t LastRecvActivity() const override { return connection_.LastRecvActivity(); }

    void Open(const std::string& host, int port, int keepAlivePeriodMs) override;
    void Close() override { connection_.Close(); }
    void PrepareDataPort() override;
    void ReapplySettings() override;
    net::CommandChannel& Channel() override { return connection_; }

private:
    net::CNetConnection& connection_;
    const int discoveryPort_;
    net::NetNotifyPoster notify_;
    int discoveryPortCount_;
};

}  // namespace velmora
