/*
 * Runs the simulated server on Qt. Two QTcpServers accept discovery and data connections, each
 * socket is wrapped in a PeerConnection, and the peer's callbacks route its messages back here. A
 * timer sends keepalives on data connections. The setup order is LoadPanels (through AddPanel),
 * then Listen. After that, the panel's requests (panel list, panel request, control value) are
 * answered from m_Panels and m_Echo. The script methods Push, PushPanel, DropDataConnections,
 * SetMuted and Quit use the same sending paths, and those paths check m_Muted. m_Peers,
 * m_DataPeers and m_FilesSent hold raw pointers that onClosed removes before the peer is deleted.
 */
#include "sim/Simulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>
#include <algorithm>

#include "net/CommandNumbers.h"
#include "net/CommandText.h"
#include "net/ControlValueRecord.h"
#include "net/WireTexts.h"
#include "panel/PanelWriter.h"
#include "sim/ServerMessages.h"

namespace velmora::sim {
namespace {

namespace cmd = net::cmd;

// Adopt compares `port == kData` by pointer, so callers must pass these constants themselves, not
// equal strings.
constexpr const char* kDiscovery = "discovery";
constexpr const char* kData = "data";
// After a panel file order the panel waits two seconds before it reads again; what is sent in
// that time piles up and would reach a panel that does not reassemble as one block. (With
// --coalesce nothing waits: that is for a panel that reassembles.)
constexpr int kPanelFileHoldMs = 2500;

// Text that is not an address gives a null QHostAddress, and Listen reports it as a --bind error.
QHostAddress BindAddress(const std::string& text) {
    // The panel speaks IPv4 only.
    return text.empty() ? QHostAddress(QHostAddress::AnyIPv4)
                        : QHostAddress(QString::fromStdString(text));
}

}  // namespace

Simulator::Simulator(SimOptions options, CommandLog& log, QObject* parent)
    : QObject(parent), m_Options(std::move(options)), m_Log(log) {
    connect(&m_Discovery, &QTcpServer::newConnection, this, &Simulator::AcceptDiscovery);
    connect(&m_Data, &QTcpServer::newConnection, this, &Simulator::AcceptData);
    // A real server keeps talking on a data connection; without it the panel's watchdog
    // would close a quiet one every few seconds.
    if (m_Options.heartbeatMs > 0) {
        // The heartbeat calls peer->Send directly, not Simulator::Send, so while muted it is
        // skipped without logging "muted" events.
        connect(&m_Heartbeat, &QTimer::timeout, this, [this] {
            if (m_Muted) {
                return;
            }
            for (PeerConnection* peer : m_DataPeers) {
                peer->Send(net::ComposeCommand(0, net::wire::kAlive));
            }
        });
        m_Heartbeat.start(m_Options.heartbeatMs);
    }
}

// The servers close first so no new connection is accepted during teardown.
Simulator::~Simulator() {
    m_Discovery.close();
    m_Data.close();
    // The connections go first, without reporting back into a simulator that is going away.
    for (PeerConnection* peer : m_Peers) {
        // With the callbacks cleared, deleting a peer cannot reach onClosed, which would erase
        // entries from m_Peers while this loop walks it.
        peer->onClosed = nullptr;
        peer->onMessage = nullptr;
        delete peer;
    }
}

// The duplicate check runs before anything changes, so a rejected panel adds no follow links to
// m_Echo.
bool Simulator::AddPanel(PanelDefinition definition, std::string& error) {
    for (const PanelEntry& entry : m_Panels) {
        if (entry.name == definition.name) {
            error = "two panels are named \"" + definition.name + "\"";
            return false;
        }
    }
    m_Echo.AddLinks(definition.follows);
    PanelEntry entry;
    entry.name = definition.name;
    entry.definition = std::move(definition);
    m_Panels.push_back(std::move(entry));
    return true;
}

// Panels load in a fixed order: --panel files first, then each --panels folder's *.json files
// sorted by name. This order fixes the 1-based numbers in the panel list. Next, --panel-file
// entries mark an existing panel or add a file-only one. Then the --file packets are built once
// for all connections. Last, the default panel is checked. The first failure stops loading, and
// panels added before it stay.
bool Simulator::LoadPanels(std::string& error) {
    std::vector<QString> files;
    for (const std::string& file : m_Options.panelJsonFiles) {
        files.push_back(QString::fromStdString(file));
    }
    for (const std::string& dir : m_Options.panelDirs) {
        const QDir folder(QString::fromStdString(dir));
        if (!folder.exists()) {
            error = dir + ": no such folder";
            return false;
        }
        const QStringList names =
            folder.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& name : names) {
            files.push_back(folder.filePath(name));
        }
    }
    for (const QString& file : files) {
        auto definition = LoadPanelJson(file, error);
        if (!definition || !AddPanel(std::move(*definition), error)) {
            // The file path is added only when the error does not name it already, so the message
            // names the file once.
            if (error.find(file.toStdString()) == std::string::npos) {
                error = file.toStdString() + ": " + error;
            }
            return false;
        }
    }
    for (const auto& [name, path] : m_Options.panelFiles) {
        // These characters delimit entries and tags in the panel list and in requests.
        if (name.find_first_of("[]|") != std::string::npos) {
            error = "--panel-file: the name \"" + name + "\" contains \"[\", \"]\" or \"|\"";
            return false;
        }
        auto it = std::find_if(m_Panels.begin(), m_Panels.end(),
                               [&](const PanelEntry& e) { return e.name == name; });
        if (it == m_Panels.end()) {
            // A panel known only from --panel-file has no definition. Serve never dereferences it,
            // because the parser guarantees a non-empty panelFile.
            m_Panels.push_back(PanelEntry{name, std::nullopt, path, {}});
        } else {
            it->panelFile = path;
        }
    }
    for (const std::string& path : m_Options.sendFiles) {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly)) {
            error = "--file: cannot read " + path;
            return false;
        }
        const QByteArray bytes = file.readAll();
        // Only the base name travels; the folder part of the path is dropped.
        const std::string name = QFileInfo(file).fileName().toStdString();
        const std::vector<std::string> packets = FilePackets(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), name);
        if (packets.empty()) {
            error = "--file: the name \"" + name + "\" cannot be sent";
            return false;
        }
        m_FilePackets.insert(m_FilePackets.end(), packets.begin(), packets.end());
    }
    if (!m_Options.defaultPanel.empty()) {
        const bool known = std::any_of(m_Panels.begin(), m_Panels.end(), [&](const PanelEntry& e) {
            return e.name == m_Options.defaultPanel;
        });
        if (!known) {
            error = "--default-panel: no panel is named \"" + m_Options.defaultPanel + "\"";
            return false;
        }
    }
    return true;
}

