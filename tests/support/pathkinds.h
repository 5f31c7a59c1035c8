#pragma once

#include "qtprinters.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <ostream>
#include <thread>
#include <vector>

namespace vexlor::testing_support {

// What a path handed to a reader can name instead of a regular file.
enum class PathKind { LinkToFile, Missing, Folder, NamedPipe, Device, Socket, SymlinkLoop, Unreadable };

// A row of the table every reader is tried with: the kind, and what the reader's sentence says
// after the name of the file ("the script …"); empty where the file is read.
struct SpecialPath {
    const char* name;
    PathKind kind;
    const char* says;
    friend void PrintTo(const SpecialPath& row, std::ostream* os) { *os << row.name; }
};

// Every kind this platform can make.
std::vector<SpecialPath> specialPaths();

// Makes a path of `kind` in `folder` (a link to a file holding `bytes`, a named pipe, a device,
// a socket …) and returns it; empty, with `skip` set, where it cannot be made here.
QString makeSpecialPath(PathKind kind, const QString& folder, const QByteArray& bytes, QString& skip);

// Keeps a reader that opens a named pipe from hanging the test: the open of a pipe waits for a
// writer, so after a grace period one comes and goes now and then, and the test can tell that a
// reader was waiting. A regression then fails instead of hanging.
class PipeWatch {
public:
    explicit PipeWatch(const QString& pipe);
    ~PipeWatch();
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;
    bool readerWaited() const { return m_waited; }

private:
    QByteArray m_pipe;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_waited{false};
    std::thread m_thread;
};

} // namespace vexlor::testing_support
