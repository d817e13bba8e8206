// Received blocks as the panel's dispatcher carries them out, with everything around it
// recorded: no sequence of blocks may crash it, and no file it writes may land outside the
// panel image folder of the drive root given to it.
//
// The input is a sequence of blocks separated by "\n#-#\n", so that transfers span packets and
// a file written by one block can be named by a later one. A block "@connect" is a reconnect to
// the data port; every other block is received on the data port, then on the discovery port.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/ServerCommands.h"
#include "net/CommandChannel.h"
#include "panel/PanelView.h"
#include "platform/PathMap.h"

namespace {

using namespace velmora;

constexpr int kDiscoveryPort = 1200;
constexpr int kDataPort = 4107;
constexpr std::string_view kSeparator = "\n#-#\n";
constexpr std::string_view kConnect = "@connect";

std::filesystem::path& ImageFolder() {
    static std::filesystem::path folder;
    return folder;
}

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
    void ImageFileWritten(const std::string& nativePath) override {
        if (std::filesystem::path(nativePath).parent_path() != ImageFolder()) {
            std::abort();
        }
    }
};

class NullView : public panel::PanelView {
public:
    void DestroyWidgets() override {}
    void ClearPageCaption() override {}
    void ShowPage(const panel::PanelPage&, bool, bool) override {}
    void ApplyItemStates(const std::vector<panel::ItemState>&) override {}
    void Invalidate() override {}
    void RefreshLayout() override {}
};

class NullChannel : public net::CommandChannel {
public:
    net::LinkState State() const override { return net::LinkState::Connected; }
    bool SendText(std::string_view) override { return true; }
    bool Transmit(std::string_view) override { return true; }
};

// The drive root lives as long as the process; the image folder is emptied before each input,
// so that every input starts from the same files.
struct DriveRoot {
    DriveRoot() {
        root = std::filesystem::temp_directory_path() /
               ("velmora-fuzz-drives-" + std::to_string(::getpid()));
        ImageFolder() = root / "C" / "Orvantis" / "Panel Image";
        std::filesystem::create_directories(ImageFolder());
        platform::PathMap::SetDriveRoot(root.string());
    }
    ~DriveRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    void Empty() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(ImageFolder(), ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
    std::filesystem::path root;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const DriveRoot drives;
    drives.Empty();
    NullHost host;
    NullView view;
    NullChannel channel;
    panel::PanelModel model;
    ServerCommands commands(host, model, kDiscoveryPort);
    commands.SetPanelView(&view);
    commands.SetPanelFileDelayMs(0);

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (true) {
        const std::size_t cut = rest.find(kSeparator);
        const std::string_view block = rest.substr(0, cut);
        if (block.starts_with(kConnect)) {
            commands.OnConnected(channel, kDataPort);
        } else {
            commands.OnReceived(channel, kDataPort, block);
            commands.OnReceived(channel, kDiscoveryPort, block);
        }
        if (cut == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(cut + kSeparator.size());
    }
    return 0;
}
