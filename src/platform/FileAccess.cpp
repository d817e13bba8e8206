/*
 * Reads a regular file into memory up to a size cap, and replaces a file by writing a temporary
 * file beside it and renaming that over the target. The Windows branch uses std::filesystem and
 * streams; the POSIX branch uses raw descriptors and checks the file's kind both before and after
 * opening. Both branches share two helpers: Refuse reports a reason and fails, and TempNameBeside
 * names the temporary file in the target's own folder, so the rename never has to cross file
 * systems.
 */
#include "platform/FileAccess.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velmora::platform {
namespace {

// Stores the reason only when the caller asked for one, and always returns false, so a check can
// end with `return Refuse(...)`.
bool Refuse(std::string* why, std::string text) {
    if (why != nullptr) {
        *why = std::move(text);
    }
    return false;
}

std::string TooLarge(std::size_t maxBytes) {
    return "is larger than " + std::to_string(maxBytes) + " bytes";
}

std::string TempNameBeside(const std::string& target) {
    // The counter is shared by all calls and threads, so each name a process makes differs; on
    // POSIX the process id keeps different processes apart. Example: target "/d/x.png", pid 42,
    // counter 0 gives "/d/.velmora-transfer-42-0.part".
    static std::atomic<unsigned> sequence{0};
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
#ifdef _WIN32
    const std::string process = "w";
#else
    const std::string process = std::to_string(::getpid());
#endif
    return (folder / (".velmora-transfer-" + process + "-" + std::to_string(sequence++) + ".part"))
        .string();
}

}  // namespace

#ifdef _WIN32

bool ReadRegularFile(const std::string& nativePath, std::size_t maxBytes, std::string& bytes,
                     std::string* why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(nativePath, ec)) {
        // A failed query returns false without a reason; only a file known not to be regular is
        // explained through why.
        return ec ? false : Refuse(why, "is not a regular file");
    }
    // On error file_size's value means nothing, so ec, tested after it, decides between a silent
    // failure and a size refusal.
    if (std::filesystem::file_size(nativePath, ec) > maxBytes || ec) {
        return ec ? false : Refuse(why, TooLarge(maxBytes));
    }
    std::ifstream in(nativePath, std::ios::binary);
    std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading to the end sets both eof and fail; only a failure before end of file counts as a
    // read error.
    if (!in.eof() && in.fail()) {
        return false;
    }
    // Checked again on what was read, because the file can grow between the size query and the
    // read.
    if (read.size() > maxBytes) {
        return Refuse(why, TooLarge(maxBytes));
    }
    // Appends, so any content already in bytes is kept.
    bytes += read;
    return true;
}

bool ReplaceFileWhole(const std::string& target, std::string_view bytes) {
    const std::string temp = TempNameBeside(target);
    bool ok = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // After close, the stream's state tells whether every write and the final flush succeeded;
        // the inner scope ends the stream before the rename.
        ok = static_cast<bool>(out);
    }
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok) {
        // Runs after a failed write or a failed rename; an error from the removal itself is
        // ignored.
        std::filesystem::remove(temp, ec);
    }
    return ok;
}

#else

bool ReadRegularFile(const std::string& nativePath, std::size_t maxBytes, std::string& bytes,
                     std::string* why) {
    // Used twice: on the path before opening, and on the descriptor actually opened.
    const auto check = [&](const struct stat& st) {
        if (!S_ISREG(st.st_mode)) {
            return Refuse(why, "is not a regular file");
        }
        if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
            return Refuse(why, TooLarge(maxBytes));
        }
        return true;
    };
    struct stat st {};
    if (::stat(nativePath.c_str(), &st) != 0 || !check(st)) {
        return false;
    }
    // O_NONBLOCK keeps the open from waiting for a writer if a FIFO replaced the file after the
    // stat.
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fstat(fd, &st) == 0 && check(st);
    // Marks where this call's data begins, so the cap counts only bytes appended here. Example:
    // cap 100, 90 bytes read, next chunk 20: 110 > 100, refused.
    const std::size_t start = bytes.size();
    // The file may still grow while it is read: never take more than the cap.
    char chunk[65536];
    while (ok) {
        const ::ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // Zero is end of file and succeeds; a negative result other than EINTR is a read
            // error.
            ok = n == 0;
            break;
        }
        if (bytes.size() - start + static_cast<std::size_t>(n) > maxBytes) {
            ok = Refuse(why, TooLarge(maxBytes));
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

bool ReplaceFileWhole(const std::string& target, std::string_view bytes) {
    std::string temp;
    int fd = -1;
    // Up to eight names are tried; O_EXCL makes open fail with EEXIST on a name that already
    // exists, so an existing file is never reused, and any other error stops at once.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = TempNameBeside(target);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ::ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes counts as failure, which also ends the loop.
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    // close runs whatever happened, and a failed close also fails the replace.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
    }
    return ok;
}

#endif

}  // namespace velmora::platform