bool Simulator::Listen(std::string& error) {
    const QHostAddress address = BindAddress(m_Options.bindAddress);
    if (address.isNull()) {
        error = "--bind: \"" + m_Options.bindAddress + "\" is not an IP address";
        return false;
    }
    auto open = [&](QTcpServer& server, int port, const char* what) {
        if (server.listen(address, static_cast<quint16>(port))) {
            return true;
        }
        error = std::string("cannot listen on the ") + what + " port " + std::to_string(port) +
                ": " + server.errorString().toStdString();
        return false;
    };
    // The discovery port opens first. If the data port then fails, discovery stays listening and
    // the error names the data port.
    return open(m_Discovery, m_Options.discoveryPort, kDiscovery) &&
           open(m_Data, m_Options.dataPort, kData);
}

int Simulator::DiscoveryPort() const {
    return m_Discovery.serverPort();
}
int Simulator::DataPort() const {
    return m_Data.serverPort();
}

PeerConnection* Simulator::Adopt(QTcpSocket* socket, const char* port) {
    SendPacing pacing;
    // The packet gap applies on both ports; segmenting and coalescing apply only to data
    // connections.
    pacing.gapMs = m_Options.packetGapMs;
    // The discovery answer is one short message; the network's cuts and joins are tried on the
    // data port.
    if (port == kData) {
        pacing.segmentBytes = m_Options.segmentBytes;
        pacing.segmentGapMs = m_Options.segmentGapMs;
        pacing.coalesce = m_Options.coalesce;
    }
    auto* peer = new PeerConnection(socket, pacing, this);
    m_Peers.push_back(peer);
    m_Log.Event("connected", QJsonObject{{"port", port}, {"peer", peer->Peer()}});
    // onClosed erases the peer from all three lists before deleting it, so no list keeps a
    // dangling pointer. deleteLater waits for the event loop instead of deleting during the
    // callback.
    peer->onClosed = [this, peer, port] {
        m_Log.Event("disconnected", QJsonObject{{"port", port}, {"peer", peer->Peer()}});
        std::erase(m_Peers, peer);
        std::erase(m_DataPeers, peer);
        std::erase(m_FilesSent, peer);
        peer->deleteLater();
    };
    peer->onBroken = [this, peer](const std::string& what) {
        m_Log.Error(peer->Peer().toStdString() + ": " + what);
    };
    return peer;
}

