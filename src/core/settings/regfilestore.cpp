#include "settings/regfilestore.h"

#include "settings/regdocument.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fstream>
#else
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vexlor {
namespace {

namespace fs = std::filesystem;
using regformat::Document;
using regformat::Entry;
using regformat::ParsedFile;

// A version of the file read this soon after it was changed may be followed by another that
// its times do not tell apart, as a time moves only with the kernel's clock tick (up to 10 ms).
// File systems that keep whole seconds step by up to 2 s (FAT). Such a version is checked
// against its bytes before it is used again.
constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kRacyFine = 20'000'000;
constexpr std::int64_t kRacyWholeSeconds = 2 * kSecond;

std::string pathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path p = file;
    p += std::string(suffix);
    return p;
}

// "<file>.tmp-" and six random letters or digits, as mkstemp() makes them.
constexpr int kTempAttempts = 100;

fs::path tempCandidate(const fs::path& file) {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string suffix = ".tmp-";
    for (int k = 0; k < 6; ++k)
        suffix += kChars[random() % (sizeof kChars - 1)];
    return withSuffix(file, suffix);
}

std::string notAFileReason(fs::file_type type) {
    return type == fs::file_type::directory ? std::make_error_code(std::errc::is_a_directory).message()
                                            : std::string("not a regular file");
}

// ---------------------------------------------------------------------------------------------
// What tells one version of the file from another without reading it.

struct FileStamp {
    fs::file_type type = fs::file_type::none;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds, on the clock of now()
    std::int64_t changed = 0;

    bool operator==(const FileStamp&) const = default;
};

#ifdef _WIN32

std::error_code lastError() {
    return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

std::int64_t now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               fs::file_time_type::clock::now().time_since_epoch())
        .count();
}

FileStamp stampOf(const fs::path& file, std::error_code& ec) {
    FileStamp stamp;
    stamp.type = fs::status(file, ec).type();
    if (stamp.type == fs::file_type::not_found)
        ec.clear();
    if (ec || stamp.type != fs::file_type::regular)
        return stamp;
    stamp.size = fs::file_size(file, ec);
    stamp.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         fs::last_write_time(file, ec).time_since_epoch())
                         .count();
    return stamp;
}

std::error_code readFile(const fs::path& file, std::string& bytes, FileStamp& stamp) {
    std::error_code ec;
    stamp = stampOf(file, ec);
    if (ec)
        return ec;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::make_error_code(std::errc::permission_denied);
    bytes.clear();
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    return in.bad() ? std::make_error_code(std::errc::io_error) : std::error_code();
}

bool isReadOnly(const fs::path& file) {
    std::error_code ec;
    const fs::perms perms = fs::status(file, ec).permissions();
    return !ec && (perms & fs::perms::owner_write) == fs::perms::none;
}

// LockFileEx excludes the other handles of this process as well as other processes.
struct WritersGuard {};

class FileLock {
public:
    explicit FileLock(const fs::path& lockFile) {
        m_handle = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_handle == INVALID_HANDLE_VALUE) {
            m_error = lastError();
            return;
        }
        OVERLAPPED overlapped{};
        if (!LockFileEx(m_handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &overlapped)) {
            m_error = lastError();
            CloseHandle(m_handle);
            m_handle = INVALID_HANDLE_VALUE;
        }
    }
    ~FileLock() {
        if (m_handle == INVALID_HANDLE_VALUE)
            return;
        OVERLAPPED overlapped{};
        UnlockFileEx(m_handle, 0, MAXDWORD, MAXDWORD, &overlapped);
        CloseHandle(m_handle);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    std::error_code error() const { return m_error; }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    std::error_code m_error;
};

