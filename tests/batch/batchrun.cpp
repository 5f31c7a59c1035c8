/*
 * Runs outside programs to their end for the tests and turns trouble into gtest failures. runBatch
 * starts vexlor-batch in a controlled environment and leaves its exit code and output for the
 * caller to judge, while the gettext helpers judge the result themselves. A failed ASSERT here
 * leaves only the helper, so the calling test carries on after it.
 */
#include "batchrun.h"

#include "files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace vexlor::testing_support {

BatchRun runBatch(const QStringList& arguments, const QString& registry, const QString& workingDirectory,
                  int timeoutMs) {
    QProcess process;
    // Added to the inherited environment rather than replacing it, so PATH and the like still
    // reach the program.
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VEXLOR_REGISTRY"), registry);
    // PO headers are dated; the same date every run keeps their bytes the golden ones.
    if (!env.contains(QStringLiteral("SOURCE_DATE_EPOCH")))
        env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1767225600"));
    process.setProcessEnvironment(env);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(VEXLOR_BATCH_EXE), arguments);
    // EXPECT because gtest's ASSERT macros need a function returning void. After a timeout the
    // result is still built from what has arrived.
    EXPECT_TRUE(process.waitForFinished(timeoutMs)) << arguments.join(QLatin1Char(' ')).toStdString();
    return BatchRun{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError(),
                    process.exitStatus()};
}

void runGettextTool(const QString& program, const QStringList& arguments, const QString& workingDirectory) {
    QProcess tool;
    if (!workingDirectory.isEmpty())
        tool.setWorkingDirectory(workingDirectory);
    tool.start(program, arguments);
    // Also false when the program could not be started, for instance because it is not installed.
    ASSERT_TRUE(tool.waitForFinished(30000)) << program.toStdString() << " (gettext) did not run";
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0) << program.toStdString() << " " << arguments.join(QLatin1Char(' ')).toStdString()
                                  << ": " << tool.readAllStandardError().constData();
}

void expectMsgfmtAccepts(const QString& po, const QString& mo) {
    QProcess msgfmt;
    msgfmt.start(QStringLiteral("msgfmt"),
                 {QStringLiteral("--check"), QStringLiteral("--check-header"), QStringLiteral("-o"), mo, po});
    ASSERT_TRUE(msgfmt.waitForFinished(30000)) << "msgfmt (gettext) did not run";
    // The message is read only on failure, and reading drains the channel: the warnings check
    // below then finds nothing left and the same text is not reported twice.
    EXPECT_EQ(msgfmt.exitCode(), 0) << msgfmt.readAllStandardError().constData();
    // Not a warning either, but for a template that names no language yet: gettext says so of
    // every template, whether the field is left out or empty.
    QString warnings = QString::fromLocal8Bit(msgfmt.readAllStandardError());
    // Multiline lets ^ match at each line start, so just this one line is cut out and other
    // warnings still fail the test.
    static const QRegularExpression noLanguage(
        QStringLiteral("^[^\\n]*: warning: header field 'Language' missing in header\\n"),
        QRegularExpression::MultilineOption);
    if (!readFile(po).contains("\n\"Language: "))
        warnings.remove(noLanguage);
    EXPECT_TRUE(warnings.isEmpty()) << po.toStdString() << ": " << warnings.toStdString();
}

void expectMsgcatKeeps(const QString& po) {
    const QString out = po + QStringLiteral(".msgcat");
    runGettextTool(QStringLiteral("msgcat"), {QStringLiteral("--force-po"), QStringLiteral("-o"), out, po});
    const QByteArray ours = readFile(po);
    const QByteArray theirs = readFile(out);
    // Removed before the comparison, so neither way out leaves it behind.
    QFile::remove(out);
    if (ours == theirs)
        return;
    const QList<QByteArray> a = ours.split('\n');
    const QList<QByteArray> b = theirs.split('\n');
    qsizetype line = 0;
    while (line < a.size() && line < b.size() && a[line] == b[line])
        ++line;
    ADD_FAILURE() << po.toStdString() << ": msgcat changes line " << line + 1
                  << "\n  ours:   " << (line < a.size() ? a[line].toStdString() : "<end>")
                  << "\n  msgcat: " << (line < b.size() ? b[line].toStdString() : "<end>");
}

} // namespace vexlor::testing_support
