// The WAV reader over any file. It must take the samples from the data chunk and nowhere else,
// never more than the file holds, and what it reads must write back and read again to the same
// format (with no extra format bytes) and the same samples.
//
// The file is a memory file, reached by its /proc path as the reader opens files by name.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "audio/CSoundFile.h"

namespace {

using namespace velmora::audio;

class MemoryFile {
public:
    explicit MemoryFile(const char* name) : m_Fd(::memfd_create(name, 0)) {
        if (m_Fd < 0) {
            std::abort();
        }
        m_Path = "/proc/self/fd/" + std::to_string(m_Fd);
    }
    void Set(const std::uint8_t* data, std::size_t size) const {
        if (::ftruncate(m_Fd, 0) != 0 ||
            (size > 0 && ::pwrite(m_Fd, data, size, 0) != static_cast<::ssize_t>(size))) {
            std::abort();
        }
    }
    const std::string& path() const { return m_Path; }

private:
    int m_Fd;
    std::string m_Path;
};

std::string ReadSamples(CSoundFile& file) {
    std::string samples;
    char chunk[4096];
    while (const std::size_t n = file.Read(chunk, sizeof chunk)) {
        samples.append(chunk, n);
    }
    return samples;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MemoryFile input("velmora-fuzz-wav-in");
    static const MemoryFile output("velmora-fuzz-wav-out");
    input.Set(data, size);

    WaveFormat format;
    std::string samples;
    {
        CSoundFile file(input.path(), [](std::string_view) {});
        if (file.GetMode() != CSoundFile::kReading) {
            return 0;
        }
        const auto offset = static_cast<std::size_t>(file.SubChunk().dwDataOffset);
        if (offset > size || file.DataBytes() > size - offset) {
            std::abort();
        }
        samples = ReadSamples(file);
        const std::string_view expected(reinterpret_cast<const char*>(data) + offset,
                                        static_cast<std::size_t>(file.DataBytes()));
        if (samples != expected) {
            std::abort();
        }
        format = file.m_Format;
    }
    {
        CSoundFile written(output.path(), format);
        if (written.Write(samples.data(), samples.size()) != samples.size()) {
            std::abort();
        }
    }
    CSoundFile back(output.path(), [](std::string_view) { std::abort(); });
    format.cbSize = 0;
    if (back.GetMode() != CSoundFile::kReading || !(back.m_Format == format) ||
        ReadSamples(back) != samples) {
        std::abort();
    }
    return 0;
}
