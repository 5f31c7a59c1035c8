#include "fileio.h"

#include "settingslocation.h"

#include "files/filekind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vexlor {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// What a failed open, write or commit means for the translator.
QString describeWriteError(int error, const QSaveFile& file, const QFileInfo& target) {
    const QString name = shown(target.absoluteFilePath());
    switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("No space left on the disk to save %1.").arg(name);
    case EFBIG:
        return QStringLiteral("%1 cannot be saved: it would be larger than this disk or folder allows.").arg(name);
    case EROFS:
        return QStringLiteral("%1 cannot be saved: the disk is read-only.").arg(name);
    case EACCES:
    case EPERM:
        return QStringLiteral("The folder %1 cannot be written to, so %2 cannot be saved.")
            .arg(shown(target.absolutePath()), name);
    default:
        return QStringLiteral("%1 cannot be saved: %2.").arg(name, file.errorString());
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

#endif

} // namespace

QString writeWholeFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    const QString name = shown(target.absoluteFilePath());
    if (target.isDir())
        return QStringLiteral("%1 is a folder, not a file.").arg(name);
    if (!QFileInfo(target.absolutePath()).isDir())
        return QStringLiteral("The folder %1 does not exist, so %2 cannot be saved.").arg(shown(target.absolutePath()), name);
    // Replacing a read-only file by a rename would work, and would ignore what its owner said.
    // The mode bits say it, whoever asks: root may write anything, but should not here.
    constexpr QFile::Permissions kWritable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (target.exists() && ((target.permissions() & kWritable) == 0 || !target.isWritable()))
        return QStringLiteral("%1 is read-only.").arg(name);

    QSaveFile file(path);
    // Never a half-written file, even where the file cannot be replaced by a rename.
    file.setDirectWriteFallback(false);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return describeWriteError(errno, file, target);
    // The file buffers what it is given, and its commit goes ahead even when writing that buffer
    // out failed (a size limit cut it short): so the flush is checked here, before the commit.
    const bool written = file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
    if (!written) {
        const int error = errno;
        file.cancelWriting();
        return describeWriteError(error, file, target);
    }
    errno = 0;
    if (!file.commit())
        return describeWriteError(errno, file, target);
    return {};
}

QString unreadableFileReason(const QString& path, const QString& subject) {
    std::error_code ec;
    // Through links: a link to a regular file is read as that file.
    const std::filesystem::file_status status = std::filesystem::status(toFsPath(path), ec);
    switch (status.type()) {
    case std::filesystem::file_type::not_found:
        return QStringLiteral("%1 was not found").arg(subject);
    case std::filesystem::file_type::directory:
        return QStringLiteral("%1 is a folder, not a file").arg(subject);
    case std::filesystem::file_type::regular:
        break;
    case std::filesystem::file_type::none:
        if (ec == std::errc::too_many_symbolic_link_levels)
            return QStringLiteral("%1 is a symbolic link in a loop, not a file").arg(subject);
        return QStringLiteral("%1 cannot be read: %2").arg(subject, QString::fromLocal8Bit(ec.message()));
    default:
        return QStringLiteral("%1 %2").arg(subject, QString::fromStdString(notRegularFileText(status.type())));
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
        error = QStringLiteral("%1 %2").arg(subject, QString::fromStdString(notRegularFileText(fileTypeOfMode(info.st_mode))));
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
