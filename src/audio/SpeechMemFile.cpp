/*
 * Creates the named speech section and maps it read-write for the object's lifetime. On Windows it
 * is a named file mapping; elsewhere it is POSIX shared memory. Create returns null on any
 * failure, and the destructor undoes both the mapping and the name.
 */
#include "audio/SpeechMemFile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <utility>

#include "platform/Log.h"

namespace velmora::audio {

SpeechMemFile::SpeechMemFile(std::string name, void* view, void* handle)
    : m_Name(std::move(name)), m_pSpeechView(view), m_Handle(handle) {}

#ifdef _WIN32

std::unique_ptr<SpeechSection> SpeechMemFile::Create(const std::string& name) {
    // With INVALID_HANDLE_VALUE the section is backed by the paging file, not a disk file; a size
    // of 0 in MapViewOfFile maps all of it.
    HANDLE section = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          static_cast<DWORD>(kBytes), name.c_str());
    if (section == nullptr) {
        return nullptr;
    }
    void* view = ::MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (view == nullptr) {
        ::CloseHandle(section);
        return nullptr;
    }
    return std::unique_ptr<SpeechSection>(new SpeechMemFile(name, view, section));
}

SpeechMemFile::~SpeechMemFile() {
    ::UnmapViewOfFile(m_pSpeechView);
    ::CloseHandle(m_Handle);
}

#else

std::unique_ptr<SpeechSection> SpeechMemFile::Create(const std::string& name) {
    // shm_open names need a leading slash; the prefixed name is stored so the destructor unlinks
    // the same name.
    const std::string posixName = "/" + name;
    const int fd = ::shm_open(posixName.c_str(), O_CREAT | O_RDWR, 0600);
    if (fd < 0) {
        platform::LogWarning("audio", "speech section " + posixName + " could not be created");
        return nullptr;
    }
    void* view = MAP_FAILED;
    if (::ftruncate(fd, static_cast<off_t>(kBytes)) == 0) {
        view = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    ::close(fd);
    if (view == MAP_FAILED) {
        platform::LogWarning("audio", "speech section " + posixName + " could not be mapped");
        ::shm_unlink(posixName.c_str());
        return nullptr;
    }
    return std::unique_ptr<SpeechSection>(new SpeechMemFile(posixName, view, nullptr));
}

SpeechMemFile::~SpeechMemFile() {
    ::munmap(m_pSpeechView, kBytes);
    ::shm_unlink(m_Name.c_str());
}

#endif

}  // namespace velmora::audio
