#include "batchrun.h"

#include <gtest/gtest.h>

namespace vexlor::testing_support {

BatchRun runBatch(const QStringList& arguments, const QString& registry, const QString& workingDirectory,
                  int timeoutMs) {
    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VEXLOR_REGISTRY"), registry);
    process.setProcessEnvironment(env);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(VEXLOR_BATCH_EXE), arguments);
    EXPECT_TRUE(process.waitForFinished(timeoutMs)) << arguments.join(QLatin1Char(' ')).toStdString();
    return BatchRun{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError(),
                    process.exitStatus()};
}

void expectMsgfmtAccepts(const QString& po, const QString& mo) {
    QProcess msgfmt;
    msgfmt.start(QStringLiteral("msgfmt"), {QStringLiteral("--check-format"), QStringLiteral("--check-header"),
                                            QStringLiteral("-o"), mo, po});
    ASSERT_TRUE(msgfmt.waitForFinished(30000)) << "msgfmt (gettext) did not run";
    EXPECT_EQ(msgfmt.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(msgfmt.exitCode(), 0) << msgfmt.readAllStandardError().constData();
}

} // namespace vexlor::testing_support
