#include "common/codepage.h"
#include "common/codepageconverter.h"

#include "qtprinters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringDecoder>

#include <random>

using namespace vexlor;

namespace {

// The offered pages, more pages of one byte per character, other names of UTF-8 (Qt's and
// ICU's own), a page of wide units and a name no converter knows.
QStringList pagesToCompare() {
    QStringList pages = commonCodePages();
    for (int part : {2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15})
        pages << QStringLiteral("ISO-8859-%1").arg(part);
    pages << QStringLiteral("KOI8-R") << QStringLiteral("KOI8-U") << QStringLiteral("IBM866")
          << QStringLiteral("IBM437") << QStringLiteral("macintosh") << QStringLiteral("x-mac-cyrillic")
          << QStringLiteral("TIS-620") << QStringLiteral("US-ASCII") << QStringLiteral("latin1")
          << QStringLiteral("utf8") << QStringLiteral("ibm-1208") << QStringLiteral("UTF-16LE")
          << QStringLiteral("no-such-page");
    return pages;
}

// Decoding straight to UTF-8 gives what decoding to a QString and converting gives.
testing::AssertionResult sameAsThroughQString(const QByteArray& bytes, const QString& page) {
    const Utf8DecodeResult direct = decodeToUtf8(bytes, page);
    const DecodeResult old = decodeText(bytes, page);
    const std::string oldText = old.text.toStdString();
    if (direct.ok == old.ok && direct.text == oldText && direct.error == old.error && direct.readsAs == old.readsAs
        && direct.byteOrderMark == old.byteOrderMark)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
        << page.toStdString() << " " << testing::PrintToString(bytes) << ": ok " << direct.ok << "/" << old.ok
        << ", text " << testing::PrintToString(direct.text) << "/" << testing::PrintToString(oldText) << ", error \""
        << direct.error.toStdString() << "\"/\"" << old.error.toStdString() << "\", reads as \""
        << direct.readsAs.join(QLatin1Char(',')).toStdString() << "\"/\""
        << old.readsAs.join(QLatin1Char(',')).toStdString() << "\", mark " << direct.byteOrderMark << "/"
        << old.byteOrderMark;
}

class EveryPageDecode : public testing::TestWithParam<QString> {};

TEST_P(EveryPageDecode, EverySingleByteAndRandomBytesReadAsThroughQString) {
    const QString& page = GetParam();
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        ASSERT_TRUE(sameAsThroughQString(QByteArray(1, byte), page));
        // Within a script, on its second line.
        ASSERT_TRUE(sameAsThroughQString(QByteArray("mes \"a\";\r\nmes \"") + byte + "\";\n", page));
    }
    std::mt19937 random(12);
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> high(0x80, 0xFF);
    std::uniform_int_distribution<int> kind(0, 9);
    for (int i = 0; i < 400; ++i) {
        // Mostly bytes past ASCII, some ASCII and line breaks, now and then a NUL.
        QByteArray bytes;
        for (int n = length(random); n > 0; --n) {
            const int k = kind(random);
            bytes += static_cast<char>(k < 6 ? high(random) : k < 8 ? 'a' + k : k == 8 ? '\n' : anyByte(random));
        }
        ASSERT_TRUE(sameAsThroughQString(bytes, page));
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, EveryPageDecode, testing::ValuesIn(pagesToCompare()),
                         [](const testing::TestParamInfo<QString>& info) {
                             QString name = info.param;
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
                             return name.toStdString();
                         });

TEST(Utf8Decode, PagesOfOneBytePerCharacterAreToldFromTheRest) {
    for (const char* page : {"windows-874", "windows-1250", "windows-1251", "windows-1252", "windows-1253",
                             "windows-1254", "windows-1255", "windows-1256", "windows-1257", "windows-1258",
                             "ISO-8859-1", "latin1", "ISO-8859-3", "KOI8-R", "IBM866", "macintosh", "US-ASCII"}) {
        // Windows' own conversions do not know every name ICU does.
        if (!CodePageConverter(QString::fromLatin1(page)).isValid())
            continue;
        EXPECT_TRUE(isSingleBytePage(QString::fromLatin1(page))) << page;
    }
    // Pages of several bytes, of wide units, that switch state, or that a script cannot be in.
    for (const char* page : {"CP949", "Shift_JIS", "GBK", "Big5", "EUC-JP", "GB18030", "UTF-8", "UTF-16LE",
                             "ISO-2022-JP", "HZ", "IBM037", "no-such-page"})
        EXPECT_FALSE(isSingleBytePage(QString::fromLatin1(page))) << page;
}

// Each a piece of UTF-8 that one check or another has to get right.
struct Utf8Case {
    const char* name;
    QByteArray bytes;
};

const Utf8Case kUtf8Cases[] = {
    {"Overlong2", "\xC0\x80"},
    {"Overlong2Highest", "\xC1\xBF"},
    {"Overlong3", "\xE0\x80\x80"},
    {"Overlong3Highest", "\xE0\x9F\xBF"},
    {"Overlong4", "\xF0\x80\x80\x80"},
    {"Overlong4Highest", "\xF0\x8F\xBF\xBF"},
    {"FirstSurrogate", "\xED\xA0\x80"},
    {"LastSurrogate", "\xED\xBF\xBF"},
    {"PastLastCodePoint", "\xF4\x90\x80\x80"},
    {"LeadF5", "\xF5\x80\x80\x80"},
    {"FiveBytes", "\xF8\x88\x80\x80\x80"},
    {"ByteFE", "\xFE"},
    {"ByteFF", "\xFF"},
    {"CutTwo", "\xC3"},
    {"CutThree", "\xE2\x82"},
    {"CutFour", "\xF0\x9F\x98"},
    {"LoneContinuation", "\x80"},
    {"LastContinuation", "\xBF"},
    {"AsciiAfterLead", "\xC3("},
    {"AsciiInThree", "\xE2\x82("},
    {"AsciiInFour", "\xF0\x9F\x98("},
    {"SmallestThree", "\xE0\xA0\x80"},
    {"BeforeSurrogates", "\xED\x9F\xBF"},
    {"AfterSurrogates", "\xEE\x80\x80"},
    {"SmallestFour", "\xF0\x90\x80\x80"},
    {"LastCodePoint", "\xF4\x8F\xBF\xBF"},
    {"Noncharacters", "\xEF\xBF\xBE\xEF\xBF\xBF"},
    {"Mark", "\xEF\xBB\xBF"},
    {"CutMark", "\xEF\xBB"},
    {"TwoMarks", "\xEF\xBB\xBF\xEF\xBB\xBF"},
    {"Nul", QByteArray("\0", 1)},
};

void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << c.name;
}

