/*
 * Drives the classify command of vexlor-batch from outside and reads back the JSON it prints. A
 * test writes scripts, and where needed a settings file, into a temporary folder, runs the program
 * and turns its output into objects with jsonLines. Objects with a "file" key are summaries of a
 * script; the others are pieces of a line with their number, class and text. Covered are the
 * splitting into pieces, the choice of code page, damaged settings, unreadable input and the
 * command line itself.
 */
#include "batchrun.h"
#include "files.h"
#include "rows.h"
#include "version.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace vexlor;
using testing_support::BatchRun;

namespace {

// The JSON objects classify printed, one a line.
QList<QJsonObject> jsonLines(const BatchRun& run) {
    // A line that does not parse is reported as a failure but still adds an empty object, so the
    // caller can go on with the rest.
    QList<QJsonObject> list;
    for (const QByteArray& line : run.out.split('\n')) {
        // Output that ends in a line feed leaves an empty last part after the split.
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.constData();
        list.append(doc.object());
    }
    return list;
}

// Holds the folder the test's files live in. Settings take effect by writing registry.reg there
// before the run, since run() always points the program at that name.
class Classify : public testing::Test {
protected:
    QTemporaryDir m_dir;

    // Returns the path inside the temporary folder, needed because run() sets no working folder
    // that relative names could start from.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        testing_support::writeFile(path, bytes);
        return path;
    }

    BatchRun run(const QStringList& arguments) {
        return testing_support::runBatch(arguments, m_dir.filePath(QStringLiteral("registry.reg")), {}, 30000);
    }
};

TEST_F(Classify, PrintsEveryPieceAndTheFileSummary) {
    // CR LF, LF and a lone CR all end a line; the last line has no break.
    const QString script =
        write(QStringLiteral("a.txt"), "mes \"[Guard]\";\r\nmes \"Hi\tthere\"; // greet\nset x,1;\rmes \"odd;");
    const BatchRun r = run({QStringLiteral("classify"), script});
    // Fatal, because after a failed run the comparisons below would only add noise.
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const auto objects = jsonLines(r);
    QStringList got;
    for (const QJsonObject& o : objects) {
        // The summary has no line, class or text and is looked at on its own further down.
        if (o.contains(QStringLiteral("file")))
            continue;
        // The two strings go into one arg() call, which fills both places in one pass, so a
        // percent sign in the class or text is not taken for a place marker.
        got << QStringLiteral("%1 %2 %3")
                   .arg(o.value(QStringLiteral("line")).toInt())
                   .arg(o.value(QStringLiteral("class")).toString(), o.value(QStringLiteral("text")).toString());
    }
    const QStringList expected{
        QStringLiteral("1 Code mes "),     QStringLiteral("1 QuoteMark \""), QStringLiteral("1 Title [Guard]"),
        QStringLiteral("1 QuoteMark \""),  QStringLiteral("1 Code ;"),       QStringLiteral("1 Code \r\n"),
        QStringLiteral("2 Code mes "),     QStringLiteral("2 QuoteMark \""), QStringLiteral("2 Message Hi\tthere"),
        QStringLiteral("2 QuoteMark \""),  QStringLiteral("2 Code ; "),      QStringLiteral("2 Comment // greet\r\n"),
        QStringLiteral("3 Code set x,1;"), QStringLiteral("3 Code \r\n"),    QStringLiteral("4 InvalidLine mes \"odd;"),
        QStringLiteral("4 Code \r\n"),
    };
    EXPECT_EQ(got, expected);
    // The summary comes after the pieces of its script.
    const QJsonObject summary = objects.last();
    // Named as the system writes paths, whatever form it was given in.
    EXPECT_EQ(summary.value(QStringLiteral("file")).toString(), QDir::toNativeSeparators(script));
    EXPECT_EQ(summary.value(QStringLiteral("invalidLines")).toInt(), 1);
    EXPECT_TRUE(summary.value(QStringLiteral("hasText")).toBool());
    // False although several pieces have the class Code, so this flag must not be read as "some
    // piece is Code".
    EXPECT_FALSE(summary.value(QStringLiteral("hasCode")).toBool());
    // Control characters are escaped, so every object sits on one line.
    EXPECT_TRUE(r.out.contains("\"Hi\\tthere\""));
}

