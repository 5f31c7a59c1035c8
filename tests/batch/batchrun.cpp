#include "batchrun.h"

#include <gtest/gtest.h>

namespace vexlor::testing_support {

BatchRun runBatch(const QStringList& arguments, const QString& registry, const QString& workingDirectory,
                  int timeoutMs) {
    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VEXLOR_REGISTRY"), registry);
    // PO headers are dated; the same date every run keeps their bytes the golden ones.
    if (!env.contains(QStringLiteral("SOURCE_DATE_EPOCH")))
        env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1767225600"));
    process.setProcessEnvironment(env);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(VEXLOR_BATCH_EXE), arguments);
    EXPECT_TRUE(process.waitForFinished(timeoutMs)) << arguments.join(QLatin1Char(' ')).toStdString();
    return BatchRun{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError(),
                    process.exitStatus()};
}

void runGettextTool(const QString& program, const QStringList& arguments, const QString& workingDirectory) {
    QProcess tool;
    if (!workingDirectory.isEmpty())
        tool.setWorkingDirectory(workingDirectory);
    tool.start(program, arguments);
    ASSERT_TRUE(tool.waitForFinished(30000)) << program.toStdString() << " (gettext) did not run";
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0) << program.toStdString() << " " << arguments.join(QLatin1Char(' ')).toStdString()
                                  << ": " << tool.readAllStandardError().constData();
}

void expectMsgfmtAccepts(const QString& po, const QString& mo) {
    runGettextTool(QStringLiteral("msgfmt"),
                   {QStringLiteral("--check-format"), QStringLiteral("--check-header"), QStringLiteral("-o"), mo, po});
}

} // namespace vexlor::testing_support
