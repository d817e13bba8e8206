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
#include "panel/PanelWriter.h"
#include "sim/ServerMessages.h"

namespace velmora::sim {
namespace {

namespace cmd = net::cmd;

constexpr const char* kDiscovery = "discovery";
constexpr const char* kData = "data";
// After a panel file order the panel waits two seconds before it reads again; what is sent in
// that time piles up and would reach a panel that does not reassemble as one block. (With
// --coalesce nothing waits: that is for a panel that reassembles.)
constexpr int kPanelFileHoldMs = 2500;

QHostAddress BindAddress(const std::string& text) {
    // The panel speaks IPv4 only.
    return text.empty() ? QHostAddress(QHostAddress::AnyIPv4)
                        : QHostAddress(QString::fromStdString(text));
}

}  // namespace

Simulator::Simulator(SimOptions options, CommandLog& log, QObject* parent)
    : QObject(parent), options_(std::move(options)), log_(log) {
    connect(&discovery_, &QTcpServer::newConnection, this, &Simulator::AcceptDiscovery);
    connect(&data_, &QTcpServer::newConnection, this, &Simulator::AcceptData);
    // A real server keeps talking on a data connection; without it the panel's watchdog
    // would close a quiet one every few seconds.
    if (options_.heartbeatMs > 0) {
        connect(&heartbeat_, &QTimer::timeout, this, [this] {
            if (muted_) {
                return;
            }
            for (PeerConnection* peer : dataPeers_) {
                peer->Send(net::ComposeCommand(0, "[Alive]"));
            }
        });
        heartbeat_.start(options_.heartbeatMs);
    }
}

Simulator::~Simulator() {
    discovery_.close();
    data_.close();
    // The connections go first, without reporting back into a simulator that is going away.
    for (PeerConnection* peer : peers_) {
        peer->onClosed = nullptr;
        peer->onMessage = nullptr;
        delete peer;
    }
}

bool Simulator::AddPanel(PanelDefinition definition, std::string& error) {
    for (const PanelEntry& entry : panels_) {
        if (entry.name == definition.name) {
            error = "two panels are named \"" + definition.name + "\"";
            return false;
        }
    }
    echo_.AddLinks(definition.follows);
    PanelEntry entry;
    entry.name = definition.name;
    entry.definition = std::move(definition);
    panels_.push_back(std::move(entry));
    return true;
}

bool Simulator::LoadPanels(std::string& error) {
    std::vector<QString> files;
    for (const std::string& file : options_.panelJsonFiles) {
        files.push_back(QString::fromStdString(file));
    }
    for (const std::string& dir : options_.panelDirs) {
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
            if (error.find(file.toStdString()) == std::string::npos) {
                error = file.toStdString() + ": " + error;
            }
            return false;
        }
    }
    for (const auto& [name, path] : options_.panelFiles) {
        if (name.find_first_of("[]|") != std::string::npos) {
            error = "--panel-file: the name \"" + name + "\" contains \"[\", \"]\" or \"|\"";
            return false;
        }
        auto it = std::find_if(panels_.begin(), panels_.end(),
                               [&](const PanelEntry& e) { return e.name == name; });
        if (it == panels_.end()) {
            panels_.push_back(PanelEntry{name, std::nullopt, path, {}});
        } else {
            it->panelFile = path;
        }
    }
    for (const std::string& path : options_.sendFiles) {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly)) {
            error = "--file: cannot read " + path;
            return false;
        }
        const QByteArray bytes = file.readAll();
        const std::string name = QFileInfo(file).fileName().toStdString();
        const std::vector<std::string> packets = FilePackets(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), name);
        if (packets.empty()) {
            error = "--file: the name \"" + name + "\" cannot be sent";
            return false;
        }
        filePackets_.insert(filePackets_.end(), packets.begin(), packets.end());
    }
    if (!options_.defaultPanel.empty()) {
        const bool known = std::any_of(panels_.begin(), panels_.end(), [&](const PanelEntry& e) {
            return e.name == options_.defaultPanel;
        });
        if (!known) {
            error = "--default-panel: no panel is named \"" + options_.defaultPanel + "\"";
            return false;
        }
    }
    return true;
}

