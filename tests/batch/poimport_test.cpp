/*
 * Runs `po import` of the batch tool on scripts in a temporary folder and compares exit code,
 * output and the bytes left on disk. PoFiles holds that folder and the helpers; the parameterised
 * fixtures derive from it and take one table row per test. Small hand-written PO files cover
 * counts, refusals and left-out translations, while the longer tests build their PO files by
 * chaining export, msgen, msgfilter and msgmerge before importing. Each step there reads the file
 * the step before it wrote, so their order is fixed. An import rewrites the script in place, so a
 * test that imports twice into one script writes it again in between if it needs the earlier texts
 * back.
 */
#include "batchrun.h"
#include "files.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <set>

using namespace vexlor;
using testing_support::BatchRun;
using testing_support::expectMsgfmtAccepts;
using testing_support::readFile;
using testing_support::runGettextTool;
using testing_support::writeFile;

namespace {

// Given to export and import alike, since the scripts here are bytes of a single-byte code page
// while the PO files are mostly UTF-8. A letter such as é is \xe9 in a script and \xc3\xa9 in a PO
// file.
const QString kLatin = QStringLiteral("--encoding=windows-1252");

// GoogleTest builds a fresh fixture for each test, so no script, PO file or registry file is
// carried from one test to the next.
class PoFiles : public testing::Test {
protected:
    // QTemporaryDir deletes the folder with the fixture, so what a test wrote is gone once it
    // ends.
    QTemporaryDir m_dir;

    // Gives the full path, which the helpers that read or write from the test process need.
    // Arguments to run() use the bare name instead, because the tool works inside the folder.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Replaces what the file held, which is how tests put a script back between two imports. Names
    // may include a folder, such as v1/merchant.txt; the tests do not create it first and rely on
    // writeFile for that.
    QString write(const QString& name, const QByteArray& bytes) {
        writeFile(path(name), bytes);
        return path(name);
    }
    // Returns raw bytes, so comparisons also catch a changed line end or a letter written in the
    // wrong encoding.
    QByteArray read(const QString& name) const { return readFile(path(name)); }
    // Runs in the folder, so that names stay as given in the output.
    BatchRun run(QStringList arguments) {
        // The list is taken by value, so putting the command group in front leaves the caller's
        // list alone. Callers start with the subcommand, "import" or "export".
        arguments.prepend(QStringLiteral("po"));
        return testing_support::runBatch(arguments, path(QStringLiteral("registry.reg")), m_dir.path());
    }
    // Builds `po import --encoding=windows-1252 --po PO options scripts`. A test that needs
    // another encoding, or no --po at all, has to call run() itself.
    BatchRun import(const QString& po, const QStringList& scripts, const QStringList& options = {}) {
        return run(QStringList{QStringLiteral("import"), kLatin, QStringLiteral("--po"), po} + options + scripts);
    }
};

// LF and CR LF and a lone CR, no break at the end, and a windows-1252 letter.
const QByteArray kFerry =
    "// Ferry\n"
    "p,1,1,1\tscript\tFerryman\t1,{\r\n"
    "\tmes \"[Ferryman]\";\n"
    "\tmes \"Cross the river?\";\r\n"
    "\tmenu \"Yes\",L_Go,\"No\",-;\n"
    "\tmes \"Caf\xe9 at the pier.\";\r"
    "\tclose;\n"
    "}";

const QByteArray kHeader = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

// One entry for each outcome: a translation, a fuzzy one, an empty one, one whose text is not in
// the script, and an obsolete one. The literal is split after \xbf because a C++ hex escape runs
// on over every hex digit, and the C of "Cruzar" is one.
const QByteArray kFerryPo =
    kHeader
    + "msgctxt \"Ferryman\"\nmsgid \"Cross the river?\"\nmsgstr \"\xc2\xbf"
      "Cruzar el \\\"r\xc3\xado\\\"?\"\n\n"
      "#, fuzzy\nmsgctxt \"Ferryman\"\nmsgid \"Yes\"\nmsgstr \"S\xc3\xad\"\n\n"
      "msgctxt \"Ferryman\"\nmsgid \"No\"\nmsgstr \"\"\n\n"
      "msgctxt \"Ferryman\"\nmsgid \"Gone\"\nmsgstr \"Ido\"\n\n"
      "#~ msgctxt \"Ferryman\"\n#~ msgid \"Old\"\n#~ msgstr \"Viejo\"\n";

// One row of the import table: the options vary, while script and PO file are the same for each
// row.
struct ImportCase {
    const char* name;
    VEXLOR_NAMED_ROW(ImportCase)
    QStringList options;
    // The whole script after the import in windows-1252 bytes, including its mixed line ends. The
    // quotes around "río" become apostrophes, since a double quote would end the script's string.
    QByteArray expected;
    // The counts that follow the file names. The script has five texts, so the first three numbers
    // add up to five: 1 + 3 + 1 without --fuzzy, 2 + 3 + 0 with it. "Gone" is the one not in the
    // script, and the obsolete "Old" is not counted.
    const char* report;
};

// Joins the folder helpers with a table row, which the test body reads through GetParam().
class PoImport : public PoFiles, public testing::WithParamInterface<ImportCase> {};

// Untranslated, fuzzy and unmatched entries are reported but are no failure, so the exit code is 0
// and the error output stays empty.
TEST_P(PoImport, PutsTheTranslationsInPlaceAndNothingElse) {
    write(QStringLiteral("ferry.txt"), kFerry);
    write(QStringLiteral("es.po"), kFerryPo);
    const BatchRun r = import(QStringLiteral("es.po"), {QStringLiteral("ferry.txt")}, GetParam().options);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.err, QByteArray());
    EXPECT_EQ(read(QStringLiteral("ferry.txt")), GetParam().expected);
    // The added line break pins the end of the report, so an extra count after "not in this
    // script" would fail the test.
    EXPECT_TRUE(r.out.startsWith(QByteArray("es.po -> ferry.txt: ") + GetParam().report + "\n")) << r.out.constData();
}

