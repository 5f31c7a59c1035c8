#include "codepageconverter.h"
#include "pofilereader.h"
#include "poimportfile.h"

#include "files.h"
#include "rows.h"

#include "script/classifier.h"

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
    const PoFileRead po = readPo(kHeader
                                 + "#: a.txt:3\n"
                                   "msgctxt \"Guard#p1\"\n"
                                   "msgid \"Halt!\"\n"
                                   "msgstr \"\"\n"
                                   "\"\xc2\xbf" "Alto\\\\ \\\"ya\\\"\\t!\"\n"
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
        {"Guard#p1", "Halt!", "\xc2\xbf" "Alto\\ \"ya\"\t!", false, false, 7},
        {"Guard#p1", "Caf\xc3\xa9", "T\xc3\xa9", true, false, 14},
        {std::nullopt, "No context", "x", false, false, 16},
        {"Gone", "Bye", "Adi\xc3\xb3s", false, true, 20},
    };
    EXPECT_EQ(po.entries, expected);
}

// Lines are found by their msgid keyword; where that does not tell them, none is given, not a wrong one.
TEST(PoFileReader, AnEntryOnOneLineLeavesTheLinesUnknown) {
    const PoFileRead po = readPo(kHeader + "msgctxt \"A\" msgid \"x\" msgstr \"y\"\n\nmsgctxt \"A\"\nmsgid \"z\"\nmsgstr \"\"\n");
    ASSERT_TRUE(po.ok) << po.error.toStdString();
    ASSERT_EQ(po.entries.size(), 2u);
    EXPECT_EQ(po.entries[0].translation, "y");
    EXPECT_EQ(po.entries[0].poLine + po.entries[1].poLine, 0u);
    EXPECT_EQ(poEntryPlace(po.entries[1]), QStringLiteral("the entry \"z\""));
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
const BrokenCase kNotUtf8{"NotUtf8", kHeader + "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"\xff\"\n", 6, "not valid UTF-8 text"};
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
        BrokenCase{"TwiceTheSameEntry", "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"1\"\n\nmsgctxt \"A\"\nmsgid \"x\"\nmsgstr \"2\"\n",
                   6, "duplicate message definition"},
        BrokenCase{"BinaryData", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10), 1, "syntax error"},
        kNotUtf8,
        // Without a header gettext reads ASCII and only warns; the texts must still be UTF-8.
        BrokenCase{"NoHeaderNotUtf8", "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"\xff\"\n", 2, "not valid UTF-8 text"},
        BrokenCase{"UnknownCharset",
                   "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=no-such-page\\n\"\n\nmsgid \"x\"\nmsgstr \"y\"\n", 1,
                   "charset \"no-such-page\""}),
    testing_support::RowName{});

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
    const PoImportBytes written = import(script, {{"s.txt", "Caf\xc3\xa9", "Th\xc3\xa9 \xe2\x82\xac", false, false, 9}});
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
        import(script, {{"s.txt", "Hi", "Hola", false, false, 5}, {"s.txt", "Bye", "\xd0\x9f\xd0\xbe\xd0\xba\xd0\xb0", false, false, 9}});
    EXPECT_FALSE(written.ok);
    EXPECT_TRUE(written.bytes.isEmpty());
    EXPECT_EQ(written.error,
              QStringLiteral("line 9: the character \"\u041f\" (U+041F) in the translation cannot be written in windows-1252"));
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
    EXPECT_TRUE(written.error.contains(QLatin1String("do not come back the same from ISO-2022-JP"))) << written.error.toStdString();
}

} // namespace
