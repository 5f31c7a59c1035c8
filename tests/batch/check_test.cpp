/*
 * Drives the check command of vexlor-batch from outside: scripts are written to a temporary
 * folder, the program is run on them, and its exit code, output and error text are compared. The
 * fixture lays down a small tree before each test and gives its runs the same encoding, settings
 * path and working folder. The expected exit codes are 0 when there are at most warnings or infos,
 * 1 when a script has errors or cannot be read, and 2 when the command line is wrong. Snapshots of
 * the tree taken before and after show that checking changes no file.
 */
#include "batchrun.h"
#include "files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <map>

using namespace vexlor;
using testing_support::BatchRun;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Put in front of the arguments of each run, so the results do not hang on a default code page.
const QString kEncoding = QStringLiteral("--encoding=windows-1252");

// Every file below `root` with its bytes.
std::map<QString, QByteArray> treeOf(const QString& root) {
    // Keyed by relative path and sorted, so two snapshots compare equal whatever order the folder
    // is walked in. A file added, removed or changed makes them differ; an empty folder does not
    // show.
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.emplace(QDir(root).relativeFilePath(path), readFile(path));
    }
    return files;
}

// Each test gets a fresh folder, which QTemporaryDir deletes when the fixture goes.
class Check : public testing::Test {
protected:
    QTemporaryDir m_dir;

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so nothing is tried in a
        // folder that was not made.
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("npc/town")));
        // A title kept in one place and renamed in another: a warning, not an error.
        writeFile(m_dir.filePath(QStringLiteral("guard.txt")),
                  "-\tscript\tGuard\t-1,{\r\n\tmes \"[Guard]\";\r\n\tnext;\r\n\tmes \"[Guard]\";\r\n\tclose;\r\n}\r\n");
        writeFile(
            m_dir.filePath(QStringLiteral("npc/guard.txt")),
            "-\tscript\tGuard\t-1,{\r\n\tmes \"[Guardia]\";\r\n\tnext;\r\n\tmes \"[Guard]\";\r\n\tclose;\r\n}\r\n");
        writeFile(m_dir.filePath(QStringLiteral("npc/town/inn.txt")),
                  "-\tscript\tInn\t-1,{\n\tmes \"Bienvenido.\";\n\tclose;\n}\n");
        writeFile(m_dir.filePath(QStringLiteral("npc/town/shop.txt")),
                  "-\tscript\tShop\t-1,{\n\tmes \"Hola.\";\n\tclose;\n}\n");
        // Lies among the scripts to show that a recursive run passes it over: three files are
        // counted, the guard, the inn and the shop.
        writeFile(m_dir.filePath(QStringLiteral("npc/notes.md")), "not a script\n");
    }

    // Runs inside the temporary folder, so scripts can be named by short relative paths. SetUp
    // writes no registry.reg, so a run that created one would show up as a difference in treeOf.
    BatchRun run(const QStringList& arguments) const {
        return testing_support::runBatch(QStringList{QStringLiteral("check"), kEncoding} + arguments,
                                         m_dir.filePath(QStringLiteral("registry.reg")), m_dir.path());
    }
};

