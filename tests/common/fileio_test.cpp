/*
 * Writes real files in temporary folders through writeWholeFile and replaceWholeFile, and checks
 * both what the calls report and what is left on disk. The WriteFaults tests start from a file
 * holding kOld, provoke a failure and look for the old bytes afterwards. The ReplaceWholeFile rows
 * alter the file between the supposed read and the write, then compare the returned error, changed
 * and found with the disk. Where threads race or a child is killed, timing decides the outcome, so
 * those tests accept any result that keeps the file whole.
 */
#include "common/fileio.h"

#include "files.h"
#include "rows.h"
#include "sizelimit.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <functional>
#include <random>
#include <thread>
#include <vector>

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
#include <sys/stat.h>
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

// Serves both as the content put on disk and as the bytes claimed to have been read;
// sameSizeAndTime needs the word "old" in it.
const QByteArray kOld = "old content\r\n";

class WriteFaults : public testing::Test {
protected:
    QTemporaryDir dir;
    QString target;
    // The target as messages spell it: on Windows with backslashes, while target keeps Qt's
    // forward slashes.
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
    // Writing must be allowed again before the later steps, or the size limit case would meet the
    // read-only refusal instead.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(readFile(target), kOld);

    EXPECT_EQ(writeWholeFile(dir.path(), "new"),
              QStringLiteral("%1 is a folder, not a file.").arg(QDir::toNativeSeparators(dir.path())));

    // The folder "gone" is never created, so the message has two paths to name: the missing folder
    // and the file.
    const QString missing = dir.filePath(QStringLiteral("gone/s.txt"));
    EXPECT_EQ(writeWholeFile(missing, "new"), QStringLiteral("The folder %1 does not exist, so %2 cannot be saved.")
                                                  .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("gone"))),
                                                       QDir::toNativeSeparators(missing)));

#ifndef _WIN32
    {
        // 5000 bytes cannot fit under a limit of 1000. The block ends the limit's lifetime before
        // the checks that follow.
        const SizeLimit limit(1000);
        EXPECT_EQ(writeWholeFile(target, QByteArray(5000, 'x')),
                  QStringLiteral("%1 cannot be saved: it would be larger than this disk or folder allows.").arg(name));
    }
#endif
    EXPECT_EQ(readFile(target), kOld);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("s.txt")})
        << "no temporary file left";
}

#ifdef _WIN32
// Another program holds the file open, reading it and sharing only reading, as editors do.
TEST_F(WriteFaults, FileOpenInAnotherProgramIsNamedAndKept) {
    // Without FILE_SHARE_WRITE or FILE_SHARE_DELETE, Windows refuses to let others write, rename
    // over or delete the file while this handle is open.
    const HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(name.utf16()), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const QString message = writeWholeFile(target, "new");
    CloseHandle(held);
    EXPECT_EQ(message, QStringLiteral("%1 is open in another program; close it there and save again.").arg(name));
    EXPECT_EQ(readFile(target), kOld);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("s.txt")})
        << "no temporary file left";
    // Closed there, it saves.
    EXPECT_EQ(writeWholeFile(target, "new"), QString());
    EXPECT_EQ(readFile(target), QByteArray("new"));
}
#endif

// What another program did to the file between the read and the write.
struct Meanwhile {
    const char* name;
    VEXLOR_NAMED_ROW(Meanwhile)
    std::function<void(const QString&)> change;
    // Passed on to replaceWholeFile: with true a missing file is written anew, with false its
    // absence is reported as a change.
    bool goneIsUnchanged;
    bool replaced;          // else the write is refused as a change and the file left as it is now
    const char* error = ""; // what follows the file's name, for a write that fails
};

class ReplaceWholeFile : public testing::TestWithParam<Meanwhile> {};

