/*
 * Runs the batch tool's "po export" as a separate process on small scripts written to a temporary
 * folder, and checks its exit code, its output and the files it leaves. Scripts and results are
 * handled as raw bytes, so a test can tell whether the tool kept a text in its own code page, and
 * msgfmt then judges whether gettext reads the file the same way. The parameterised fixtures build
 * on one base fixture that holds the folder and starts the tool. Failing runs matter as much as
 * good ones here: after them the tests look for files that should not exist or should not have
 * changed. The last test closes the circle by importing a made-up translation and exporting it
 * again as pairs.
 */
#include "common/codepageconverter.h"
#include "batchrun.h"
#include "files.h"
#include "rows.h"
#include "sizelimit.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#ifndef _WIN32
#include <sys/mount.h>
#endif

using namespace vexlor;
using testing_support::BatchRun;
using testing_support::expectMsgfmtAccepts;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// GoogleTest builds a new fixture for each test and each row, so every one starts with an empty
// folder and its own registry file.
class PoExportTest : public testing::Test {
protected:
    QTemporaryDir m_dir;

    // A fatal failure in SetUp keeps the test body from running, so no test writes to paths of a
    // folder that was never made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    // The list is taken by value, as it is changed here. "export" goes in front first and "po" in
    // front of that, so {"a.txt"} becomes po export a.txt. The registry file lies in the test's
    // folder, which keeps the user's own settings out of the result.
    BatchRun run(QStringList arguments) const {
        arguments.prepend(QStringLiteral("export"));
        arguments.prepend(QStringLiteral("po"));
        return testing_support::runBatch(arguments, path("registry.reg"), m_dir.path());
    }
};

// An NPC of one message in a code page, and the same translated in place: the script's bytes.
struct CharsetCase {
    const char* name;
    VEXLOR_NAMED_ROW(CharsetCase)
    const char* codePage;
    // The charset name expected in the file's header. It can differ from the name given to
    // --encoding: windows-31j has to come out as CP932.
    QByteArray declared;
    QByteArray npc;
    QByteArray text;
    QByteArray translation;
};

class PoExportCharset : public PoExportTest, public testing::WithParamInterface<CharsetCase> {};

