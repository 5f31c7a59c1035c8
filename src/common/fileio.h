#pragma once

#include <QByteArray>
#include <QString>

namespace vexlor {

// Writes a whole file through a temporary one that replaces it only when complete; empty on
// success, else a sentence that names the file and says what went wrong in plain words. A
// failed write leaves the old file as it was.
QString writeWholeFile(const QString& path, const QByteArray& bytes);

// What a write over a file that was read found there, right before it would have replaced it.
struct FileReplacement {
    // As writeWholeFile says it; empty when the file was replaced, and when it had changed.
    QString error;
    // The file no longer held the bytes it was read with: nothing was written.
    bool changed = false;
    // What it held then (empty when it was gone).
    QByteArray found;
};

// Writes `bytes` over the file at `path` as writeWholeFile does, but only while it still holds
// `read`, the bytes it had when it was read: looked at once the new bytes are complete, right
// before they replace it, under a lock on the file that every such write takes, so that of two
// writers that read the same bytes one replaces them and the other is told. A file that is gone
// counts as changed unless `goneIsUnchanged`.
FileReplacement replaceWholeFile(const QString& path, const QByteArray& bytes, const QByteArray& read,
                                 bool goneIsUnchanged = false);

// Why the file at `path` cannot be read, found before anything opens it: it is missing, a
// folder, not a regular file (a pipe's open would wait for a writer, a device may never end), a
// symbolic link in a loop, or not readable. Described with `subject` for the file, as
// readFileBytes does; empty when it can be read. A link to a regular file is read through.
QString unreadableFileReason(const QString& path, const QString& subject = QStringLiteral("the file"));

// Reads a whole regular file; anything unreadableFileReason names and a read failure are errors,
// described with `subject` for the file ("the GLS file was not found"), whose path the caller
// puts where it belongs.
bool readFileBytes(const QString& path, QByteArray& bytes, QString& error,
                   const QString& subject = QStringLiteral("the file"));

// A process over its file-size limit (a quota, FAT32's 4 GiB) is killed by SIGXFSZ unless the
// signal is ignored; then the write fails with EFBIG like any other, and nothing is lost.
void ignoreFileSizeSignal();

} // namespace vexlor
