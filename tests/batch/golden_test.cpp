#include "batchrun.h"
#include "files.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <iostream>

using namespace vexlor;
using testing_support::BatchRun;
using testing_support::expectMsgfmtAccepts;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Set by scripts/regenerate-golden: the expected files are rewritten from what vexlor-batch gives
// now, instead of being compared, so that a deliberate change is one command and a diff to review.
const bool kRegenerate = qEnvironmentVariableIntValue("VEXLOR_REGENERATE_GOLDEN") == 1;

const QString kEncoding = QStringLiteral("--encoding=windows-1252");

// A script of tests/data/golden, `<script>.txt`, with its translation `<script>.es.gls` and the
// expected `<script>.classify.jsonl`, `<script>.export.gls` and `<script>.import.txt`.
struct GoldenCase {
    const char* name;
    const char* script;
    VEXLOR_NAMED_ROW(GoldenCase)
};

// Line and column where two texts first part, with that line of each, bytes escaped.
std::string firstDifference(const QByteArray& expected, const QByteArray& actual) {
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    const qsizetype lineStart = at == 0 ? 0 : expected.lastIndexOf('\n', at - 1) + 1;
    const auto lineAt = [lineStart](const QByteArray& text) {
        const qsizetype end = text.indexOf('\n', lineStart);
        return testing::PrintToString(text.mid(lineStart, end < 0 ? -1 : end - lineStart + 1).toStdString());
    };
    return "line " + std::to_string(expected.left(lineStart).count('\n') + 1) + ", column "
         + std::to_string(at - lineStart + 1) + "\n  expected: " + lineAt(expected) + "\n  actual:   " + lineAt(actual);
}

class Golden : public testing::TestWithParam<GoldenCase> {
protected:
    QTemporaryDir m_dir;

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_NO_FATAL_FAILURE(copyFixture(".txt"));
    }

    static QString fixture(const char* suffix) {
        return QStringLiteral(VEXLOR_TEST_DATA "/golden/%1%2")
            .arg(QLatin1String(GetParam().script), QLatin1String(suffix));
    }

    // The name in the temporary folder, where the commands run.
    static QString local(const char* suffix) { return QLatin1String(GetParam().script) + QLatin1String(suffix); }

    QByteArray readLocal(const char* suffix) const { return readFile(m_dir.filePath(local(suffix))); }

    void copyFixture(const char* suffix) { writeFile(m_dir.filePath(local(suffix)), readFile(fixture(suffix))); }

    // Runs from the temporary folder with relative names, so that the output names no temporary path.
    BatchRun run(const QStringList& arguments) {
        const BatchRun r =
            testing_support::runBatch(arguments, m_dir.filePath(QStringLiteral("registry.reg")), m_dir.path());
        EXPECT_EQ(r.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_EQ(r.err, QByteArray());
        return r;
    }

    static void expectGolden(const QByteArray& actual, const char* suffix) {
        const QString expectedFile = fixture(suffix);
        if (kRegenerate) {
            if (!QFile::exists(expectedFile) || readFile(expectedFile) != actual) {
                writeFile(expectedFile, actual);
                std::cerr << "rewrote " << expectedFile.toStdString() << '\n';
            }
            return;
        }
        const QByteArray expected = readFile(expectedFile);
        EXPECT_TRUE(actual == expected) << expectedFile.toStdString() << " differs at "
                                        << firstDifference(expected, actual)
                                        << "\nAfter a deliberate change, scripts/regenerate-golden rewrites it.";
    }
};

TEST_P(Golden, Classify) {
    const BatchRun r = run({QStringLiteral("classify"), kEncoding, local(".txt")});
    expectGolden(r.out, ".classify.jsonl");
}

TEST_P(Golden, Export) {
    run({QStringLiteral("export"), kEncoding, local(".txt")});
    expectGolden(readLocal(".gls"), ".export.gls");
    EXPECT_EQ(readLocal(".txt"), readFile(fixture(".txt"))) << "export only reads the script";
}

TEST_P(Golden, Import) {
    ASSERT_NO_FATAL_FAILURE(copyFixture(".es.gls"));
    run({QStringLiteral("import"), kEncoding, QStringLiteral("--gls"), local(".es.gls"), local(".txt")});
    expectGolden(readLocal(".txt"), ".import.txt");
}

// Scripts that also have `<script>.pot`, what `po export` writes.
class GoldenPo : public Golden {};

TEST_P(GoldenPo, Export) {
    run({QStringLiteral("po"), QStringLiteral("export"), kEncoding, QStringLiteral("--language=es"), local(".txt")});
    expectGolden(readLocal(".pot"), ".pot");
    expectMsgfmtAccepts(m_dir.filePath(local(".pot")));
    EXPECT_EQ(readLocal(".txt"), readFile(fixture(".txt"))) << "export only reads the script";
}

