/*
 * Makes on disk the things a reader may find where it expects a plain file, and keeps a reader
 * stuck on a named pipe from stopping the test. The table pairs each kind with the words expected
 * of the reader; the maker then builds that kind under one fixed name in the caller's folder. For
 * a pipe, the watcher must outlive the reader, as its thread supplies the writer that ends the
 * wait.
 */
#include "pathkinds.h"

#include "files.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace vexlor::testing_support {

std::vector<SpecialPath> specialPaths() {
    return {
        {"Missing", PathKind::Missing, "was not found"},
        {"Folder", PathKind::Folder, "is a folder, not a file"},
// Windows makes a shortcut, a file of its own, where a link is asked for.
#ifndef _WIN32
        {"LinkToFile", PathKind::LinkToFile, ""},
        {"NamedPipe", PathKind::NamedPipe, "is not a regular file (a named pipe)"},
        {"Device", PathKind::Device, "is not a regular file (a device)"},
        {"Socket", PathKind::Socket, "is not a regular file (a socket)"},
        {"SymlinkLoop", PathKind::SymlinkLoop, "is a symbolic link in a loop, not a file"},
        {"Unreadable", PathKind::Unreadable, "cannot be read: Permission denied"},
#endif
    };
}

// Pass `skip` empty: it is set on failure but not cleared here, and several kinds return the path
// only while it is empty. Use a fresh folder for each call, as a link or a pipe cannot be made
// where the name "special" is taken.
QString makeSpecialPath(PathKind kind, const QString& folder, [[maybe_unused]] const QByteArray& bytes, QString& skip) {
    const QString path = QDir(folder).filePath(QStringLiteral("special"));
    [[maybe_unused]] const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case PathKind::Missing: return path;
    case PathKind::Folder: QDir().mkpath(path); return path;
#ifndef _WIN32
    case PathKind::LinkToFile: {
        const QString target = QDir(folder).filePath(QStringLiteral("target"));
        writeFile(target, bytes);
        if (!QFile::link(target, path))
            skip = QStringLiteral("no symbolic link can be made here");
        return skip.isEmpty() ? path : QString();
    }
    case PathKind::NamedPipe:
        if (::mkfifo(name.constData(), 0600) != 0)
            skip = QStringLiteral("no named pipe can be made here");
        return skip.isEmpty() ? path : QString();
    case PathKind::Device:
        // Reads as empty: a reader that took it for a file would not hang the test.
        if (!QFile::link(QStringLiteral("/dev/null"), path))
            skip = QStringLiteral("no symbolic link can be made here");
        return skip.isEmpty() ? path : QString();
    case PathKind::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Refusing an equal size keeps a byte for the closing zero, which the zeroed struct
        // already holds: with a 108-byte sun_path, a name of 107 bytes fits and one of 108 does
        // not.
        if (static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) {
            skip = QStringLiteral("the folder's name is too long for a socket");
            return {};
        }
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        // Closing the descriptor leaves the bound name in the folder, so the path still leads to a
        // socket.
        if (fd >= 0)
            ::close(fd);
        if (!bound)
            skip = QStringLiteral("no socket can be made here");
        return skip.isEmpty() ? path : QString();
    }
    case PathKind::SymlinkLoop: {
        const QString other = QDir(folder).filePath(QStringLiteral("other"));
        if (!QFile::link(other, path) || !QFile::link(path, other))
            skip = QStringLiteral("no symbolic link can be made here");
        return skip.isEmpty() ? path : QString();
    }
    case PathKind::Unreadable:
        // Permission bits do not stop root, so the expected refusal would not come.
        if (::geteuid() == 0) {
            skip = QStringLiteral("root reads any file");
            return {};
        }
        writeFile(path, bytes);
        QFile::setPermissions(path, QFile::WriteOwner);
        return path;
#endif
    default: break;
    }
    skip = QStringLiteral("not made on this platform");
    return {};
}

PipeWatch::PipeWatch(const QString& pipe) : m_pipe(QFile::encodeName(pipe)) {
#ifndef _WIN32
    m_thread = std::thread([this] {
        using namespace std::chrono;
        const auto grace = steady_clock::now() + seconds(5);
        while (!m_stop) {
            std::this_thread::sleep_for(milliseconds(20));
            if (steady_clock::now() < grace)
                continue;
            struct stat info {};
            if (::stat(m_pipe.constData(), &info) != 0 || !S_ISFIFO(info.st_mode))
                continue;
            // Succeeds only while a reader has the pipe open, or waits in its open.
            const int fd = ::open(m_pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                // Set before the close, which gives a blocked reader its end of file: the test may
                // ask readerWaited() as soon as that reader returns.
                m_waited = true;
                ::close(fd);
            }
        }
    });
#endif
}

// The thread uses this object's members, so it must end before they go. It looks at m_stop between
// sleeps of 20 ms, so the wait is short.
PipeWatch::~PipeWatch() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace vexlor::testing_support