// The bytes on disk are compared with those read right before the file is replaced: a change
// another program made in between is kept, and told, whatever its size and time say.
TEST_P(ReplaceWholeFile, ReplacesOnlyWhatWasRead) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("s.txt"));
    writeFile(target, kOld);
    // Runs after the file is written and before the replacement, which is still told that kOld was
    // read.
    GetParam().change(target);
    const bool there = QFile::exists(target);
    // A pipe is not opened here, since reading it would wait for a writer; its bytes count as
    // empty, as do those of a missing file.
    const QByteArray now = QFileInfo(target).isFile() ? readFile(target) : QByteArray();

    const FileReplacement written = replaceWholeFile(target, "new content\r\n", kOld, GetParam().goneIsUnchanged);
    const bool fails = *GetParam().error != '\0';
    EXPECT_EQ(written.error,
              fails ? QDir::toNativeSeparators(target) + QString::fromLatin1(GetParam().error) : QString());
    // Three outcomes exclude each other: "Unchanged" is replaced, "Gone" is reported as changed,
    // and "NowAPipe" gives an error with changed left false.
    EXPECT_EQ(written.changed, !GetParam().replaced && !fails);
    if (GetParam().replaced) {
        EXPECT_EQ(readFile(target), QByteArray("new content\r\n"));
    } else {
        EXPECT_EQ(QFile::exists(target), there);
        if (!fails) {
            // The caller gets the other program's bytes back: "odd content" for the row of the
            // same size, nothing for "Gone".
            EXPECT_EQ(written.found, now);
            EXPECT_EQ(there ? readFile(target) : QByteArray(), now);
        }
    }
    // The pattern wants a dot after "s.txt", so the target itself never matches and the list is
    // empty whether or not it exists.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("s.txt.*")}, QDir::Files | QDir::Hidden), QStringList())
        << "no temporary file left";
}

// Another program's bytes of the same length, with the time the file had.
void sameSizeAndTime(const QString& path) {
    // Taken before the write below, which gives the file a new time.
    const QDateTime time = QFileInfo(path).lastModified();
    // "odd" for "old" keeps the length at 13 bytes, so only a comparison of contents can tell the
    // two apart.
    writeFile(path, QByteArray(kOld).replace("old", "odd"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(time, QFileDevice::FileModificationTime);
}

INSTANTIATE_TEST_SUITE_P(
    Write, ReplaceWholeFile,
    testing::Values(Meanwhile{"Unchanged", [](const QString&) {}, false, true},
                    Meanwhile{"Touched",
                              [](const QString& path) {
                                  // Only the time moves, a minute ahead; the bytes are the same,
                                  // so the file still counts as unchanged and is replaced.
                                  QFile file(path);
                                  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                  file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                                   QFileDevice::FileModificationTime);
                              },
                              false, true},
                    Meanwhile{"ChangedWithSameSizeAndTime", sameSizeAndTime, false, false},
                    Meanwhile{"Gone", [](const QString& path) { QFile::remove(path); }, false, false},
                    Meanwhile{"GoneAndWrittenAnew", [](const QString& path) { QFile::remove(path); }, true, true}),
    testing_support::RowName{});
// Named pipes are POSIX's.
#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(
    WritePipe, ReplaceWholeFile,
    testing::Values(Meanwhile{"NowAPipe",
                              [](const QString& path) {
                                  // mkfifo fails on a path that exists, so the file has to go
                                  // first.
                                  QFile::remove(path);
                                  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                              },
                              false, false, " is not a regular file (a named pipe) now, so it cannot be saved."}),
    testing_support::RowName{});
#endif

