#pragma once

#include <QByteArray>
#include <QString>

namespace vexlor {

// Writes a whole file through a temporary one that replaces it only when complete; empty on
// success, else a sentence that names the file and says what went wrong in plain words. A
// failed write leaves the old file as it was.
QString writeWholeFile(const QString& path, const QByteArray& bytes);

// Reads a whole file; a missing file, a folder and a read failure are errors, described with
// `subject` for the file ("the GLS file was not found"), whose path the caller puts where it belongs.
bool readFileBytes(const QString& path, QByteArray& bytes, QString& error, const QString& subject = QStringLiteral("the file"));

// A process over its file-size limit (a quota, FAT32's 4 GiB) is killed by SIGXFSZ unless the
// signal is ignored; then the write fails with EFBIG like any other, and nothing is lost.
void ignoreFileSizeSignal();

} // namespace vexlor
