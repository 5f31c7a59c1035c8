#include "batchrun.h"
#include "files.h"
#include "pathkinds.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <tuple>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VEXLOR_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXLOR_ADDRESS_SANITIZER
#endif
#endif

using namespace vexlor;
using namespace vexlor::testing_support;

namespace {

// A command of the batch tool and the file of it that the special path stands for.
struct Command {
    const char* name;
    QString subject;       // as the tool names that file; empty for the settings file
    QByteArray bytes;      // of a file it reads
    QStringList arguments; // "SPECIAL" stands for the path
    VEXLOR_NAMED_ROW(Command)
};

const QByteArray kScript = "mes \"Halt!\";\r\n";

const std::vector<Command> kCommands{
    {"Classify", QStringLiteral("the script"), kScript, {QStringLiteral("classify"), QStringLiteral("SPECIAL")}},
    {"GlsImport",
     QStringLiteral("the GLS file"),
     "1:Alto\r\n",
     {QStringLiteral("import"), QStringLiteral("s.txt"), QStringLiteral("--gls"), QStringLiteral("SPECIAL")}},
    {"PoImport",
     QStringLiteral("the PO file"),
     "msgid \"Halt!\"\nmsgstr \"Alto\"\n",
     {QStringLiteral("po"), QStringLiteral("import"), QStringLiteral("s.txt"), QStringLiteral("--po"),
      QStringLiteral("SPECIAL")}},
    {"Settings",
     QString(),
     "Windows Registry Editor Version 5.00\r\n\r\n",
     {QStringLiteral("classify"), QStringLiteral("s.txt")}},
};

using Case = std::tuple<Command, SpecialPath>;

struct CaseName {
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    }
};

class BatchSpecialPaths : public testing::TestWithParam<Case> {};

// Refused at once, with what the path is; a run caught in the open of a pipe would wait for a
// writer for ever, and fails here by its time limit.
TEST_P(BatchSpecialPaths, AreRefusedAtOnceWithWhatTheyAre) {
    const auto& [command, special] = GetParam();
    const bool settings = command.subject.isEmpty();
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("s.txt")), kScript);
    QString skip;
    const QString path = makeSpecialPath(special.kind, dir.path(), command.bytes, skip);
    if (path.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    QStringList arguments = command.arguments;
    arguments.replaceInStrings(QStringLiteral("SPECIAL"), path);
    const QString registry = settings ? path : dir.filePath(QStringLiteral("registry.reg"));
    const BatchRun r = runBatch(arguments, registry, dir.path(), 15000);
    ASSERT_EQ(r.exitStatus, QProcess::NormalExit);
    const QString err = QString::fromUtf8(r.err);
    if (special.kind == PathKind::LinkToFile) {
        EXPECT_EQ(r.exitCode, 0) << err.toStdString();
        EXPECT_EQ(err, QString());
        return;
    }
    const QString expected =
        settings
            ? QStringLiteral(
                  "vexlor-batch: The settings file %1 could not be read: it %2. Vexlor uses its built-in settings.\n")
                  .arg(path, QString::fromLatin1(special.says))
            : QStringLiteral("vexlor-batch: %1: %2 %3\n")
                  .arg(QDir::toNativeSeparators(path), command.subject, QString::fromLatin1(special.says));
    EXPECT_TRUE(err.startsWith(expected)) << err.toStdString();
    EXPECT_EQ(r.exitCode, settings ? 0 : 1);
}

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const Command& command : kCommands) {
        for (const SpecialPath& special : specialPaths()) {
            // A missing settings file is the usual first run, and a folder or a loop is told in
            // the system's words: the store's own tests have those.
            const bool told = special.kind == PathKind::NamedPipe || special.kind == PathKind::Device
                           || special.kind == PathKind::Socket || special.kind == PathKind::LinkToFile;
            if (!command.subject.isEmpty() || told)
                all.emplace_back(command, special);
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Batch, BatchSpecialPaths, testing::ValuesIn(cases()), CaseName{});

#ifndef _WIN32
// A device that never ends is not read until the memory runs out.
TEST(BatchDevice, EndlessDeviceIsRefusedAtOnce) {
    QTemporaryDir dir;
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VEXLOR_REGISTRY"), dir.filePath(QStringLiteral("registry.reg")));
    process.setProcessEnvironment(environment);
#ifndef VEXLOR_ADDRESS_SANITIZER
    // Should it read after all, it runs out of memory here rather than the machine (the
    // sanitizers' shadow memory needs the address space, so not there).
    process.setChildProcessModifier([] {
        const rlimit limit{rlim_t{2} << 30, rlim_t{2} << 30};
        setrlimit(RLIMIT_AS, &limit);
    });
#endif
    process.start(QStringLiteral(VEXLOR_BATCH_EXE), {QStringLiteral("classify"), QStringLiteral("/dev/zero")});
    ASSERT_TRUE(process.waitForFinished(15000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().startsWith(
        "vexlor-batch: /dev/zero: the script is not a regular file (a device)\n"));
}
#endif

} // namespace