// Exports one script twice, first alone as a template and then paired with its translation, and
// looks for the unchanged bytes in the POT, the PO and the compiled MO file.
TEST_P(PoExportCharset, KeepsTheScriptsOwnBytes) {
    const CharsetCase& c = GetParam();
    // Joins bytes without any conversion, so the script holds exactly what the row gives. The two
    // scripts made with it differ in the message alone, which lets the export pair them by place.
    const auto script = [&c](const QByteArray& text) {
        return "-\tscript\t" + c.npc + "\t1,{\r\n\tmes \"" + text + "\";\r\n\tclose;\r\n}\r\n";
    };
    writeFile(path("npc.txt"), script(c.text));
    writeFile(path("npc.tr.txt"), script(c.translation));
    const QString encoding = QStringLiteral("--encoding=%1").arg(QLatin1String(c.codePage));
    // Without -o the output is named after the script: npc.txt gives npc.pot here, and npc.po once
    // --translated is added.
    BatchRun r = run({encoding, QStringLiteral("--charset=script"), QStringLiteral("npc.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QByteArray pot = readFile(path("npc.pot"));
    EXPECT_TRUE(pot.contains("\"Content-Type: text/plain; charset=" + c.declared + "\\n\"\n")) << pot.constData();
    // The text is expected with no escaping added. A tool that looked at single bytes would double
    // the 0x5C in 83 5C and write 83 5C 5C, and this match would fail.
    EXPECT_TRUE(pot.contains("msgctxt \"" + c.npc + "\"\nmsgid \"" + c.text + "\"\nmsgstr \"\"\n"));
    expectMsgfmtAccepts(path("npc.pot"));

    r = run({encoding, QStringLiteral("--charset=script"), QStringLiteral("npc.txt"), QStringLiteral("--translated"),
             QStringLiteral("npc.tr.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.contains("1 message, 1 paired, 0 untranslated")) << r.out.constData();
    const QByteArray po = readFile(path("npc.po"));
    EXPECT_TRUE(po.contains("msgid \"" + c.text + "\"\nmsgstr \"" + c.translation + "\"\n")) << po.constData();
    // gettext reads them as the same bytes: a trail byte 0x5C is no backslash to it.
    ASSERT_NO_FATAL_FAILURE(expectMsgfmtAccepts(path("npc.po"), path("npc.mo")));
    // This file exists only if msgfmt accepted the PO file. A fatal failure inside a helper ends
    // just the helper, so the wrapper above is what stops the test before this read.
    const QByteArray mo = readFile(path("npc.mo"));
    // An MO file stores the key as context, byte 0x04 and msgid, closed by a zero byte. Including
    // the zero proves that the text ends there and was not run on.
    EXPECT_TRUE(mo.contains(c.npc + '\x04' + c.text + '\0')) << "the key gettext looks up";
    EXPECT_TRUE(mo.contains(c.translation + '\0'));
}

// The Shift_JIS and windows-31j rows share their bytes and differ in the charset name they must
// declare. The GBK translation ends in 84 5C, so its last byte stands right before the closing
// quote, where a bytewise reader would take the two for an escaped quote and miss the end of the
// string.
INSTANTIATE_TEST_SUITE_P(
    Batch, PoExportCharset,
    testing::Values(
        CharsetCase{"Windows1252", "windows-1252", "CP1252", "Caf\xE9", "\xBFQu\xE9 tal?", "\xA1Hola, se\xF1or!"},
        // Trail bytes 0x5C ("\") and, last, 0x5D ("]", which would end a title).
        CharsetCase{"ShiftJis", "Shift_JIS", "SHIFT_JIS", QByteArray::fromHex("835c837483679358"),
                    QByteArray::fromHex("835c8374836782cc955c8ea6945c97cd835d"),
                    QByteArray::fromHex("955c207363686564756c65")},
        CharsetCase{"Cp932", "windows-31j", "CP932", QByteArray::fromHex("835c837483679358"),
                    QByteArray::fromHex("835c8374836782cc955c8ea6945c97cd835d"),
                    QByteArray::fromHex("955c207363686564756c65")},
        CharsetCase{"Gbk", "GBK", "GBK", QByteArray::fromHex("c9ccb5ea"), QByteArray::fromHex("bbb6d3ad845cb9e2c1d9"),
                    QByteArray::fromHex("57656c636f6d6520845c")}),
    testing_support::RowName{});

struct RefusedCase {
    const char* name;
    VEXLOR_NAMED_ROW(RefusedCase)
    const char* codePage;
    // A part of the error output, enough to tell that the export was refused for this row's reason
    // and not for another.
    const char* message;
    // Rows about the code page itself keep this plain text, so that nothing in the message can be
    // the cause of the refusal.
    QByteArray text = "Hi";
};

class PoExportRefusedCharset : public PoExportTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(PoExportRefusedCharset, WritesNothing) {
    // If Qt cannot convert the code page here, the row's own message cannot be expected, so the
    // row is skipped.
    if (!CodePageConverter(QLatin1String(GetParam().codePage)).isValid())
        GTEST_SKIP() << "this system's conversions do not know " << GetParam().codePage;
    writeFile(path("npc.txt"), "-\tscript\tA\t1,{\r\n\tmes \"" + GetParam().text + "\";\r\n}\r\n");
    const BatchRun r = run({QStringLiteral("--encoding=%1").arg(QLatin1String(GetParam().codePage)),
                            QStringLiteral("--charset=script"), QStringLiteral("npc.txt")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(GetParam().message)) << r.err.constData();
    // A refusal must leave no template behind, not even an empty or partial one.
    EXPECT_FALSE(QFile::exists(path("npc.pot")));
}

// In UTF-16LE and ISO-2022-JP a byte 0x22 can be half of another character: U+0122 is stored as 22
// 01 in UTF-16LE. Quotes could then not be found by looking at bytes.
INSTANTIATE_TEST_SUITE_P(
    Batch, PoExportRefusedCharset,
    testing::Values(RefusedCase{"NotAsciiCompatible", "UTF-16LE", "bytes could be taken for the quotes"},
                    RefusedCase{"Stateful", "ISO-2022-JP", "bytes could be taken for the quotes"},
                    RefusedCase{"UnknownToGettext", "macintosh", "gettext has no name for the code page macintosh"},
                    // Bytes Qt reads as Big5 and gettext's converter does not.
                    RefusedCase{"InvalidToGettext", "Big5", "not valid in BIG5 as gettext reads it (line 2)",
                                QByteArray::fromHex("835c8374")}),
    testing_support::RowName{});

#ifndef _WIN32
// gettext's library does not tell when a write of its fails: a PO file cut short was reported as
// written. Under a size limit the target cannot be written, and the export says so in the words
// of every other save; a full disk under the temporary folder plays no part.
struct CutShortCase {
    const char* name;
    VEXLOR_NAMED_ROW(CutShortCase)
    bool sizeLimit; // else the temporary folder is on a full disk
};

class PoExportCutShort : public PoExportTest, public testing::WithParamInterface<CutShortCase> {};

// Exports once freely for reference, then again over an existing file under the row's condition,
// and compares what is left.
TEST_P(PoExportCutShort, IsNeverReportedAsWritten) {
    QByteArray script = "-\tscript\tGuard\t1,{\r\n";
    // The number makes each message different; equal texts could share one entry and the file
    // would stay small.
    for (int i = 0; i < 200; ++i)
        script += "\tmes \"Message number " + QByteArray::number(i) + ", one of many, to make the file large.\";\r\n";
    script += "\tclose;\r\n}\r\n";
    writeFile(path("s.txt"), script);
    BatchRun r = run({QStringLiteral("s.txt"), QStringLiteral("-o"), QStringLiteral("whole.pot")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QByteArray whole = readFile(path("whole.pot"));
    // The file has to be larger than both the 5000 of the size limit and the 8192 bytes of the
    // small disk, or neither row would put the export to the test.
    ASSERT_GT(whole.size(), 20000);
    // Known old content shows later whether a failed export touched the target.
    writeFile(path("out.pot"), "old\n");

    const QString temporary = path("tmp");
    QDir().mkpath(temporary);
    const QByteArray mountPoint = QFile::encodeName(temporary);
    // The size limit row mounts nothing, as the first condition is false for it. Mounting needs
    // rights that an ordinary user lacks, hence the skip, which comes before TMPDIR is changed.
    if (!GetParam().sizeLimit && ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=8k") != 0)
        GTEST_SKIP() << "no small disk can be mounted here";
    const QByteArray savedTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", mountPoint);
    {
        // The block keeps the limit's object alive for this one run, so that it does not outlast
        // it into the rest of the test.
        const testing_support::SizeLimit limit(GetParam().sizeLimit ? 5000 : RLIM_INFINITY);
        r = run({QStringLiteral("s.txt"), QStringLiteral("-o"), QStringLiteral("out.pot")});
    }
    qputenv("TMPDIR", savedTemporary);
    // Has to be listed before the unmount: afterwards the folder shows what lies beneath the
    // mount, and a forgotten temporary file would go unseen.
    const QStringList leftInTemporary =
        QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // A mounted folder cannot be removed with the test's folder. Keep fatal assertions out of the
    // steps between mount and unmount, since they would return early and leave the disk mounted.
    if (!GetParam().sizeLimit)
        ::umount(mountPoint.constData());

    EXPECT_EQ(leftInTemporary, QStringList());
    // The pattern also finds a temporary file made beside the target under a longer name, such as
    // out.pot.abc.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("out.pot*")}, QDir::Files),
              QStringList{QStringLiteral("out.pot")});
    if (GetParam().sizeLimit) {
        EXPECT_EQ(r.exitCode, 1) << r.out.constData();
        EXPECT_TRUE(r.err.contains(
            QStringLiteral("vexlor-batch: %1 cannot be saved: it would be larger than this disk or "
                           "folder allows.")
                .arg(QDir::toNativeSeparators(path("out.pot")))
                .toUtf8()))
            << r.err.constData();
        // The summary with the message count belongs to a finished export, so it must not appear
        // after a failed one.
        EXPECT_FALSE(r.out.contains("messages")) << r.out.constData();
        EXPECT_EQ(readFile(path("out.pot")), QByteArray("old\n"));
    } else {
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        // Compared inside EXPECT_TRUE so that a mismatch does not print both large files. The two
        // can be equal byte for byte because the header takes its project name from s.txt and not
        // from the output name.
        EXPECT_TRUE(readFile(path("out.pot")) == whole) << "the PO file is not the whole one";
    }
}

INSTANTIATE_TEST_SUITE_P(Batch, PoExportCutShort,
                         testing::Values(CutShortCase{"SizeLimit", true}, CutShortCase{"FullTemporaryDisk", false}),
                         testing_support::RowName{});
#endif

// Exit code 2 stands for arguments that do not fit together, 1 for a file that could not be read.
TEST_F(PoExportTest, TranslatedNeedsOneScriptAndKeepsItsFiles) {
    writeFile(path("a.txt"), "mes \"Hi\";\r\n");
    writeFile(path("b.txt"), "mes \"Hola\";\r\n");
    BatchRun r = run(
        {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("--translated"), QStringLiteral("b.txt")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("--translated names the translation of one script")) << r.err.constData();

    // The output names the translation itself, so writing it would destroy an input. The run is
    // refused and b.txt keeps its bytes.
    r = run({QStringLiteral("a.txt"), QStringLiteral("--translated"), QStringLiteral("b.txt"), QStringLiteral("-o"),
             QStringLiteral("b.txt")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(readFile(path("b.txt")), "mes \"Hola\";\r\n");

    r = run({QStringLiteral("a.txt"), QStringLiteral("--translated"), QStringLiteral("missing.txt")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("missing.txt")) << r.err.constData();
    EXPECT_FALSE(QFile::exists(path("a.po")));

    r = run({QStringLiteral("a.txt"), QStringLiteral("--charset=latin9")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("--charset takes utf-8 or script")) << r.err.constData();
}

// The header names the project, the dates and the translator as gettext writes them, and
// msgfmt's header check finds nothing to say.
TEST_F(PoExportTest, HeaderIsComplete) {
    writeFile(path("a.txt"), "mes \"Hi\";\r\n");
    BatchRun r = run({QStringLiteral("a.txt"), QStringLiteral("--language=pt_BR"),
                      QStringLiteral("--project=Prontera 2"), QStringLiteral("--translator=Ana <ana@example.org>")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QByteArray pot = readFile(path("a.pot"));
    // Comparing from the first byte fixes the order of the fields as well as their values. In
    // these literals \\n is the escape written in the PO file and \n the real end of a line.
    EXPECT_TRUE(pot.startsWith(
        "msgid \"\"\nmsgstr \"\"\n"
        "\"Project-Id-Version: Prontera 2\\n\"\n"
        "\"POT-Creation-Date: 2026-01-01 00:00+0000\\n\"\n"
        "\"PO-Revision-Date: 2026-01-01 00:00+0000\\n\"\n"
        "\"Last-Translator: Ana <ana@example.org>\\n\"\n"
        "\"Language-Team: \\n\"\n"
        "\"Language: pt_BR\\n\"\n"))
        << pot.constData();
    // Started directly, because the error output must be seen to be empty: a warning from msgfmt
    // need not change its exit code.
    QProcess msgfmt;
    msgfmt.start(QStringLiteral("msgfmt"), {QStringLiteral("--check"), QStringLiteral("--check-header"),
                                            QStringLiteral("-o"), QStringLiteral("/dev/null"), path("a.pot")});
    ASSERT_TRUE(msgfmt.waitForFinished(30000));
    EXPECT_EQ(msgfmt.exitCode(), 0);
    EXPECT_EQ(msgfmt.readAllStandardError(), QByteArray());

    // The script's file name where no project is given; a header line is one line.
    r = run({QStringLiteral("a.txt")});
    EXPECT_TRUE(readFile(path("a.pot")).contains("\"Project-Id-Version: a.txt\\n\"\n"));
    // The part after the line break would otherwise land on a header line of its own.
    r = run({QStringLiteral("a.txt"), QStringLiteral("--translator=a\nb")});
    EXPECT_EQ(r.exitCode, 2);
}

// Every real script, translated in place by a PO export and import, pairs every text back: its
// messages, titles and menu options alike. A title keeps its brackets, so that it stays one.
TEST_F(PoExportTest, CorpusTranslatedInPlacePairsEveryText) {
    // The environment variable takes precedence over the folder set at build time.
    const QByteArray fromEnvironment = qgetenv("VEXLOR_CORPUS");
    const QDir corpus(
        fromEnvironment.isEmpty() ? QStringLiteral(VEXLOR_CORPUS_DIR) : QString::fromLocal8Bit(fromEnvironment));
    const QFileInfoList scripts = corpus.entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    // With no scripts the loop would check nothing and still pass, so the test reports a skip.
    if (scripts.isEmpty())
        GTEST_SKIP() << "no corpus at " << corpus.path().toStdString();
    const QString encoding = QStringLiteral("--encoding=windows-1252");
    // Each round overwrites the files of the one before under the same names. A failed ASSERT ends
    // the whole test at that script, while a failed EXPECT lets the others run.
    for (const QFileInfo& script : scripts) {
        SCOPED_TRACE(script.fileName().toStdString());
        writeFile(path("original.txt"), readFile(script.absoluteFilePath()));
        writeFile(path("translated.txt"), readFile(script.absoluteFilePath()));
        BatchRun r = run({encoding, QStringLiteral("translated.txt")});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        // msgen copies each msgid into its msgstr, which gives the filter below a text to change
        // in every entry.
        testing_support::runGettextTool(QStringLiteral("msgen"),
                                        {QStringLiteral("--force-po"), QStringLiteral("translated.pot"),
                                         QStringLiteral("-o"), QStringLiteral("en.po")},
                                        m_dir.path());
        // sed turns "[Shop]" into "[T Shop]", and the "t" then jumps past the second rule; any
        // other text gets the mark in front, so "Hello" becomes "T Hello". --keep-header spares
        // the header entry, which the mark would spoil.
        testing_support::runGettextTool(
            QStringLiteral("msgfilter"),
            {QStringLiteral("-i"), QStringLiteral("en.po"), QStringLiteral("-o"), QStringLiteral("t.po"),
             QStringLiteral("--keep-header"), QStringLiteral("--force-po"), QStringLiteral("sed"), QStringLiteral("-e"),
             QStringLiteral("s/^\\[\\(.*\\)\\]$/[T \\1]/;t;s/^/T /")},
            m_dir.path());
        // "T " before a menu's leading ':', or on a copy of a text the code compares, is what the
        // checks refuse; here every text has to go in.
        r = testing_support::runBatch(
            {QStringLiteral("po"), QStringLiteral("import"), encoding, QStringLiteral("--po"), QStringLiteral("t.po"),
             QStringLiteral("--exclude=menu-options,compare-consistency"), QStringLiteral("translated.txt")},
            path("registry.reg"), m_dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        // Pairs the untouched copy with the one the import has just changed, so each text should
        // meet its marked form.
        r = run({encoding, QStringLiteral("original.txt"), QStringLiteral("--translated"),
                 QStringLiteral("translated.txt")});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        // The leading space matters: without it "10 untranslated" would match too.
        EXPECT_TRUE(r.out.contains(" 0 untranslated")) << r.out.constData();
        const QByteArray po = readFile(path("original.po"));
        // The filter gives equal texts equal results, so a repeated text has no second translation
        // to conflict with.
        EXPECT_FALSE(po.contains("#, fuzzy")) << "one text, one translation";
        // The back-reference finds an entry whose msgstr repeats its msgid: "Hi" with "Hi"
        // matches, "Hi" with "T Hi" does not. The .+ leaves out empty strings, and so the header
        // entry.
        const QRegularExpression untouched(QStringLiteral("^msgid (\".+\")\nmsgstr \\1$"),
                                           QRegularExpression::MultilineOption);
        const QRegularExpressionMatch same = untouched.match(QString::fromUtf8(po));
        EXPECT_FALSE(same.hasMatch()) << "a text the import translated paired with itself: "
                                      << same.captured(0).toStdString();
        expectMsgfmtAccepts(path("original.po"));
    }
}

} // namespace