void Simulator::AcceptDiscovery() {
    // The loop takes connections until nextPendingConnection returns null, so every connection
    // queued behind one signal is adopted.
    while (QTcpSocket* socket = m_Discovery.nextPendingConnection()) {
        PeerConnection* peer = Adopt(socket, kDiscovery);
        peer->onMessage = [this, peer](const IncomingMessage& m) { OnDiscoveryMessage(peer, m); };
    }
}

void Simulator::AcceptData() {
    while (QTcpSocket* socket = m_Data.nextPendingConnection()) {
        PeerConnection* peer = Adopt(socket, kData);
        m_DataPeers.push_back(peer);
        peer->onMessage = [this, peer](const IncomingMessage& m) { OnDataMessage(peer, m); };
    }
}

void Simulator::Send(PeerConnection* peer, const std::string& bytes, const char* port, int holdMs) {
    // While muted, every message is dropped and logged with its size; nothing is kept to send
    // later.
    if (m_Muted) {
        m_Log.Event("muted",
                    QJsonObject{{"port", port}, {"size", static_cast<qint64>(bytes.size())}});
        return;
    }
    peer->Send(bytes, holdMs);
}

void Simulator::OnDiscoveryMessage(PeerConnection* peer, const IncomingMessage& message) {
    m_Log.Received(kDiscovery, peer->Peer(), message);
    if (message.kind == IncomingMessage::Kind::Command && message.number == cmd::kAnnounce) {
        // A positive announcePort replaces the real data port in the discovery answer.
        const int announced = m_Options.announcePort > 0 ? m_Options.announcePort : DataPort();
        Send(peer, DiscoveryReply(announced, m_Options.shareFolder), kDiscovery);
    }
}

void Simulator::OnDataMessage(PeerConnection* peer, const IncomingMessage& message) {
    m_Log.Received(kData, peer->Peer(), message);
    if (message.kind != IncomingMessage::Kind::Command) {
        return;
    }
    switch (message.number) {
        case cmd::kGetPanelNames:
            Send(peer, PanelListMessage(PanelNames()), kData);
            // Each connection gets the --file packets once, after its first panel list sent while
            // not muted. A request answered while muted does not mark the peer, so the files
            // follow a later unmuted request.
            if (!m_FilePackets.empty() && !m_Muted &&
                std::find(m_FilesSent.begin(), m_FilesSent.end(), peer) == m_FilesSent.end()) {
                m_FilesSent.push_back(peer);
                for (const std::string& packet : m_FilePackets) {
                    Send(peer, packet, kData);
                }
            }
            break;
        case cmd::kRequestPanel:
            ServeRequestedPanel(peer, message.text);
            break;
        case cmd::kControlValue: {
            net::ControlValueRecord record;
            // Only a binary message whose record decodes gets an answer, and nothing is sent when
            // m_Echo gives no states for it.
            if (!message.binary || !record.FromBytes(message.payload)) {
                break;
            }
            const std::vector<panel::ItemState> states = m_Echo.StatesFor(record);
            if (!states.empty()) {
                Send(peer, ItemStatesMessage(panel::WriteItemStates(states)), kData);
            }
            break;
        }
        default:
            break;
    }
}

