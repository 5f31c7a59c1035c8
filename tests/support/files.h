#pragma once

#include "qtprinters.h"

#include <QByteArray>
#include <QString>

namespace vexlor::testing_support {

// Writes `bytes` as the whole of the file `path`, making its folder first when it is missing. A file
// that cannot be written fails the test as an ASSERT does; where the rest of a test depends on the
// file, wrap the call in ASSERT_NO_FATAL_FAILURE to stop there.
void writeFile(const QString& path, const QByteArray& bytes);

// The bytes of the file `path`. A file that cannot be read fails the test as an ASSERT does, and
// gives an empty array.
QByteArray readFile(const QString& path);

// The folder of the corpus of real scripts, looked up at run time and never copied: the one the
// environment variable VEXLOR_CORPUS names, else `builtIn`.
QString corpusFolder(const QString& builtIn);

} // namespace vexlor::testing_support