bool Simulator::Listen(std::string& error) {
    const QHostAddress address = BindAddress(options_.bindAddress);
    if (address.isNull()) {
        error = "--bind: \"" + options_.bindAddress + "\" is not an IP address";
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
    return open(discovery_, options_.discoveryPort, kDiscovery) &&
           open(data_, options_.dataPort, kData);
}

int Simulator::DiscoveryPort() const {
    return discovery_.serverPort();
}
int Simulator::DataPort() const {
    return data_.serverPort();
}

PeerConnection* Simulator::Adopt(QTcpSocket* socket, const char* port) {
    SendPacing pacing;
    pacing.gapMs = options_.packetGapMs;
    // The discovery answer is one short message; the network's cuts and joins are tried on the
    // data port.
    if (port == kData) {
        pacing.segmentBytes = options_.segmentBytes;
        pacing.segmentGapMs = options_.segmentGapMs;
        pacing.coalesce = options_.coalesce;
    }
    auto* peer = new PeerConnection(socket, pacing, this);
    peers_.push_back(peer);
    log_.Event("connected", QJsonObject{{"port", port}, {"peer", peer->Peer()}});
    peer->onClosed = [this, peer, port] {
        log_.Event("disconnected", QJsonObject{{"port", port}, {"peer", peer->Peer()}});
        std::erase(peers_, peer);
        std::erase(dataPeers_, peer);
        std::erase(filesSent_, peer);
        peer->deleteLater();
    };
    peer->onBroken = [this, peer](const std::string& what) {
        log_.Error(peer->Peer().toStdString() + ": " + what);
    };
    return peer;
}

void Simulator::AcceptDiscovery() {
    while (QTcpSocket* socket = discovery_.nextPendingConnection()) {
        PeerConnection* peer = Adopt(socket, kDiscovery);
        peer->onMessage = [this, peer](const IncomingMessage& m) { OnDiscoveryMessage(peer, m); };
    }
}

void Simulator::AcceptData() {
    while (QTcpSocket* socket = data_.nextPendingConnection()) {
        PeerConnection* peer = Adopt(socket, kData);
        dataPeers_.push_back(peer);
        peer->onMessage = [this, peer](const IncomingMessage& m) { OnDataMessage(peer, m); };
    }
}

void Simulator::Send(PeerConnection* peer, const std::string& bytes, const char* port, int holdMs) {
    if (muted_) {
        log_.Event("muted",
                   QJsonObject{{"port", port}, {"size", static_cast<qint64>(bytes.size())}});
        return;
    }
    peer->Send(bytes, holdMs);
}

void Simulator::OnDiscoveryMessage(PeerConnection* peer, const IncomingMessage& message) {
    log_.Received(kDiscovery, peer->Peer(), message);
    if (message.kind == IncomingMessage::Kind::Command && message.number == cmd::kAnnounce) {
        const int announced = options_.announcePort > 0 ? options_.announcePort : DataPort();
        Send(peer, DiscoveryReply(announced, options_.shareFolder), kDiscovery);
    }
}

void Simulator::OnDataMessage(PeerConnection* peer, const IncomingMessage& message) {
    log_.Received(kData, peer->Peer(), message);
    if (message.kind != IncomingMessage::Kind::Command) {
        return;
    }
    switch (message.number) {
        case cmd::kGetPanelNames:
            Send(peer, PanelListMessage(PanelNames()), kData);
            if (!filePackets_.empty() && !muted_ &&
                std::find(filesSent_.begin(), filesSent_.end(), peer) == filesSent_.end()) {
                filesSent_.push_back(peer);
                for (const std::string& packet : filePackets_) {
                    Send(peer, packet, kData);
                }
            }
            break;
        case cmd::kRequestPanel:
            ServeRequestedPanel(peer, message.text);
            break;
        case cmd::kControlValue: {
            net::ControlValueRecord record;
            if (!message.binary || !record.FromBytes(message.payload)) {
                break;
            }
            const std::vector<panel::ItemState> states = echo_.StatesFor(record);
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
    if (requested.empty()) {
        // A panel that has chosen nothing yet asks with an empty name: give it the default.
        for (PanelEntry& e : panels_) {
            if (options_.defaultPanel.empty() || e.name == options_.defaultPanel) {
                entry = &e;
                break;
            }
        }
    } else {
        for (std::size_t i = 0; i < panels_.size() && entry == nullptr; ++i) {
            if (PanelNameMatches(requested, panels_[i].name, static_cast<int>(i) + 1)) {
                entry = &panels_[i];
            }
        }
    }
    if (entry == nullptr) {
        error = requested.empty() ? std::string("no panel to serve for an empty panel name")
                                  : "unknown panel name \"" + requested + "\"";
        return std::nullopt;
    }
    if (!entry->panelFile.empty()) {
        return std::vector<Outgoing>{{PanelFileMessage(entry->panelFile), kPanelFileHoldMs}};
    }
    std::string& cached = entry->description;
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
        log_.Error(error);
        return;
    }
    log_.Event("sent", QJsonObject{{"what", "panel"},
                                   {"panel", ProtocolText(requested)},
                                   {"messages", static_cast<qint64>(messages->size())}});
    for (const Outgoing& message : *messages) {
        Send(peer, message.bytes, kData, message.holdMs);
    }
}

int Simulator::Push(const std::vector<std::string>& messages) {
    if (muted_) {
        return 0;
    }
    for (PeerConnection* peer : dataPeers_) {
        for (const std::string& message : messages) {
            peer->Send(message);
        }
    }
    return static_cast<int>(dataPeers_.size());
}

std::optional<int> Simulator::PushPanel(const std::string& name, std::string& error) {
    const auto messages = Serve(name, error);
    if (!messages) {
        return std::nullopt;
    }
    if (muted_) {
        return 0;
    }
    for (PeerConnection* peer : dataPeers_) {
        for (const Outgoing& message : *messages) {
            peer->Send(message.bytes, message.holdMs);
        }
    }
    return static_cast<int>(dataPeers_.size());
}

std::vector<std::string> Simulator::PanelNames() const {
    std::vector<std::string> names;
    for (const PanelEntry& entry : panels_) {
        names.push_back(entry.name);
    }
    return names;
}

int Simulator::DropDataConnections() {
    const std::vector<PeerConnection*> peers = dataPeers_;
    for (PeerConnection* peer : peers) {
        peer->Abort();
    }
    return static_cast<int>(peers.size());
}

void Simulator::SetMuted(bool muted) {
    muted_ = muted;
}

void Simulator::Quit() {
    QCoreApplication::quit();
}

}  // namespace velmora::sim