// A new file beside the store, made exclusively, that is removed again unless it is moved over
// the store.
class TempFile {
public:
    explicit TempFile(const fs::path& file) {
        for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
            const fs::path candidate = tempCandidate(file);
            m_handle = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            if (m_handle != INVALID_HANDLE_VALUE) {
                m_path = candidate;
                return;
            }
            if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
                m_error = lastError();
                return;
            }
        }
        m_error = std::make_error_code(std::errc::file_exists);
    }
    ~TempFile() {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        if (!m_path.empty() && !m_moved)
            DeleteFileW(m_path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    std::error_code error() const { return m_error; }

    std::error_code write(std::string_view bytes, const fs::path&) {
        while (!bytes.empty()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
            DWORD written = 0;
            if (!WriteFile(m_handle, bytes.data(), chunk, &written, nullptr) || written == 0)
                return lastError();
            bytes.remove_prefix(written);
        }
        if (!FlushFileBuffers(m_handle))
            return lastError();
        const HANDLE handle = std::exchange(m_handle, INVALID_HANDLE_VALUE);
        return CloseHandle(handle) ? std::error_code() : lastError();
    }

    std::error_code moveTo(const fs::path& target) {
        // A reader holding the file open makes the move fail for a moment; try again briefly.
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (MoveFileExW(m_path.c_str(), target.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                m_moved = true;
                return {};
            }
            Sleep(10);
        }
        return lastError();
    }

private:
    fs::path m_path;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    bool m_moved = false;
    std::error_code m_error;
};

void syncFolder(const fs::path&) {}

#else

std::error_code lastError() {
    return std::error_code(errno, std::generic_category());
}

std::int64_t nanoseconds(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::int64_t now() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return nanoseconds(t);
}

FileStamp stampOf(const struct stat& info) {
    FileStamp stamp;
    stamp.type = S_ISREG(info.st_mode)   ? fs::file_type::regular
        : S_ISDIR(info.st_mode)          ? fs::file_type::directory
                                         : fs::file_type::unknown;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modified = nanoseconds(info.st_mtim);
    stamp.changed = nanoseconds(info.st_ctim);
    return stamp;
}

// What `file` names now, through links; an error only when it cannot even be looked at.
FileStamp stampOf(const fs::path& file, std::error_code& ec) {
    ec.clear();
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0)
        return stampOf(info);
    FileStamp stamp;
    if (errno == ENOENT || errno == ENOTDIR)
        stamp.type = fs::file_type::not_found;
    else
        ec = lastError();
    return stamp;
}

// The bytes of `file` and the stamp of the very file they came from.
std::error_code readFile(const fs::path& file, std::string& bytes, FileStamp& stamp) {
    // Not blocking: what was a file a moment ago may be a pipe by now.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return lastError();
    std::error_code ec;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ec = lastError();
    } else if (!S_ISREG(info.st_mode)) {
        ec = std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument);
    } else {
        stamp = stampOf(info);
        bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
        std::size_t used = 0;
        while (true) {
            if (used == bytes.size())
                bytes.resize(bytes.size() * 2);
            const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
            if (n > 0) {
                used += static_cast<std::size_t>(n);
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                ec = lastError();
                break;
            }
        }
        bytes.resize(used);
    }
    ::close(fd);
    return ec;
}

// A file marked read-only is left alone even when the superuser, who could write it, runs the
// program; so is one this user may not write or that lies on a read-only mount.
bool isReadOnly(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return false;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::access(file.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

// One writer at a time inside this process, also where flock() falls back to per-process
// locks (NFS); the lock file orders the processes.
std::mutex& writersMutex() {
    static std::mutex mutex;
    return mutex;
}

struct WritersGuard {
    std::lock_guard<std::mutex> lock{writersMutex()};
};

class FileLock {
public:
    // flock() belongs to the open file, so separate opens exclude each other even inside one
    // process, unlike fcntl() locks, which one close() in the process would drop.
    explicit FileLock(const fs::path& lockFile) {
        m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            m_error = lastError();
            return;
        }
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = lastError();
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~FileLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    std::error_code error() const { return m_error; }

private:
    int m_fd = -1;
    std::error_code m_error;
};

// A new file beside the store, "<name>.tmp-XXXXXX", made exclusively so that nothing already
// under such a name (a leftover, a link to another file) is ever written through; it is
// removed again unless it is moved over the store.
class TempFile {
public:
    explicit TempFile(const fs::path& file) {
        for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
            const fs::path candidate = tempCandidate(file);
            m_fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd >= 0) {
                m_path = candidate;
                return;
            }
            if (errno != EEXIST) {
                m_error = lastError();
                return;
            }
        }
        m_error = std::make_error_code(std::errc::file_exists);
    }
    ~TempFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty() && !m_moved)
            ::unlink(m_path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    std::error_code error() const { return m_error; }

    // Writes `bytes` and waits until they are on disk; the file takes the permissions of `like`
    // when that exists.
    std::error_code write(std::string_view bytes, const fs::path& like) {
        struct stat info {};
        if (::stat(like.c_str(), &info) == 0)
            (void)::fchmod(m_fd, info.st_mode & 07777);
        while (!bytes.empty()) {
            const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? lastError() : std::make_error_code(std::errc::io_error);
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        if (::fsync(m_fd) != 0)
            return lastError();
        return ::close(std::exchange(m_fd, -1)) == 0 ? std::error_code() : lastError();
    }

    std::error_code moveTo(const fs::path& target) {
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            return lastError();
        m_moved = true;
        return {};
    }

private:
    fs::path m_path;
    int m_fd = -1;
    bool m_moved = false;
    std::error_code m_error;
};

// Makes the rename itself durable.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

#endif

// What killed writes left behind: the lock is held, so no other write has a temporary file.
void removeStaleTemporaries(const fs::path& file) {
    const fs::path::string_type legacy = withSuffix(file, ".tmp").filename().native();
    const fs::path::string_type prefix = withSuffix(file, ".tmp-").filename().native();
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path::string_type name = it->path().filename().native();
        if (name != legacy && !(name.size() == prefix.size() + 6 && name.starts_with(prefix)))
            continue;
        std::error_code ignored;
        if (it->symlink_status(ignored).type() == fs::file_type::regular)
            fs::remove(it->path(), ignored);
    }
}