// One way of choosing the code page. An empty storedCodePage means that no settings file is
// written, and empty options mean that the command line names no page.
struct EncodingCase {
    const char* name;
    VEXLOR_NAMED_ROW(EncodingCase)
    QByteArray bytes;
    QStringList options;
    QString storedCodePage;
    QString expectedMessage;
};

// Takes the folder, write() and run() from Classify and adds the row under test.
class ClassifyEncodings : public Classify, public testing::WithParamInterface<EncodingCase> {};

TEST_P(ClassifyEncodings, DecodesInTheChosenCodePage) {
    const auto& c = GetParam();
    // Must come before the run, which reads the page from this file.
    if (!c.storedCodePage.isEmpty()) {
        write(QStringLiteral("registry.reg"),
              "Windows Registry Editor Version "
              "5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor]\r\n\"CodePage\"=\""
                  + c.storedCodePage.toLatin1() + "\"\r\n");
    }
    const QString script = write(QStringLiteral("s.txt"), c.bytes);
    const BatchRun r = run(QStringList{QStringLiteral("classify")} + c.options + QStringList{script});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    bool found = false;
    // The whole text is compared, not a part of it: the quote marks are pieces of their own, so
    // the message stands alone in its object.
    for (const QJsonObject& o : jsonLines(r))
        found = found || o.value(QStringLiteral("text")).toString() == c.expectedMessage;
    EXPECT_TRUE(found) << r.out.constData();
}

// The bytes are picked so that a wrong page shows. 92 is a curly quote in windows-1252 but a
// control character in ISO-8859-1. E9 is é in ISO-8859-1 but a Cyrillic letter in windows-1251, so
// the last row passes only if the option wins over the stored page. The option is given both as
// two arguments and joined by an equals sign.
INSTANTIATE_TEST_SUITE_P(
    Batch, ClassifyEncodings,
    testing::Values(
        EncodingCase{"Windows1252Option",
                     QByteArray("mes \"Caf\xE9 \x92ok\x92\";\r\n"),
                     {QStringLiteral("--encoding"), QStringLiteral("windows-1252")},
                     {},
                     QStringLiteral("Caf\u00E9 \u2019ok\u2019")},
        EncodingCase{"Cp949Option",
                     QByteArray("mes \"\xC7\xD1\xB1\xDB\";\n"),
                     {QStringLiteral("--encoding=CP949")},
                     {},
                     QStringLiteral("\uD55C\uAE00")},
        EncodingCase{"StoredCodePage",
                     QByteArray("mes \"\xCF\xF0\xE8\xE2\xE5\xF2\";\n"),
                     {},
                     QStringLiteral("windows-1251"),
                     QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442")},
        EncodingCase{"OptionBeatsSetting",
                     QByteArray("mes \"\xE9\";\n"),
                     {QStringLiteral("--encoding"), QStringLiteral("ISO-8859-1")},
                     QStringLiteral("windows-1251"),
                     QStringLiteral("\u00E9")}),
    testing_support::RowName{});

TEST_F(Classify, DamagedSettingsAreToldOnceAndTheirGoodLinesUsed) {
    const QString settings =
        write(QStringLiteral("registry.reg"),
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor\\Lang]\r\n"
              "\"mnuOpen\"=\"A&brir\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Vexlor]\r\n"
              "\"CodePage\"=\"windows-1251\"\r\n");
    const QString script = write(QStringLiteral("s.txt"), "mes \"\xCF\xF0\xE8\xE2\xE5\xF2\";\n");
    // The script is given twice, so a message printed once per script would appear twice and fail
    // the exact comparison below.
    const BatchRun r = run({QStringLiteral("classify"), script, script});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(QString::fromUtf8(r.err),
              QStringLiteral("vexlor-batch: Part of the settings file %1 could not be read (line 4); the rest of it is "
                             "used.\n")
                  .arg(settings));
    bool found = false;
    for (const QJsonObject& o : jsonLines(r))
        found = found
             || o.value(QStringLiteral("text")).toString() == QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442");
    EXPECT_TRUE(found) << r.out.constData();
}

