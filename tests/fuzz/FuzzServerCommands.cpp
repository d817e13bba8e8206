// Received blocks as the panel's dispatcher carries them out, with everything around it
// recorded: no block may crash it or write outside the drive root given to it.
#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/PathMap.h"
#include "app/ServerCommands.h"
#include "net/CommandChannel.h"

namespace {

using namespace velmora;

class NullHost : public ServerCommandHost {
public:
    void StartTimer(int, int) override {}
    void WakeSoundWorker() override {}
    bool SchedulerWindowExists() const override { return true; }
    std::string PanelName() const override { return "Stage"; }
    void SetLoadedFile(const std::string&) override {}
    void StartRecord() override {}
    void StopRecord() override {}
    void SetRecordingFile(const std::string&) override {}
};

class NullChannel : public net::CommandChannel {
public:
    net::LinkState State() const override { return net::LinkState::Connected; }
    bool SendText(std::string_view) override { return true; }
    bool Transmit(std::string_view) override { return true; }
};

struct Session {
    Session() {
        root = std::filesystem::temp_directory_path() /
               ("velmora-fuzz-drives-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "C" / "Orvantis" / "Panel Image");
        PathMap::SetDriveRoot(root.string());
        commands.SetPanelFileDelayMs(0);
    }
    ~Session() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
    NullHost host;
    NullChannel channel;
    panel::PanelModel model;
    panel::PanelModelLock lock;
    ServerCommands commands{host, model, lock, 1200};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Session session;
    const std::string_view block(reinterpret_cast<const char*>(data), size);
    session.commands.OnReceived(session.channel, 4107, block);
    session.commands.OnReceived(session.channel, 1200, block);
    return 0;
}
