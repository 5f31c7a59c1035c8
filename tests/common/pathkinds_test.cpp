#include "common/exchangefiles.h"
#include "common/fileio.h"
#include "common/pofilereader.h"
#include "common/scriptfile.h"

#include "pathkinds.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

using namespace vexlor;
using namespace vexlor::testing_support;

namespace {

// A reader of the files a user names, the sentence's subject for the file, and the bytes of a
// file it reads.
struct Reader {
    const char* name;
    QString subject;
    QByteArray bytes;
    // The error; empty when the file was read.
    std::function<QString(const QString&)> read;
};

const std::vector<Reader>& readers() {
    static const std::vector<Reader> all{
        {"script", QStringLiteral("the script"), "mes \"Halt!\";\r\n",
         [](const QString& path) { return readScriptFile(path, QStringLiteral("UTF-8")).error; }},
        {"GLS file", QStringLiteral("the GLS file"), "1:Alto\r\n",
         [](const QString& path) { return readGlsFile(path, QStringLiteral("UTF-8")).error; }},
        {"PO file", QStringLiteral("the PO file"), "msgid \"Halt!\"\nmsgstr \"Alto\"\n",
         [](const QString& path) { return readPoFile(path).error; }},
        {"file", QStringLiteral("the file"), "bytes",
         [](const QString& path) {
             QByteArray bytes;
             QString error;
             readFileBytes(path, bytes, error);
             return error;
         }},
    };
    return all;
}

class SpecialPaths : public testing::TestWithParam<SpecialPath> {};

// Only a regular file, or a link to one, is opened for reading: anything else is refused at once
// with what it is (a pipe's open would wait for a writer for ever, a device may never end).
TEST_P(SpecialPaths, EveryReaderSaysWhatThePathIs) {
    const SpecialPath& row = GetParam();
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.name);
        QTemporaryDir dir;
        QString skip;
        const QString path = makeSpecialPath(row.kind, dir.path(), reader.bytes, skip);
        if (path.isEmpty())
            GTEST_SKIP() << skip.toStdString();
        QString error;
        {
            const PipeWatch watch(path);
            error = reader.read(path);
            EXPECT_FALSE(watch.readerWaited()) << "the reader opened the pipe";
        }
        const QString expected =
            *row.says ? reader.subject + QLatin1Char(' ') + QString::fromLatin1(row.says) : QString();
        EXPECT_EQ(error, expected);
        EXPECT_EQ(unreadableFileReason(path, reader.subject), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, SpecialPaths, testing::ValuesIn(specialPaths()), RowName{});

} // namespace
