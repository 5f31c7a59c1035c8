#include "fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <csignal>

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
    case EROFS:
        return QStringLiteral("%1 cannot be saved: the disk is read-only.").arg(name);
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

bool readFileBytes(const QString& path, QByteArray& bytes, QString& error, const QString& subject) {
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("%1 was not found").arg(subject);
        return false;
    }
    if (info.isDir()) {
        error = QStringLiteral("%1 is a folder, not a file").arg(subject);
        return false;
    }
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
}

void ignoreFileSizeSignal() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

} // namespace vexlor
