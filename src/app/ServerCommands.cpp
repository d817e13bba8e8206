#include "app/ServerCommands.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <utility>

#include "app/FixedPaths.h"
#include "app/PathMap.h"
#include "net/ByteStream.h"
#include "net/CommandChannel.h"
#include "net/CommandNumbers.h"
#include "net/CommandText.h"
#include "net/ReceivedMessage.h"
#include "net/TagText.h"
#include "panel/PanelReader.h"
#include "panel/PanelView.h"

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

ServerCommands::ServerCommands(ServerCommandHost& host, panel::PanelModel& model,
                               panel::PanelModelLock& modelLock, int discoveryPort)
    : host_(host), model_(model), modelLock_(modelLock), discoveryPort_(discoveryPort) {}

void ServerCommands::OnConnected(net::CommandChannel& channel, int port) {
    // On the discovery port the server speaks first.
    if (port != discoveryPort_) {
        net::SendCommand(channel, net::cmd::kGetPanelNames, "Get panels name");
    }
}

void ServerCommands::OnReceived(net::CommandChannel& channel, int port, std::string_view block) {
    if (block.empty() || block.size() > net::kMaxBlock) {
        return;
    }
    const std::string_view head = net::MessageHead(block);
    if (port == discoveryPort_) {
        OnDiscoveryAnswer(head);
        return;
    }
    const int number = net::ReceivedCommandNumber(head);
    if (number <= 0) {
        return;
    }
    if (number == net::cmd::kPanelFile) {
        // The wait comes before the lock: the window stays live while the server writes the
        // file.
        std::this_thread::sleep_for(std::chrono::milliseconds(panelFileDelayMs_));
    }
    if (view_ != nullptr) {
        std::lock_guard lock(view_->CommandLock());
        Dispatch(channel, number, head, block);
    } else {
        Dispatch(channel, number, head, block);
    }
}

void ServerCommands::OnDiscoveryAnswer(std::string_view head) {
    const std::int32_t port = net::GetTagInt(head, "[Port:", "]");
    // A port that cannot be one, or the discovery port itself, is no data port.
    if (port < 1 || port > 65535 || port == discoveryPort_) {
        return;
    }
    {
        std::lock_guard lock(stateMutex_);
        pendingPort_ = port;
        shareFolder_ = net::GetTagText(head, "[[ShareFolder:", "]]");
    }
    host_.StartTimer(timers::kPortSwitch, 0);
}

void ServerCommands::Dispatch(net::CommandChannel& channel, int number, std::string_view head,
                              std::string_view block) {
    switch (number) {
        case net::cmd::kPanelFile: {
            const std::string file = net::GetTagText(head, "[Filie:", "]");
            host_.SetLoadedFile(file);
            LoadPanelFile(file);
            break;
        }
        case net::cmd::kPanelNames: {
            // The whole list, not only the head: a server with many panels sends a long one.
            const std::size_t nul = block.find('\0');
            std::lock_guard lock(stateMutex_);
            panelNames_ = std::string(block.substr(0, nul));
            break;
        }
        case net::cmd::kItemStates:
            OnItemStates(block);
            break;
        case net::cmd::kIdentityRequest:
            net::SendCommand(channel, net::cmd::kRequestPanel, "[" + host_.PanelName() + "]");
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
            host_.StartTimer(timers::kDrawingTool, 100);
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
        return;
    }
    std::vector<panel::ItemState> states;
    {
        std::lock_guard lock(stateMutex_);
        for (const panel::ItemState& state : panel::ReadItemStates(stream)) {
            itemStates_.Merge(state);
        }
        states = itemStates_.States();
    }
    if (view_ != nullptr) {
        view_->ApplyItemStates(states);
    }
}

void ServerCommands::OnAppearance(std::string_view block) {
    if (AwaitingPanel()) {
        return;
    }
    net::ByteStream stream;
    if (net::ReadSizedPayload(stream, block) <= 0) {
        return;
    }
    {
        std::lock_guard lock(stateMutex_);
        // Fields the payload is too short for keep their last values.
        stream.ReadInt32(appearance_.showCmd);
        stream.ReadInt32(appearance_.alpha);
        // The rectangle is one 16-byte field, taken whole or not at all.
        if (stream.remaining() >= 16) {
            stream.ReadInt32(appearance_.rect.left);
            stream.ReadInt32(appearance_.rect.top);
            stream.ReadInt32(appearance_.rect.right);
            stream.ReadInt32(appearance_.rect.bottom);
        }
    }
    host_.StartTimer(timers::kAppearance, 100);
}

void ServerCommands::OnSchedules(std::string_view head, std::string_view block) {
    if (Has(head, "WM_END_DRAG_ITEM") && !host_.SchedulerWindowExists()) {
        return;
    }
    net::ByteStream stream;
    if (net::ReadSizedPayload(stream, block) > 0) {
        std::vector<schedule::ScheduleRow> rows = schedule::ReadScheduleRows(stream);
        std::lock_guard lock(stateMutex_);
        schedules_ = std::move(rows);
    }
    host_.StartTimer(timers::kScheduler, 100);
}

void ServerCommands::OnPanelPacket(std::string_view head, std::string_view block) {
    if (description_.Step(head, block)) {
        ApplyDescription();
    }
}

