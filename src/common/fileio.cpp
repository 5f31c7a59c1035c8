#include "fileio.h"

#include "common/settingslocation.h"

#include "core/files/filekind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace vexlor {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

#ifdef Q_OS_WIN
// A program that holds the file open without sharing its deletion (an editor, a spreadsheet)
// keeps the new file from replacing it; asking for that right again shows whether it is so.
bool isOpenElsewhere(const QFileInfo& target) {
    const QString path = shown(target.absoluteFilePath());
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}
#endif

// What a failed open, write or commit means for the translator.
QString describeWriteError(int error, const QSaveFile& file, const QFileInfo& target) {
    const QString name = shown(target.absoluteFilePath());
#ifdef Q_OS_WIN
    if (isOpenElsewhere(target))
        return QStringLiteral("%1 is open in another program; close it there and save again.").arg(name);
#endif
    switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("No space left on the disk to save %1.").arg(name);
    case EFBIG:
        return QStringLiteral("%1 cannot be saved: it would be larger than this disk or folder allows.").arg(name);
    case EROFS: return QStringLiteral("%1 cannot be saved: the disk is read-only.").arg(name);
    case EACCES:
    case EPERM:
        return QStringLiteral("The folder %1 cannot be written to, so %2 cannot be saved.")
            .arg(shown(target.absolutePath()), name);
    default: {
        // The system's words may end in a full stop of their own.
        QString reason = file.errorString();
        while (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        return QStringLiteral("%1 cannot be saved: %2.").arg(name, reason);
    }
    }
}

QString systemMessage(int error) {
    return QString::fromLocal8Bit(std::generic_category().message(error));
}

#ifdef Q_OS_UNIX

// Reads the whole of an open file from where it stands.
bool readOpenFile(int fd, QByteArray& bytes, QString& error, const QString& subject) {
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        error = QStringLiteral("%1 cannot be read: %2").arg(subject, file.errorString());
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("%1 cannot be read: %2").arg(subject, file.errorString());
        return false;
    }
    return true;
}

// The file at a path, open and locked: flock() belongs to the open file, so two writers exclude
// each other whether they are processes or threads of one. A writer that replaced the file
// while this one waited for its lock leaves it holding a file no longer there; then the one now
// at the path is locked instead, so that the lock always guards what the path names.
class LockedFile {
public:
    explicit LockedFile(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            // Not waiting for a writer, should the path name a pipe by now.
            m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            if (m_fd < 0) {
                m_gone = errno == ENOENT;
                m_error = errno;
                return;
            }
            while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
                // Where the file system has no such locks, the bytes are still compared.
                if (errno != EWOULDBLOCK && errno != EINTR)
                    break;
                if (std::chrono::steady_clock::now() > deadline) {
                    m_busy = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            struct stat held {};
            struct stat named {};
            if (::fstat(m_fd, &held) != 0) {
                m_error = errno;
                return;
            }
            if (::stat(name.constData(), &named) != 0) {
                m_gone = errno == ENOENT;
                m_error = errno;
                return;
            }
            if (held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                m_type = fileTypeOfMode(held.st_mode);
                return;
            }
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LockedFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool gone() const { return m_gone; }
    bool busy() const { return m_busy; }
    int error() const { return m_error; }
    // What stands there now: a regular file, unless another program put a pipe there, say.
    std::filesystem::file_type type() const { return m_type; }
    // The bytes the locked file holds; false with `error` set when they cannot be read.
    bool read(QByteArray& bytes, QString& error, const QString& subject) const {
        return readOpenFile(m_fd, bytes, error, subject);
    }

private:
    int m_fd = -1;
    bool m_gone = false;
    bool m_busy = false;
    std::filesystem::file_type m_type = std::filesystem::file_type::unknown;
    int m_error = 0;
};

#else

// Windows replaces a file only when no one holds it open: there the bytes are compared without
// a lock, right before the replacement.
class LockedFile {
public:
    explicit LockedFile(const QString& path) : m_path(path), m_gone(!QFileInfo::exists(path)) {}
    bool gone() const { return m_gone; }
    bool busy() const { return false; }
    int error() const { return 0; }
    std::filesystem::file_type type() const { return std::filesystem::file_type::regular; }
    bool read(QByteArray& bytes, QString& error, const QString& subject) const {
        return readFileBytes(m_path, bytes, error, subject);
    }

private:
    QString m_path;
    bool m_gone = false;
};

#endif

// What must be on disk for a write to go ahead: `read`, or nothing when `goneIsUnchanged`.
struct Expected {
    const QByteArray& read;
    bool goneIsUnchanged = false;
};

FileReplacement writeThrough(const QString& path, const QByteArray& bytes, const Expected* expected) {
    FileReplacement result;
    const QFileInfo target(path);
    const QString name = shown(target.absoluteFilePath());
    if (target.isDir()) {
        result.error = QStringLiteral("%1 is a folder, not a file.").arg(name);
        return result;
    }
    if (!QFileInfo(target.absolutePath()).isDir()) {
        result.error = QStringLiteral("The folder %1 does not exist, so %2 cannot be saved.")
                           .arg(shown(target.absolutePath()), name);
        return result;
    }
    // Replacing a read-only file by a rename would work, and would ignore what its owner said.
    // The mode bits say it, whoever asks: root may write anything, but should not here.
    constexpr QFile::Permissions kWritable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (target.exists() && ((target.permissions() & kWritable) == 0 || !target.isWritable())) {
        result.error = QStringLiteral("%1 is read-only.").arg(name);
        return result;
    }

    QSaveFile file(path);
    // Never a half-written file, even where the file cannot be replaced by a rename.
    file.setDirectWriteFallback(false);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = describeWriteError(errno, file, target);
        return result;
    }
    // The file buffers what it is given, and its commit goes ahead even when writing that buffer
    // out failed (a size limit cut it short): so the flush is checked here, before the commit.
    const bool written = file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
    if (!written) {
        const int error = errno;
        file.cancelWriting();
        result.error = describeWriteError(error, file, target);
        return result;
    }
    // Held until the new file is in place, so that no other writer looks at the file in between.
    std::unique_ptr<LockedFile> held;
    if (expected) {
        held = std::make_unique<LockedFile>(path);
        const auto refuse = [&](const QString& error) {
            file.cancelWriting();
            result.error = error;
            return result;
        };
        if (held->busy())
            return refuse(QStringLiteral("%1 is locked by another program, so it cannot be saved.").arg(name));
        if (!held->gone() && held->error() != 0) {
            return refuse(QStringLiteral("%1 cannot be saved: it cannot be read to see whether another program "
                                         "changed it: %2.")
                              .arg(name, systemMessage(held->error())));
        }
        if (!held->gone() && held->type() != std::filesystem::file_type::regular) {
            return refuse(QStringLiteral("%1 %2 now, so it cannot be saved.")
                              .arg(name, QString::fromStdString(notRegularFileText(held->type()))));
        }
        if (!held->gone()) {
            QString error;
            if (!held->read(result.found, error, QStringLiteral("it")))
                return refuse(QStringLiteral("%1 cannot be saved: %2.").arg(name, error));
        }
        if (held->gone() ? !expected->goneIsUnchanged : result.found != expected->read) {
            file.cancelWriting();
            result.changed = true;
            return result;
        }
        result.found.clear();
    }
    errno = 0;
    if (!file.commit())
        result.error = describeWriteError(errno, file, target);
    return result;
}

} // namespace

