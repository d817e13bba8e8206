#pragma once

#include <memory>
#include <string>

#include "audio/CPipe.h"

namespace velmora::audio {

// The speech section as other programs of this machine find it: POSIX shared memory
// "/SpeechMemFile" of 1250 bytes (a named file mapping on Windows). Windows removes a section
// with the last program that holds it; here the object removes the name when it goes, so a
// later run starts afresh.
class SpeechMemFile : public SpeechSection {
public:
    // None when the section cannot be created or mapped.
    static std::unique_ptr<SpeechSection> Create(const std::string& name = kName);
    ~SpeechMemFile() override;
    SpeechMemFile(const SpeechMemFile&) = delete;
    SpeechMemFile& operator=(const SpeechMemFile&) = delete;

private:
    SpeechMemFile(std::string name, void* view, void* handle);

    std::string m_Name;
    void* m_pSpeechView = nullptr;
    void* m_Handle = nullptr;  // the section handle on Windows
};

}  // namespace velmora::audio