void ServerCommands::ApplyDescription() {
    std::lock_guard lock(modelLock_);
    model_.pages.clear();
    model_.extras.clear();
    if (view_ != nullptr) {
        view_->DestroyWidgets();
    }
    net::ByteStream stream(description_.Bytes());
    panel::ReadPanel(stream, model_);
    if (!model_.pages.empty() && view_ != nullptr) {
        view_->ClearPageCaption();
        view_->ShowPage(model_.pages[model_.StartPageIndex()], false, true);
    }
    {
        std::lock_guard stateLock(stateMutex_);
        awaitingPanel_ = false;
    }
    if (view_ != nullptr) {
        view_->Invalidate();
    }
}

void ServerCommands::OnFilePacket(std::string_view head, std::string_view block) {
    if (!file_.Step(head, block)) {
        return;
    }
    const std::string name = PlainImageFileName(net::GetTagText(head, "[fn:", "]"));
    if (name.empty()) {
        return;  // as a file that cannot be created: nothing written, the bytes stay
    }
    const std::string target = PathMap::ToNative(std::string(paths::kPanelImageDir) + "\\" + name);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) {
        return;
    }
    const std::string& bytes = file_.Bytes();
    out.write(bytes.data(), static_cast<std::streamsize>(file_.Total()));
    out.close();
    file_.Clear();
    host_.ImageFileWritten(target);
}

void ServerCommands::OnPlaySound(std::string_view head) {
    {
        std::lock_guard lock(stateMutex_);
        // A sound still waiting to be played is not replaced.
        if (!soundPath_.empty()) {
            return;
        }
        soundPath_ = net::GetTagText(head, "[[Url:", "]]");
    }
    host_.WakeSoundWorker();
}

void ServerCommands::OnRecording(net::CommandChannel& channel, std::string_view head) {
    if (Has(head, "[StartRec]")) {
        host_.StopRecord();
        const std::string share = net::GetTagText(head, "[[Share:", "]]");
        host_.StartRecord();
        const int itemId = net::GetTagInt(head, "[Lg_It_Id_", "]");
        const std::time_t now = now_ != nullptr ? now_() : std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const std::string file = RecordingFileName(share, itemId, local);
        {
            std::lock_guard lock(stateMutex_);
            shareFolder_ = share;
            recordingFile_ = file;
        }
        host_.SetRecordingFile(file);
        return;
    }
    if (Has(head, "[StopRec]")) {
        host_.StopRecord();
    }
    if (Has(head, "[PlayRec]") || Has(head, "[And_Play]")) {
        host_.StopRecord();
        net::SendCommand(channel, net::cmd::kPlayRecording, "[[Play:" + RecordingFile() + "]]");
    }
}

void ServerCommands::LoadPanelFile(const std::string& file) {
    {
        std::lock_guard lock(modelLock_);
        panel::PanelModel loaded;
        if (panel::ReadPanelFile(PathMap::ToNative(file), loaded)) {
            for (panel::PanelPage& page : loaded.pages) {
                for (panel::WidgetItem& item : page.items) {
                    item.imageFile1 = ReRootImage(item.imageFile1);
                    item.imageFile2 = ReRootImage(item.imageFile2);
                    item.imageFile3 = ReRootImage(item.imageFile3);
                }
            }
            // A newly loaded panel replaces the one shown, as a received description does.
            loaded.stationName = model_.stationName;
            model_ = std::move(loaded);
            if (view_ != nullptr) {
                view_->DestroyWidgets();
                if (!model_.pages.empty()) {
                    view_->ShowPage(model_.pages[model_.StartPageIndex()], false, true);
                }
                view_->Invalidate();
            }
        }
    }
    if (view_ != nullptr) {
        view_->RefreshLayout();
    }
}

int ServerCommands::TakePendingPort() {
    std::lock_guard lock(stateMutex_);
    return std::exchange(pendingPort_, 0);
}
int ServerCommands::PendingPort() const {
    std::lock_guard lock(stateMutex_);
    return pendingPort_;
}
std::string ServerCommands::ShareFolder() const {
    std::lock_guard lock(stateMutex_);
    return shareFolder_;
}
std::string ServerCommands::PanelNames() const {
    std::lock_guard lock(stateMutex_);
    return panelNames_;
}
bool ServerCommands::AwaitingPanel() const {
    std::lock_guard lock(stateMutex_);
    return awaitingPanel_;
}
std::string ServerCommands::SoundPath() const {
    std::lock_guard lock(stateMutex_);
    return soundPath_;
}
std::string ServerCommands::TakeSoundPath() {
    std::lock_guard lock(stateMutex_);
    return std::exchange(soundPath_, {});
}
std::vector<panel::ItemState> ServerCommands::ItemStates() const {
    std::lock_guard lock(stateMutex_);
    return itemStates_.States();
}
std::vector<schedule::ScheduleRow> ServerCommands::Schedules() const {
    std::lock_guard lock(stateMutex_);
    return schedules_;
}
AppearanceRequest ServerCommands::Appearance() const {
    std::lock_guard lock(stateMutex_);
    return appearance_;
}
std::string ServerCommands::RecordingFile() const {
    std::lock_guard lock(stateMutex_);
    return recordingFile_;
}

void ServerCommands::SetItemStateX(const std::string& name, float x) {
    std::lock_guard lock(stateMutex_);
    itemStates_.SetX(name, x);
}

std::string RecordingFileName(const std::string& shareFolder, int itemId, const std::tm& local) {
    char name[96];
    std::snprintf(name, sizeof name, "[Lg_It_Id_%d]D[%02d-%02d-%04d]T[%02d-%02d-%02d]", itemId,
                  local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour,
                  local.tm_min, local.tm_sec);
    return shareFolder + "\\" + name + ".wav";
}

}  // namespace velmora
