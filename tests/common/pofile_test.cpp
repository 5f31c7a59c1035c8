#include "common/codepageconverter.h"
#include "common/pofilereader.h"
#include "common/poimportfile.h"

#include "files.h"
#include "rows.h"

#include "core/script/classifier.h"

#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QTemporaryDir>

using namespace vexlor;

namespace vexlor {
void PrintTo(const PoTranslation& e, std::ostream* os) {
    *os << "{" << (e.context ? testing::PrintToString(*e.context) : "no context") << ", "
        << testing::PrintToString(e.text) << ", " << testing::PrintToString(e.translation) << (e.fuzzy ? ", fuzzy" : "")
        << (e.obsolete ? ", obsolete" : "") << ", line " << e.poLine << "}";
}
} // namespace vexlor

namespace {

PoFileRead readPo(const QByteArray& bytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.po"));
    testing_support::writeFile(path, bytes);
    return readPoFile(path);
}

const QByteArray kHeader = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

TEST(PoFileReader, GivesEveryEntryWithItsLineAndFlags) {
    const PoFileRead po = readPo(
        kHeader
        + "#: a.txt:3\n"
          "msgctxt \"Guard#p1\"\n"
          "msgid \"Halt!\"\n"
          "msgstr \"\"\n"
          "\"\xc2\xbf"
          "Alto\\\\ \\\"ya\\\"\\t!\"\n"
          "\n"
          "#, fuzzy\n"
          "#| msgid \"Old\"\n"
          "msgctxt \"Guard#p1\"\n"
          "msgid \"Caf\xc3\xa9\" msgstr \"T\xc3\xa9\"\n"
          "\n"
          "msgid \"No context\"\n"
          "msgstr \"x\"\n"
          "\n"
          "#~ msgctxt \"Gone\"\n"
          "#~ msgid \"Bye\"\n"
          "#~ msgstr \"Adi\xc3\xb3s\"\n");
    ASSERT_TRUE(po.ok) << po.error.toStdString();
    EXPECT_EQ(po.charset, QStringLiteral("UTF-8"));
    const std::vector<PoTranslation> expected{
        {"Guard#p1", "Halt!",
         "\xc2\xbf"
         "Alto\\ \"ya\"\t!",
         false, false, 7},
        {"Guard#p1", "Caf\xc3\xa9", "T\xc3\xa9", true, false, 14},
        {std::nullopt, "No context", "x", false, false, 16},
        {"Gone", "Bye", "Adi\xc3\xb3s", false, true, 20},
    };
    EXPECT_EQ(po.entries, expected);
}

// A check silenced the way PO tools silence theirs, beside other flags, for the entry it stands
// above; as in gettext's reader, an entry's last "#," line holds its flags.
TEST(PoFileReader, GivesTheChecksAnEntrysFlagsSilence) {
    const PoFileRead po = readPo(
        kHeader
        + "#, fuzzy, ignore-color-leak\nmsgctxt \"A\"\nmsgid \"x\"\nmsgstr \"y\"\n\n"
          "#, fuzzy, ignore-color-leak\n#,ignore-format\nmsgctxt \"A\"\nmsgid \"z\"\nmsgstr \"w\"\n\n"
          "msgctxt \"A\"\nmsgid \"v\"\nmsgstr \"u\"\n");
    ASSERT_TRUE(po.ok) << po.error.toStdString();
    ASSERT_EQ(po.entries.size(), 3u);
    EXPECT_EQ(po.entries[0].ignoredChecks, std::vector<std::string>{"color-leak"});
    EXPECT_TRUE(po.entries[0].fuzzy);
    EXPECT_EQ(po.entries[1].ignoredChecks, std::vector<std::string>{"format"});
    EXPECT_FALSE(po.entries[1].fuzzy);
    EXPECT_TRUE(po.entries[2].ignoredChecks.empty());
}

// The Windows pages gettext calls CPnnn read as those pages: ICU's pages of the same names put a
// Thai tone mark for a no-break space and know no curly quotes, and read Korean otherwise.
TEST(PoFileReader, ReadsGettextsCodePageNamesAsTheWindowsPages) {
    struct Case {
        const char* charset;
        QByteArray bytes;
        const char* utf8;
    };
    for (const Case& c : {Case{"CP874", "\x93\xca\xc7\xd1\xca\xb4\xd5\xa0\x85\x94",
                               "\u201c\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35\u00a0\u2026\u201d"},
                          Case{"CP949", "\x81\x41\xb0\xa1", "\uac02\uac00"}}) {
        const PoFileRead po = readPo("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset="
                                     + QByteArray(c.charset) + "\\n\"\n\nmsgid \"a\"\nmsgstr \"" + c.bytes + "\"\n");
        ASSERT_TRUE(po.ok) << c.charset << ": " << po.error.toStdString();
        ASSERT_EQ(po.entries.size(), 1u);
        EXPECT_EQ(po.entries[0].translation, std::string(c.utf8)) << c.charset;
    }
}

// Lines are those of the msgid keywords, however the entries are laid out and in whatever order of
// domains the library gives them.
TEST(PoFileReader, GivesTheLineOfEveryEntryHoweverItIsLaidOut) {
    const PoFileRead po = readPo(kHeader
                                 + "msgctxt \"A\" msgid \"x\" msgstr \"y\"\n\n"
                                   "domain \"other\"\nmsgctxt \"A\"\nmsg\\\nid \"z\"\nmsgstr \"\"\n"
                                   "domain \"messages\"\n\fmsgctxt \"A\"\rmsgid \"w\"\nmsgstr \"\"\n");
    ASSERT_TRUE(po.ok) << po.error.toStdString();
    std::vector<std::pair<std::string, std::size_t>> lines;
    for (const PoTranslation& entry : po.entries)
        lines.emplace_back(entry.text, entry.poLine);
    EXPECT_EQ(lines, (std::vector<std::pair<std::string, std::size_t>>{{"x", 5}, {"w", 13}, {"z", 9}}));
    // Where a line is not known, the entry is named by its text.
    EXPECT_EQ(poEntryPlace(PoTranslation{"A", "z", "", false, false, 0}), QStringLiteral("the entry \"z\""));
}

// What a translator's editor writes: a byte-order mark, taken off as gettext's tools do not.
TEST(PoFileReader, TakesAUtf8ByteOrderMarkOff) {
    const PoFileRead po = readPo("\xEF\xBB\xBF" + kHeader + "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"\xC3\xB1\"\n");
    ASSERT_TRUE(po.ok) << po.error.toStdString();
    ASSERT_EQ(po.entries.size(), 1u);
    EXPECT_EQ(po.entries[0].translation, "\xC3\xB1");
    EXPECT_EQ(po.entries[0].poLine, 6u);
}

// The library ends a text at a NUL: a translation keeps it, for the import to refuse where it
// would be taken; a msgid or msgctxt cut short would be looked up wrongly, and is refused here.
TEST(PoFileReader, KeepsTheNulThatWouldCutATranslationShort) {
    for (const QByteArray& nul : {QByteArray("\\0"), QByteArray("\\x00"), QByteArray(1, '\0')}) {
        const PoFileRead po = readPo(kHeader + "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"ES" + nul + " \xC3\xB1\"\n");
        ASSERT_TRUE(po.ok) << po.error.toStdString();
        ASSERT_EQ(po.entries.size(), 1u);
        EXPECT_EQ(po.entries[0].translation, std::string("ES\0", 3)) << nul.toStdString();
    }
}

// A header that names a legacy charset over texts that are all UTF-8: what they read as in UTF-8
// is given, for the import to compare with the script.
TEST(PoFileReader, GivesTheTextsAsUtf8WhereTheHeaderMayLie) {
    const QByteArray header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=CP1252\\n\"\n\n";
    const PoFileRead lying = readPo(
        header
        + "msgctxt \"A\"\nmsgid \"Hi\"\nmsgstr \"\xC3\xB1\"\n\n"
          "msgctxt \"A\"\nmsgid \"Ma\xC3\xB1"
          "ana\"\nmsgstr \"x\"\n");
    ASSERT_TRUE(lying.ok) << lying.error.toStdString();
    ASSERT_EQ(lying.entries.size(), 2u);
    EXPECT_EQ(lying.entries[1].text, "Ma\xC3\x83\xC2\xB1"
                                     "ana");
    EXPECT_EQ(lying.utf8Keys, (std::vector<PoKeyReading>{{1, "A",
                                                          "Ma\xC3\xB1"
                                                          "ana"}}));
    // Not all UTF-8: the header is believed.
    const PoFileRead honest = readPo(header
                                     + "msgctxt \"A\"\nmsgid \"Ma\xF1"
                                       "ana\"\nmsgstr \"\xC3\xB1\"\n");
    ASSERT_TRUE(honest.ok) << honest.error.toStdString();
    EXPECT_TRUE(honest.utf8Keys.empty());
}

// A PO file in the script's own code page, as a server that sends its bytes to the game client
// wants it, comes back as UTF-8. In Shift_JIS the second byte of "表" is a backslash.
TEST(PoFileReader, ConvertsFromTheDeclaredCharset) {
    struct Case {
        const char* charset;
        QByteArray text;
        std::string utf8;
    };
    for (const Case& c : {Case{"windows-1252", "Caf\xe9 \x80", "Caf\xc3\xa9 \xe2\x82\xac"},
                          Case{"Shift_JIS", "\x95\x5c", "\xe8\xa1\xa8"}}) {
        const PoFileRead po = readPo("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=" + QByteArray(c.charset)
                                     + "\\n\"\n\nmsgctxt \"A\"\nmsgid \"x\"\nmsgstr \"" + c.text + "\"\n");
        ASSERT_TRUE(po.ok) << c.charset << ": " << po.error.toStdString();
        EXPECT_EQ(po.charset, QLatin1String(c.charset));
        ASSERT_EQ(po.entries.size(), 1u);
        EXPECT_EQ(po.entries[0].translation, c.utf8) << c.charset;
    }
}

struct BrokenCase {
    const char* name;
    VEXLOR_NAMED_ROW(BrokenCase)
    QByteArray bytes;
    std::size_t line;
    const char* says;
};

class BrokenPo : public testing::TestWithParam<BrokenCase> {};

#ifdef _WIN32
// gettext's library is built there without iconv: the texts are checked here, at the entry's
// msgid line.
const BrokenCase kNotUtf8{"NotUtf8", kHeader + "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"\xff\"\n", 6,
                          "not valid UTF-8 text"};
#else
const BrokenCase kNotUtf8{"NotUtf8", kHeader + "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"\xff\"\n", 7,
                          "invalid multibyte sequence"};
#endif

TEST_P(BrokenPo, IsRefusedWithItsLine) {
    const PoFileRead po = readPo(GetParam().bytes);
    EXPECT_FALSE(po.ok);
    EXPECT_TRUE(po.entries.empty());
    EXPECT_EQ(po.errorLine, GetParam().line);
    EXPECT_TRUE(po.error.contains(QLatin1String(GetParam().says))) << po.error.toStdString();
    EXPECT_TRUE(po.error.startsWith(QStringLiteral("line %1: ").arg(GetParam().line))) << po.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Common, BrokenPo,
    testing::Values(
        // gettext counts the break that ends the string as the next line's, as msgfmt says too.
        BrokenCase{"StringNotClosed", "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"y\n", 4, "end-of-line within string"},
        BrokenCase{"NoMsgstr", "msgid \"x\"\n\nmsgid \"y\"\nmsgstr \"\"\n", 1, "missing 'msgstr' section"},
        BrokenCase{"TwiceTheSameEntry",
                   "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"1\"\n\nmsgctxt \"A\"\nmsgid \"x\"\nmsgstr \"2\"\n", 6,
                   "duplicate message definition"},
        BrokenCase{"BinaryData",
                   QByteArray("\x7f"
                              "ELF\x02\x01\x01\0\0\0",
                              10),
                   1, "syntax error"},
        kNotUtf8,
        // Without a header gettext reads ASCII and only warns; the texts must still be UTF-8.
        BrokenCase{"NoHeaderNotUtf8", "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"\xff\"\n", 2, "not valid UTF-8 text"},
        BrokenCase{"NotUtf8OnOneLine", "msgctxt \"A\" msgid \"x\" msgstr \"\xff\"\n", 1, "not valid UTF-8 text"},
        BrokenCase{
            "NotUtf8InAnotherDomain",
            "domain \"d\"\nmsgctxt \"A\"\nmsgid \"x\" msgstr \"\xff\"\ndomain \"messages\"\nmsgid \"y\" msgstr \"\"\n",
            3, "not valid UTF-8 text"},
        BrokenCase{"NulInMsgid", kHeader + "msgctxt \"A\"\nmsgid \"x\\0y\"\nmsgstr \"z\"\n", 6,
                   "holds a NUL character"},
        BrokenCase{"NulInMsgctxt", kHeader + "msgctxt \"A" + QByteArray(1, '\0') + "B\"\nmsgid \"x\"\nmsgstr \"z\"\n",
                   6, "holds a NUL character"},
        // An editor shows the msgctxt on a line of its own; gettext reads it as part of the comment.
        BrokenCase{"CrAloneEndsAComment", kHeader + "#, fuzzy\rmsgctxt \"A\"\nmsgid \"x\"\nmsgstr \"y\"\n", 5,
                   "a CR alone ends this line"},
        BrokenCase{
            "UnknownCharset",
            "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=no-such-page\\n\"\n\nmsgid \"x\"\nmsgstr \"y\"\n",
            1, "charset \"no-such-page\""}),
    testing_support::RowName{});

// Refused whole, for no one line is to blame.
TEST(PoFileReader, RefusesLinesInCrOnlyAndAMarkUnderAnotherCharset) {
    const PoFileRead cr = readPo("# Spanish\rmsgid \"\"\rmsgstr \"\"\r\rmsgctxt \"A\"\rmsgid \"x\"\rmsgstr \"y\"\r");
    EXPECT_FALSE(cr.ok);
    EXPECT_EQ(cr.error, QStringLiteral("the PO file's lines end in CR only"));
    const PoFileRead marked = readPo("\xEF\xBB\xBFmsgid \"\"\nmsgstr \"Content-Type: text/plain; "
                                     "charset=ISO-8859-1\\n\"\n\nmsgid \"x\"\nmsgstr \"y\"\n");
    EXPECT_FALSE(marked.ok);
    EXPECT_EQ(marked.error, QStringLiteral("the PO file says its charset is ISO-8859-1, but it starts with a UTF-8 "
                                           "byte-order mark; fix its Content-Type line"));
}

TEST(PoFileReader, MissingFileOrFolderIsNamed) {
    QTemporaryDir dir;
    EXPECT_EQ(readPoFile(dir.filePath(QStringLiteral("none.po"))).error, QStringLiteral("the PO file was not found"));
    EXPECT_FALSE(readPoFile(dir.path()).ok);
}

// A script read from bytes, its view made as the batch tool makes it.
struct ReadScript {
    ScriptFile file;
    std::string source;
};

ReadScript scriptOf(const QByteArray& bytes, const QString& page) {
    ScriptReadResult read = scriptFromBytes(bytes, page);
    EXPECT_TRUE(read.ok) << read.error.toStdString();
    ReadScript script{read.file, read.text};
    script.file.viewText = viewTextOf(script.source);
    return script;
}

PoImportBytes import(const ReadScript& script, const std::vector<PoTranslation>& catalog) {
    const PoImportPlan plan = planPoImport(script.file.viewText, CommandLists{}, "s.txt", catalog, false);
    EXPECT_TRUE(plan.ok());
    return poImportBytes(script.file, script.source, plan, catalog);
}

TEST(PoImportBytes, KeepsLineEndsAndBytesAPageWouldNotGiveBack) {
    // 0x81 has no character in windows-1252: read and written as is only because it is kept.
    const QByteArray source = "// \x81\r\nmes \"Hi\";\nmes \"Caf\xe9\", \"\x81\";\rend;";
    const ReadScript script = scriptOf(source, QStringLiteral("windows-1252"));
    const PoImportBytes written =
        import(script, {{"s.txt", "Caf\xc3\xa9", "Th\xc3\xa9 \xe2\x82\xac", false, false, 9}});
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    EXPECT_TRUE(written.changed);
    EXPECT_EQ(written.bytes, QByteArray("// \x81\r\nmes \"Hi\";\nmes \"Th\xe9 \x80\", \"\x81\";\rend;"));

    const PoImportBytes same = import(script, {{"s.txt", "Hi", "", false, false, 9}});
    ASSERT_TRUE(same.ok);
    EXPECT_FALSE(same.changed);
    EXPECT_EQ(same.bytes, source);
}

TEST(PoImportBytes, RefusesACharacterThePageCannotHoldWithItsPoLine) {
    const ReadScript script = scriptOf("mes \"Hi\";\nmes \"Bye\";\n", QStringLiteral("windows-1252"));
    const PoImportBytes written =
        import(script, {{"s.txt", "Hi", "Hola", false, false, 5},
                        {"s.txt", "Bye", "\xd0\x9f\xd0\xbe\xd0\xba\xd0\xb0", false, false, 9}});
    EXPECT_FALSE(written.ok);
    EXPECT_TRUE(written.bytes.isEmpty());
    EXPECT_EQ(written.error,
              QStringLiteral(
                  "line 9: the character \"\u041f\" (U+041F) in the translation cannot be written in windows-1252"));
}

// A page whose bytes cannot be kept piece by piece is encoded whole, its line ends still its own.
TEST(PoImportBytes, EncodesAStatefulPageWholeWithItsLineEnds) {
    const QString page = QStringLiteral("UTF-16LE");
    QStringEncoder encoder(QStringConverter::Utf16LE);
    const QByteArray source = encoder.encode(QStringLiteral("mes \"Hi\";\nx;\r\nmes \"Hi\";\r"));
    const ReadScript script = scriptOf(source, page);
    const PoImportBytes written = import(script, {{"s.txt", "Hi", "Hola", false, false, 3}});
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    EXPECT_EQ(written.bytes, QByteArray(encoder.encode(QStringLiteral("mes \"Hola\";\nx;\r\nmes \"Hola\";\r"))));
}

// Decoding drops an escape sequence that changes nothing, so encoding anew would lose it.
TEST(PoImportBytes, RefusesAStatefulPageThatWouldNotGiveItsBytesBack) {
    if (!CodePageConverter(QStringLiteral("ISO-2022-JP")).isValid())
        GTEST_SKIP() << "this system's conversions do not know ISO-2022-JP";
    const ReadScript script = scriptOf("\x1b(Bmes \"Hi\";\n", QStringLiteral("ISO-2022-JP"));
    const PoImportBytes written = import(script, {{"s.txt", "Hi", "Hola", false, false, 3}});
    EXPECT_FALSE(written.ok);
    EXPECT_TRUE(written.error.contains(QLatin1String("do not come back the same from ISO-2022-JP")))
        << written.error.toStdString();
}

} // namespace
