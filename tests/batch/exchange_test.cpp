/*
 * Runs the vexlor-batch program on small scripts in a temporary folder and checks the bytes of the
 * files it leaves, its exit code and its messages. Export takes the messages out of a script into
 * numbered GLS records, and import puts such records back in the same order. A typical test
 * therefore writes a script and a GLS file, runs one command and reads the script again. Exchange
 * holds the folder and the helpers, and the classes derived from it add tables of cases. Several
 * tests run a second command on what the first one left behind, so the order of their steps
 * matters.
 */
#include "batchrun.h"
#include "files.h"
#include "lineends.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace vexlor;
using testing_support::BatchRun;

namespace {

// GoogleTest builds a new fixture for each test and each row of a table, so files and the registry
// file are shared by the runs within one test and by nothing else.
class Exchange : public testing::Test {
protected:
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The name may hold folders, as "npc.v2/script" does. The tests do not create those first, so
    // they rely on writeFile to do it.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString file = path(name);
        testing_support::writeFile(file, bytes);
        return file;
    }

    QByteArray read(const QString& name) const { return testing_support::readFile(path(name)); }

    BatchRun run(const QStringList& arguments) {
        return testing_support::runBatch(arguments, path(QStringLiteral("registry.reg")));
    }
};

// The code page is named on the command line so that the expected bytes do not rest on a default.
// The byte E9 alone is a letter in windows-1252 but is not valid UTF-8.
const QString kUtf8 = QStringLiteral("--encoding=UTF-8");
const QString kLatin = QStringLiteral("--encoding=windows-1252");

