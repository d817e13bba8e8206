#include "app/ServerCommands.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "app/FixedPaths.h"
#include "net/ByteStream.h"
#include "net/CommandChannel.h"
#include "net/CommandNumbers.h"
#include "net/CommandText.h"
#include "net/ReceivedMessage.h"
#include "net/TagText.h"
#include "net/WireTexts.h"
#include "panel/PanelReader.h"
#include "panel/PanelView.h"
#include "platform/FileAccess.h"
#include "platform/LocalTime.h"
#include "platform/Log.h"
#include "platform/PathMap.h"
#include "schedule/ScheduleReport.h"

namespace velmora {
namespace {

bool Has(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

std::string ReRootImage(const std::string& path) {
    if (path.empty() || path.find('\\') == std::string::npos) {
        return path;
    }
    return std::string(paths::kPanelImageDir) + "\\" + path.substr(path.find_last_of('\\') + 1);
}

}  // namespace

ServerCommands::ServerCommands(ServerCommandHost& host, panel::PanelModel& model, int discoveryPort)
    : m_Host(host), m_Model(model), m_DiscoveryPort(discoveryPort) {}

void ServerCommands::OnConnected(net::CommandChannel& channel, int port) {
    // Packets of a transfer cut by the last disconnect never join those of this connection.
    m_Description.Clear();
    m_File.Clear();
    // On the discovery port the server speaks first.
    if (port != m_DiscoveryPort) {
        net::SendCommand(channel, net::cmd::kGetPanelNames, net::wire::kPanelNamesRequest);
    }
}

void ServerCommands::OnReceived(net::CommandChannel& channel, int port, std::string_view block) {
    if (block.empty() || block.size() > net::kMaxBlock) {
        return;
    }
    const std::string_view head = net::MessageHead(block);
    if (port == m_DiscoveryPort) {
        OnDiscoveryAnswer(head);
        return;
    }
    const int number = net::ReceivedCommandNumber(head);
    if (number <= 0) {
        return;
    }
    if (number == net::cmd::kPanelFile) {
        m_Host.PauseReceiving(m_PanelFileDelayMs);
        LoadPanelFile(net::wire::PanelFilePath(head));
        return;
    }
    Dispatch(channel, number, head, block);
}

void ServerCommands::OnDiscoveryAnswer(std::string_view head) {
    net::wire::DiscoveryAnswer answer = net::wire::ParseDiscoveryReply(head);
    // A port that cannot be one, or the discovery port itself, is no data port.
    if (answer.port < 1 || answer.port > 65535 || answer.port == m_DiscoveryPort) {
        return;
    }
    {
        std::lock_guard lock(m_StateMutex);
        m_PendingPort = answer.port;
        m_ShareFolder = std::move(answer.shareFolder);
    }
    m_Host.StartTimer(timers::kPortSwitch, 0);
}

void ServerCommands::Dispatch(net::CommandChannel& channel, int number, std::string_view head,
                              std::string_view block) {
    switch (number) {
        // Command 127 never gets here: OnReceived pauses and loads its file itself.
        case net::cmd::kPanelNames: {
            // The whole list, not only the head: a server with many panels sends a long one.
            const std::size_t nul = block.find('\0');
            std::lock_guard lock(m_StateMutex);
            m_PanelNames = std::string(block.substr(0, nul));
            break;
        }
        case net::cmd::kItemStates:
            OnItemStates(block);
            break;
        case net::cmd::kIdentityRequest:
            net::SendCommand(channel, net::cmd::kRequestPanel,
                             net::wire::PanelRequestText(m_Host.PanelName()));
            break;
        case net::cmd::kWindowAppearance:
            OnAppearance(block);
            break;
        case net::cmd::kSchedules:
            OnSchedules(head, block);
            break;
        case net::cmd::kPanelPacket:
            OnPanelPacket(head, block);
            break;
        case net::cmd::kFilePacket:
            OnFilePacket(head, block);
            break;
        case net::cmd::kOpenPaint:
            m_Host.StartTimer(timers::kDrawingTool, 100);
            break;
        case net::cmd::kPlaySound:
            OnPlaySound(head);
            break;
        case net::cmd::kRecording:
            OnRecording(channel, head);
            break;
        default:
            break;
    }
}

void ServerCommands::OnItemStates(std::string_view block) {
    net::ByteStream stream;
    if (net::ReadSizedPayload(stream, block) <= 0) {
        platform::LogWarning("app", "item states without a payload; ignored");
        return;
    }
    std::vector<panel::ItemState> states;
    {
        std::lock_guard lock(m_StateMutex);
        for (const panel::ItemState& state : panel::ReadItemStates(stream)) {
            m_ItemStates.Merge(state);
        }
        states = m_ItemStates.States();
    }
    if (m_LastStates != nullptr && m_StatesTask == m_TasksHandedOver) {
        std::lock_guard lock(m_LastStates->mutex);
        if (!m_LastStates->taken) {
            m_LastStates->states = std::move(states);
            return;
        }
    }
    auto slot = std::make_shared<StatesSlot>();
    slot->states = std::move(states);
    ToWindow([this, slot] {
        std::vector<panel::ItemState> latest;
        {
            std::lock_guard lock(slot->mutex);
            latest = std::move(slot->states);
            slot->taken = true;
        }
        if (m_View != nullptr) {
            m_View->ApplyItemStates(latest);
        }
    });
    m_LastStates = std::move(slot);
    m_StatesTask = m_TasksHandedOver;
}

void ServerCommands::OnAppearance(std::string_view block) {
    if (AwaitingPanel()) {
        return;
    }
    net::ByteStream stream;
    if (net::ReadSizedPayload(stream, block) <= 0) {
        platform::LogWarning("app", "window appearance without a payload; ignored");
        return;
    }
    {
        std::lock_guard lock(m_StateMutex);
        // Fields the payload is too short for keep their last values.
        stream.ReadInt32(m_Appearance.showCmd);
        stream.ReadInt32(m_Appearance.alpha);
        // The rectangle is one 16-byte field, taken whole or not at all.
        if (stream.remaining() >= 16) {
            stream.ReadInt32(m_Appearance.rect.left);
            stream.ReadInt32(m_Appearance.rect.top);
            stream.ReadInt32(m_Appearance.rect.right);
            stream.ReadInt32(m_Appearance.rect.bottom);
        }
    }
    m_Host.StartTimer(timers::kAppearance, 100);
}

void ServerCommands::OnSchedules(std::string_view head, std::string_view block) {
    if (Has(head, "WM_END_DRAG_ITEM") && !m_Host.SchedulerWindowExists()) {
        return;
    }
    net::ByteStream stream;
    if (net::ReadSizedPayload(stream, block) > 0) {
        schedule::ScheduleReadReport report;
        std::vector<schedule::ScheduleRow> rows = schedule::ReadScheduleRows(stream, &report);
        // Logs the faults and writes the report file's lines; outside the lock, as it touches
        // the disk.
        schedule::RecordReadReport(report);
        std::lock_guard lock(m_StateMutex);
        m_Schedules = std::move(rows);
        m_SchedulesComplete = report.complete;
        ++m_ScheduleGeneration;
    } else {
        platform::LogWarning("app", "schedules without a payload; ignored");
    }
    m_Host.StartTimer(timers::kScheduler, 100);
}

void ServerCommands::OnPanelPacket(std::string_view head, std::string_view block) {
    if (m_Description.Step(head, block)) {
        ApplyDescription();
    }
}

void ServerCommands::ApplyDescription() {
    auto parsed = std::make_shared<panel::PanelModel>();
    net::ByteStream stream(m_Description.Bytes());
    if (!panel::ReadPanel(stream, *parsed)) {
        platform::LogWarning("app", "panel description of " +
                                        std::to_string(m_Description.Bytes().size()) +
                                        " bytes cut short; showing what could be read");
    }
    {
        std::lock_guard stateLock(m_StateMutex);
        m_AwaitingPanel = false;
    }
    ToWindow([this, parsed] {
        parsed->stationName = m_Model.stationName;
        m_Model = std::move(*parsed);
        if (m_View == nullptr) {
            return;
        }
        m_View->DestroyWidgets();
        if (!m_Model.pages.empty()) {
            m_View->ClearPageCaption();
            m_View->ShowPage(m_Model.pages[m_Model.StartPageIndex()], false, true);
        }
        m_View->Invalidate();
    });
}

void ServerCommands::OnFilePacket(std::string_view head, std::string_view block) {
    if (!m_File.Step(head, block)) {
        return;
    }
    const std::string serverName = net::wire::ParsePacketHead(head).fileName;
    const std::string name = PlainImageFileName(serverName);
    if (name.empty()) {
        // As a file that cannot be created: nothing written, the bytes stay.
        platform::LogWarning("app", "image file name \"" + serverName + "\" refused");
        return;
    }
    const std::string target =
        platform::PathMap::ToNative(std::string(paths::kPanelImageDir) + "\\" + name);
    if (!platform::ReplaceFileWhole(target, m_File.Bytes())) {
        platform::LogWarning("app", "image file " + target + " could not be written");
        return;
    }
    m_File.Clear();
    m_Host.ImageFileWritten(target);
}

void ServerCommands::OnPlaySound(std::string_view head) {
    {
        std::lock_guard lock(m_StateMutex);
        // A sound still waiting to be played is not replaced.
        if (!m_SoundPath.empty()) {
            return;
        }
        m_SoundPath = net::wire::SoundUrl(head);
    }
    m_Host.WakeSoundWorker();
}

void ServerCommands::OnRecording(net::CommandChannel& channel, std::string_view head) {
    const net::wire::RecordingOrder order = net::wire::ParseRecordingOrder(head);
    if (order.start) {
        // The new name is in place before the device starts: no early buffer can land in the
        // previous recording's file.
        m_Host.StopRecord();
        const std::time_t now = m_Now != nullptr ? m_Now() : std::time(nullptr);
        const std::string file =
            RecordingFileName(order.share, order.itemId, platform::LocalTime(now));
        {
            std::lock_guard lock(m_StateMutex);
            m_ShareFolder = order.share;
            m_RecordingFile = file;
        }
        m_Host.SetRecordingFile(file);
        m_Host.StartRecord();
        return;
    }
    if (order.stop) {
        m_Host.StopRecord();
    }
    if (order.play) {
        // The reply names a finished file: it goes once the stop has written the lengths.
        std::string reply = net::wire::PlayRecordingReply(RecordingFile());
        m_Host.StopRecordThen([&channel, reply = std::move(reply)] {
            net::SendCommand(channel, net::cmd::kPlayRecording, reply);
        });
    }
}

void ServerCommands::LoadPanelFile(const std::string& file) {
    m_Host.SetLoadedFile(file);
    // Read and parsed here: a large file, or one on a slow share, must not hold up the window
    // thread, which only swaps the parsed panel in.
    std::optional<panel::PanelModel> loaded;
    loaded.emplace();
    const std::string nativePath = platform::PathMap::ToNative(file);
    std::string refused;
    if (!panel::ReadPanelFile(nativePath, *loaded, &refused)) {
        loaded.reset();
        if (!refused.empty()) {
            platform::LogWarning("app", "panel file " + nativePath + " " + refused);
        }
    } else {
        for (panel::PanelPage& page : loaded->pages) {
            for (panel::WidgetItem& item : page.items) {
                item.imageFile1 = ReRootImage(item.imageFile1);
                item.imageFile2 = ReRootImage(item.imageFile2);
                item.imageFile3 = ReRootImage(item.imageFile3);
            }
        }
    }
    std::shared_ptr<panel::PanelModel> shared;
    if (loaded) {
        shared = std::make_shared<panel::PanelModel>(std::move(*loaded));
    }
    ToWindow([this, shared] {
        if (shared) {
            // A newly loaded panel replaces the one shown, as a received description does.
            shared->stationName = m_Model.stationName;
            m_Model = std::move(*shared);
            if (m_View != nullptr) {
                m_View->DestroyWidgets();
                if (!m_Model.pages.empty()) {
                    m_View->ShowPage(m_Model.pages[m_Model.StartPageIndex()], false, true);
                }
                m_View->Invalidate();
            }
        }
        if (m_View != nullptr) {
            m_View->RefreshLayout();
        }
    });
}

void ServerCommands::ToWindow(std::function<void()> task) {
    ++m_TasksHandedOver;
    m_Host.RunOnWindowThread(std::move(task));
}

int ServerCommands::TakePendingPort() {
    std::lock_guard lock(m_StateMutex);
    return std::exchange(m_PendingPort, 0);
}
int ServerCommands::PendingPort() const {
    std::lock_guard lock(m_StateMutex);
    return m_PendingPort;
}
std::string ServerCommands::ShareFolder() const {
    std::lock_guard lock(m_StateMutex);
    return m_ShareFolder;
}
std::string ServerCommands::PanelNames() const {
    std::lock_guard lock(m_StateMutex);
    return m_PanelNames;
}
std::string ServerCommands::TakePanelNames() {
    std::lock_guard lock(m_StateMutex);
    return std::exchange(m_PanelNames, std::string());
}
bool ServerCommands::AwaitingPanel() const {
    std::lock_guard lock(m_StateMutex);
    return m_AwaitingPanel;
}
std::string ServerCommands::SoundPath() const {
    std::lock_guard lock(m_StateMutex);
    return m_SoundPath;
}
std::string ServerCommands::TakeSoundPath() {
    std::lock_guard lock(m_StateMutex);
    return std::exchange(m_SoundPath, {});
}
std::vector<panel::ItemState> ServerCommands::ItemStates() const {
    std::lock_guard lock(m_StateMutex);
    return m_ItemStates.States();
}
std::vector<schedule::ScheduleRow> ServerCommands::Schedules() const {
    std::lock_guard lock(m_StateMutex);
    return m_Schedules;
}

ScheduleState ServerCommands::Schedule() const {
    std::lock_guard lock(m_StateMutex);
    return ScheduleState{m_Schedules, m_SchedulesComplete, m_ScheduleGeneration};
}

std::uint64_t ServerCommands::ScheduleGeneration() const {
    std::lock_guard lock(m_StateMutex);
    return m_ScheduleGeneration;
}
AppearanceRequest ServerCommands::Appearance() const {
    std::lock_guard lock(m_StateMutex);
    return m_Appearance;
}
std::string ServerCommands::RecordingFile() const {
    std::lock_guard lock(m_StateMutex);
    return m_RecordingFile;
}

void ServerCommands::SetItemStateX(const std::string& name, float x) {
    std::lock_guard lock(m_StateMutex);
    m_ItemStates.SetX(name, x);
}

std::string RecordingFileName(const std::string& shareFolder, int itemId, const std::tm& local) {
    char name[96];
    std::snprintf(name, sizeof name, "[Lg_It_Id_%d]D[%02d-%02d-%04d]T[%02d-%02d-%02d]", itemId,
                  local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour,
                  local.tm_min, local.tm_sec);
    // The share as the server sent it, joined the way its own paths are: a POSIX share with
    // "/", anything else (a Windows share) with "\\".
    const char* separator = !shareFolder.empty() && shareFolder.front() == '/' ? "/" : "\\";
    return shareFolder + separator + name + ".wav";
}

}  // namespace velmora
