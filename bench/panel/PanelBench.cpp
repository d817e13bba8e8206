/*
 * Times the panel description and item-state paths: reading a written description back into a
 * PanelModel, merging a batch of item states into a held list, and reading a command 130 payload
 * of states. Each input is built once, before its timed loop, by the matching writer (WritePanel
 * or WriteItemStates). Each read benchmark therefore parses exactly what the writer produces.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "net/ByteStream.h"
#include "panel/ItemStateList.h"
#include "panel/PanelReader.h"
#include "panel/PanelWriter.h"

namespace {

using namespace velmora;

// 50 pages of 99 items, each with three images, a caption and the usual texts.
std::string LargeDescription() {
    panel::PanelModel model;
    model.panelName = "Benchmark panel";
    // 50 pages of 99 items give 4950 items.
    for (int p = 0; p < 50; ++p) {
        panel::PanelPage page;
        page.name = "Page " + std::to_string(p);
        page.backgroundImage = "C:\\Orvantis\\Panel Image\\background" + std::to_string(p) + ".jpg";
        for (int i = 0; i < 99; ++i) {
            panel::WidgetItem item;
            // Ids are p * 100 + i, so they stay unique across pages: page 2, item 5 gets 205, and
            // 99, 199 and so on are never used.
            const std::string id = std::to_string(p * 100 + i);
            item.name = "Item " + id;
            item.label = "Channel " + id;
            item.itemId = p * 100 + i;
            item.imagesOn = 1;
            item.imageFile1 = "C:\\Orvantis\\Panel Image\\button_on_" + id + ".png";
            item.imageFile2 = "C:\\Orvantis\\Panel Image\\button_off_" + id + ".png";
            item.imageFile3 = "C:\\Orvantis\\Panel Image\\button_dis_" + id + ".png";
            item.caption = "S_Text-Channel " + id + " level and mute-E_Text)";
            // Points at the next page and wraps around, so page 49 points at page 0.
            item.extraText1 = "[GoPage:" + std::to_string((p + 1) % 50) + "]";
            page.items.push_back(item);
        }
        model.pages.push_back(page);
    }
    return panel::WritePanel(model);
}

void BM_ReadPanel(benchmark::State& state) {
    const std::string bytes = LargeDescription();
    const net::ByteStream source(bytes);
    for (auto _ : state) {
        // Copies the source, so every iteration parses the description from its first byte.
        net::ByteStream stream = source;
        panel::PanelModel model;
        panel::ReadPanel(stream, model);
        benchmark::DoNotOptimize(model.pages.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
    // Reports the description's size next to the throughput.
    state.counters["description_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadPanel)->Unit(benchmark::kMillisecond);

std::vector<panel::ItemState> States(int count, int firstName) {
    std::vector<panel::ItemState> states(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        panel::ItemState& s = states[static_cast<std::size_t>(i)];
        s.name = "Item " + std::to_string(firstName + i);
        s.x = 0.5f;
        s.text = "S_Text-Level-E_Text)(RGB:255,128,000,255)";
    }
    return states;
}

// 10 000 states merged into a list of 10 000: half update held states, half are new.
void BM_MergeItemStates(benchmark::State& state) {
    panel::ItemStateList held;
    // The held list has names "Item 0" to "Item 9999".
    held.Merge(States(10000, 0));
    // Names 5000 to 9999 are in both lists; 10000 to 14999 are only in the incoming batch.
    const std::vector<panel::ItemState> incoming = States(10000, 5000);
    for (auto _ : state) {
        // Copying the held list is left out of the timing, so only Merge is measured. Without a
        // fresh copy, every iteration after the first would find all incoming names already held.
        state.PauseTiming();
        panel::ItemStateList list = held;
        state.ResumeTiming();
        list.Merge(incoming);
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 10000);
}
BENCHMARK(BM_MergeItemStates)->Unit(benchmark::kMillisecond);

// Reading the command 130 payload of 10 000 states.
void BM_ReadItemStates(benchmark::State& state) {
    // Written once; each iteration parses it through a new stream.
    const std::string payload = panel::WriteItemStates(States(10000, 0));
    for (auto _ : state) {
        net::ByteStream stream(payload);
        benchmark::DoNotOptimize(panel::ReadItemStates(stream).size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 10000);
}
BENCHMARK(BM_ReadItemStates)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