std::optional<std::vector<Simulator::Outgoing>> Simulator::Serve(const std::string& requested,
                                                                 std::string& error) {
    PanelEntry* entry = nullptr;
    // An empty name picks the first panel when no default is set, or else the panel named as
    // default.
    if (requested.empty()) {
        // A panel that has chosen nothing yet asks with an empty name: give it the default.
        for (PanelEntry& e : m_Panels) {
            if (m_Options.defaultPanel.empty() || e.name == m_Options.defaultPanel) {
                entry = &e;
                break;
            }
        }
    } else {
        // A non-empty name is matched by PanelNameMatches with each panel's 1-based position, and
        // the first match wins.
        for (std::size_t i = 0; i < m_Panels.size() && entry == nullptr; ++i) {
            if (PanelNameMatches(requested, m_Panels[i].name, static_cast<int>(i) + 1)) {
                entry = &m_Panels[i];
            }
        }
    }
    if (entry == nullptr) {
        error = requested.empty() ? std::string("no panel to serve for an empty panel name")
                                  : "unknown panel name \"" + requested + "\"";
        return std::nullopt;
    }
    if (!entry->panelFile.empty()) {
        // A panel file order is one message, held for kPanelFileHoldMs after it is sent.
        return std::vector<Outgoing>{{PanelFileMessage(entry->panelFile), kPanelFileHoldMs}};
    }
    std::string& cached = entry->description;
    // The description is written on the first request and reused after that, and its packets are
    // sent without a hold.
    if (cached.empty()) {
        cached = panel::WritePanel(entry->definition->model);
    }
    std::vector<Outgoing> out;
    for (std::string& packet : PanelPackets(cached)) {
        out.push_back({std::move(packet), 0});
    }
    return out;
}

void Simulator::ServeRequestedPanel(PeerConnection* peer, const std::string& text) {
    const std::string requested = RequestedPanelName(text);
    std::string error;
    const auto messages = Serve(requested, error);
    if (!messages) {
        m_Log.Error(error);
        return;
    }
    // "sent" is logged before sending, so a muted answer shows both this event and one "muted"
    // event per message.
    m_Log.Event("sent", QJsonObject{{"what", "panel"},
                                    {"panel", ProtocolText(requested)},
                                    {"messages", static_cast<qint64>(messages->size())}});
    for (const Outgoing& message : *messages) {
        Send(peer, message.bytes, kData, message.holdMs);
    }
}

int Simulator::Push(const std::vector<std::string>& messages) {
    // While muted, Push returns 0 and sends nothing. Otherwise it returns the number of data
    // connections, each of which gets every message in order.
    if (m_Muted) {
        return 0;
    }
    for (PeerConnection* peer : m_DataPeers) {
        for (const std::string& message : messages) {
            peer->Send(message);
        }
    }
    return static_cast<int>(m_DataPeers.size());
}

std::optional<int> Simulator::PushPanel(const std::string& name, std::string& error) {
    // An unknown name is reported even while muted, because Serve runs before the mute check.
    const auto messages = Serve(name, error);
    if (!messages) {
        return std::nullopt;
    }
    if (m_Muted) {
        return 0;
    }
    for (PeerConnection* peer : m_DataPeers) {
        for (const Outgoing& message : *messages) {
            peer->Send(message.bytes, message.holdMs);
        }
    }
    return static_cast<int>(m_DataPeers.size());
}

std::vector<std::string> Simulator::PanelNames() const {
    std::vector<std::string> names;
    for (const PanelEntry& entry : m_Panels) {
        names.push_back(entry.name);
    }
    return names;
}

int Simulator::DropDataConnections() {
    // The loop walks a copy, so it is unaffected if aborting a peer removes it from m_DataPeers
    // through onClosed.
    const std::vector<PeerConnection*> peers = m_DataPeers;
    for (PeerConnection* peer : peers) {
        peer->Abort();
    }
    return static_cast<int>(peers.size());
}

void Simulator::SetMuted(bool muted) {
    m_Muted = muted;
}

void Simulator::Quit() {
    // This only asks the application's event loop to end, and it returns at once.
    QCoreApplication::quit();
}

}  // namespace velmora::sim
