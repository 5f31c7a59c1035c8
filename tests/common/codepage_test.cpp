#include "common/codepage.h"
#include "common/scriptfile.h"

#include "qtprinters.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <random>

using namespace vexlor;

namespace {

// Every page the window offers, and the names of Latin-1 whose encoder says nothing.
QStringList pagesToCheck() {
    return commonCodePages()
         + QStringList{QStringLiteral("ISO-8859-1"), QStringLiteral("latin1"), QStringLiteral("Latin-1"),
                       systemCodePageName()};
}

// A text of the page's own characters: random byte strings that the page decodes cleanly.
QString ownText(const QString& page, std::mt19937& random, int length) {
    QString text;
    std::uniform_int_distribution<int> byte(0x20, 0xFF);
    while (text.size() < length) {
        QByteArray bytes;
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(byte(random));
        if (const std::optional<QString> piece = decodeStrictly(bytes, page))
            text += *piece;
    }
    return text;
}

class EveryPage : public testing::TestWithParam<QString> {};

TEST_P(EveryPage, WritesItsOwnTextExactlyAndRefusesTheRest) {
    const QString page = GetParam();
    ASSERT_TRUE(isKnownCodePage(page));
    std::mt19937 random(12345);
    for (int round = 0; round < 50; ++round) {
        const QString text = ownText(page, random, 40);
        const EncodeResult encoded = encodeText(text, page);
        ASSERT_TRUE(encoded.ok) << encoded.error.toStdString();
        EXPECT_EQ(decodeStrictly(encoded.bytes, page), text);
    }
    if (CodePageConverter(page).isUtf8())
        return;
    // No legacy page has an emoji; Latin-1's built-in encoder would write "?" for it.
    const QString bad = QStringLiteral("ok\r\nab\U0001F600c");
    const EncodeResult refused = encodeText(bad, page);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.bytes.isEmpty());
    EXPECT_EQ(refused.error,
              QStringLiteral("the character \"\U0001F600\" (U+1F600) on line 2 cannot be written in %1").arg(page));
    EXPECT_EQ(unwritableCharacter(bad, page),
              QStringLiteral("the character \"\U0001F600\" (U+1F600) cannot be written in %1").arg(page));
    EXPECT_TRUE(keepsUnchangedBytes(page));
}

INSTANTIATE_TEST_SUITE_P(CodePages, EveryPage, testing::ValuesIn(pagesToCheck()), [](const auto& info) {
    QString name = info.param;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return name.toStdString() + "_" + std::to_string(info.index);
});

TEST(CodePage, LatinOneRefusesWhatItLacks) {
    for (const QString& page : {QStringLiteral("ISO-8859-1"), QStringLiteral("latin1"), QStringLiteral("Latin-1")}) {
        EXPECT_TRUE(encodeText(QStringLiteral("Caf\u00E9"), page).ok) << page.toStdString();
        const EncodeResult euro = encodeText(QStringLiteral("5 \u20AC"), page);
        EXPECT_FALSE(euro.ok) << page.toStdString();
        EXPECT_EQ(euro.error,
                  QStringLiteral("the character \"\u20AC\" (U+20AC) on line 1 cannot be written in %1").arg(page));
    }
}

struct SilentCase {
    const char* name;
    VEXLOR_NAMED_ROW(SilentCase)
    const char* page;
    QString text;
    QString error;
};

class SilentEncoders : public testing::TestWithParam<SilentCase> {};

