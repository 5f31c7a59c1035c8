#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>

namespace vexlor {

// libgettextpo keeps its error handler and its reader's state in globals: whoever calls it holds
// this lock, so that no two PO files are read at once. (We write PO files ourselves.)
std::mutex& gettextLibraryLock();

// The library reads files by name only. This gives it a name for bytes held here instead: on POSIX
// a pipe from memory, so that no disk is involved (nothing to fill, no size limit, no temporary
// file to leave behind), with every signal but the faults held off the calling thread meanwhile,
// since an interrupted read would end the library's stream unseen; elsewhere a private temporary
// file. False, with `error` set, when no such name can be made.
//
// Runs `read` with a name to read `bytes` from, as if from a file.
bool feedLibraryInput(const QByteArray& bytes, const std::function<void(const char* path)>& read, QString& error);

} // namespace vexlor
