#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>

namespace vexlor {

// libgettextpo keeps its error handler and its reader's state in globals: whoever calls it holds
// this lock, so reading and writing PO files never overlap.
std::mutex& gettextLibraryLock();

// The library reads and writes files by name only. These give it a name for bytes held here
// instead: on POSIX a pipe to or from memory, so that no disk is involved (nothing to fill, no
// size limit, no temporary file to leave behind), with every signal but the faults held off the
// calling thread meanwhile, since an interrupted read or write would end the library's stream
// unseen; elsewhere a private temporary file. False, with `error` set, when no such name can be
// made.

// Runs `write` with a name to write a file to; `bytes` are those written there.
bool captureLibraryOutput(const std::function<void(const char* path)>& write, QByteArray& bytes, QString& error);
// Runs `read` with a name to read `bytes` from, as if from a file.
bool feedLibraryInput(const QByteArray& bytes, const std::function<void(const char* path)>& read, QString& error);

} // namespace vexlor