class Utf8Sequences : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Sequences, AreJudgedAsQtJudgesThem) {
    const QByteArray& piece = GetParam().bytes;
    // Alone, at the end of a line, after a mark, and after enough ASCII to be met at every
    // place in a run of eight bytes.
    QList<QByteArray> texts{piece, "mes \"x\";\n" + piece + "\n", QByteArray(kUtf8Mark) + piece};
    for (int ascii = 1; ascii <= 17; ++ascii)
        texts << QByteArray(ascii, 'a') + piece + QByteArray(ascii % 3, 'b');
    for (const QString& page : {QStringLiteral("UTF-8"), QStringLiteral("utf8")}) {
        for (const QByteArray& text : texts)
            EXPECT_TRUE(sameAsThroughQString(text, page));
    }
    for (const QByteArray& text : texts) {
        if (text.contains('\0'))
            continue;
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = decoder.decode(text);
        EXPECT_EQ(isStrictUtf8(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))),
                  !decoder.hasError())
            << testing::PrintToString(text);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Sequences, testing::ValuesIn(kUtf8Cases),
                         [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

// Any value up to 21 bits in the shortest form of its size, surrogates and values past
// U+10FFFF included, so that only some of what comes out is UTF-8.
QByteArray encodeAnyValue(std::uint32_t value) {
    QByteArray out;
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
    return out;
}

TEST(Utf8Decode, LongRunsOfCharactersOfEverySizeAreJudgedAsQtJudgesThem) {
    std::mt19937 random(7);
    // Values of each size, and the surrogates and the values past U+10FFFF.
    const std::pair<std::uint32_t, std::uint32_t> ranges[] = {
        {0x20, 0x7F}, {0x80, 0x7FF}, {0x800, 0xFFFF}, {0x10000, 0x10FFFF}, {0xD800, 0xDFFF}, {0x110000, 0x1FFFFF}};
    std::uniform_int_distribution<int> range(0, 3);
    std::uniform_int_distribution<int> rare(0, 199);
    for (int i = 0; i < 300; ++i) {
        QByteArray bytes;
        const int characters = std::uniform_int_distribution<int>(1, 64)(random);
        for (int c = 0; c < characters; ++c) {
            const int which = rare(random) == 0 ? 4 + rare(random) % 2 : range(random);
            bytes += encodeAnyValue(
                std::uniform_int_distribution<std::uint32_t>(ranges[which].first, ranges[which].second)(random));
        }
        // Now and then one byte is changed or the end is cut off.
        if (rare(random) < 20)
            bytes[rare(random) % bytes.size()] = static_cast<char>(rare(random) + 56);
        if (rare(random) < 20)
            bytes.chop(1);
        ASSERT_TRUE(sameAsThroughQString(bytes, QStringLiteral("UTF-8")));
    }
}

TEST(Utf8Decode, ValidTextIsTakenAsReadAfterTheMark) {
    const QByteArray bytes("\xEF\xBB\xBFmes \"\xD0\x96\xF0\x9F\x98\x80\";\r\n");
    const Utf8DecodeResult read = decodeToUtf8(bytes, QStringLiteral("UTF-8"));
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.byteOrderMark);
    EXPECT_EQ(read.text, bytes.sliced(3).toStdString());
}

} // namespace