TEST_F(Check, RunsOverATreeAndWritesNothing) {
    const auto before = treeOf(m_dir.path());
    // Three jobs for three files: the work may be split up, but one summary must still end the
    // output with the full count.
    const BatchRun r =
        run({QStringLiteral("--recursive"), QStringLiteral("--jobs"), QStringLiteral("3"), QStringLiteral("npc")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.endsWith("files: 3, records: 0, failures: 0\n")) << r.out.constData();
    EXPECT_EQ(treeOf(m_dir.path()), before);
}

TEST_F(Check, WarningsAloneExitZeroAndNameTheirLine) {
    const BatchRun r = run({QStringLiteral("--source"), QStringLiteral("guard.txt"), QStringLiteral("npc/guard.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.startsWith(
        QDir::toNativeSeparators(QStringLiteral("npc/guard.txt")).toUtf8() + ":4: warning: title-consistency: "))
        << r.out.constData();
    // Two checks are switched off by one comma-separated value. Comparing the whole output, not
    // just its end, shows that no finding is left above the summary.
    const BatchRun excluded = run({QStringLiteral("--source"), QStringLiteral("guard.txt"), QStringLiteral("--exclude"),
                                   QStringLiteral("color-leak,title-consistency"), QStringLiteral("npc/guard.txt")});
    EXPECT_EQ(excluded.out, "files: 1, records: 0, failures: 0\n");
}

// length is off unless asked for: a translation three times as wide as its source.
TEST_F(Check, LengthOnlyWhenAskedFor) {
    writeFile(m_dir.filePath(QStringLiteral("hi.txt")),
              "-\tscript\tHi\t-1,{\r\n\tmes \"Hello there, traveller.\";\r\n}\r\n");
    writeFile(m_dir.filePath(QStringLiteral("hi.es.txt")),
              "-\tscript\tHi\t-1,{\r\n\tmes \"Hola, viajero que vienes de tan lejos por caminos largos.\";\r\n}\r\n");
    // The source text has 23 characters and its translation 57. Both runs share these arguments,
    // so the option alone accounts for the difference.
    const QStringList arguments{QStringLiteral("--source"), QStringLiteral("hi.txt"), QStringLiteral("hi.es.txt")};
    EXPECT_EQ(run(arguments).out, "files: 1, records: 0, failures: 0\n");
    const BatchRun r = run(QStringList{QStringLiteral("--length")} + arguments);
    // An info finding, like a warning, leaves the exit code at 0.
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.startsWith("hi.es.txt:2: info: length: ")) << r.out.constData();
}

// With a PO file the script is the original: what is checked is the script po import would make,
// the whole-script checks included, and an entry's ignore- flags silence checks for it alone.
TEST_F(Check, PoTranslationsInTheirScriptsPlaces) {
    writeFile(m_dir.filePath(QStringLiteral("shop.txt")),
              "-\tscript\tShop\t-1,{\r\n\tmes \"Hello ^FF0000friend^000000\";\r\n\tmes \"Bye\";\r\n"
              "\tmes \"See you\";\r\n\tif (.@w$ == \"Bye\") close;\r\n}\r\n");
    writeFile(m_dir.filePath(QStringLiteral("shop.po")),
              "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
              "msgctxt \"Shop\"\nmsgid \"Hello ^FF0000friend^000000\"\nmsgstr \"Hola ^FF00amigo^000000\"\n\n"
              "#, ignore-markup\nmsgctxt \"Shop\"\nmsgid \"Bye\"\nmsgstr \"Adi\xc3\xb3s <INFO>\"\n\n"
              "#, fuzzy\nmsgctxt \"Shop\"\nmsgid \"See you\"\nmsgstr \"^ 3377FFHasta\"\n");
    const BatchRun r = run({QStringLiteral("--po"), QStringLiteral("shop.po"), QStringLiteral("shop.txt")});
    EXPECT_EQ(r.exitCode, 1) << r.err.constData();
    EXPECT_TRUE(r.out.startsWith("shop.txt:2: error: color-broken: ")) << r.out.constData();
    EXPECT_TRUE(r.out.contains("\nshop.txt:3: error: compare-consistency: ")) << r.out.constData();
    // The flag on the "Bye" entry hides the finding about <INFO> but not the compare-consistency
    // error on the same line.
    EXPECT_FALSE(r.out.contains("markup")) << r.out.constData();
    EXPECT_FALSE(r.out.contains("shop.txt:4:")) << "a fuzzy entry is not taken: " << r.out.constData();
    // Two records are the two entries that are not fuzzy. Two errors in one script make one
    // failure.
    EXPECT_TRUE(r.out.endsWith("files: 1, records: 2, failures: 1\n")) << r.out.constData();
    // What po import would refuse outright is told as it would tell it.
    writeFile(m_dir.filePath(QStringLiteral("broken.po")),
              "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
              "msgctxt \"Shop\"\nmsgid \"Bye\"\nmsgstr \"Adi\xc3\xb3s\\namigo\"\n");
    const BatchRun refused = run({QStringLiteral("--po"), QStringLiteral("broken.po"), QStringLiteral("shop.txt")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("broken.po: line 6: the translation holds a line break, which would split line 3 "
                                     "of shop.txt"))
        << refused.err.constData();
    // Giving both options is a mistake in the command line, hence 2 and not 1.
    const BatchRun both = run({QStringLiteral("--po"), QStringLiteral("shop.po"), QStringLiteral("--source"),
                               QStringLiteral("guard.txt"), QStringLiteral("shop.txt")});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_TRUE(both.err.contains("give one")) << both.err.constData();
}

TEST_F(Check, BadUsageAndUnreadableFiles) {
    // The error is a fragment that must occur somewhere in the error output, not the whole
    // message.
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* error;
    };
    // The cases with 2 are command lines refused as such; those with 1 name something that cannot
    // be read. The last is a folder given without --recursive, which counts as the second kind. In
    // the --exclude case one known name does not save a list that also holds an unknown one.
    const Case cases[] = {
        {{QStringLiteral("--source"), QStringLiteral("guard.txt"), QStringLiteral("npc/guard.txt"),
          QStringLiteral("npc/town/inn.txt")},
         2,
         "--source names the original of one script"},
        {{QStringLiteral("--source"), QStringLiteral("guard.txt"), QStringLiteral("--recursive"),
          QStringLiteral("npc")},
         2,
         "--source names the original of one script"},
        {{QStringLiteral("--jobs"), QStringLiteral("0"), QStringLiteral("guard.txt")}, 2, "--jobs"},
        {{QStringLiteral("--exclude"), QStringLiteral("color-leak,colour-leak"), QStringLiteral("guard.txt")},
         2,
         "there is no check \"colour-leak\"; the checks are menu-options, compare-consistency"},
        {{QStringLiteral("--source"), QStringLiteral("missing.txt"), QStringLiteral("npc/guard.txt")},
         1,
         "missing.txt"},
        {{QStringLiteral("npc/missing.txt")}, 1, "npc/missing.txt"},
        {{QStringLiteral("npc")}, 1, "npc"},
    };
    // One snapshot spans the whole loop, so a file written by any of the cases is caught at the
    // end.
    const auto before = treeOf(m_dir.path());
    for (const Case& c : cases) {
        const BatchRun r = run(c.arguments);
        // Not fatal, so the remaining cases still run; the arguments in the message tell which one
        // failed.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments.join(QLatin1Char(' ')).toStdString();
        // Paths are reported with the system's separators.
        EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(QString::fromUtf8(c.error)).toUtf8())) << r.err.constData();
    }
    EXPECT_EQ(treeOf(m_dir.path()), before);
}

} // namespace
