// Runs a fuzz target without a fuzzing engine: every file of the seed corpus, then a fixed
// number of deterministic mutations of each (cuts, bit flips, boundary numbers, repeated and
// inserted runs). Under the sanitizers this finds most of what a short fuzzing run finds, in
// every CI run, with the same inputs each time. With libFuzzer the targets link without it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::string Mutate(std::string input, std::mt19937& random) {
    auto pick = [&random](std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    static const std::int32_t kNumbers[] = {
        0, 1, -1, 99, 100, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000), 34000};
    const int edits = 1 + static_cast<int>(pick(4));
    for (int e = 0; e < edits; ++e) {
        switch (pick(6)) {
            case 0:  // cut
                input.resize(pick(input.size() + 1));
                break;
            case 1:  // flip a bit
                if (!input.empty()) {
                    input[pick(input.size())] ^= static_cast<char>(1u << pick(8));
                }
                break;
            case 2: {  // a boundary number over four bytes
                if (input.size() >= 4) {
                    const std::int32_t v = kNumbers[pick(std::size(kNumbers))];
                    const std::size_t at = pick(input.size() - 3);
                    for (int i = 0; i < 4; ++i) {
                        input[at + i] =
                            static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
                    }
                }
                break;
            }
            case 3: {  // repeat a run
                const std::size_t at = pick(input.size() + 1);
                const std::size_t n = pick(std::min<std::size_t>(64, input.size() - at) + 1);
                input.insert(at, input.substr(at, n));
                break;
            }
            case 4: {  // insert random bytes
                const std::size_t at = pick(input.size() + 1);
                std::string bytes(1 + pick(16), '\0');
                for (char& c : bytes) {
                    c = static_cast<char>(pick(256));
                }
                input.insert(at, bytes);
                break;
            }
            default:  // overwrite a byte
                if (!input.empty()) {
                    input[pick(input.size())] = static_cast<char>(pick(256));
                }
                break;
        }
    }
    return input;
}

std::vector<std::filesystem::path> SeedFiles(const std::filesystem::path& where) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(where)) {
        for (const auto& entry : std::filesystem::directory_iterator(where)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
    } else if (std::filesystem::is_regular_file(where)) {
        files.push_back(where);
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 2000;
    if (const char* env = std::getenv("VELMORA_FUZZ_ROUNDS")) {
        rounds = std::atoi(env);
    }
    std::size_t inputs = 0;
    for (int i = 1; i < argc; ++i) {
        for (const auto& file : SeedFiles(argv[i])) {
            std::ifstream in(file, std::ios::binary);
            const std::string seed((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            Run(seed);
            std::mt19937 random(
                static_cast<std::uint32_t>(std::hash<std::string>{}(file.filename().string())));
            for (int r = 0; r < rounds; ++r) {
                Run(Mutate(seed, random));
            }
            inputs += 1 + static_cast<std::size_t>(rounds);
        }
    }
    if (inputs == 0) {
        std::cerr << "no seed files given\n";
        return 2;
    }
    std::cout << "ran " << inputs << " inputs\n";
    return 0;
}
