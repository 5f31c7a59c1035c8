#pragma once

#include "qtprinters.h"

#include <QByteArray>
#include <QString>

#include <ostream>
#include <string>
#include <vector>

namespace vexlor::testing_support {

// Writes `bytes` as the whole of the file `path`, making its folder first when it is missing. A file
// that cannot be written fails the test as an ASSERT does; where the rest of a test depends on the
// file, wrap the call in ASSERT_NO_FATAL_FAILURE to stop there.
void writeFile(const QString& path, const QByteArray& bytes);

// The bytes of the file `path`. A file that cannot be read fails the test as an ASSERT does, and
// gives an empty array.
QByteArray readFile(const QString& path);

// A script of the corpus of real scripts, named for a test row.
struct CorpusRow {
    std::string name;
    QString file; // empty for the one row that says the corpus is missing
    friend void PrintTo(const CorpusRow& row, std::ostream* os) { *os << row.name; }
};

// The scripts of the corpus, looked up at run time and never copied, sorted by name: those in the
// folder the environment variable VEXLOR_CORPUS names, else in `builtIn`. Rows read
// "HerculesWS-Hercules__npc__cities__alberta" as "HerculesWS_cities_alberta"; without the corpus
// one row without a file is there to say so.
std::vector<CorpusRow> corpusRows(const QString& builtIn);

} // namespace vexlor::testing_support
