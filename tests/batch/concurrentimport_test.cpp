#include "batchrun.h"
#include "files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <array>
#include <memory>

using namespace vexlor;
using namespace vexlor::testing_support;

// Windows has no lock that survives the replacement of the file: there the bytes are compared
// without one, and two imports at the very same moment may still both write.
#ifndef _WIN32
namespace {

constexpr int kNpcs = 6000;

// A large script: many NPCs of a few messages each.
QByteArray largeScript() {
    QByteArray script;
    for (int i = 0; i < kNpcs; ++i) {
        const QByteArray n = QByteArray::number(i);
        script += "prt," + n + ",1,1\tscript\tGuard" + n
                + "\t1,{\r\n"
                  "\tmes \"[Guard]\";\r\n"
                  "\tmes \"Halt! Who goes there, stranger number "
                + n
                + "?\";\r\n"
                  "\tmenu \"A friend\",L_Ok,\"Nobody\",-;\r\n"
                  "\tclose;\r\n"
                  "L_Ok:\r\n"
                  "\tmes \"Pass, friend.\";\r\n"
                  "\tclose;\r\n"
                  "}\r\n";
    }
    return script;
}

// Every message of the script, translated with `prefix` in front.
QByteArray translation(const QByteArray& prefix) {
    QByteArray po = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    for (int i = 0; i < kNpcs; ++i) {
        const QByteArray n = QByteArray::number(i);
        for (const QByteArray& text : {"Halt! Who goes there, stranger number " + n + "?", QByteArray("A friend"),
                                       QByteArray("Nobody"), QByteArray("Pass, friend.")})
            po += "msgctxt \"Guard" + n + "\"\nmsgid \"" + text + "\"\nmsgstr \"" + prefix + text + "\"\n\n";
    }
    return po;
}

class ConcurrentImports : public testing::Test {
protected:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    std::unique_ptr<QProcess> start(const QString& po) const {
        auto process = std::make_unique<QProcess>();
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VEXLOR_REGISTRY"), path(QStringLiteral("registry.reg")));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(m_dir.path());
        process->start(QStringLiteral(VEXLOR_BATCH_EXE), {QStringLiteral("po"), QStringLiteral("import"),
                                                          QStringLiteral("s.txt"), QStringLiteral("--po"), po});
        return process;
    }
};

// Two imports of different PO files into one script at once. Each reads the script as it was;
// the one that comes second to replace it finds it changed and is refused with the sentence,
// writing nothing. Neither is ever lost without a word, and the file is never a mix.
TEST_F(ConcurrentImports, OneWinsAndTheOtherIsTold) {
    const QByteArray original = largeScript();
    const std::array<QString, 2> pos{QStringLiteral("a.po"), QStringLiteral("b.po")};
    writeFile(path(pos[0]), translation("A "));
    writeFile(path(pos[1]), translation("B "));
    // Each one's result alone.
    std::array<QByteArray, 2> results;
    for (int k = 0; k < 2; ++k) {
        writeFile(path(QStringLiteral("s.txt")), original);
        const auto alone = start(pos[static_cast<std::size_t>(k)]);
        ASSERT_TRUE(alone->waitForFinished(60000));
        ASSERT_EQ(alone->exitCode(), 0) << alone->readAllStandardError().constData();
        results[static_cast<std::size_t>(k)] = readFile(path(QStringLiteral("s.txt")));
        ASSERT_NE(results[static_cast<std::size_t>(k)], original);
    }
    const QByteArray refused = "vexlor-batch: s.txt was changed by another program while it was being imported; "
                               "nothing was written\n";
    // A run that comes after the other has nothing left to translate: it writes nothing.
    const QRegularExpression wrote(QStringLiteral("s\\.txt: [1-9][0-9]* translated"));
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        writeFile(path(QStringLiteral("s.txt")), original);
        std::array<std::unique_ptr<QProcess>, 2> runs{start(pos[0]), start(pos[1])};
        int writers = 0;
        int winner = -1;
        for (int k = 0; k < 2; ++k) {
            QProcess& run = *runs[static_cast<std::size_t>(k)];
            ASSERT_TRUE(run.waitForFinished(60000));
            const QByteArray err = run.readAllStandardError();
            const QString out = QString::fromUtf8(run.readAllStandardOutput());
            if (run.exitCode() == 0) {
                EXPECT_EQ(err, QByteArray());
                if (out.contains(wrote)) {
                    ++writers;
                    winner = k;
                }
            } else {
                EXPECT_EQ(run.exitCode(), 1);
                EXPECT_EQ(err, refused);
            }
        }
        EXPECT_EQ(writers, 1) << "each run wrote its own translation, and one of them is lost";
        // Compared, not printed: a megabyte each way.
        const QByteArray after = readFile(path(QStringLiteral("s.txt")));
        ASSERT_TRUE(after == results[0] || after == results[1]) << "the file is a mix";
        if (writers == 1) {
            EXPECT_TRUE(after == results[static_cast<std::size_t>(winner)]) << "the file is not the one its run wrote";
        }
        EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("s.txt*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("s.txt")});
    }
}

} // namespace
#endif
