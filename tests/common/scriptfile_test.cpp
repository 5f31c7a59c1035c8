#include "common/codepageconverter.h"
#include "common/scriptfile.h"

#include "files.h"
#include "lineends.h"
#include "rows.h"

#include "core/script/classifier.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace vexlor;

namespace {

// Byte pairs that decode to a character which encodes back to other bytes.
struct PageCase {
    const char* name;
    VEXLOR_NAMED_ROW(PageCase)
    const char* page;
    QByteArray odd;    // not given back by decode and encode
    QByteArray native; // a character of the page for the edit
};

class KeptBytes : public testing::TestWithParam<PageCase> {};

ScriptFile read(const QByteArray& bytes, const QString& page) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.txt"));
    testing_support::writeFile(path, bytes);
    ScriptReadResult result = readScriptFile(path, page);
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    for (const char c : result.text) {
        if (c == '\n')
            result.file.viewText += '\r';
        result.file.viewText += c;
    }
    return result.file;
}

TEST_P(KeptBytes, UnchangedPiecesAreWrittenAsRead) {
    const PageCase& c = GetParam();
    const QString page = QString::fromLatin1(c.page);
    // The decode/encode round trip really does change these bytes.
    const EncodeResult plain = encodeText(decodeStrictly(c.odd, page).value_or(QString()), page);
    ASSERT_TRUE(plain.ok);
    ASSERT_NE(plain.bytes, c.odd);

    const QByteArray source =
        "// " + c.odd + "\n" + "mes \"" + c.odd + "\"; set .@a$, \"" + c.odd + "\"; // " + c.odd + "\n" + "end;\n";
    const ScriptFile file = read(source, page);
    std::string edited = file.viewText;
    const std::size_t at = edited.find('"') + 1;
    const std::size_t end = edited.find('"', at);
    const std::string message = decodeStrictly(c.native, page).value_or(QString()).toUtf8().toStdString() + "!";
    edited.replace(at, end - at, message);

    const EncodeResult unchanged = encodeScript(file, file.viewText, file.viewText);
    ASSERT_TRUE(unchanged.ok) << unchanged.error.toStdString();
    EXPECT_EQ(unchanged.bytes, source);

    const EncodeResult saved = encodeScript(file, edited, edited);
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_EQ(saved.bytes, QByteArray("// " + c.odd + "\n" + "mes \"" + c.native + "!\"; set .@a$, \"" + c.odd
                                      + "\"; // " + c.odd + "\n" + "end;\n"));

    // A merged record is encoded; the rest of its line keeps its bytes.
    const std::vector<LiteralReplacement> merge{LiteralReplacement{at, end - at, message}};
    std::string merged = file.viewText;
    merged.replace(at, end - at, message);
    const EncodeResult imported = encodeScript(file, file.viewText, merged, merge);
    ASSERT_TRUE(imported.ok);
    EXPECT_EQ(imported.bytes, saved.bytes);
}

INSTANTIATE_TEST_SUITE_P(Pages, KeptBytes,
                         testing::Values(PageCase{"ShiftJisNecSymbol", "Shift_JIS", "\x87\x90", "\x82\xA0"},
                                         PageCase{"ShiftJisIbmKanji", "Shift_JIS", "\xED\x40", "\x88\x9F"},
                                         PageCase{"Big5", "Big5", "\xA2\xA4", "\xA4\x40"}),
                         testing_support::RowName{});

TEST(ScriptFileWrite, RefusesAnEditTheCodePageCannotHoldNamingItsLine) {
    const ScriptFile file = read("a;\nmes \"x\";\n", QStringLiteral("windows-1252"));
    const std::string edited = "a;\r\nmes \"\xD0\x96\";\r\n";
    const EncodeResult saved = encodeScript(file, edited, edited);
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.error,
              QStringLiteral("the character \"\u0416\" (U+0416) on line 2 cannot be written in windows-1252"));
}