TEST_F(Classify, RefusesWhatItCannotReadAndGoesOn) {
    const QString good = write(QStringLiteral("good.txt"), "mes \"Hi\";\n");
    const QString bad = write(QStringLiteral("bad.txt"), "mes \"a\";\nmes \"b\";\r\nmes \"\xFF\xFE\";\n");
    const QString missing = m_dir.filePath(QStringLiteral("missing.txt"));
    const QString folder = m_dir.path();
    // The good script comes last, so its output proves that the run went on past the three
    // refusals.
    const BatchRun r = run({QStringLiteral("classify"), QStringLiteral("--encoding"), QStringLiteral("UTF-8"), bad,
                            missing, folder, good});
    const auto shown = [](const QString& path) { return QDir::toNativeSeparators(path); };
    // One script that worked does not make up for those that failed.
    EXPECT_EQ(r.exitCode, 1);
    const QString err = QString::fromUtf8(r.err);
    EXPECT_TRUE(err.contains(shown(bad) + QStringLiteral(": line 3 is not valid UTF-8 text"))) << err.toStdString();
    // The pages it would read in are named; nothing is guessed. Which pages those are is the
    // tables' say: ICU's windows-874 has characters for FE and FF, Windows' own has none.
    EXPECT_TRUE(err.contains(QStringLiteral("; it reads cleanly as "))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("windows-1250, windows-1251, windows-1252"))) << err.toStdString();
    EXPECT_TRUE(err.contains(shown(missing))) << err.toStdString();
    EXPECT_TRUE(err.contains(shown(folder) + QStringLiteral(": the script is a folder, not a file")))
        << err.toStdString();
    // Only the good file was classified; nothing of the bad one was printed.
    QStringList files;
    for (const QJsonObject& o : jsonLines(r)) {
        if (o.contains(QStringLiteral("file")))
            files << o.value(QStringLiteral("file")).toString();
    }
    // Files are told by their summaries, so the bad script, the missing one and the folder must
    // not have got one.
    EXPECT_EQ(files, QStringList{shown(good)});
}

TEST_F(Classify, CommandLineUsage) {
    // Mistakes in the command line give 2: no command, a command without a script, an unknown
    // command, and further down an unknown code page and an unknown option. The last two are tried
    // with a script that exists, so the option alone can be at fault.
    EXPECT_EQ(run({}).exitCode, 2);
    EXPECT_EQ(run({QStringLiteral("classify")}).exitCode, 2);
    EXPECT_EQ(run({QStringLiteral("frobnicate"), QStringLiteral("x")}).exitCode, 2);
    const QString script = write(QStringLiteral("s.txt"), "mes \"Hi\";\n");
    EXPECT_EQ(run({QStringLiteral("classify"), QStringLiteral("--encoding"), QStringLiteral("no-such-page"), script})
                  .exitCode,
              2);
    EXPECT_EQ(run({QStringLiteral("classify"), QStringLiteral("--bogus"), script}).exitCode, 2);

    // Help that was asked for is a success and goes to standard output.
    const BatchRun help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("classify"));
    const BatchRun commandHelp = run({QStringLiteral("classify"), QStringLiteral("--help")});
    EXPECT_EQ(commandHelp.exitCode, 0);
    EXPECT_TRUE(commandHelp.out.contains("--encoding"));
    // The po commands are told by po --help, and each one's usage names them as typed.
    const BatchRun poHelp = run({QStringLiteral("po"), QStringLiteral("--help")});
    EXPECT_EQ(poHelp.exitCode, 0);
    EXPECT_TRUE(poHelp.out.contains("export SCRIPT...") && poHelp.out.contains("import SCRIPT..."))
        << poHelp.out.toStdString();
    // po alone names no command to run, so it is a usage error, unlike po --help.
    EXPECT_EQ(run({QStringLiteral("po")}).exitCode, 2);
    for (const QString& command : {QStringLiteral("export"), QStringLiteral("import")}) {
        const BatchRun help = run({QStringLiteral("po"), command, QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0);
        // The usage must show po and the command together, not the command's name alone.
        EXPECT_TRUE(help.out.contains("[options] po " + command.toUtf8() + " SCRIPT")) << help.out.toStdString();
    }
    const BatchRun version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    // The two literals are joined at compile time, which needs VEXLOR_VERSION to be a string
    // literal. Only the start is compared, so more may follow the version.
    EXPECT_TRUE(version.out.startsWith("vexlor-batch " VEXLOR_VERSION));
}

} // namespace