// Moves a damaged store out of the way under the first free name: "<file>.corrupt", then
// "<file>.corrupt.1" and so on, so that no earlier copy is lost.
std::optional<fs::path> setAside(const fs::path& file, std::error_code& ec) {
    for (int n = 0; n < 1000; ++n) {
        const fs::path target =
            withSuffix(file, n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n));
        if (fs::symlink_status(target, ec).type() != fs::file_type::not_found)
            continue;
        fs::rename(file, target, ec);
        if (ec)
            return std::nullopt;
        return target;
    }
    ec = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

// A store kept as a link (in a folder of dotfiles, say) is replaced where the link points, so
// that the link survives.
fs::path linkTarget(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(file, ec)))
        return file;
    fs::path target = fs::canonical(file, ec);
    return ec ? file : target;
}

// ---------------------------------------------------------------------------------------------
// Versions of the file.

enum class FileState { Missing, Read, Unreadable };

struct Snapshot {
    FileState state = FileState::Missing;
    std::string reason; // why an unreadable file could not be read
    ParsedFile parsed;
    FileStamp stamp;
    bool racy = false;
    std::size_t hash = 0; // of the bytes, for a racy version

    bool damaged() const { return state == FileState::Read && parsed.damaged(); }
};

std::size_t hashOf(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}

bool isRacy(const FileStamp& stamp, std::int64_t readAt) {
    const std::int64_t window = stamp.modified % kSecond == 0 ? kRacyWholeSeconds : kRacyFine;
    return stamp.modified + window >= readAt;
}

Snapshot loadSnapshot(const fs::path& file) {
    Snapshot snapshot;
    const std::int64_t readAt = now();
    std::error_code ec;
    snapshot.stamp = stampOf(file, ec);
    if (ec) {
        snapshot.state = FileState::Unreadable;
        snapshot.reason = ec.message();
        return snapshot;
    }
    if (snapshot.stamp.type == fs::file_type::not_found)
        return snapshot;
    snapshot.state = FileState::Unreadable;
    if (snapshot.stamp.type != fs::file_type::regular) {
        // A folder or a device is never read, nor replaced.
        snapshot.reason = notAFileReason(snapshot.stamp.type);
        return snapshot;
    }
    std::string bytes;
    if (const std::error_code error = readFile(file, bytes, snapshot.stamp)) {
        snapshot.reason = error.message();
        return snapshot;
    }
    snapshot.state = FileState::Read;
    snapshot.parsed = regformat::parseFile(bytes);
    snapshot.racy = isRacy(snapshot.stamp, readAt);
    if (snapshot.racy)
        snapshot.hash = hashOf(bytes);
    return snapshot;
}

// The damage a version has that the user has to hear about.
std::optional<SettingsWarning> damageOf(const Snapshot& snapshot, const fs::path& file) {
    SettingsWarning warning;
    warning.file = pathText(file);
    if (snapshot.state == FileState::Unreadable) {
        warning.kind = SettingsWarning::Kind::Unreadable;
        warning.reason = snapshot.reason;
    } else if (snapshot.damaged()) {
        warning.kind = snapshot.parsed.notAStore ? SettingsWarning::Kind::Unreadable
                                                 : SettingsWarning::Kind::PartUnreadable;
        warning.lines = snapshot.parsed.badLines;
    } else {
        return std::nullopt;
    }
    return warning;
}

// One write or deletion, as asked for.
struct Change {
    bool remove = false;
    std::string root; // the root's name
    std::string keyPath;
    std::string path; // root name and key path
    std::string name;
    std::string text;
};

