#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <mutex>
#endif

namespace vexlor {

// What tells one version of a file from another without reading it.
struct FileStamp {
    std::filesystem::file_type type = std::filesystem::file_type::none;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds, on the clock of StoreFile::now()
    std::int64_t changed = 0;

    bool operator==(const FileStamp&) const = default;
};

// The settings file on disk and the one safe way to change it: under an exclusive lock on
// "<file>.lock", a new temporary file beside it is written, flushed and moved over it, so that
// a reader sees the old file or the new one and never a part of either.
class StoreFile {
public:
    // One writer at a time, within this process and across processes, while it lives.
    class Lock {
    public:
        explicit Lock(const StoreFile& file);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        std::error_code error() const { return m_error; }

    private:
#ifdef _WIN32
        void* m_handle = nullptr;
#else
        // flock() falls back to per-process locks on some file systems (NFS): the threads of
        // this process take turns first.
        std::unique_lock<std::mutex> m_writers;
        int m_fd = -1;
#endif
        std::error_code m_error;
    };

    // What a replacement did; on an error the file is as it was.
    struct Replacement {
        std::error_code error;
        std::int64_t writtenAt = 0;                  // when the new bytes were complete, on now()'s clock
        std::optional<std::filesystem::path> keptAs; // where a damaged file was moved
    };

    explicit StoreFile(std::filesystem::path file) : m_path(std::move(file)) {}

    const std::filesystem::path& path() const {
        return m_path;
    }
    // The file a link names: a store kept as a link (in a folder of dotfiles, say) is replaced
    // where the link points, so that the link survives.
    StoreFile target() const;

    // What the path names now, through links; an error only when it cannot even be looked at.
    FileStamp stamp(std::error_code& ec) const;
    // The bytes of the file and the stamp of the very file they came from.
    std::error_code read(std::string& bytes, FileStamp& stamp) const;
    bool isReadOnly() const;
    std::error_code createFolder() const;

    // What killed writes left behind; only while the lock is held, when no other write has a
    // temporary file.
    void removeStaleTemporaries() const;
    // Writes `bytes` in place of the file. A damaged file is first moved aside, to
    // "<file>.corrupt" or the first free "<file>.corrupt.N", so that no earlier copy is lost.
    Replacement replace(std::string_view bytes, bool setDamagedAside) const;

    static std::int64_t now();
    // The words for a path that is there but is no regular file.
    static std::string notAFileReason(std::filesystem::file_type type);

private:
    std::filesystem::path m_path;
};

} // namespace vexlor