// The title "[Guard]" gets no record and does not use up a number: the records of guard.txt are
// the coloured message and the two menu choices, 1 to 3. The GLS ends its lines with CR LF
// although the script has bare line feeds.
TEST_F(Exchange, ExportWritesTheGlsBesideEachScriptInItsCodePage) {
    write(QStringLiteral("guard.txt"), "mes \"[Guard]\";\nmes \"^FF0000Caf\xE9\";\nmenu \"Yes\",L,\"No\",-;\n");
    // No extension, in a folder whose name has a dot: ".gls" must be added to the file name, and
    // the dot of "npc.v2" must not be taken for the start of an extension.
    write(QStringLiteral("npc.v2/script"), "mes \"Hi\";");
    const BatchRun r = run(
        {QStringLiteral("export"), kLatin, path(QStringLiteral("guard.txt")), path(QStringLiteral("npc.v2/script"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(read(QStringLiteral("guard.gls")), QByteArray("1:Caf\xE9\r\n2:Yes\r\n3:No\r\n"));
    EXPECT_EQ(read(QStringLiteral("npc.v2/script.gls")), QByteArray("1:Hi\r\n"));
    EXPECT_TRUE(r.out.contains("guard.gls: 3 records\n")) << r.out.constData();
    // Three records from guard.txt and one from the other script.
    EXPECT_TRUE(r.out.endsWith("files: 2, records: 4, failures: 0\n")) << r.out.constData();

    // -o names the file; a script without messages gives an empty one.
    write(QStringLiteral("code.txt"), "set x$, \"code\";\n");
    const BatchRun o = run({QStringLiteral("export"), kLatin, QStringLiteral("-o"), path(QStringLiteral("out/x.gls")),
                            path(QStringLiteral("code.txt"))});
    EXPECT_EQ(o.exitCode, 1) << "the folder of -o does not exist";
    // The same command is run again with only the folder added, so the missing folder is what made
    // the first run fail.
    QDir().mkpath(path(QStringLiteral("out")));
    ASSERT_EQ(run({QStringLiteral("export"), kLatin, QStringLiteral("-o"), path(QStringLiteral("out/x.gls")),
                   path(QStringLiteral("code.txt"))})
                  .exitCode,
              0);
    EXPECT_EQ(read(QStringLiteral("out/x.gls")), QByteArray());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("code.gls"))));
    // ... which merges back.
    const BatchRun back = run({QStringLiteral("import"), kLatin, QStringLiteral("--gls"),
                               path(QStringLiteral("out/x.gls")), path(QStringLiteral("code.txt"))});
    // An empty GLS is accepted here because the script has no message that needs a record. With
    // messages in the script it is refused, as the EmptyGls case shows.
    EXPECT_EQ(back.exitCode, 0) << back.err.constData();
    EXPECT_EQ(read(QStringLiteral("code.txt")), QByteArray("set x$, \"code\";\n"));
}

TEST_F(Exchange, ImportMergesTheGls) {
    // Export then import of the unchanged file: the same script, line ends and byte-order mark
    // included, without the colour codes of the exported messages.
    write(QStringLiteral("a.txt"), "\xEF\xBB\xBFmes \"^FF0000Hi\"; // x\nmes \"[T]\";\n");
    ASSERT_EQ(run({QStringLiteral("export"), kUtf8, path(QStringLiteral("a.txt"))}).exitCode, 0);
    const BatchRun back = run({QStringLiteral("import"), kUtf8, path(QStringLiteral("a.txt"))});
    ASSERT_EQ(back.exitCode, 0) << back.err.constData();
    EXPECT_EQ(read(QStringLiteral("a.txt")), QByteArray("\xEF\xBB\xBFmes \"Hi\"; // x\nmes \"[T]\";\n"));

    // A translation saved with bare line feeds, named with --gls.
    write(QStringLiteral("es.gls"), "1:\xC2\xA1Hola!\n");
    const BatchRun es = run({QStringLiteral("import"), kUtf8, QStringLiteral("--gls"), path(QStringLiteral("es.gls")),
                             path(QStringLiteral("a.txt"))});
    ASSERT_EQ(es.exitCode, 0) << es.err.constData();
    EXPECT_EQ(read(QStringLiteral("a.txt")), QByteArray("\xEF\xBB\xBFmes \"\xC2\xA1Hola!\"; // x\nmes \"[T]\";\n"));
    EXPECT_TRUE(es.out.contains("a.txt: 1 record\n")) << es.out.constData();
}

TEST_F(Exchange, ImportKeepsTheBytesOfWhatItDidNotReplace) {
    // Big5 A2 A4 and Shift_JIS 87 90 decode to characters that encode to other bytes.
    write(QStringLiteral("big5.txt"), "// \xA2\xA4\nmes \"a\",\"\xA2\xA4\";\n");
    // A4 40 is one Big5 character whose second byte is "@" in ASCII. Both messages are replaced,
    // so A2 A4 can stay only in the comment on the first line, and encoding the whole script anew
    // would change it there.
    write(QStringLiteral("big5.gls"), "1:\xA4\x40\n2:b\n");
    const BatchRun big5 =
        run({QStringLiteral("import"), QStringLiteral("--encoding=Big5"), path(QStringLiteral("big5.txt"))});
    ASSERT_EQ(big5.exitCode, 0) << big5.err.constData();
    EXPECT_EQ(read(QStringLiteral("big5.txt")), QByteArray("// \xA2\xA4\nmes \"\xA4\x40\",\"b\";\n"));

    // The same two bytes stand in a message, in a comment and in a title. Only the message passes
    // through the GLS; the other two must be carried over untouched.
    write(QStringLiteral("sjis.txt"), "mes \"\x87\x90\"; // \x87\x90\nmes \"[\x87\x90]\";\n");
    ASSERT_EQ(run({QStringLiteral("export"), QStringLiteral("--encoding=Shift_JIS"), path(QStringLiteral("sjis.txt"))})
                  .exitCode,
              0);
    ASSERT_EQ(run({QStringLiteral("import"), QStringLiteral("--encoding=Shift_JIS"), path(QStringLiteral("sjis.txt"))})
                  .exitCode,
              0);
    // The record came back as it went out, so even its literal keeps the bytes read.
    EXPECT_EQ(read(QStringLiteral("sjis.txt")), QByteArray("mes \"\x87\x90\"; // \x87\x90\nmes \"[\x87\x90]\";\n"));
}

TEST_F(Exchange, ImportReadsAGlsWithAByteOrderMarkInItsOwnEncoding) {
    write(QStringLiteral("a.txt"), "mes \"x\";\r\n");
    // Builds UTF-16, low byte first, by putting a zero after each byte. That works because these
    // windows-1252 bytes have the same numbers as their Unicode characters: "C" becomes 43 00 and
    // E9 becomes E9 00. The run is still given windows-1252, so the mark must win for the GLS
    // while the script is written in its own code page.
    QByteArray utf16("\xFF\xFE");
    for (const char c : QByteArray("1:Caf\xE9\r\n"))
        utf16.append(c).append('\0');
    write(QStringLiteral("a.gls"), utf16);
    const BatchRun r = run({QStringLiteral("import"), kLatin, path(QStringLiteral("a.txt"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(read(QStringLiteral("a.txt")), QByteArray("mes \"Caf\xE9\";\r\n"));

    // Cut short in the middle of a character: refused, not merged without its last byte.
    write(QStringLiteral("a.gls"), utf16 + "2");
    const BatchRun cut = run({QStringLiteral("import"), kLatin, path(QStringLiteral("a.txt"))});
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_TRUE(cut.err.contains("GLS line 2 ends in half a character")) << cut.err.constData();
    EXPECT_EQ(read(QStringLiteral("a.txt")), QByteArray("mes \"Caf\xE9\";\r\n"));
}

TEST_F(Exchange, FailedWritesNameTheFileAndKeepIt) {
    QByteArray script;
    // A hundred records of 39 characters each come to more than 4000 bytes, well over the limit of
    // 1000 set below.
    for (int i = 0; i < 100; ++i)
        script += "mes \"A message long enough to pass the limit\";\n";
    write(QStringLiteral("a.txt"), script);
    write(QStringLiteral("a.gls"), "old");
    // A size limit, as a quota or a FAT32 stick sets one: the write fails, nothing is cut short.
    QProcess limited;
    // prlimit has to start the program, so run() cannot be used and the registry file is named
    // through the environment here.
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VEXLOR_REGISTRY"), path(QStringLiteral("registry.reg")));
    limited.setProcessEnvironment(env);
    limited.start(QStringLiteral("prlimit"), {QStringLiteral("--fsize=1000"), QStringLiteral(VEXLOR_BATCH_EXE),
                                              QStringLiteral("export"), kLatin, path(QStringLiteral("a.txt"))});
    ASSERT_TRUE(limited.waitForFinished(60000));
    // Passing a file size limit raises SIGXFSZ, which by default ends the process. A normal exit
    // shows that the program got an error from the write and could report it.
    EXPECT_EQ(limited.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(limited.exitCode(), 1);
    const QString name = QDir::toNativeSeparators(path(QStringLiteral("a.gls")));
    EXPECT_TRUE(
        QString::fromUtf8(limited.readAllStandardError())
            .contains(
                QStringLiteral("vexlor-batch: %1 cannot be saved: it would be larger than this disk or folder allows.")
                    .arg(name)));
    // The old GLS is whole, so a failed export must not have emptied or shortened it before the
    // new one was complete.
    EXPECT_EQ(read(QStringLiteral("a.gls")), QByteArray("old"));

    // A read-only script is not replaced by the import.
    write(QStringLiteral("a.gls"), "1:x\n");
    // One record for a hundred messages would be a reason to refuse as well, but the error looked
    // for below is the one about the read-only script.
    QFile::setPermissions(path(QStringLiteral("a.txt")), QFile::ReadOwner | QFile::ReadGroup);
    const BatchRun r = run({QStringLiteral("import"), kLatin, path(QStringLiteral("a.txt"))});
    QFile::setPermissions(path(QStringLiteral("a.txt")), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("vexlor-batch: %1 is read-only.")
                                   .arg(QDir::toNativeSeparators(path(QStringLiteral("a.txt"))))
                                   .toUtf8()))
        << r.err.constData();
    EXPECT_EQ(read(QStringLiteral("a.txt")), script);
}

// The second record ends with the file and still counts, because the script needs exactly two. A
// last record like this is refused only when more are needed, as in the RecordAfterTheLastNeeded
// case.
TEST_F(Exchange, ImportTakesALastRecordWithoutALineBreak) {
    write(QStringLiteral("a.txt"), "mes \"x\";\nmes \"y\";\n");
    write(QStringLiteral("a.gls"), "1:A\r\n2:B");
    const BatchRun r = run({QStringLiteral("import"), kLatin, path(QStringLiteral("a.txt"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(read(QStringLiteral("a.txt")), QByteArray("mes \"A\";\nmes \"B\";\n"));
}

class ExchangeLineEnds : public Exchange, public testing::WithParamInterface<testing_support::LineEndCase> {};

// Both imports keep every line's own end.
TEST_P(ExchangeLineEnds, StayAsTheyWere) {
    const std::string& script = GetParam().bytes;
    // "Bee" and "Sea" are longer than the texts they replace, so everything after them moves and a
    // line end put back at its old position would show.
    const std::string expected = testing_support::withMessages(script, {{"a", "A"}, {"b", "Bee"}, {"c", "Sea"}});
    write(QStringLiteral("s.txt"), QByteArray::fromStdString(script));
    write(QStringLiteral("s.gls"), "1:A\r\n2:Bee\r\n3:Sea\r\n");
    const BatchRun gls = run({QStringLiteral("import"), kLatin, path(QStringLiteral("s.txt"))});
    ASSERT_EQ(gls.exitCode, 0) << gls.err.constData();
    EXPECT_EQ(read(QStringLiteral("s.txt")).toStdString(), expected);

    // The script is written anew because the first import has already translated it, and the PO
    // entries look for the old texts "a", "b" and "c".
    write(QStringLiteral("s.txt"), QByteArray::fromStdString(script));
    // The context of these entries is the file name of the script, not the name of an NPC.
    write(QStringLiteral("s.po"),
          "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
          "msgctxt \"s.txt\"\nmsgid \"a\"\nmsgstr \"A\"\n\n"
          "msgctxt \"s.txt\"\nmsgid \"b\"\nmsgstr \"Bee\"\n\n"
          "msgctxt \"s.txt\"\nmsgid \"c\"\nmsgstr \"Sea\"\n");
    const BatchRun po = run({QStringLiteral("po"), QStringLiteral("import"), kLatin, QStringLiteral("--po"),
                             path(QStringLiteral("s.po")), path(QStringLiteral("s.txt"))});
    ASSERT_EQ(po.exitCode, 0) << po.err.constData();
    EXPECT_EQ(read(QStringLiteral("s.txt")).toStdString(), expected);
}

INSTANTIATE_TEST_SUITE_P(Styles, ExchangeLineEnds, testing::ValuesIn(testing_support::lineEndCases()),
                         testing_support::RowName{});

struct RefusalCase {
    const char* name;
    VEXLOR_NAMED_ROW(RefusalCase)
    QByteArray gls; // absent when null
    // A part of the error output. Where the message goes on to name the script, the text stops
    // before its path, which changes with the temporary folder.
    QString expected;
    // The code page for both the script and a GLS without a byte-order mark. Rows that leave it
    // out get windows-1252.
    QString encoding = QStringLiteral("--encoding=windows-1252");
};

class ExchangeRefusals : public Exchange, public testing::WithParamInterface<RefusalCase> {};

TEST_P(ExchangeRefusals, LeaveTheScriptAsItWas) {
    const QByteArray script("menu \"x\",L,\"y\",-,\"z\",-;\nmes \"^FF0000w\";\n");
    write(QStringLiteral("s.txt"), script);
    // Null and empty differ here: {} writes no file, so the GLS is missing, while QByteArray("")
    // writes a file of no bytes.
    if (!GetParam().gls.isNull())
        write(QStringLiteral("s.gls"), GetParam().gls);
    const BatchRun r = run({QStringLiteral("import"), GetParam().encoding, path(QStringLiteral("s.txt"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(GetParam().expected)) << r.err.constData();
    EXPECT_EQ(read(QStringLiteral("s.txt")), script);
    EXPECT_TRUE(r.out.endsWith("files: 1, records: 0, failures: 1\n")) << r.out.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Batch, ExchangeRefusals,
    testing::Values(
        RefusalCase{"MissingGls", {}, QStringLiteral("s.gls: the GLS file was not found")},
        RefusalCase{"EmptyGls", QByteArray(""), QStringLiteral("s.gls: the GLS file is empty, but line 1 of")},
        RefusalCase{"BlankRecordLine", "1:a\r\n\r\n3:c\r\n4:d\r\n",
                    QStringLiteral("s.gls: Error: Correlative number not found in line 2")},
        RefusalCase{"RemainderAfterTheLastBreak", "1:a\r\n2:b\r\n",
                    QStringLiteral("s.gls: Error: Correlative number not found in line 3")},
        RefusalCase{"RecordAfterTheLastNeeded", "1:a\r\n2:b",
                    QStringLiteral("s.gls: line 2 is the last record, but line 1 of")},
        RefusalCase{"CharacterOutsideTheCodePage",
                    "\xEF\xBB\xBF"
                    "1:a\r\n2:\xD0\x9F\r\n3:c\r\n4:d\r\n",
                    QStringLiteral("s.gls: line 2: the character \"\u041F\" (U+041F) cannot be written in "
                                   "windows-1252")},
        RefusalCase{"BytesNotInTheCodePage", "1:a\r\n2:\xFF\r\n",
                    QStringLiteral("s.gls: line 2 is not valid UTF-8 text"), kUtf8}),
    testing_support::RowName{});

TEST_F(Exchange, ImportTurnsQuotesIntoApostrophesAndWarnsOfACutLine) {
    write(QStringLiteral("s.txt"), "mes \"x\";\nmes \"y\";\n");
    write(QStringLiteral("s.gls"), "1:Halt! Who \"goes\" there?\r\n2:see http://x\r\n");
    const BatchRun r = run({QStringLiteral("import"), kUtf8, path(QStringLiteral("s.txt"))});
    // A warning does not make the run fail: both records are merged and the exit code stays 0.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(read(QStringLiteral("s.txt")), QByteArray("mes \"Halt! Who 'goes' there?\";\nmes \"see http://x\";\n"));
    EXPECT_TRUE(r.out.contains("s.txt: 2 records, 2 quotes turned into apostrophes\n")) << r.out.constData();
    // The grammar cuts a line at "//" even between quotes.
    EXPECT_TRUE(r.err.contains("s.txt: warning: line 2 now has an odd number of quotes before a \"//\" of a record"))
        << r.err.constData();
}

// A record that would change whether its literal ends in an escaping backslash is refused by its
// GLS line; the other scripts are still merged.
TEST_F(Exchange, ImportRefusesARecordThatChangesTheTrailingBackslash) {
    // A quote after a backslash still ends a literal here, so the second line holds two messages:
    // "It's called" with its trailing backslash, and "!!". The title has no record. Record 1 of
    // the GLS drops that backslash and is refused; record 2 alone would have been fine.
    const QByteArray treasure = "mes \"[Pierrot]\";\nmes \"It's called \\\"Find the Treasure Map\\\"!!\";\n";
    write(QStringLiteral("a.txt"), treasure);
    write(QStringLiteral("a.gls"), "1:Se llama el Mapa\r\n2:!!\r\n");
    write(QStringLiteral("b.txt"), "mes \"x\";\n");
    write(QStringLiteral("b.gls"), "1:y\r\n");
    const BatchRun r =
        run({QStringLiteral("import"), kUtf8, path(QStringLiteral("a.txt")), path(QStringLiteral("b.txt"))});
    // One refused script is enough for exit code 1, even though b.txt is merged and its record
    // counted.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(read(QStringLiteral("a.txt")), treasure);
    EXPECT_TRUE(r.err.contains("a.gls: line 1, the record for line 2 of ")) << r.err.constData();
    EXPECT_TRUE(r.err.contains("a.txt: This text must end as the old one did: with a single backslash if it had one"))
        << r.err.constData();
    EXPECT_EQ(read(QStringLiteral("b.txt")), QByteArray("mes \"y\";\n"));
    EXPECT_TRUE(r.out.endsWith("files: 2, records: 1, failures: 1\n")) << r.out.constData();
}

TEST_F(Exchange, TreeWithOneBrokenGls) {
    // Enough scripts that the jobs finish out of order.
    QStringList names;
    // Every third script goes to a/b and the others to c, so s00 is in a/b, and s01, s02 and s07
    // are in c. The two-digit numbers make the order of the names the order of the numbers.
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("tree/%1/s%2.txt")
                                 .arg(i % 3 == 0 ? QStringLiteral("a/b") : QStringLiteral("c"))
                                 .arg(i, 2, 10, QLatin1Char('0'));
        QByteArray body;
        // From 200 lines in the first script to 1643 in the last, so the jobs take unequal time.
        for (int line = 0; line < 200 + 37 * i; ++line)
            body += "mes \"^FF0000Line " + QByteArray::number(line) + "\";\n";
        write(name, body);
        names << name;
    }
    // A walk through a folder must pass over this file, which keeps the count at 40. The extension
    // matters only there: a .dat file named on the command line is taken as a script.
    write(QStringLiteral("tree/notes.dat"), "mes \"not a script\";\n");
    const QString tree = path(QStringLiteral("tree"));

    // With one job the scripts are done one after another, and this output is the model for the
    // run with the default number of jobs. The second run exports over the GLS files of the first.
    const BatchRun one = run({QStringLiteral("export"), kUtf8, QStringLiteral("--recursive"), QStringLiteral("--jobs"),
                              QStringLiteral("1"), tree});
    const BatchRun all = run({QStringLiteral("export"), kUtf8, QStringLiteral("-r"), tree});
    ASSERT_EQ(all.exitCode, 0) << all.err.constData();
    EXPECT_EQ(all.out, one.out);
    EXPECT_TRUE(all.out.contains("files: 40, records: ")) << all.out.constData();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("tree/notes.gls"))));
    // Sorted paths: a/b before c. Each is written whole as the system writes paths, the part
    // found below the folder too.
    const auto below = [&](const char* name) {
        return QDir::toNativeSeparators(tree + QLatin1Char('/') + QLatin1String(name)).toUtf8();
    };
    EXPECT_TRUE(all.out.contains(below("a/b/s00.txt") + " -> " + below("a/b/s00.gls"))) << all.out.constData();
    EXPECT_LT(all.out.indexOf(below("a/b/s00.txt")), all.out.indexOf(below("c/s01.txt")));
    EXPECT_LT(all.out.indexOf(below("c/s01.txt")), all.out.indexOf(below("c/s02.txt")));

    // s07 is in c because 7 is not a multiple of 3. Its exported GLS is replaced by one whose
    // third line has no number, while the other 39 scripts keep theirs.
    const QString broken = QStringLiteral("tree/c/s07.gls");
    write(broken, "1:a\r\n2:b\r\nthree\r\n");
    const QByteArray untouched = read(QStringLiteral("tree/c/s07.txt"));
    const BatchRun merged = run({QStringLiteral("import"), kUtf8, QStringLiteral("--recursive"), tree});
    EXPECT_EQ(merged.exitCode, 1);
    EXPECT_TRUE(merged.err.contains("s07.gls: Error: Correlative number not found in line 3"))
        << merged.err.constData();
    EXPECT_TRUE(merged.out.contains("failures: 1\n")) << merged.out.constData();
    EXPECT_EQ(read(QStringLiteral("tree/c/s07.txt")), untouched);
    for (const QString& name : names) {
        if (name.endsWith(QLatin1String("s07.txt")))
            continue;
        const QByteArray text = read(name);
        // The export dropped the colour codes, so a first line without ^FF0000 shows that the
        // script was really merged and not just left alone.
        EXPECT_TRUE(text.startsWith("mes \"Line 0\";\nmes \"Line 1\";\n")) << name.toStdString();
    }
}

struct UsageCase {
    const char* name;
    VEXLOR_NAMED_ROW(UsageCase)
    QStringList arguments;
    // 2 when the arguments themselves cannot be used, 1 when they are understood but a script or
    // its GLS file is refused.
    int exitCode;
    QString expected;
};

class ExchangeUsage : public Exchange, public testing::WithParamInterface<UsageCase> {};

TEST_P(ExchangeUsage, IsRefused) {
    write(QStringLiteral("a.txt"), "mes \"a\";\n");
    write(QStringLiteral("b.txt"), "mes \"b\";\n");
    write(QStringLiteral("b.dat"), "mes \"b\";\n");
    write(QStringLiteral("x.gls"), "mes \"x\";\n");
    write(QStringLiteral("d/c.txt"), "mes \"c\";\n");
    // Options and the two command names go through as they are, and every other word becomes a
    // path in the temporary folder. An option's number must therefore be joined to it, as in
    // --jobs=0, since a separate "0" would turn into a path.
    QStringList arguments;
    for (const QString& a : GetParam().arguments)
        arguments << (a.startsWith(QLatin1Char('-')) || a == QLatin1String("export") || a == QLatin1String("import")
                          ? a
                          : path(a));
    // x.gls holds a script, and its own GLS name is again x.gls. The bytes are compared after the
    // run to show that neither command wrote over it.
    const QByteArray before = read(QStringLiteral("x.gls"));
    const BatchRun r = run(arguments);
    EXPECT_EQ(r.exitCode, GetParam().exitCode);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(GetParam().expected)) << r.err.constData();
    EXPECT_EQ(read(QStringLiteral("x.gls")), before);
}

// GlsForAFolder is refused although d holds a single script: --gls does not go with a folder,
// whatever is in it. In TwoScriptsOneGls both scripts lead to b.gls, and the error names the
// second of them, b.dat.
INSTANTIATE_TEST_SUITE_P(
    Batch, ExchangeUsage,
    testing::Values(
        UsageCase{"NoScript", {QStringLiteral("export")}, 2, QStringLiteral("at least one script")},
        UsageCase{"OutputForTwoScripts",
                  {QStringLiteral("export"), QStringLiteral("-o"), QStringLiteral("o.gls"), QStringLiteral("a.txt"),
                   QStringLiteral("b.txt")},
                  2,
                  QStringLiteral("-o names the GLS file of one script")},
        UsageCase{"GlsForAFolder",
                  {QStringLiteral("import"), QStringLiteral("-r"), QStringLiteral("--gls"), QStringLiteral("o.gls"),
                   QStringLiteral("d")},
                  2,
                  QStringLiteral("--gls names the GLS file of one script")},
        UsageCase{"ZeroJobs",
                  {QStringLiteral("export"), QStringLiteral("--jobs=0"), QStringLiteral("a.txt")},
                  2,
                  QStringLiteral("--jobs needs a positive whole number")},
        UsageCase{"FolderWithoutRecursive",
                  {QStringLiteral("export"), QStringLiteral("d"), QStringLiteral("a.txt")},
                  1,
                  QStringLiteral("it is a folder; --recursive")},
        UsageCase{"GlsWouldBeTheScript",
                  {QStringLiteral("export"), QStringLiteral("x.gls")},
                  1,
                  QStringLiteral("x.gls: its GLS file would be the script itself")},
        UsageCase{"ImportIntoItsOwnGls",
                  {QStringLiteral("import"), QStringLiteral("x.gls")},
                  1,
                  QStringLiteral("x.gls: its GLS file would be the script itself")},
        UsageCase{"TwoScriptsOneGls",
                  {QStringLiteral("export"), QStringLiteral("b.txt"), QStringLiteral("b.dat")},
                  1,
                  QStringLiteral("b.dat: its GLS file")}),
    testing_support::RowName{});

} // namespace