bool applyChange(Document& doc, const Change& change) {
    if (change.remove)
        return regformat::applyDelete(doc, change.path);
    regformat::applyWrite(doc, change.root, change.keyPath, change.name, change.text);
    return true;
}

} // namespace

// The version of the file last seen, the changes that could not be saved and what the user
// has still to be told. Guarded by `mutex`.
class RegFileStore::State {
public:
    std::mutex mutex;

    // Brings the version up to date; true when the file was read again.
    bool refresh(const fs::path& file) {
        if (m_snapshot && isCurrent(file))
            return false;
        m_snapshot = loadSnapshot(file);
        m_view.reset();
        return true;
    }

    void noteDamage(const fs::path& file) {
        if (auto warning = damageOf(*m_snapshot, file))
            warn(std::move(*warning));
    }

    // What reads see: the file, with the changes kept in memory on top.
    const Document& view() {
        static const Document kEmpty;
        const Document& file = m_snapshot && m_snapshot->state == FileState::Read ? m_snapshot->parsed.doc : kEmpty;
        if (m_pending.empty())
            return file;
        if (!m_view) {
            m_view = file;
            for (const Change& change : m_pending)
                applyChange(*m_view, change);
        }
        return *m_view;
    }

    // Saves `change`, and the changes kept in memory before it, in the file that `storeFile`
    // names. A write makes the folder and the file and sets a damaged store aside first; a
    // deletion changes only a sound store that exists.
    bool save(const fs::path& storeFile, const Change& change) {
        const bool create = !change.remove || !m_pending.empty();
        const fs::path file = linkTarget(storeFile);
        const std::string shown = pathText(storeFile);
        auto notSaved = [&](const std::string& reason) {
            return keep(change, SettingsWarning{SettingsWarning::Kind::NotSaved, shown, {}, {}, reason});
        };

        std::error_code ec;
        const FileStamp stamp = stampOf(file, ec);
        if (ec)
            return notSaved(ec.message());
        const bool exists = stamp.type != fs::file_type::not_found;
        if (!exists && !create)
            return false;
        if (exists && stamp.type != fs::file_type::regular)
            return notSaved(notAFileReason(stamp.type));
        if (exists && isReadOnly(file))
            return keep(change, SettingsWarning{SettingsWarning::Kind::ReadOnly, shown, {}, {}, {}});
        const fs::path folder = file.parent_path();
        if (create && !folder.empty()) {
            fs::create_directories(folder, ec);
            if (ec)
                return notSaved(ec.message());
        }

        [[maybe_unused]] const WritersGuard guard;
        FileLock lock(withSuffix(file, ".lock"));
        if (lock.error())
            return notSaved(lock.error().message());
        if (!m_swept) {
            removeStaleTemporaries(file);
            m_swept = true;
        }

        // The version read under the lock is the one this write replaces.
        const bool reread = refresh(file);
        const Snapshot& current = *m_snapshot;
        const std::optional<SettingsWarning> damage = reread ? damageOf(current, storeFile) : std::nullopt;
        auto failed = [&](const std::string& reason) {
            if (damage)
                warn(*damage);
            return notSaved(reason);
        };
        if (current.state == FileState::Unreadable)
            return failed(current.reason);
        if (current.state == FileState::Missing && !create)
            return false;
        const bool damaged = current.damaged();
        if (damaged && !create) {
            // Rewriting the file would drop the lines that could not be read; the deletion
            // waits in memory for a write, which keeps the file aside first.
            if (damage)
                warn(*damage);
            return keep(change, std::nullopt);
        }
        const std::vector<std::size_t> badLines = current.parsed.badLines;
        const bool notAStore = current.parsed.notAStore;
        Document doc = std::move(m_snapshot->parsed.doc);
        m_snapshot.reset();
        m_view.reset();

        bool changed = false;
        for (const Change& earlier : m_pending)
            changed = applyChange(doc, earlier) || changed;
        changed = applyChange(doc, change) || changed;
        if (!changed)
            return false;

        const std::string bytes = regformat::serialize(doc);
        TempFile temp(file);
        if (temp.error())
            return failed(temp.error().message());
        if (const std::error_code error = temp.write(bytes, file))
            return failed(error.message());
        const std::int64_t writtenAt = now();
        std::optional<fs::path> keptAs;
        if (damaged) {
            keptAs = setAside(file, ec);
            if (!keptAs)
                return failed(ec.message());
        }
        if (const std::error_code error = temp.moveTo(file)) {
            if (keptAs)
                fs::rename(*keptAs, file, ec); // the damaged file goes back where it was
            return failed(error.message());
        }
        syncFolder(folder);

        Snapshot written;
        written.state = FileState::Read;
        written.stamp = stampOf(file, ec);
        if (!ec) {
            written.parsed.doc = std::move(doc);
            written.racy = isRacy(written.stamp, writtenAt);
            written.hash = hashOf(bytes);
            m_snapshot = std::move(written);
        }
        m_pending.clear();
        if (keptAs) {
            warn(SettingsWarning{notAStore ? SettingsWarning::Kind::KeptAside : SettingsWarning::Kind::PartKeptAside,
                                 shown, badLines, pathText(*keptAs), {}});
        }
        return true;
    }