// Characters an encoder writes as something else without a word, found by fuzzing.
TEST_P(SilentEncoders, AreRefusedByName) {
    const SilentCase& c = GetParam();
    const EncodeResult encoded = encodeText(c.text, QString::fromLatin1(c.page));
    EXPECT_FALSE(encoded.ok);
    EXPECT_EQ(encoded.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    CodePage, SilentEncoders,
    testing::Values(
        // CP949 writes AF FE for U+FFFD, and those bytes read back as U+FFFD again.
        SilentCase{"Cp949Replacement", "CP949", QStringLiteral("mes \"\uFFFD\""),
                   QStringLiteral("the character \"\uFFFD\" (U+FFFD) on line 1 cannot be written in CP949")},
        // Shift_JIS writes U+F86F as 87 82, which reads back as U+2116.
        SilentCase{"ShiftJisPrivateUse", "Shift_JIS", QStringLiteral("a\r\n\uF86F"),
                   QStringLiteral("the character \"\uF86F\" (U+F86F) on line 2 cannot be written in Shift_JIS")},
        // A NUL would be written, and the file then refused as binary on reading.
        SilentCase{
            "NulCharacter", "windows-1252", QString(QChar(0)),
            QStringLiteral("the character \"%1\" (U+0000) on line 1 cannot be written in windows-1252").arg(QChar(0))},
        SilentCase{"LatinOneSnowman", "ISO-8859-1", QStringLiteral("\u2603"),
                   QStringLiteral("the character \"\u2603\" (U+2603) on line 1 cannot be written in ISO-8859-1")}),
    testing_support::RowName{});

TEST(CodePage, AMarkThePageCannotHoldIsNamed) {
    const EncodeResult encoded = encodeText(QStringLiteral("plain"), QStringLiteral("windows-1252"), true);
    EXPECT_FALSE(encoded.ok);
    EXPECT_EQ(encoded.error,
              QStringLiteral("the character \"\uFEFF\" (U+FEFF) on line 1 cannot be written in windows-1252"));
}

TEST(CodePage, BinaryDataIsNoScriptEvenWhereEveryByteHasACharacter) {
    const DecodeResult binary = decodeText(QByteArray("mes \"a\";\r\nx\0y\n", 14), QStringLiteral("windows-1251"));
    EXPECT_FALSE(binary.ok);
    EXPECT_EQ(binary.error, QStringLiteral("line 2 holds a NUL byte: this is not a windows-1251 text file"));
    // UTF-16 is read where it is the page asked for.
    EXPECT_TRUE(decodeText(QByteArray("a\0", 2), QStringLiteral("UTF-16LE")).ok);
}

TEST(CodePage, PagesWithStateOrWideUnitsAreWrittenWhole) {
    for (const char* page : {"UTF-16LE", "UTF-16BE", "UTF-32", "ISO-2022-JP", "IBM037", "UTF-7"}) {
        if (isKnownCodePage(QString::fromLatin1(page))) {
            EXPECT_FALSE(keepsUnchangedBytes(QString::fromLatin1(page))) << page;
        }
    }
}

TEST(CodePage, AByteOrderMarkInsideTheTextIsKept) {
    const EncodeResult encoded = encodeText(QStringLiteral("a\uFEFFb"), QStringLiteral("UTF-8"), true);
    ASSERT_TRUE(encoded.ok);
    EXPECT_EQ(encoded.bytes, QByteArray("\xEF\xBB\xBF"
                                        "a\xEF\xBB\xBF"
                                        "b"));
}

// Only a file's own mark at its start is no part of its text: a piece of it that begins with a
// U+FEFF, decoded or encoded alone, keeps it, and a page without bytes for it refuses it by name.
TEST(CodePage, AU0000FEFFThatOpensAPieceIsACharacter) {
    const QByteArray marked = "\xEF\xBB\xBF"
                              "Hola";
    EXPECT_EQ(fromUtf8(std::string_view(marked.constData(), 7)), QStringLiteral("\uFEFFHola"));
    EXPECT_EQ(decodeStrictly(marked, QStringLiteral("UTF-8")), QStringLiteral("\uFEFFHola"));
    EXPECT_EQ(decodeStrictly(QByteArray("\xFF\xFEH\0", 4), QStringLiteral("UTF-16LE")), QStringLiteral("\uFEFFH"));

    CodePageWriter utf8(QStringLiteral("UTF-8"));
    QByteArray written;
    EXPECT_TRUE(utf8.appendUtf8("\xEF\xBB\xBF"
                                "Hola",
                                written));
    EXPECT_EQ(written, marked);

    for (const char* page : {"windows-1252", "ISO-8859-1", "Shift_JIS", "GBK"}) {
        CodePageWriter writer{QString::fromLatin1(page)};
        written.clear();
        EXPECT_FALSE(writer.appendUtf8("\xEF\xBB\xBF"
                                       "Hola",
                                       written))
            << page;
        EXPECT_EQ(written, QByteArray()) << page;
        EXPECT_EQ(writer.describeUnwritable(QStringLiteral("\uFEFFHola")),
                  QStringLiteral("the character \"\uFEFF\" (U+FEFF)"))
            << page;
    }

    // The file's own mark is taken off once; a second one is text.
    const DecodeResult file = decodeText("\xEF\xBB\xBF\xEF\xBB\xBF"
                                         "a",
                                         QStringLiteral("UTF-8"));
    ASSERT_TRUE(file.ok);
    EXPECT_TRUE(file.byteOrderMark);
    EXPECT_EQ(file.text, QStringLiteral("\uFEFF"
                                        "a"));
}

TEST(CodePage, ALongTextWithOneBadCharacterAtTheEndIsRefusedInOnePass) {
    // One converter for the whole search: this took minutes when each character had its own.
    const QString text = QString(2'000'000, QLatin1Char('a')) + QStringLiteral("\u0416");
    const EncodeResult encoded = encodeText(text, QStringLiteral("windows-1252"));
    EXPECT_FALSE(encoded.ok);
    EXPECT_TRUE(encoded.error.startsWith(QStringLiteral("the character \"\u0416\" (U+0416) on line 1")));
}

} // namespace