QString writeWholeFile(const QString& path, const QByteArray& bytes) {
    return writeThrough(path, bytes, nullptr).error;
}

FileReplacement replaceWholeFile(const QString& path, const QByteArray& bytes, const QByteArray& read,
                                 bool goneIsUnchanged) {
    const Expected expected{read, goneIsUnchanged};
    return writeThrough(path, bytes, &expected);
}

QString unreadableFileReason(const QString& path, const QString& subject) {
    std::error_code ec;
    // Through links: a link to a regular file is read as that file.
    const std::filesystem::file_status status = std::filesystem::status(toFsPath(path), ec);
    switch (status.type()) {
    case std::filesystem::file_type::not_found: return QStringLiteral("%1 was not found").arg(subject);
    case std::filesystem::file_type::directory: return QStringLiteral("%1 is a folder, not a file").arg(subject);
    case std::filesystem::file_type::regular: break;
    case std::filesystem::file_type::none:
        if (ec == std::errc::too_many_symbolic_link_levels)
            return QStringLiteral("%1 is a symbolic link in a loop, not a file").arg(subject);
        return QStringLiteral("%1 cannot be read: %2").arg(subject, QString::fromLocal8Bit(ec.message()));
    default: return QStringLiteral("%1 %2").arg(subject, QString::fromStdString(notRegularFileText(status.type())));
    }
    if (!QFileInfo(path).isReadable())
        return QStringLiteral("%1 cannot be read: %2").arg(subject, systemMessage(EACCES));
    return {};
}

bool readFileBytes(const QString& path, QByteArray& bytes, QString& error, const QString& subject) {
    if (const QString reason = unreadableFileReason(path, subject); !reason.isEmpty()) {
        error = reason;
        return false;
    }
#ifdef Q_OS_UNIX
    // What was a regular file a moment ago may be a pipe by now: opened without waiting, and read
    // only when the file opened is still a regular one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = QStringLiteral("%1 cannot be read: %2").arg(subject, systemMessage(errno));
        return false;
    }
    struct stat info {};
    bool ok = false;
    if (::fstat(fd, &info) != 0)
        error = QStringLiteral("%1 cannot be read: %2").arg(subject, systemMessage(errno));
    else if (!S_ISREG(info.st_mode))
        error = QStringLiteral("%1 %2").arg(subject,
                                            QString::fromStdString(notRegularFileText(fileTypeOfMode(info.st_mode))));
    else
        ok = readOpenFile(fd, bytes, error, subject);
    ::close(fd);
    return ok;
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1 cannot be read: %2").arg(subject, file.errorString());
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("%1 cannot be read: %2").arg(subject, file.errorString());
        return false;
    }
    return true;
#endif
}

void ignoreFileSizeSignal() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

} // namespace vexlor