// The two rows differ in one place of the script: the menu option "Yes" stays without --fuzzy and
// becomes "S\xed" with it.
INSTANTIATE_TEST_SUITE_P(
    Batch, PoImport,
    testing::Values(ImportCase{"FuzzySkipped",
                               {},
                               "// Ferry\np,1,1,1\tscript\tFerryman\t1,{\r\n\tmes \"[Ferryman]\";\n"
                               "\tmes \"\xbf"
                               "Cruzar el 'r\xedo'?\";\r\n\tmenu \"Yes\",L_Go,\"No\",-;\n"
                               "\tmes \"Caf\xe9 at the pier.\";\r\tclose;\n}",
                               "1 translated, 3 left untranslated, 1 fuzzy skipped, 1 not in this script"},
                    ImportCase{"FuzzyTaken",
                               {QStringLiteral("--fuzzy")},
                               "// Ferry\np,1,1,1\tscript\tFerryman\t1,{\r\n\tmes \"[Ferryman]\";\n"
                               "\tmes \"\xbf"
                               "Cruzar el 'r\xedo'?\";\r\n\tmenu \"S\xed\",L_Go,\"No\",-;\n"
                               "\tmes \"Caf\xe9 at the pier.\";\r\tclose;\n}",
                               "2 translated, 3 left untranslated, 0 fuzzy skipped, 1 not in this script"}),
    testing_support::RowName{});

// One row of the refusal table: a complete PO file and the start of the message it must bring.
struct RefusalCase {
    const char* name;
    VEXLOR_NAMED_ROW(RefusalCase)
    QByteArray po;
    // The text after "vexlor-batch: t.po: ". Whether it starts with "line " also decides what the
    // test checks about other.txt, so a new row's wording matters beyond the message itself.
    const char* says;
};

class PoImportRefusal : public PoFiles, public testing::WithParamInterface<RefusalCase> {};

