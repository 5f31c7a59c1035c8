#include "gettextlibrary.h"

#include "common/fileio.h"

#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#endif

namespace vexlor {

std::mutex& gettextLibraryLock() {
    static std::mutex lock;
    return lock;
}

namespace {

const QString kFileName = QStringLiteral("messages.po");

bool throughTemporaryFile(const QByteArray& input, const std::function<void(const char*)>& run, QString& error) {
    QTemporaryDir folder;
    if (!folder.isValid()) {
        error = QStringLiteral("No temporary folder could be made for the PO file: %1").arg(folder.errorString());
        return false;
    }
    const QString path = folder.filePath(kFileName);
    if (const QString written = writeWholeFile(path, input); !written.isEmpty()) {
        error = written;
        return false;
    }
    run(path.toLocal8Bit().constData());
    return true;
}

#ifdef Q_OS_UNIX

// Keeps every signal but the faults off the calling thread while it lives.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigfillset(&held);
        for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP})
            sigdelset(&held, fault);
        pthread_sigmask(SIG_BLOCK, &held, &m_saved);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_saved, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_saved{};
};

void closeOnce(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A pipe from memory to the library, fed by a thread of its own: the library's end is named by
// /dev/fd. The thread stops at the end of the bytes, or when told that the library is done (it
// may stop reading after an error).
class MemoryPipe {
public:
    MemoryPipe() {
        if (::pipe2(m_data, O_CLOEXEC) != 0 || ::pipe2(m_stop, O_CLOEXEC) != 0) {
            m_error = errno;
            return;
        }
        struct stat info {};
        const std::string name = "/dev/fd/" + std::to_string(m_data[0]);
        m_available = ::stat(name.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    }
    ~MemoryPipe() {
        stop();
        for (int* fd : {&m_data[0], &m_data[1], &m_stop[0], &m_stop[1]})
            closeOnce(*fd);
    }
    MemoryPipe(const MemoryPipe&) = delete;
    MemoryPipe& operator=(const MemoryPipe&) = delete;

    // False where /dev/fd does not name the pipe: then a temporary file stands in.
    bool available() const { return m_error == 0 && m_available; }
    int error() const { return m_error; }

    // The thread writes `bytes`, then ends the stream; the library reads.
    std::string startFeeding(const QByteArray& bytes) {
        ::fcntl(m_data[1], F_SETFL, O_NONBLOCK);
        m_thread = std::thread([this, &bytes] { feed(bytes); });
        return "/dev/fd/" + std::to_string(m_data[0]);
    }
    // The library is done; false, with the error, when the thread could not move every byte.
    bool finish() {
        stop();
        return m_error == 0;
    }

private:
    void stop() {
        if (!m_thread.joinable())
            return;
        const char done = 1;
        while (::write(m_stop[1], &done, 1) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }

    void feed(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::write(m_data[1], bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN) {
                m_error = errno;
                break;
            }
            pollfd wait[2] = {{m_data[1], POLLOUT, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(wait, 2, -1) < 0 && errno != EINTR) {
                m_error = errno;
                break;
            }
            // The library stopped reading before the end (it found an error): nothing to wait for.
            if (wait[1].revents != 0)
                break;
        }
        closeOnce(m_data[1]);
    }

    int m_data[2] = {-1, -1};
    int m_stop[2] = {-1, -1};
    bool m_available = false;
    int m_error = 0;
    std::thread m_thread;
};

#endif

} // namespace

bool feedLibraryInput(const QByteArray& bytes, const std::function<void(const char* path)>& read, QString& error) {
#ifdef Q_OS_UNIX
    MemoryPipe pipe;
    if (pipe.available()) {
        const std::string path = pipe.startFeeding(bytes);
        {
            const SignalsHeld held;
            read(path.c_str());
        }
        // A library that stopped reading early has said why; the rest of the bytes do not matter.
        pipe.finish();
        return true;
    }
#endif
    return throughTemporaryFile(bytes, read, error);
}

} // namespace vexlor
