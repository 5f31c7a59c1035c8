/*
 * Stamps, reads, locks and replaces one file on disk, with a Windows and a POSIX half that offer
 * the same functions. New contents go to a temporary file in the store's own folder, are flushed,
 * and only then are moved over the store, so a failure while writing leaves the old file in place.
 * replace() and removeStaleTemporaries() take no lock themselves: the caller has to hold a Lock
 * from its last read of the store until the replacement is done. Failures come back as error
 * codes.
 */
#include "storefile.h"

#include "core/files/filekind.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <random>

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

// The suffix is added to the whole name and the extension stays: "s.reg" with ".lock" gives
// "s.reg.lock". The result lies in the same folder, which the later renames rely on.
fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path p = file;
    p += std::string(suffix);
    return p;
}

// "<file>.tmp-" and six random letters or digits, as mkstemp() makes them.
constexpr int kTempAttempts = 100;

// Only proposes a name; whether it is free is settled by the exclusive creation in TempFile. The
// six characters must match the length that removeStaleTemporaries() looks for. The array's size
// counts its closing NUL, hence the modulus of 62 and not 63.
fs::path tempCandidate(const fs::path& file) {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string suffix = ".tmp-";
    for (int k = 0; k < 6; ++k)
        suffix += kChars[random() % (sizeof kChars - 1)];
    return withSuffix(file, suffix);
}

#ifdef _WIN32