// The script that cannot take its translations is left byte for byte; another one still takes its
// own. A PO file refused as a whole (a message with no line) touches no script at all.
TEST_P(PoImportRefusal, NamesThePoFileAndLineAndLeavesTheScript) {
    // ferry.txt holds all the texts the rows aim at, while other.txt has just "No". A bad entry
    // for "Yes" or "Cross the river?" therefore concerns ferry.txt alone.
    write(QStringLiteral("ferry.txt"), kFerry);
    write(QStringLiteral("other.txt"), "-\tscript\tFerryman\t1,{ mes \"No\"; }\n");
    write(QStringLiteral("t.po"), GetParam().po);
    const BatchRun r = import(QStringLiteral("t.po"), {QStringLiteral("ferry.txt"), QStringLiteral("other.txt")});
    // One refused script is enough for exit code 1, even if the other was translated.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QByteArray("vexlor-batch: t.po: ") + GetParam().says)) << r.err.constData();
    // Several rows put a good translation of "No" before the bad entry. Finding the script
    // unchanged shows that the good one was not written either.
    EXPECT_EQ(read(QStringLiteral("ferry.txt")), kFerry);
    // A message without a line number refuses the whole PO file, so other.txt must be untouched
    // too. With "line ", other.txt may have been translated, as in LineBreak where "No" becomes
    // "Non"; OneScriptRefusedTheOthersTranslated checks that outcome.
    if (!QByteArray(GetParam().says).startsWith("line ")) {
        EXPECT_EQ(read(QStringLiteral("other.txt")), QByteArray("-\tscript\tFerryman\t1,{ mes \"No\"; }\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Batch, PoImportRefusal,
    testing::Values(
        RefusalCase{"LineBreak",
                    kHeader
                        + "msgctxt \"Ferryman\"\nmsgid \"No\"\nmsgstr \"Non\"\n\n"
                          "msgctxt \"Ferryman\"\nmsgid \"Yes\"\nmsgstr \"Oui\\nOui\"\n",
                    "line 10: the translation holds a line break, which would split line 5 of ferry.txt; ferry.txt was "
                    "left as it was"},
        RefusalCase{
            "CharacterThePageLacks",
            kHeader
                + "msgctxt \"Ferryman\"\nmsgid \"No\"\nmsgstr \"Non\"\n\n"
                  "msgctxt \"Ferryman\"\nmsgid \"Cross the river?\"\nmsgstr \"\xd0\x94\xd0\xb0?\"\n",
            "line 10: the character \"\xd0\x94\" (U+0414) in the translation cannot be written in windows-1252; "
            "ferry.txt was left as it was"},
        // A U+FEFF is a character wherever it stands, not a mark to drop.
        RefusalCase{"MarkThePageLacks",
                    kHeader
                        + "msgctxt \"Ferryman\"\nmsgid \"No\"\nmsgstr \"Non\"\n\n"
                          "msgctxt \"Ferryman\"\nmsgid \"Cross the river?\"\nmsgstr \"\xef\xbb\xbf"
                          "Cruzar?\"\n",
                    "line 10: the character \"\xef\xbb\xbf\" (U+FEFF) in the translation cannot be written in "
                    "windows-1252; ferry.txt was left as it was"},
        RefusalCase{
            "TrailingBackslash",
            kHeader
                + "msgctxt \"Ferryman\"\nmsgid \"No\"\nmsgstr \"Non\"\n\n"
                  "msgctxt \"Ferryman\"\nmsgid \"Cross the river?\"\nmsgstr \"\xc2\xbf"
                  "Cruzar? \\\\\"\n",
            "line 10, the translation for line 4 of ferry.txt: This text must end as the old one did: with a "
            "single backslash if it had one, without one if it had none. Otherwise the server reads the closing "
            "quote differently and the script breaks. ferry.txt was left as it was"},
        // The library would end it at the NUL; the escapes put control bytes in.
        RefusalCase{
            "NulCutsTheTranslation",
            kHeader
                + "msgctxt \"Ferryman\"\nmsgid \"No\"\nmsgstr \"Non\"\n\n"
                  "msgctxt \"Ferryman\"\nmsgid \"Cross the river?\"\nmsgstr \"ES\\0 \xc3\xb1 x\"\n",
            "line 10: the translation holds a NUL character, which would go into line 4 of ferry.txt; ferry.txt "
            "was left as it was"},
        RefusalCase{"ControlCharacter",
                    kHeader
                        + "msgctxt \"Ferryman\"\nmsgid \"No\"\nmsgstr \"Non\"\n\n"
                          "msgctxt \"Ferryman\"\nmsgid \"Cross the river?\"\nmsgstr \"\\a\\b\\f\\v\"\n",
                    "line 10: the translation holds the control character U+0007, which would go into line 4 of "
                    "ferry.txt; ferry.txt was left as it was"},
        // UTF-8 under a header that says CP1252: "Caf\xc3\xa9" is in the script only as UTF-8, and
        // "Se\xc3\xb1or" would go in as "Se\xc3\x83\xc2\xb1or".
        RefusalCase{"CharsetLies",
                    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=CP1252\\n\"\n\n"
                    "msgctxt \"Ferryman\"\nmsgid \"No\"\nmsgstr \"Se\xc3\xb1or\"\n\n"
                    "msgctxt \"Ferryman\"\nmsgid \"Caf\xc3\xa9 at the pier.\"\nmsgstr \"Caf\xc3\xa9 del muelle.\"\n",
                    "the PO file says its charset is CP1252, but its texts read as UTF-8; fix its Content-Type line\n"},
        RefusalCase{"LinesEndInCrOnly",
                    "# Spanish\rmsgid \"\"\rmsgstr \"\"\r\"Content-Type: text/plain; charset=UTF-8\\n\"\r\r"
                    "msgctxt \"Ferryman\"\rmsgid \"No\"\rmsgstr \"Non\"\r",
                    "the PO file's lines end in CR only\n"},
        RefusalCase{"BrokenPo", kHeader + "msgctxt \"Ferryman\"\nmsgid \"No\"\nmsgstr \"Non\"\n\nmsgid \"Yes\n",
                    "line 10: end-of-line within string"}),
    testing_support::RowName{});

// The counterpart of MarkThePageLacks: UTF-8 can hold U+FEFF, so the import must keep it both at
// the start and at the end of the translation. It calls run() directly because import() fixes the
// encoding to windows-1252.
TEST_F(PoFiles, AMarkThatOpensATranslationIsWrittenWhereThePageHoldsIt) {
    write(QStringLiteral("a.txt"), "-\tscript\tFerryman\t1,{ mes \"No\"; }\n");
    write(QStringLiteral("t.po"),
          kHeader + "msgctxt \"Ferryman\"\nmsgid \"No\"\nmsgstr \"\xef\xbb\xbfNon\xef\xbb\xbf\"\n");
    const BatchRun r = run({QStringLiteral("import"), QStringLiteral("--encoding=UTF-8"), QStringLiteral("--po"),
                            QStringLiteral("t.po"), QStringLiteral("a.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(read(QStringLiteral("a.txt")),
              QByteArray("-\tscript\tFerryman\t1,{ mes \"\xef\xbb\xbfNon\xef\xbb\xbf\"; }\n"));
}

// As a Windows editor saves it: a byte-order mark and CR LF line ends.
TEST_F(PoFiles, TakesAPoFileWithAByteOrderMark) {
    write(QStringLiteral("other.txt"), "-\tscript\tFerryman\t1,{ mes \"No\"; }\n");
    // The replacement touches real line breaks alone. The \\n inside the header's Content-Type
    // string is a backslash and an n, so it stays as the PO escape it is.
    write(QStringLiteral("t.po"),
          QByteArray("\xef\xbb\xbf" + kHeader + "msgctxt \"Ferryman\"\nmsgid \"No\"\nmsgstr \"S\xc3\xad\"\n")
              .replace("\n", "\r\n"));
    const BatchRun r = import(QStringLiteral("t.po"), {QStringLiteral("other.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(read(QStringLiteral("other.txt")), QByteArray("-\tscript\tFerryman\t1,{ mes \"S\xed\"; }\n"));
}

// Both scripts contain "No" and share its good translation, but only ferry.txt contains "Yes",
// whose translation has a line break. So the same PO file is refused for one script and applied to
// the other.
TEST_F(PoFiles, OneScriptRefusedTheOthersTranslated) {
    write(QStringLiteral("ferry.txt"), kFerry);
    write(QStringLiteral("other.txt"), "-\tscript\tFerryman\t1,{ mes \"No\"; }\n");
    write(QStringLiteral("t.po"), kHeader
                                      + "msgctxt \"Ferryman\"\nmsgid \"No\"\nmsgstr \"Non\"\n\n"
                                        "msgctxt \"Ferryman\"\nmsgid \"Yes\"\nmsgstr \"Oui\\nOui\"\n");
    const BatchRun r = import(QStringLiteral("t.po"), {QStringLiteral("ferry.txt"), QStringLiteral("other.txt")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(read(QStringLiteral("ferry.txt")), kFerry);
    EXPECT_EQ(read(QStringLiteral("other.txt")), QByteArray("-\tscript\tFerryman\t1,{ mes \"Non\"; }\n"));
    // The totals cover both scripts. The one record fits the single text changed in other.txt; the
    // good "No" of the refused ferry.txt adds nothing.
    EXPECT_TRUE(r.out.contains("files: 2, records: 1, failures: 1\n")) << r.out.constData();
}

// A translation the checks find an error in stays out, told in the compiler's form with its PO
// line, and the file fails; the rest goes in. A warning goes in. --exclude or the entry's ignore-
// flag takes the translation, and a later import takes what was left out, once it is mended.
TEST_F(PoFiles, TranslationsWithErrorsStayOut) {
    const QByteArray script = "-\tscript\tShop\t1,{\n\tmes \"^FF0000Hello^000000\";\n\tmes \"Bye\";\n"
                              "\tmes \"See you\";\n}\n";
    const QByteArray po = kHeader
                        + "msgctxt \"Shop\"\nmsgid \"^FF0000Hello^000000\"\nmsgstr \"^FF00Hola^000000\"\n\n"
                          "msgctxt \"Shop\"\nmsgid \"Bye\"\nmsgstr \"Adi\xc3\xb3s\"\n\n"
                          "msgctxt \"Shop\"\nmsgid \"See you\"\nmsgstr \"Hasta <INFO>\"\n";
    write(QStringLiteral("shop.txt"), script);
    write(QStringLiteral("t.po"), po);
    const BatchRun r = import(QStringLiteral("t.po"), {QStringLiteral("shop.txt")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(read(QStringLiteral("shop.txt")),
              QByteArray("-\tscript\tShop\t1,{\n\tmes \"^FF0000Hello^000000\";\n\tmes \"Adi\xf3s\";\n"
                         "\tmes \"Hasta <INFO>\";\n}\n"));
    EXPECT_TRUE(r.out.contains("2 translated") && r.out.contains(", 1 left out by the checks\n")) << r.out.constData();
    // The finding gives the script's line first, 2, and names the PO file's line, 6, at its end,
    // so both places can be found.
    EXPECT_TRUE(r.err.contains(QByteArray("shop.txt:2: error: color-broken: "))
                && r.err.contains(" Not imported: PO file t.po, line 6.\n"))
        << r.err.constData();
    // The warning about <INFO> is printed although that translation was written, as the comparison
    // above shows.
    EXPECT_TRUE(r.err.contains("shop.txt:4: warning: markup: ")) << r.err.constData();

    // Keeps the half-translated script as the starting point for both rounds below. "Bye" and "See
    // you" are no longer in it, so the colour text is the one entry that can still go in.
    const QByteArray translated = read(QStringLiteral("shop.txt"));
    // The first round silences the check with the option. The second passes no option and puts the
    // ignore flag into the PO file instead.
    for (const QByteArray& silenced : {QByteArray("--exclude=color-broken"), QByteArray()}) {
        SCOPED_TRACE(silenced.constData());
        // The round before has already put the Spanish colour text in, so without this the second
        // round would find nothing left to translate.
        write(QStringLiteral("shop.txt"), translated);
        // The search text runs on into the msgid's "^FF", so the flag lands on the first entry
        // alone although all three share the context "Shop". The copy is needed because replace()
        // changes the array it is called on.
        write(QStringLiteral("t.po"),
              silenced.isEmpty() ? QByteArray(po).replace("msgctxt \"Shop\"\nmsgid \"^FF",
                                                          "#, ignore-color-broken\nmsgctxt \"Shop\"\nmsgid \"^FF")
                                 : po);
        const BatchRun again = import(QStringLiteral("t.po"), {QStringLiteral("shop.txt")},
                                      silenced.isEmpty() ? QStringList{} : QStringList{QString::fromLatin1(silenced)});
        // Entries for texts that were translated earlier do not count as failures, so importing
        // the same PO file again ends with 0.
        EXPECT_EQ(again.exitCode, 0) << again.err.constData();
        EXPECT_TRUE(read(QStringLiteral("shop.txt")).contains("\tmes \"^FF00Hola^000000\";")) << again.out.constData();
    }
    // An unknown check name is a mistake in the command line and gives exit code 2, whereas a
    // translation held back by a check gives 1.
    const BatchRun unknown =
        import(QStringLiteral("t.po"), {QStringLiteral("shop.txt")}, {QStringLiteral("--exclude=colour-broken")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains("there is no check \"colour-broken\"")) << unknown.err.constData();
}

// Separates two failures: leaving out --po is a wrong command and exits with 2, while naming a
// file that does not exist exits with 1. The script must be unchanged after both.
TEST_F(PoFiles, ImportNeedsItsPoFile) {
    write(QStringLiteral("ferry.txt"), kFerry);
    const BatchRun none = run({QStringLiteral("import"), kLatin, QStringLiteral("ferry.txt")});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.contains("po import needs --po FILE")) << none.err.constData();
    const BatchRun missing = import(QStringLiteral("none.po"), {QStringLiteral("ferry.txt")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("vexlor-batch: none.po: the PO file was not found")) << missing.err.constData();
    EXPECT_EQ(read(QStringLiteral("ferry.txt")), kFerry);
}

// A new version of a script: lines of code added, messages moved, one changed and one new. Its
// translation is carried over the gettext way: the new template merged with the old translation.
TEST_F(PoFiles, CarriesATranslationOverToANewVersionThroughMsgmerge) {
    const QByteArray v1 =
        "prt,1,1,1\tscript\tMerchant\t1,{\n"
        "\tmes \"[Merchant]\";\n"
        "\tmes \"Welcome to my humble shop!\";\n"
        "\tmes \"Fine wares from every town.\";\n"
        "\tmenu \"Buy\",L_Buy,\"Leave\",-;\n"
        "\tclose;\n"
        "L_Buy:\n"
        "\tmes \"Thank you, come again.\";\n"
        "\tclose;\n"
        "}\n";
    // Seven texts compared with the first version: five unchanged though some have moved, one
    // reworded with "little", and one new about the harbour. The counts below follow from this.
    const QByteArray v2 =
        "prt,1,1,1\tscript\tMerchant\t1,{\n"
        "\tmes \"[Merchant]\";\n"
        "\tif (BaseLevel < 10) {\n"
        "\t\tmes \"Thank you, come again.\";\n"
        "\t\tclose;\n"
        "\t}\n"
        "\tmes \"Welcome to my humble little shop!\";\n"
        "\tmenu \"Leave\",-,\"Buy\",L_Buy;\n"
        "\tmes \"Fine wares from every town.\";\n"
        "\tmes \"Ask me about the harbour.\";\n"
        "\tclose;\n"
        "L_Buy:\n"
        "\tclose;\n"
        "}\n";
    write(QStringLiteral("v1/merchant.txt"), v1);
    write(QStringLiteral("v2/merchant.txt"), v2);

    // The translator's PO of the first version.
    ASSERT_EQ(run({QStringLiteral("export"), kLatin, QStringLiteral("--language=es"),
                   QStringLiteral("v1/merchant.txt")})
                  .exitCode,
              0);
    // msgen copies each msgid into its msgstr, which gives the filter in the next step a text to
    // work on.
    runGettextTool(QStringLiteral("msgen"),
                   {QStringLiteral("v1/merchant.pot"), QStringLiteral("-o"), QStringLiteral("en.po")}, m_dir.path());
    // msgfilter pipes each msgstr through sed. A text wholly in brackets gets "ES " inside them,
    // "[Merchant]" becoming "[ES Merchant]", and `t` then ends the sed script so the second
    // substitution does not prefix it again. --keep-header leaves the header entry out of this.
    runGettextTool(QStringLiteral("msgfilter"),
                   {QStringLiteral("-i"), QStringLiteral("en.po"), QStringLiteral("-o"), QStringLiteral("old.po"),
                    QStringLiteral("--keep-header"), QStringLiteral("sed"), QStringLiteral("-e"),
                    QStringLiteral("s/^\\[\\(.*\\)\\]$/[ES \\1]/;t;s/^/ES /")},
                   m_dir.path());
    // The new version's template, merged.
    ASSERT_EQ(run({QStringLiteral("export"), kLatin, QStringLiteral("v2/merchant.txt")}).exitCode, 0);
    // Takes the old translations first and the new template second. --previous keeps the old msgid
    // in "#|" lines beside each fuzzy entry.
    runGettextTool(QStringLiteral("msgmerge"),
                   {QStringLiteral("--quiet"), QStringLiteral("--previous"), QStringLiteral("old.po"),
                    QStringLiteral("v2/merchant.pot"), QStringLiteral("-o"), QStringLiteral("new.po")},
                   m_dir.path());
    for (const char* po : {"old.po", "v2/merchant.pot", "new.po"})
        expectMsgfmtAccepts(path(QLatin1String(po)));
    const QByteArray merged = read(QStringLiteral("new.po"));
    // Asserts that msgmerge paired the reworded welcome with its old text and marked it fuzzy.
    // Without that pairing the fuzzy counts below would test something else, so the test stops
    // here.
    ASSERT_TRUE(merged.contains("#, fuzzy\n#| msgctxt \"Merchant\"\n#| msgid \"Welcome to my humble shop!\"\n"))
        << merged.constData();

    // %1 stands for the reworded line, the one place where the two imports differ.
    const QByteArray translated =
        "prt,1,1,1\tscript\tMerchant\t1,{\n"
        "\tmes \"[ES Merchant]\";\n"
        "\tif (BaseLevel < 10) {\n"
        "\t\tmes \"ES Thank you, come again.\";\n"
        "\t\tclose;\n"
        "\t}\n"
        "\tmes \"%1\";\n"
        "\tmenu \"ES Leave\",-,\"ES Buy\",L_Buy;\n"
        "\tmes \"ES Fine wares from every town.\";\n"
        "\tmes \"Ask me about the harbour.\";\n"
        "\tclose;\n"
        "L_Buy:\n"
        "\tclose;\n"
        "}\n";
    // Without --fuzzy the reworded line keeps its new English text. The counts 5 + 1 + 1 cover the
    // seven texts, the untranslated one being the harbour line.
    BatchRun r = import(QStringLiteral("new.po"), {QStringLiteral("v2/merchant.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(read(QStringLiteral("v2/merchant.txt")),
              QByteArray(translated).replace("%1", "Welcome to my humble little shop!"));
    EXPECT_TRUE(r.out.contains("5 translated, 1 left untranslated, 1 fuzzy skipped, 0 not in this script\n"))
        << r.out.constData();

    // The first import replaced five texts, so their msgids are no longer in the file. The new
    // version has to be written back before the import with --fuzzy can find them.
    write(QStringLiteral("v2/merchant.txt"), v2);
    r = import(QStringLiteral("new.po"), {QStringLiteral("v2/merchant.txt")}, {QStringLiteral("--fuzzy")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    // With --fuzzy the welcome line gets the translation of the old wording, so "little" is
    // missing from it.
    EXPECT_EQ(read(QStringLiteral("v2/merchant.txt")),
              QByteArray(translated).replace("%1", "ES Welcome to my humble shop!"));
    EXPECT_TRUE(r.out.contains("6 translated, 1 left untranslated, 0 fuzzy skipped, 0 not in this script\n"))
        << r.out.constData();
}

// Upstream renames an NPC: msgmerge --previous makes every entry of it fuzzy, its old name in
// "#| msgctxt" and its text the same. Those are taken, and counted apart; an entry whose text
// changed stays fuzzy and is skipped.
TEST_F(PoFiles, TakesTheTranslationsOfARenamedNpc) {
    const QByteArray v1 =
        "prt,1,1,1\tscript\tGuard\t1,{\n"
        "\tmes \"Halt!\";\n"
        "\tmes \"Who goes there?\";\n"
        "\tmes \"You may pass.\";\n"
        "\tclose;\n"
        "}\n";
    // The NPC's name changes, which changes the context of every entry, and one of the three texts
    // changes as well. That tells an entry fuzzy through its name alone from one whose text is
    // also different.
    const QByteArray v2 =
        "prt,1,1,1\tscript\tGate Guard\t1,{\n"
        "\tmes \"Halt!\";\n"
        "\tmes \"Who goes there?\";\n"
        "\tmes \"You may pass now.\";\n"
        "\tclose;\n"
        "}\n";
    write(QStringLiteral("v1/guard.txt"), v1);
    write(QStringLiteral("v2/guard.txt"), v2);
    ASSERT_EQ(run({QStringLiteral("export"), kLatin, QStringLiteral("v1/guard.txt")}).exitCode, 0);
    runGettextTool(QStringLiteral("msgen"),
                   {QStringLiteral("v1/guard.pot"), QStringLiteral("-o"), QStringLiteral("en.po")}, m_dir.path());
    // A plain prefix is enough here, since no text of this script stands in brackets.
    runGettextTool(QStringLiteral("msgfilter"),
                   {QStringLiteral("-i"), QStringLiteral("en.po"), QStringLiteral("-o"), QStringLiteral("old.po"),
                    QStringLiteral("--keep-header"), QStringLiteral("sed"), QStringLiteral("-e"),
                    QStringLiteral("s/^/ES /")},
                   m_dir.path());
    ASSERT_EQ(run({QStringLiteral("export"), kLatin, QStringLiteral("v2/guard.txt")}).exitCode, 0);
    runGettextTool(QStringLiteral("msgmerge"),
                   {QStringLiteral("--quiet"), QStringLiteral("--previous"), QStringLiteral("old.po"),
                    QStringLiteral("v2/guard.pot"), QStringLiteral("-o"), QStringLiteral("new.po")},
                   m_dir.path());
    const QByteArray merged = read(QStringLiteral("new.po"));
    // Asserts the form the import has to recognise: a fuzzy entry with the old context in "#|
    // msgctxt" and a previous msgid equal to the current one.
    ASSERT_TRUE(merged.contains("#, fuzzy\n#| msgctxt \"Guard\"\n#| msgid \"Halt!\"\nmsgctxt \"Gate Guard\"\n"))
        << merged.constData();

    // Run without --fuzzy, so the two texts that go in are accepted for the rename and not because
    // fuzzy entries were asked for.
    const BatchRun r = import(QStringLiteral("new.po"), {QStringLiteral("v2/guard.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(
        read(QStringLiteral("v2/guard.txt")),
        QByteArray(v2).replace("\"Halt!\"", "\"ES Halt!\"").replace("\"Who goes there?\"", "\"ES Who goes there?\""));
    // The two taken from the renamed NPC are also among the "2 translated": 2 + 0 + 1 makes the
    // script's three texts.
    EXPECT_TRUE(r.out.contains("2 translated, 0 left untranslated, 1 fuzzy skipped, 0 not in this script, 2 taken "
                               "from a renamed NPC\n"))
        << r.out.constData();
}

using testing_support::CorpusRow;

// The mark the translation puts around every text; no script of the corpus holds it.
constexpr char kMark = '\xa6';

class PoCorpus : public PoFiles, public testing::WithParamInterface<CorpusRow> {};

// Every text a player reads (message, title, menu option) marked at both ends, and nothing else: taking out the marks
// gives back the script, each pair of marks stands just inside a pair of quotes on one line (the closing mark before
// the text's trailing backslashes, which it must keep), and the lines with marks are those the template refers to.
TEST_P(PoCorpus, RoundTripChangesExactlyThePlayerTexts) {
    // A row with an empty file name means there is no corpus, and the test is skipped rather than
    // failed.
    if (GetParam().file.isEmpty())
        GTEST_SKIP() << "no corpus at " << VEXLOR_CORPUS_DIR << " nor in VEXLOR_CORPUS";
    const QByteArray original = readFile(GetParam().file);
    // Marks are counted and removed by byte value below, so one already in the script would upset
    // both the pairing and the comparison with the original.
    ASSERT_FALSE(original.contains(kMark)) << "the mark must be new to the script";
    write(QStringLiteral("s.txt"), original);
    // Kept byte for byte by gettext's own writer, in UTF-8 and in the script's own bytes.
    ASSERT_EQ(run({QStringLiteral("export"), kLatin, QStringLiteral("--charset=script"), QStringLiteral("s.txt"),
                   QStringLiteral("-o"), QStringLiteral("latin.pot")})
                  .exitCode,
              0);
    testing_support::expectMsgcatKeeps(path(QStringLiteral("latin.pot")));
    ASSERT_EQ(run({QStringLiteral("export"), kLatin, QStringLiteral("s.txt")}).exitCode, 0);
    expectMsgfmtAccepts(path(QStringLiteral("s.pot")));
    testing_support::expectMsgcatKeeps(path(QStringLiteral("s.pot")));
    // --force-po makes gettext write its output even when there is no message, so a script without
    // player texts still gets through the chain.
    runGettextTool(QStringLiteral("msgen"),
                   {QStringLiteral("--force-po"), QStringLiteral("s.pot"), QStringLiteral("-o"),
                    QStringLiteral("en.po")},
                   m_dir.path());
    // The first substitution puts a mark at the start, the second puts one before any backslashes
    // at the end, so `Go\` becomes `¦Go¦\`. U+00A6 is the single byte \xa6 in windows-1252, which
    // is kMark.
    runGettextTool(QStringLiteral("msgfilter"),
                   {QStringLiteral("-i"), QStringLiteral("en.po"), QStringLiteral("-o"), QStringLiteral("marked.po"),
                    QStringLiteral("--keep-header"), QStringLiteral("--force-po"), QStringLiteral("sed"),
                    QStringLiteral("-e"), QStringLiteral("s/^/\u00a6/;s/\\(\\\\*\\)$/\u00a6\\1/")},
                   m_dir.path());
    expectMsgfmtAccepts(path(QStringLiteral("marked.po")));

    // A mark before a menu's leading ':', or on a copy of a text the code compares, is what the
    // checks refuse; here every text has to go in.
    BatchRun r = import(QStringLiteral("marked.po"), {QStringLiteral("s.txt")},
                        {QStringLiteral("--exclude=menu-options,compare-consistency")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QByteArray marked = read(QStringLiteral("s.txt"));
    ASSERT_EQ(marked.count(kMark) % 2, 0);
    std::set<int> markedLines;
    int line = 1;
    // Marks must alternate between opening and closing; this says which kind the next one has to
    // be.
    bool opens = true;
    for (qsizetype at = 0; at < marked.size(); ++at) {
        const char c = marked[at];
        // Counts a break at each LF and at each CR not followed by LF, so CR LF counts once, at
        // its LF. The numbers have to agree with the references in the template, which are
        // compared below.
        if (c == '\n' || (c == '\r' && (at + 1 == marked.size() || marked[at + 1] != '\n'))) {
            ASSERT_TRUE(opens) << "a text marked over two lines, at line " << line;
            ++line;
        } else if (c == kMark) {
            // An opening mark has its quote just before it. A closing mark has it just after, past
            // any backslashes: in `¦Go¦\"` the search steps over one backslash to reach the quote.
            qsizetype quote = opens ? at - 1 : at + 1;
            while (!opens && quote < marked.size() && marked[quote] == '\\')
                ++quote;
            ASSERT_TRUE(quote < marked.size() && marked[quote] == '"') << "a mark off its quote at line " << line;
            markedLines.insert(line);
            opens = !opens;
        }
    }
    // Sets, because several texts can stand on one line, such as the options of a menu, and that
    // line should count once on both sides.
    std::set<int> referencedLines;
    // The leading space keeps the match to a whole file name in a "#: s.txt:12" reference, and the
    // group takes the line number.
    static const QRegularExpression reference(QStringLiteral(" s\\.txt:([0-9]+)"));
    for (const QRegularExpressionMatch& m : reference.globalMatch(QString::fromUtf8(read(QStringLiteral("s.pot")))))
        referencedLines.insert(m.captured(1).toInt());
    // Equality checks both directions: no referenced line was left unmarked, and no line was
    // marked without a reference.
    EXPECT_EQ(markedLines, referencedLines) << "the lines whose texts changed are those of the entries";
    EXPECT_TRUE(QByteArray(marked).replace(kMark, QByteArray()) == original) << "outside the texts a byte changed";
    // The translation exported again, beside its original, is as gettext writes it too.
    write(QStringLiteral("orig.txt"), original);
    // Pairs the original's texts with those of the marked script. This has to run while s.txt
    // still holds the marks, before the original is written back below.
    ASSERT_EQ(run({QStringLiteral("export"), kLatin, QStringLiteral("orig.txt"), QStringLiteral("--translated"),
                   QStringLiteral("s.txt"), QStringLiteral("-o"), QStringLiteral("translated.po"),
                   QStringLiteral("--language=es")})
                  .exitCode,
              0);
    expectMsgfmtAccepts(path(QStringLiteral("translated.po")));
    testing_support::expectMsgcatKeeps(path(QStringLiteral("translated.po")));

    // The untranslated template leaves the script as it was.
    write(QStringLiteral("s.txt"), original);
    r = import(QStringLiteral("s.pot"), {QStringLiteral("s.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(read(QStringLiteral("s.txt")) == original);
}

// Makes one test for each corpus row, named after the row.
INSTANTIATE_TEST_SUITE_P(Corpus, PoCorpus,
                         testing::ValuesIn(testing_support::corpusRows(QStringLiteral(VEXLOR_CORPUS_DIR))),
                         [](const testing::TestParamInfo<CorpusRow>& info) { return info.param.name; });

} // namespace