// A line written anew (its quotes changed) or a literal replaced: a U+FEFF that opens the piece
// is written where the page has bytes for it, and refused by name where it has none.
TEST(ScriptFileWrite, AU0000FEFFThatOpensARewrittenPieceIsKeptOrRefused) {
    const std::string mark = "\xEF\xBB\xBF";
    const ScriptFile utf8 =
        read(QByteArray::fromStdString("mes \"a\";\n" + mark + "mes \"Hello\";\n"), QStringLiteral("UTF-8"));
    EXPECT_FALSE(utf8.byteOrderMark);
    std::string edited = utf8.viewText;
    edited.replace(edited.find("\"Hello\""), 7, "\"Ho\" + \"la\"");
    const EncodeResult line = encodeScript(utf8, edited, edited);
    ASSERT_TRUE(line.ok) << line.error.toStdString();
    EXPECT_EQ(line.bytes, QByteArray::fromStdString("mes \"a\";\n" + mark + "mes \"Ho\" + \"la\";\n"));

    const std::string translation = mark + "Hola";
    for (const char* page : {"UTF-8", "windows-1252"}) {
        const ScriptFile file = read("mes \"a\";\nmes \"Hello\";\n", QString::fromLatin1(page));
        const std::size_t at = file.viewText.find("Hello");
        std::string merged = file.viewText;
        merged.replace(at, 5, translation);
        const EncodeResult imported =
            encodeScript(file, file.viewText, merged, {LiteralReplacement{at, 5, translation}});
        if (std::string_view(page) == "UTF-8") {
            ASSERT_TRUE(imported.ok) << imported.error.toStdString();
            EXPECT_EQ(imported.bytes, QByteArray::fromStdString("mes \"a\";\nmes \"" + translation + "\";\n"));
        } else {
            EXPECT_FALSE(imported.ok);
            EXPECT_EQ(imported.error,
                      QStringLiteral("the character \"\uFEFF\" (U+FEFF) on line 2 cannot be written in windows-1252"));
        }
    }
}

TEST(ScriptFileWrite, KeepsAUtf8ByteOrderMark) {
    const ScriptFile file = read("\xEF\xBB\xBFmes \"a\";\n", QStringLiteral("UTF-8"));
    EXPECT_TRUE(file.byteOrderMark);
    const EncodeResult saved = encodeScript(file, "mes \"b\";\r\n", "mes \"b\";\r\n");
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.bytes, QByteArray("\xEF\xBB\xBFmes \"b\";\n"));
}

} // namespace