// Has to be called before any other system call, which could overwrite the thread's error value.
std::error_code lastError() {
    return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

// A new file beside the store, made exclusively, that is removed again unless it is moved over
// the store.
class TempFile {
public:
    explicit TempFile(const fs::path& file) {
        for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
            const fs::path candidate = tempCandidate(file);
            // CREATE_NEW fails on a name already in use, and the share mode of 0 keeps others from
            // opening the file while it is being written.
            m_handle =
                CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (m_handle != INVALID_HANDLE_VALUE) {
                // Set only once the file has been made, so the destructor cannot delete a file
                // that belongs to someone else.
                m_path = candidate;
                return;
            }
            // Only a name already taken is worth another try; a missing folder or a refused access
            // would fail the same way each time.
            if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
                m_error = lastError();
                return;
            }
        }
        m_error = std::make_error_code(std::errc::file_exists);
    }
    ~TempFile() {
        // The handle goes first: it was opened without delete sharing, so the file could not be
        // deleted while it is open.
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        if (!m_path.empty() && !m_moved)
            DeleteFileW(m_path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    std::error_code error() const { return m_error; }

    // The path is unused here, as no permissions are copied; it keeps the signature equal to the
    // POSIX one.
    std::error_code write(std::string_view bytes, const fs::path&) {
        while (!bytes.empty()) {
            // WriteFile() takes a 32-bit count, so the bytes go out in pieces of at most 1 GiB:
            // 2.5 GiB takes at least three calls.
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
            DWORD written = 0;
            if (!WriteFile(m_handle, bytes.data(), chunk, &written, nullptr) || written == 0)
                return lastError();
            bytes.remove_prefix(written);
        }
        if (!FlushFileBuffers(m_handle))
            return lastError();
        // The member is emptied before the close, so the destructor does not close the handle a
        // second time. The file must be closed here, since its share mode would block the move.
        const HANDLE handle = std::exchange(m_handle, INVALID_HANDLE_VALUE);
        return CloseHandle(handle) ? std::error_code() : lastError();
    }

    std::error_code moveTo(const fs::path& target) {
        // A reader holding the file open makes the move fail for a moment; try again briefly.
        for (int attempt = 0; attempt < 50; ++attempt) {
            // Write-through makes the call return only after the move has reached the disk, which
            // is why syncFolder() has nothing to do on Windows. Fifty tries 10 ms apart give up
            // after about half a second.
            if (MoveFileExW(m_path.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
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

// Device and inode tell a file renamed into place from the one it replaced, even if size and times
// agree. The change time also moves when only the permissions or other metadata change.
FileStamp stampOf(const struct stat& info) {
    FileStamp stamp;
    stamp.type = fileTypeOfMode(info.st_mode);
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modified = nanoseconds(info.st_mtim);
    stamp.changed = nanoseconds(info.st_ctim);
    return stamp;
}

// One writer at a time inside this process, also where flock() falls back to per-process
// locks (NFS); the lock file orders the processes.
std::mutex& writersMutex() {
    static std::mutex mutex;
    return mutex;
}

// A new file beside the store, "<name>.tmp-XXXXXX", made exclusively so that nothing already
// under such a name (a leftover, a link to another file) is ever written through; it is
// removed again unless it is moved over the store.
class TempFile {
public:
    explicit TempFile(const fs::path& file) {
        for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
            const fs::path candidate = tempCandidate(file);
            // The mode is cut down by the umask, for example to 0644 under 022; write() then puts
            // the existing store's permissions in its place.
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
        // Done before the first byte is written, so that the contents of a 0600 store do not go
        // into a file with a wider mode. The mask drops the file type bits: 0100600 becomes 0600.
        // A failure is ignored and does not stop the save.
        if (::stat(like.c_str(), &info) == 0)
            (void)::fchmod(m_fd, info.st_mode & 07777);
        while (!bytes.empty()) {
            const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
            // Interrupted by a signal before anything was written: the same bytes are tried again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? lastError() : std::make_error_code(std::errc::io_error);
            // A write may take only part of the bytes; the loop goes on with the rest.
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        // The data must be on disk before the rename, or a crash could leave the store's name on
        // an empty or partial file.
        if (::fsync(m_fd) != 0)
            return lastError();
        // The descriptor is given up even if close() fails; closing it again in the destructor
        // could hit another file that has been given the same number.
        return ::close(std::exchange(m_fd, -1)) == 0 ? std::error_code() : lastError();
    }

    std::error_code moveTo(const fs::path& target) {
        // rename() replaces the target in one step, so another process opening the store finds
        // either the old file or the new one.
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
    // A bare file name has an empty parent path, which stands for the current folder. Failures are
    // ignored, as the new store is already in place.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

#endif

// Moves a damaged store out of the way under the first free name.
std::optional<fs::path> setAside(const fs::path& file, std::error_code& ec) {
    // For "s.reg" the names tried are "s.reg.corrupt", "s.reg.corrupt.1" and so on up to
    // "s.reg.corrupt.999"; when all are taken the store stays where it is and file_exists is
    // reported.
    for (int n = 0; n < 1000; ++n) {
        const fs::path target = withSuffix(file, n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n));
        // The link itself is looked at, so a dangling link counts as taken. So does a name whose
        // state cannot be found out. The check matters because a rename can replace an existing
        // file.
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

} // namespace

// Resolves a link to the file behind it, so that a save replaces that file and not the link, and
// the lock and temporary files lie beside the real store. When the path cannot be resolved, it is
// kept as it stands.
StoreFile StoreFile::target() const {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(m_path, ec)))
        return *this;
    fs::path target = fs::canonical(m_path, ec);
    return ec ? *this : StoreFile(std::move(target));
}

std::error_code StoreFile::createFolder() const {
    std::error_code ec;
    const fs::path folder = m_path.parent_path();
    // A bare file name lies in the current folder, so there is nothing to make. A folder that
    // already exists is no error.
    if (!folder.empty())
        fs::create_directories(folder, ec);
    return ec;
}

// Must run under the Lock: a writer holds it for as long as its temporary file exists, so whatever
// matches then was left by a writer that never finished.
void StoreFile::removeStaleTemporaries() const {
    const fs::path::string_type legacy = withSuffix(m_path, ".tmp").filename().native();
    const fs::path::string_type prefix = withSuffix(m_path, ".tmp-").filename().native();
    const fs::path folder = m_path.has_parent_path() ? m_path.parent_path() : fs::path(".");
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path::string_type name = it->path().filename().native();
        // For "s.reg" this accepts exactly "s.reg.tmp", or "s.reg.tmp-" (10 characters) followed
        // by six more, so 16 in all. Other files in the folder are passed over.
        if (name != legacy && !(name.size() == prefix.size() + 6 && name.starts_with(prefix)))
            continue;
        std::error_code ignored;
        // Links and folders under such a name are left alone.
        if (it->symlink_status(ignored).type() == fs::file_type::regular)
            fs::remove(it->path(), ignored);
    }
}

StoreFile::Replacement StoreFile::replace(std::string_view bytes, bool setDamagedAside) const {
    Replacement result;
    // Its destructor removes the temporary file on each early return below.
    TempFile temp(m_path);
    if (temp.error()) {
        result.error = temp.error();
        return result;
    }
    // The store is not touched until all the bytes are on disk, so a full disk costs nothing but
    // the temporary file.
    if (const std::error_code error = temp.write(bytes, m_path)) {
        result.error = error;
        return result;
    }
    // Taken after the last byte and before the move. The move keeps the file's modification time,
    // and the caller compares the two to decide whether the version is racy; a later time could
    // make a fresh version look settled.
    result.writtenAt = now();
    if (setDamagedAside) {
        // From here until the move succeeds, no file stands under the store's name. When setting
        // aside fails, nothing was moved and result.error already holds the cause.
        result.keptAs = setAside(m_path, result.error);
        if (!result.keptAs)
            return result;
    }
    if (const std::error_code error = temp.moveTo(m_path)) {
        if (result.keptAs) {
            std::error_code ignored;
            fs::rename(*result.keptAs, m_path, ignored); // the damaged file goes back where it was
            // Cleared so that the caller does not report a file as kept aside after a failed save.
            result.keptAs.reset();
        }
        result.error = error;
        return result;
    }
    syncFolder(m_path.parent_path());
    return result;
}

std::string StoreFile::notAFileReason(fs::file_type type) {
    return type == fs::file_type::directory ? std::make_error_code(std::errc::is_a_directory).message()
                                            : "it " + notRegularFileText(type);
}

#ifdef _WIN32

// Uses the file clock because stamp() takes modification times from it; a clock with another epoch
// could not be compared with them.
std::int64_t StoreFile::now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(fs::file_time_type::clock::now().time_since_epoch())
        .count();
}

FileStamp StoreFile::stamp(std::error_code& ec) const {
    FileStamp stamp;
    stamp.type = fs::status(m_path, ec).type();
    // An absent file is a normal answer and not an error; callers tell it by the type.
    if (stamp.type == fs::file_type::not_found)
        ec.clear();
    // Anything but a regular file is described by its type alone; size and time keep their
    // defaults.
    if (ec || stamp.type != fs::file_type::regular)
        return stamp;
    stamp.size = fs::file_size(m_path, ec);
    stamp.modified =
        std::chrono::duration_cast<std::chrono::nanoseconds>(fs::last_write_time(m_path, ec).time_since_epoch())
            .count();
    return stamp;
}

std::error_code StoreFile::read(std::string& bytes, FileStamp& stamp) const {
    std::error_code ec;
    // The stamp is taken before the bytes. If the file changes in between, newer bytes go with an
    // older stamp, and the next comparison has the file read again.
    stamp = this->stamp(ec);
    if (ec)
        return ec;
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return std::make_error_code(std::errc::permission_denied);
    bytes.clear();
    char buffer[65536];
    // The last block is usually short and makes read() report failure, so gcount() has to be
    // checked too: 70,000 bytes arrive as 65,536 and then 4,464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Reaching the end sets the fail bit as well, so only bad() tells a real read error.
    return in.bad() ? std::make_error_code(std::errc::io_error) : std::error_code();
}

bool StoreFile::isReadOnly() const {
    std::error_code ec;
    // The library shows the read-only attribute as missing write permissions. A file whose state
    // cannot be read does not count as read-only.
    const fs::perms perms = fs::status(m_path, ec).permissions();
    return !ec && (perms & fs::perms::owner_write) == fs::perms::none;
}

// LockFileEx excludes the other handles of this process as well as other processes.
StoreFile::Lock::Lock(const StoreFile& file) {
    const fs::path lockFile = withSuffix(file.path(), ".lock");
    // Sharing lets several writers have the lock file open at once; they then queue in
    // LockFileEx() instead of failing here.
    HANDLE handle = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        m_error = lastError();
        return;
    }
    OVERLAPPED overlapped{};
    // Without the fail-immediately flag the call waits until the lock is free. The two MAXDWORD
    // values make the range cover the whole file, and the unlock must name the same range.
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &overlapped)) {
        m_error = lastError();
        CloseHandle(handle);
        return;
    }
    // Set only once the lock is held, so the destructor never unlocks what was not locked.
    m_handle = handle;
}

StoreFile::Lock::~Lock() {
    if (!m_handle)
        return;
    OVERLAPPED overlapped{};
    UnlockFileEx(m_handle, 0, MAXDWORD, MAXDWORD, &overlapped);
    CloseHandle(m_handle);
}

#else

std::int64_t StoreFile::now() {
    timespec t{};
    // The real-time clock is the one file times are expressed in, so the result can be compared
    // with a stamp's times.
    clock_gettime(CLOCK_REALTIME, &t);
    return nanoseconds(t);
}

FileStamp StoreFile::stamp(std::error_code& ec) const {
    ec.clear();
    struct stat info {};
    if (::stat(m_path.c_str(), &info) == 0)
        return stampOf(info);
    FileStamp stamp;
    // ENOTDIR means that a part of the path is a file, so the store cannot exist either. Other
    // failures, such as a refused access, are errors: taken for absence, they would let the caller
    // start an empty store over an existing one.
    if (errno == ENOENT || errno == ENOTDIR)
        stamp.type = fs::file_type::not_found;
    else
        ec = lastError();
    return stamp;
}

std::error_code StoreFile::read(std::string& bytes, FileStamp& stamp) const {
    // Not blocking: what was a file a moment ago may be a pipe by now.
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return lastError();
    std::error_code ec;
    struct stat info {};
    // Asks the open descriptor and not the path, so the stamp belongs to the file the bytes come
    // from, even if the store is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        ec = lastError();
    } else if (!S_ISREG(info.st_mode)) {
        ec = std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument);
    } else {
        stamp = stampOf(info);
        // The spare byte leaves room for the read that finds the end: a 100-byte file gets a
        // buffer of 101, the first read can fill 100 and the next returns 0 without the buffer
        // growing.
        bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
        std::size_t used = 0;
        while (true) {
            // Reached when the file has grown since fstat(). A read with no room left would return
            // 0 and pass for the end of the file.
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
bool StoreFile::isReadOnly() const {
    struct stat info {};
    // A file that is absent or cannot be examined does not count as read-only; the caller meets
    // the real error in a later step.
    if (::stat(m_path.c_str(), &info) != 0)
        return false;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    // Only these three causes mean that writing is refused; another failure of access() says
    // nothing about that.
    return ::access(m_path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

// flock() belongs to the open file, so separate opens exclude each other even inside one
// process, unlike fcntl() locks, which one close() in the process would drop.
StoreFile::Lock::Lock(const StoreFile& file) : m_writers(writersMutex()) {
    // The lock is taken on a file of its own because each save puts a new file under the store's
    // name: a lock on the old one would not stop a writer that opens the new one. The process-wide
    // mutex is already held here, so a thread must not make a second Lock while it has one.
    const fs::path lockFile = withSuffix(file.path(), ".lock");
    m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_error = lastError();
        return;
    }
    // Waits until the other holder is done; a signal only restarts the wait.
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            m_error = lastError();
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
}

StoreFile::Lock::~Lock() {
    // Closing the descriptor drops the lock, and the mutex is released after this body, with the
    // members. The lock file stays: if it were deleted, one writer could wait on the old file
    // while another locks a new one.
    if (m_fd >= 0)
        ::close(m_fd);
}

#endif

} // namespace vexlor
