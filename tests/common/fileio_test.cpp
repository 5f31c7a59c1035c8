#include "fileio.h"

#include "files.h"
#include "sizelimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <random>

// A size limit, a small disk, folder permissions and a killed child are set up with POSIX calls;
// Windows has no such limit, and its folders' rights are ACLs Qt does not set.
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace vexlor;
using vexlor::testing_support::readFile;
using vexlor::testing_support::writeFile;
#ifndef _WIN32
using vexlor::testing_support::SizeLimit;
#endif

namespace {

const QByteArray kOld = "old content\r\n";

class WriteFaults : public testing::Test {
protected:
    QTemporaryDir dir;
    QString target;
    QString name;

    void SetUp() override {
        target = dir.filePath(QStringLiteral("s.txt"));
        name = QDir::toNativeSeparators(target);
        writeFile(target, kOld);
    }
};

TEST_F(WriteFaults, EachFailureNamesTheFileAndKeepsIt) {
    // Read-only: respected even by root, whom the system would let write.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(writeWholeFile(target, "new"), QStringLiteral("%1 is read-only.").arg(name));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(readFile(target), kOld);

    EXPECT_EQ(writeWholeFile(dir.path(), "new"), QStringLiteral("%1 is a folder, not a file.").arg(QDir::toNativeSeparators(dir.path())));

    const QString missing = dir.filePath(QStringLiteral("gone/s.txt"));
    EXPECT_EQ(writeWholeFile(missing, "new"),
              QStringLiteral("The folder %1 does not exist, so %2 cannot be saved.")
                  .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("gone"))), QDir::toNativeSeparators(missing)));

#ifndef _WIN32
    {
        const SizeLimit limit(1000);
        EXPECT_EQ(writeWholeFile(target, QByteArray(5000, 'x')),
                  QStringLiteral("%1 cannot be saved: it would be larger than this disk or folder allows.").arg(name));
    }
#endif
    EXPECT_EQ(readFile(target), kOld);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("s.txt")}) << "no temporary file left";
}

#ifdef _WIN32
// Another program holds the file open, reading it and sharing only reading, as editors do.
TEST_F(WriteFaults, FileOpenInAnotherProgramIsNamedAndKept) {
    const HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(name.utf16()), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const QString message = writeWholeFile(target, "new");
    CloseHandle(held);
    EXPECT_EQ(message, QStringLiteral("%1 is open in another program; close it there and save again.").arg(name));
    EXPECT_EQ(readFile(target), kOld);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("s.txt")}) << "no temporary file left";
    // Closed there, it saves.
    EXPECT_EQ(writeWholeFile(target, "new"), QString());
    EXPECT_EQ(readFile(target), QByteArray("new"));
}
#else
TEST_F(WriteFaults, FolderThatCannotBeWrittenTo) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const QString message = writeWholeFile(target, "new");
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(message, QStringLiteral("The folder %1 cannot be written to, so %2 cannot be saved.")
                           .arg(QDir::toNativeSeparators(dir.path()), name));
    EXPECT_EQ(readFile(target), kOld);
}

TEST_F(WriteFaults, DiskFullPartWay) {
    const QString mountPoint = dir.filePath(QStringLiteral("small"));
    QDir().mkpath(mountPoint);
    if (::mount("tmpfs", mountPoint.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small disk can be mounted here";
    const QString file = mountPoint + QStringLiteral("/s.txt");
    writeFile(file, kOld);
    const QString message = writeWholeFile(file, QByteArray(200 * 1024, 'x'));
    const QByteArray after = readFile(file);
    const QStringList left = QDir(mountPoint).entryList(QDir::Files);
    ::umount(mountPoint.toLocal8Bit().constData());
    EXPECT_EQ(message, QStringLiteral("No space left on the disk to save %1.").arg(QDir::toNativeSeparators(file)));
    EXPECT_EQ(after, kOld);
    EXPECT_EQ(left, QStringList{QStringLiteral("s.txt")});
}

TEST_F(WriteFaults, KilledMidWriteLeavesTheOldOrTheNewFile) {
    const QByteArray big(20 * 1024 * 1024, 'n');
    std::mt19937 random(7);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    for (int round = 0; round < 12; ++round) {
        writeFile(target, kOld);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            writeWholeFile(target, big);
            _exit(0);
        }
        usleep(static_cast<useconds_t>(delayUs(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const QByteArray after = readFile(target);
        EXPECT_TRUE(after == kOld || after == big) << "round " << round << ": " << after.size() << " bytes";
    }
}
#endif

} // namespace
