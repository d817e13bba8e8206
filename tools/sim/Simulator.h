#pragma once

#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "sim/CommandLog.h"
#include "sim/DemoEcho.h"
#include "sim/PanelJson.h"
#include "sim/PeerConnection.h"
#include "sim/ScriptCommands.h"
#include "sim/SimOptions.h"

namespace velmora::sim {

// The server's side of the conversation: the discovery port that names the data port, the data
// port that serves panels and takes the panel's commands, and the script commands' target.
class Simulator : public QObject, public ScriptTarget {
public:
    Simulator(SimOptions options, CommandLog& log, QObject* parent = nullptr);
    ~Simulator() override;

    // Reads the panel definitions and the files the options name; false with `error` on the
    // first bad one.
    bool LoadPanels(std::string& error);
    // Opens the discovery and data ports; false with `error` when one cannot be opened.
    bool Listen(std::string& error);
    int DiscoveryPort() const;
    int DataPort() const;

    // ScriptTarget
    int Push(const std::vector<std::string>& messages) override;
    std::optional<int> PushPanel(const std::string& name, std::string& error) override;
    std::vector<std::string> PanelNames() const override;
    int DropDataConnections() override;
    void SetMuted(bool muted) override;
    bool Muted() const override { return m_Muted; }
    void Quit() override;

private:
    struct PanelEntry {
        std::string name;
        std::optional<PanelDefinition> definition;
        std::string panelFile;    // when set, requests are answered with "[Filie:" this "]"
        std::string description;  // the written description, made on first request
    };
    struct Outgoing {
        std::string bytes;
        int holdMs = 0;
    };

    bool AddPanel(PanelDefinition definition, std::string& error);
    void AcceptDiscovery();
    void AcceptData();
    PeerConnection* Adopt(QTcpSocket* socket, const char* port);
    void OnDiscoveryMessage(PeerConnection* peer, const IncomingMessage& message);
    void OnDataMessage(PeerConnection* peer, const IncomingMessage& message);
    void ServeRequestedPanel(PeerConnection* peer, const std::string& text);
    std::optional<std::vector<Outgoing>> Serve(const std::string& requested, std::string& error);
    void Send(PeerConnection* peer, const std::string& bytes, const char* port, int holdMs = 0);

    SimOptions m_Options;
    CommandLog& m_Log;
    QTimer m_Heartbeat;
    QTcpServer m_Discovery;
    QTcpServer m_Data;
    std::vector<PanelEntry> m_Panels;
    DemoEcho m_Echo;
    std::vector<PeerConnection*> m_Peers;      // every open connection
    std::vector<PeerConnection*> m_DataPeers;  // those on the data port
    std::vector<PeerConnection*> m_FilesSent;  // data connections that have had the --file files
    std::vector<std::string> m_FilePackets;    // the --file files as 161 packets
    bool m_Muted = false;
};

}  // namespace velmora::sim