    std::vector<SettingsWarning> takeWarnings() { return std::exchange(m_warnings, {}); }

private:
    // True when the file is still the version last seen; a racy version is compared byte for
    // byte (by hash) first.
    bool isCurrent(const fs::path& file) {
        const std::int64_t checkedAt = now();
        std::error_code ec;
        const FileStamp stamp = stampOf(file, ec);
        if (ec || stamp != m_snapshot->stamp)
            return false;
        if (!m_snapshot->racy)
            return true;
        std::string bytes;
        FileStamp readStamp;
        if (readFile(file, bytes, readStamp) || readStamp != stamp || hashOf(bytes) != m_snapshot->hash)
            return false;
        m_snapshot->racy = isRacy(stamp, checkedAt);
        return true;
    }

    // The change stays in memory for later reads and the next write.
    bool keep(const Change& change, std::optional<SettingsWarning> warning) {
        m_pending.push_back(change);
        m_view.reset();
        if (warning)
            warn(std::move(*warning));
        return false;
    }

    // Each damage is told once; that settings cannot be saved, once for each cause.
    void warn(SettingsWarning warning) {
        const bool once = warning.kind == SettingsWarning::Kind::ReadOnly
            || warning.kind == SettingsWarning::Kind::NotSaved;
        for (const SettingsWarning& told : m_told) {
            if (once ? told.kind == warning.kind : told == warning)
                return;
        }
        m_told.push_back(warning);
        m_warnings.push_back(std::move(warning));
    }

    std::optional<Snapshot> m_snapshot;
    std::vector<Change> m_pending;
    std::optional<Document> m_view;
    std::vector<SettingsWarning> m_warnings;
    std::vector<SettingsWarning> m_told;
    bool m_swept = false;
};

RegFileStore::RegFileStore(std::filesystem::path file)
    : m_file(std::move(file)), m_state(std::make_unique<State>()) {}

RegFileStore::~RegFileStore() = default;

std::string RegFileStore::read(RootKey root, std::string_view keyPath, std::string_view valueName,
                               std::string_view fallback) const {
    try {
        const auto path = regformat::fullPath(root, keyPath);
        if (!path)
            return std::string(fallback);
        const std::lock_guard lock(m_state->mutex);
        if (m_state->refresh(m_file))
            m_state->noteDamage(m_file);
        const Entry* entry = regformat::findValue(m_state->view(), *path, valueName);
        if (!entry || entry->kind != Entry::Kind::Text)
            return std::string(fallback);
        return entry->data.substr(0, entry->data.find('\0'));
    } catch (...) {
        return std::string(fallback);
    }
}

bool RegFileStore::write(RootKey root, std::string_view keyPath, std::string_view valueName,
                         std::string_view text) {
    try {
        const auto path = regformat::fullPath(root, keyPath);
        if (!path || !regformat::isValidValueName(valueName) || !regformat::isValidUtf8(text))
            return false;
        Change change;
        change.root = *regformat::rootName(root);
        change.keyPath = keyPath;
        change.path = *path;
        change.name = valueName;
        change.text = text;
        const std::lock_guard lock(m_state->mutex);
        return m_state->save(m_file, change);
    } catch (...) {
        return false;
    }
}

void RegFileStore::deleteKey(RootKey root, std::string_view keyPath) {
    try {
        const auto path = regformat::fullPath(root, keyPath);
        if (!path || keyPath.empty())
            return; // a root is never deleted
        const std::lock_guard lock(m_state->mutex);
        if (m_state->refresh(m_file))
            m_state->noteDamage(m_file);
        if (!regformat::canDelete(m_state->view(), *path))
            return;
        Change change;
        change.remove = true;
        change.path = *path;
        m_state->save(m_file, change);
    } catch (...) {
    }
}

std::vector<SettingsWarning> RegFileStore::takeWarnings() {
    const std::lock_guard lock(m_state->mutex);
    return m_state->takeWarnings();
}

} // namespace vexlor