// Writers that read the same bytes, all at once: whatever the order they come in, exactly one
// replaces the file, and every other one is told and writes nothing. (Windows has no lock that
// survives the replacement of the file: there the bytes are compared without one.)
#ifndef _WIN32
TEST(ReplaceWholeFileTogether, OneOfTheWritersOfTheSameReadReplacesIt) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("s.txt"));
    constexpr int kWriters = 8;
    for (int round = 0; round < 20; ++round) {
        // Each round needs kOld back, since the last winner's bytes would make all the writers
        // lose.
        writeFile(target, kOld);
        std::vector<FileReplacement> outcomes(kWriters);
        std::vector<std::thread> writers;
        std::atomic<int> ready{0};
        for (int i = 0; i < kWriters; ++i) {
            // The index is captured by value because the loop goes on changing it; the rest is
            // shared by reference and outlives the joined threads.
            writers.emplace_back([&, i] {
                ++ready;
                // Holds each thread until all eight have started, so that their calls overlap.
                while (ready < kWriters)
                    std::this_thread::yield();
                // Each thread fills only its own slot of a vector sized beforehand, so no lock is
                // needed. Its content is one letter, 'a' to 'h', which shows who won and whether
                // writes were mixed.
                outcomes[static_cast<std::size_t>(i)] =
                    replaceWholeFile(target, QByteArray(100000, static_cast<char>('a' + i)), kOld);
            });
        }
        for (std::thread& writer : writers)
            writer.join();
        int replaced = 0;
        QByteArray winner;
        for (int i = 0; i < kWriters; ++i) {
            const FileReplacement& outcome = outcomes[static_cast<std::size_t>(i)];
            // Losing the race is no error: it shows only in changed.
            EXPECT_EQ(outcome.error, QString());
            if (!outcome.changed) {
                ++replaced;
                winner = QByteArray(100000, static_cast<char>('a' + i));
            }
        }
        // Stops here unless there is one winner, as the comparison below would otherwise have no
        // definite bytes to expect.
        ASSERT_EQ(replaced, 1) << "round " << round;
        EXPECT_TRUE(readFile(target) == winner) << "round " << round << ": not the winner's bytes";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("s.txt")});
    }
}
#endif

#ifndef _WIN32
TEST_F(WriteFaults, FolderThatCannotBeWrittenTo) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    // The folder can still be listed and entered, but nothing can be created or renamed in it.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const QString message = writeWholeFile(target, "new");
    // Restored before the checks, so that the temporary folder can be removed even when one of
    // them fails.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(message, QStringLiteral("The folder %1 cannot be written to, so %2 cannot be saved.")
                           .arg(QDir::toNativeSeparators(dir.path()), name));
    EXPECT_EQ(readFile(target), kOld);
}

TEST_F(WriteFaults, DiskFullPartWay) {
    const QString mountPoint = dir.filePath(QStringLiteral("small"));
    QDir().mkpath(mountPoint);
    // Mounting needs rights an ordinary user lacks, hence the skip.
    if (::mount("tmpfs", mountPoint.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small disk can be mounted here";
    const QString file = mountPoint + QStringLiteral("/s.txt");
    writeFile(file, kOld);
    // 204800 bytes against a disk of 65536: the space runs out during the write.
    const QString message = writeWholeFile(file, QByteArray(200 * 1024, 'x'));
    // Content and listing are collected before the unmount, which takes the files with it.
    const QByteArray after = readFile(file);
    const QStringList left = QDir(mountPoint).entryList(QDir::Files);
    ::umount(mountPoint.toLocal8Bit().constData());
    EXPECT_EQ(message, QStringLiteral("No space left on the disk to save %1.").arg(QDir::toNativeSeparators(file)));
    EXPECT_EQ(after, kOld);
    EXPECT_EQ(left, QStringList{QStringLiteral("s.txt")});
}

TEST_F(WriteFaults, KilledMidWriteLeavesTheOldOrTheNewFile) {
    // 20 MiB make the write long enough for a random delay of up to 40 ms to land inside it in
    // some rounds.
    const QByteArray big(20 * 1024 * 1024, 'n');
    // A fixed seed repeats the same delays in each run, though not the same moment of the write.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    for (int round = 0; round < 12; ++round) {
        writeFile(target, kOld);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            writeWholeFile(target, big);
            // _exit skips destructors and exit handlers: the child must not delete the temporary
            // folder the parent still uses.
            _exit(0);
        }
        usleep(static_cast<useconds_t>(delayUs(random)));
        // A child that has already finished stays a zombie until waitpid, so the signal cannot
        // reach another process.
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so that nothing writes while the file is read.
        waitpid(child, &status, 0);
        const QByteArray after = readFile(target);
        // Either whole content is right, depending on when the kill came; an empty, partial or
        // missing file is not. Leftover temporary files are not checked, since a killed process
        // cannot tidy up.
        EXPECT_TRUE(after == kOld || after == big) << "round " << round << ": " << after.size() << " bytes";
    }
}
#endif

} // namespace