// The same with `<script>.es.txt`, the script translated in place: `<script>.po` is what
// `po export --translated` writes, `<script>.script.po` the same in the script's own code page.
TEST_P(GoldenPo, ExportTranslated) {
    ASSERT_NO_FATAL_FAILURE(copyFixture(".es.txt"));
    const BatchRun r = run({QStringLiteral("po"), QStringLiteral("export"), kEncoding, QStringLiteral("--language=es"),
                            local(".txt"), QStringLiteral("--translated"), local(".es.txt")});
    expectGolden(readLocal(".po"), ".po");
    expectMsgfmtAccepts(m_dir.filePath(local(".po")));
    // Three texts the translation left as they were (two names, one message) are work still to do...
    EXPECT_TRUE(r.out.contains("11 messages, 7 paired, 4 untranslated")) << r.out.constData();
    // ...unless they are taken as they are.
    const BatchRun kept =
        run({QStringLiteral("po"), QStringLiteral("export"), kEncoding, QStringLiteral("--language=es"), local(".txt"),
             QStringLiteral("--translated"), local(".es.txt"), QStringLiteral("--keep-identical"), QStringLiteral("-o"),
             local(".kept.po")});
    EXPECT_TRUE(kept.out.contains("11 messages, 10 paired, 1 untranslated")) << kept.out.constData();

    run({QStringLiteral("po"), QStringLiteral("export"), kEncoding, QStringLiteral("--language=es"),
         QStringLiteral("--charset=script"), local(".txt"), QStringLiteral("--translated"), local(".es.txt"),
         QStringLiteral("-o"), local(".script.po")});
    expectGolden(readLocal(".script.po"), ".script.po");
    expectMsgfmtAccepts(m_dir.filePath(local(".script.po")));
    EXPECT_EQ(readLocal(".txt"), readFile(fixture(".txt")));
    EXPECT_EQ(readLocal(".es.txt"), readFile(fixture(".es.txt")));
}

INSTANTIATE_TEST_SUITE_P(Batch, GoldenPo,
                         // CR LF: two NPCs and a function, a message repeated in one and across them, colour codes, a
                         // menu, a select list, a code string, titles and CP-1252 letters.
                         testing::Values(GoldenCase{"TavernCrLf", "tavern"}), testing_support::RowName{});

// Scripts that also have `<script>.es.txt`, translated in place with faults only the whole script
// shows: `<script>.check.txt` and `<script>.check.jsonl` are what `check --source` prints of it.
class GoldenCheck : public Golden {};

TEST_P(GoldenCheck, Check) {
    ASSERT_NO_FATAL_FAILURE(copyFixture(".es.txt"));
    const QStringList arguments{QStringLiteral("check"), kEncoding, QStringLiteral("--source"), local(".txt"),
                                local(".es.txt")};
    const QString registry = m_dir.filePath(QStringLiteral("registry.reg"));
    const BatchRun text = testing_support::runBatch(arguments, registry, m_dir.path());
    EXPECT_EQ(text.exitCode, 1) << "a compared text translated two ways is an error";
    EXPECT_EQ(text.err, QByteArray());
    expectGolden(text.out, ".check.txt");
    // The summary goes beside the errors, so that every line of the output is JSON.
    const BatchRun json =
        testing_support::runBatch(arguments + QStringList{QStringLiteral("--json")}, registry, m_dir.path());
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_EQ(json.err, "files: 1, records: 3, failures: 1\n");
    expectGolden(json.out, ".check.jsonl");
    EXPECT_EQ(readLocal(".txt"), readFile(fixture(".txt"))) << "check only reads";
    EXPECT_EQ(readLocal(".es.txt"), readFile(fixture(".es.txt")));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), (QStringList{local(".es.txt"), local(".txt")}))
        << "check writes no file";
}

INSTANTIATE_TEST_SUITE_P(Batch, GoldenCheck,
                         // CR LF: a typed answer compared in the code and shown translated, a title
                         // translated two ways, a colour left on, a joined npctalk and CP-1252 letters.
                         testing::Values(GoldenCase{"QuizCrLf", "quiz"}), testing_support::RowName{});

TEST(PoExport, ReferencesNameTheScriptUnderTheFolderGivenAndOutputCanBeNamed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("npc/town")));
    writeFile(dir.filePath(QStringLiteral("npc/town/guard.txt")), "-\tscript\tGuard\t1,{ mes \"Halt!\"; }\n");
    const QString registry = dir.filePath(QStringLiteral("registry.reg"));
    BatchRun r = testing_support::runBatch({QStringLiteral("po"), QStringLiteral("export"), kEncoding,
                                            QStringLiteral("--recursive"), QStringLiteral("npc")},
                                           registry, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    const QByteArray pot = readFile(dir.filePath(QStringLiteral("npc/town/guard.pot")));
    EXPECT_TRUE(pot.contains("#: town/guard.txt:1\nmsgctxt \"Guard\"\nmsgid \"Halt!\"\n")) << pot.constData();
    EXPECT_FALSE(pot.contains("Language:")) << "no language was given";
    expectMsgfmtAccepts(dir.filePath(QStringLiteral("npc/town/guard.pot")));

    r = testing_support::runBatch({QStringLiteral("po"), QStringLiteral("export"), kEncoding, QStringLiteral("-o"),
                                   QStringLiteral("guard.po"), QStringLiteral("npc/town/guard.txt")},
                                  registry, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(readFile(dir.filePath(QStringLiteral("guard.po"))).contains("#: guard.txt:1\n"));

    r = testing_support::runBatch({QStringLiteral("po"), QStringLiteral("export"), QStringLiteral("-o"),
                                   QStringLiteral("x.po"), QStringLiteral("--recursive"), QStringLiteral("npc")},
                                  registry, dir.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("-o names the PO file of one script")) << r.err.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Batch, Golden,
    testing::Values(
        // CR LF: a title, colour codes, a menu, a comment holding quotes, a CP-1252 letter, a code string.
        GoldenCase{"InnCrLf", "inn"},
        // LF: a select list, an invalid line, code strings compared and in a comment, a map name.
        GoldenCase{"SmithLf", "smith"},
        // CR LF and LF mixed and no break at the end: a message over two lines, accented capitals.
        GoldenCase{"FerryMixedLineEnds", "ferry"}),
    testing_support::RowName{});

} // namespace