namespace {

// A script whose bytes are its view text is held once, and saves as before either way.
TEST(LoadedViewText, IsKeptOnceWhereItIsTheBytes) {
    for (const QByteArray& bytes : {QByteArray("mes \"a\";\r\nend;\r\n"), QByteArray("mes \"a\";\nend;\n")}) {
        ScriptFile file = scriptFromBytes(bytes, QStringLiteral("windows-1252")).file;
        const std::string view = "mes \"a\";\r\nend;\r\n";
        setLoadedViewText(file, view);
        EXPECT_EQ(file.viewTextIsBytes, bytes.contains('\r'));
        EXPECT_EQ(file.bytes.isEmpty(), file.viewTextIsBytes);
        EXPECT_EQ(loadedViewText(file), view);
        EXPECT_EQ(fileBytes(file), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        const std::string edited = "mes \"b\";\r\nend;\r\n";
        const EncodeResult saved = encodeScript(file, edited, edited);
        ASSERT_TRUE(saved.ok);
        EXPECT_EQ(saved.bytes, QByteArray(bytes).replace("\"a\"", "\"b\""));
    }
}

} // namespace

namespace {

// A page written whole (stateful, or not ASCII-compatible) is written only where it gives the
// file's own bytes back; else a save would change bytes nobody edited.
TEST(WholeEncoding, IsRefusedWhereTheFileWouldNotComeBackTheSame) {
    struct Case {
        const char* page;
        QByteArray bytes;
        bool written;
    };
    const QByteArray utf16 = QByteArray("m\0e\0s\0 \0\"\0H\0i\0\"\0;\0\r\0\n\0", 22);
    const Case cases[] = {
        {"ISO-2022-JP", "mes \"Hi\";\r\n", true},
        // A shift back to ASCII where the text already is ASCII: decoding drops it.
        {"ISO-2022-JP", "\x1b(Bmes \"Hi\";\r\n", false},
        {"UTF-16LE", utf16, true},
    };
    for (const Case& c : cases) {
        if (!CodePageConverter(QString::fromLatin1(c.page)).isValid())
            continue;
        ScriptReadResult read = scriptFromBytes(c.bytes, QString::fromLatin1(c.page));
        ASSERT_TRUE(read.ok) << c.page;
        setLoadedViewText(read.file, "mes \"Hi\";\r\n");
        const std::string edited = "mes \"Ho\";\r\n";
        const EncodeResult saved = encodeScript(read.file, edited, edited);
        EXPECT_EQ(saved.ok, c.written) << c.page << " " << saved.error.toStdString();
        if (!c.written) {
            EXPECT_TRUE(saved.error.contains(QStringLiteral("do not come back the same"))) << saved.error.toStdString();
        }
    }
}

// A line the file does not have would need a line end made up: refused, not written in CR LF.
TEST(WholeEncoding, RefusesLinesTheFileDoesNotHave) {
    if (!CodePageConverter(QStringLiteral("UTF-16LE")).isValid())
        GTEST_SKIP() << "no UTF-16LE here";
    ScriptReadResult read = scriptFromBytes(QByteArray("m\0\n\0", 4), QStringLiteral("UTF-16LE"));
    ASSERT_TRUE(read.ok);
    setLoadedViewText(read.file, "m\r\n");
    const EncodeResult saved = encodeScript(read.file, "m\r\nn\r\n", "m\r\nn\r\n");
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(saved.error.contains(QStringLiteral("line ends cannot be kept"))) << saved.error.toStdString();
}

} // namespace

namespace {

using testing_support::LineEndCase;
using testing_support::withMessages;
using Changes = std::vector<std::pair<std::string, std::string>>;

// ASCII text in a page: itself, or in UTF-16 each byte followed by a zero.
QByteArray inPage(const std::string& text, const QString& page) {
    QByteArray out;
    for (const char c : text) {
        out += c;
        if (page == QLatin1String("UTF-16LE"))
            out += '\0';
    }
    return out;
}

class ScriptLineEnds : public testing::TestWithParam<LineEndCase> {};

// Written piece by piece or, in the pages written whole, made anew: the file's own line ends stay.
TEST_P(ScriptLineEnds, StayInEveryCodePage) {
    const std::string& script = GetParam().bytes;
    for (const char* name : {"windows-1252", "UTF-16LE", "ISO-2022-JP"}) {
        const QString page = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        if (!CodePageConverter(page).isValid())
            continue;
        ScriptReadResult read = scriptFromBytes(inPage(script, page), page);
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        setLoadedViewText(read.file, viewTextOf(read.text));
        const std::string view(loadedViewText(read.file));
        ScriptFile file = read.file;

        // Saved after an edit of a middle line, then again after one of the last line with a message.
        for (const Changes& changes : {Changes{{"b", "Bee"}}, Changes{{"b", "Bee"}, {"c", "Sea"}}}) {
            const std::string current = withMessages(view, changes);
            const EncodeResult saved = encodeScript(file, current, current);
            ASSERT_TRUE(saved.ok) << saved.error.toStdString();
            EXPECT_EQ(saved.bytes, inPage(withMessages(script, changes), page));
            rememberWritten(file, QString(), saved.bytes, current);
        }

        // Imported: the records of a merge.
        const Changes records{{"a", "A"}, {"b", "Bee"}, {"c", "Sea"}};
        std::vector<LiteralReplacement> replacements;
        for (const auto& [from, to] : records)
            replacements.push_back(LiteralReplacement{view.find('"' + from + '"') + 1, from.size(), to});
        const std::string merged = withMessages(view, records);
        const EncodeResult imported = encodeScript(read.file, view, merged, replacements);
        ASSERT_TRUE(imported.ok) << imported.error.toStdString();
        EXPECT_EQ(imported.bytes, inPage(withMessages(script, records), page));
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, ScriptLineEnds, testing::ValuesIn(testing_support::lineEndCases()),
                         testing_support::RowName{});

} // namespace
