/*
 * Tests the bytes poFileText writes, in two ways: against gettext's own msgcat for random entries
 * in many code pages, and against fixed expectations for references and refusals. In the random
 * test TextMaker first tries each candidate character through the writer, then builds texts from
 * those it took; poFileText turns the entries and their translations into one file, msgcatOf
 * passes it through msgcat, and firstDifference describes a mismatch. One random generator feeds
 * all the draws, so adding, removing or reordering a draw changes the file a given seed makes. The
 * random test needs msgcat on the path.
 */
#include "common/codepage.h"
#include "common/pocharset.h"
#include "common/pofilewriter.h"

#include "files.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <random>
#include <string>
#include <vector>

using namespace vexlor;

namespace {

// What gettext's msgcat writes for our file: a reader and writer of PO files that should find
// nothing to change.
QByteArray msgcatOf(const QByteArray& po, QString& error) {
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.po"));
    const QString out = dir.filePath(QStringLiteral("out.po"));
    testing_support::writeFile(in, po);
    QProcess msgcat;
    // With --force-po msgcat writes its output even where the file holds no message, so there is a
    // file to read back.
    msgcat.start(QStringLiteral("msgcat"), {QStringLiteral("--force-po"), QStringLiteral("-o"), out, in});
    // A msgcat that cannot be started also lands here, as does one still running after 120000 ms,
    // two minutes. The error then has its fixed prefix even if stderr is empty, and callers can
    // rely on a non-empty error as the sign of failure.
    if (!msgcat.waitForFinished(120000) || msgcat.exitStatus() != QProcess::NormalExit || msgcat.exitCode() != 0) {
        error = QStringLiteral("msgcat failed: ") + QString::fromLocal8Bit(msgcat.readAllStandardError());
        return {};
    }
    return testing_support::readFile(out);
}

// The first line where two PO files part, with its number.
std::string firstDifference(const QByteArray& ours, const QByteArray& theirs) {
    const QList<QByteArray> a = ours.split('\n');
    const QList<QByteArray> b = theirs.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QByteArray x = i < a.size() ? a[i] : QByteArray("<end>");
        const QByteArray y = i < b.size() ? b[i] : QByteArray("<end>");
        if (x != y)
            return "line " + std::to_string(i + 1) + "\n  ours:   " + x.toStdString()
                 + "\n  msgcat: " + y.toStdString();
    }
    return "no line differs";
}

// Characters a player's text may hold, from every script the pages below write: what gettext's
// escapes, its wrapping by Unicode line breaking and its column widths (wide, combining,
// ambiguous) must all agree on.
std::vector<char32_t> candidateCharacters() {
    std::vector<char32_t> out;
    // Both ends are included: range(0x20, 0x7E) gives the blank and the tilde too.
    const auto range = [&](char32_t from, char32_t to) {
        for (char32_t c = from; c <= to; ++c)
            out.push_back(c);
    };
    range(0x20, 0x7E);
    // Control characters are only candidates; TextMaker drops those the writer refuses.
    for (const char32_t c : {0x09, 0x0A, 0x0D, 0x07, 0x08, 0x0C, 0x0B, 0x01, 0x1B, 0x7F})
        out.push_back(c);
    range(0xA0, 0x17F);
    range(0x300, 0x30F);
    range(0x391, 0x3C9);
    range(0x401, 0x45F);
    range(0x5D0, 0x5EA);
    range(0x621, 0x64A);
    range(0xE01, 0xE5B);
    range(0x2010, 0x2030);
    for (const char32_t c : {0x0085, 0x2028, 0x203B, 0x20AC, 0x2122, 0x2192, 0x25CB, 0x2605, 0xFEFF})
        out.push_back(c);
    range(0x2500, 0x250C);
    range(0x3000, 0x3015);
    range(0x3041, 0x3093);
    range(0x30A1, 0x30F6);
    range(0x4E00, 0x4E40);
    for (const char32_t c : {0x65E5, 0x672C, 0x8A9E, 0x4E2D, 0x6587, 0x97D3, 0xAD6D, 0x570B, 0x9AD4})
        out.push_back(c);
    range(0xAC00, 0xAC30);
    range(0xFF01, 0xFF5E);
    range(0xFF61, 0xFF9F);
    // Characters above U+FFFF, which take two UTF-16 units in a QString and four bytes in UTF-8.
    for (const char32_t c : {0x1F600, 0x1F44D, 0x20000})
        out.push_back(c);
    return out;
}

QString textOf(char32_t c) {
    // Goes through UCS-4 because a single QChar cannot hold a character such as U+1F600.
    return QString::fromUcs4(&c, 1);
}

// Texts in a page's bytes, made at random from the characters it holds: short and long, with
// long words, runs of blanks, quotes, backslashes and line breaks.
class TextMaker {
public:
    // Sorts the characters the page and the writer both accept into ASCII and others, stored as
    // the page's bytes. It only keeps a reference to the generator and draws nothing, so the first
    // draw is the caller's.
    TextMaker(const QString& codePage, const QByteArray& charset, std::mt19937& random) : m_random(random) {
        for (const char32_t c : candidateCharacters()) {
            // Through the writer itself: a character gettext's converter would not read is refused
            // there, and so not made here.
            PoEntry entry{"a", std::string(), {1}, {}, kPoMessage};
            std::optional<QByteArray> bytes =
                charset == "UTF-8" ? std::optional(textOf(c).toUtf8()) : encodeStrictly(textOf(c), codePage);
            // The page has no bytes for this character, so there is nothing to try.
            if (!bytes)
                continue;
            // The entry's text is in the page's bytes, not in UTF-8; charset and codePage below
            // tell the writer how to read it.
            entry.text = bytes->toStdString();
            PoFileOptions options;
            options.charset = charset;
            options.codePage = codePage;
            options.date = "2027-01-01 00:00+0000";
            if (!poFileText({entry}, options).ok)
                continue;
            (c < 0x80 ? m_ascii : m_other).push_back(entry.text);
        }
    }

    std::size_t nonAscii() const { return m_other.size(); }

    // Builds a text piece by piece until it has at least the length drawn. The length counts
    // bytes, and the last piece may run past it.
    std::string text(bool lineBreaks) {
        std::string out;
        const int shape = pick(10);
        // Half the texts are to have 0 to 29 bytes, three in ten 40 to 119, and two in ten 120 to
        // 419. A length of 0 gives an empty text; the long ones must be wrapped over several
        // lines.
        const int length = shape < 5 ? pick(30) : shape < 8 ? 40 + pick(80) : 120 + pick(300);
        while (static_cast<int>(out.size()) < length) {
            const int kind = pick(20);
            if (kind < 6)
                out += word(1 + pick(shape == 9 ? 90 : 10));
            else if (kind < 10)
                out += std::string(1 + (pick(4) == 0 ? pick(5) : 0), ' ');
            else if (kind < 12)
                out += m_other.empty() ? word(3) : m_other[pick(static_cast<int>(m_other.size()))];
            else if (kind < 13)
                out += kind % 2 ? "\\" : "\"";
            else if (kind < 14)
                out += lineBreaks && pick(3) == 0 ? "\n" : "\t";
            else if (kind < 15)
                out += "\"\\\"";
            else
                out += word(2 + pick(6));
        }
        // A line break at the very end is a case of its own, beside those inside the text. Without
        // lineBreaks the test stops before pick, so no draw is used up.
        if (lineBreaks && pick(6) == 0)
            out += '\n';
        return out;
    }

    // The length counts characters, so in a multibyte page the result has more bytes. About one
    // character in three is non-ASCII where the page has such characters.
    std::string word(int length) {
        std::string out;
        for (int i = 0; i < length; ++i) {
            if (!m_other.empty() && pick(3) == 0)
                out += m_other[pick(static_cast<int>(m_other.size()))];
            else
                out += m_ascii[pick(static_cast<int>(m_ascii.size()))];
        }
        return out;
    }

    // A name of letters and digits, for what must stay one word (a file, a header field).
    std::string name(int length) {
        static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.";
        std::string out;
        // The size of kLetters includes its closing NUL, which the - 1 keeps out of the names.
        for (int i = 0; i < length; ++i)
            out += kLetters[pick(sizeof kLetters - 1)];
        return out;
    }

    // Gives 0 to below - 1. The argument must be at least 1, for the distribution needs a range
    // that is not empty; this is why m_other is checked for being empty before a draw from it.
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_random); }

private:
    // Shared with the test, which owns it and must keep it alive as long as the maker.
    std::mt19937& m_random;
    std::vector<std::string> m_ascii;
    std::vector<std::string> m_other;
};

// Gives script line numbers from 1 up, strictly rising and at least one of them, so that a caller
// may take front().
std::vector<std::size_t> linesOf(TextMaker& maker) {
    std::vector<std::size_t> lines;
    // One entry in eight gets 10 to 69 lines, enough references to fill several comment lines; the
    // others get 1 to 4. Steps of 1 to 40 are mixed with steps of up to 20000, so the numbers
    // differ in width: steps of 40, 3 and 15000 give 40, 43 and 15043.
    const int count = maker.pick(8) == 0 ? 10 + maker.pick(60) : 1 + maker.pick(4);
    std::size_t line = 0;
    for (int i = 0; i < count; ++i)
        lines.push_back(line += 1 + static_cast<std::size_t>(maker.pick(maker.pick(3) == 0 ? 20000 : 40)));
    return lines;
}

// An unset or empty variable gives the fixed seed, so ordinary runs repeat. Text that is not a
// number reads as 0. The standard leaves the distribution's method to each library, so a seed
// replays the same file only with the same standard library.
unsigned seedOf() {
    const QByteArray seed = qgetenv("VEXLOR_RANDOM_SEED");
    return seed.isEmpty() ? 20270101u : seed.toUInt();
}

struct PageRow {
    // Also the last part of the test's name, so it must be unique and made of letters, digits and
    // underscores only.
    const char* name;
    const char* codePage;
    friend void PrintTo(const PageRow& row, std::ostream* os) { *os << row.name; }
};

class PoFormatMsgcat : public testing::TestWithParam<PageRow> {};

// Thousands of entries at random in each charset a PO file is written in: msgcat, reading our
// file and writing it back, changes no byte. The seed is in the failure, and VEXLOR_RANDOM_SEED
// replays it.
TEST_P(PoFormatMsgcat, WritesBackEveryRandomEntryUnchanged) {
    const QString codePage = QString::fromLatin1(GetParam().codePage);
    // UTF-8 is named directly; for other pages poCharsetOf gives the name to write in the file,
    // which may differ from the page's own.
    const PoCharset charset =
        codePage == QStringLiteral("UTF-8") ? PoCharset{true, "UTF-8", {}} : poCharsetOf(codePage);
    ASSERT_TRUE(charset.ok) << charset.error.toStdString();
    const unsigned seed = seedOf();
    std::mt19937 random(seed);
    TextMaker maker(codePage, charset.name, random);
    // With hardly any non-ASCII characters the test would pass while checking little but ASCII.
    ASSERT_GT(maker.nonAscii(), 20u) << "the page holds too few of the characters tried";

    std::vector<PoEntry> entries;
    std::vector<PairedTranslation> translations;
    for (int i = 0; i < 2500; ++i) {
        PoEntry entry;
        // The index keeps the contexts apart, as in "Npc7" or "word#7", since msgcat refuses a
        // file that defines the same context and text twice. A context also tells an entry with an
        // empty text from the header, which is the empty msgid without one.
        entry.context =
            maker.pick(4) == 0 ? maker.word(1 + maker.pick(12)) + "#" + std::to_string(i) : "Npc" + std::to_string(i);
        entry.text = maker.text(maker.pick(10) == 0);
        entry.lines = linesOf(maker);
        // From 1 to 7, never 0.
        entry.kinds = static_cast<std::uint8_t>(1 + maker.pick(7));
        for (int k = maker.pick(3); k > 0; --k)
            entry.scriptLines.push_back(std::string(maker.pick(3) == 0 ? "\t" : "") + maker.text(false));
        PairedTranslation translation;
        // About a third of the translations stay empty, as in a file only partly translated.
        if (maker.pick(3) != 0)
            translation.text = maker.text(maker.pick(10) == 0);
        if (maker.pick(8) == 0) {
            translation.fuzzy = true;
            // Reads the entry's lines, so it must come before the entry is moved into the list
            // below.
            translation.others.push_back({maker.text(false), {entry.lines.front()}});
        }
        entries.push_back(std::move(entry));
        // Translations are matched to entries by position, so one is added for every entry, even
        // an empty one.
        translations.push_back(std::move(translation));
    }
    PoFileOptions options;
    options.charset = charset.name;
    options.codePage = codePage;
    // A fixed date keeps the file the same from run to run for one seed.
    options.date = "2027-01-01 00:00+0000";
    options.reference = QByteArray::fromStdString("npc/cities/" + maker.name(20 + maker.pick(40)) + ".txt");
    options.project = QByteArray::fromStdString(maker.name(12));
    options.translator = QByteArray::fromStdString(maker.name(30) + " <t@example.org>");
    options.language = QStringLiteral("th");
    // Only a pointer is passed: the vector must outlive the poFileText call.
    options.translations = &translations;
    const PoFileText po = poFileText(entries, options);
    ASSERT_TRUE(po.ok) << po.error.toStdString() << " (seed " << seed << ")";
    QString error;
    const QByteArray theirs = msgcatOf(po.bytes, error);
    // The file is kept before the assertion, which leaves the test at once on failure. The
    // variable names an existing folder, and the file in it is named after the code page.
    if (!error.isEmpty() && !qEnvironmentVariableIsEmpty("VEXLOR_KEEP_FAILED"))
        testing_support::writeFile(
            qEnvironmentVariable("VEXLOR_KEEP_FAILED") + QLatin1Char('/') + codePage + QStringLiteral(".po"), po.bytes);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    if (po.bytes != theirs && !qEnvironmentVariableIsEmpty("VEXLOR_KEEP_FAILED"))
        testing_support::writeFile(
            qEnvironmentVariable("VEXLOR_KEEP_FAILED") + QLatin1Char('/') + codePage + QStringLiteral(".po"), po.bytes);
    // Compared inside EXPECT_TRUE so that a failure shows the first differing line, not both files
    // in full.
    EXPECT_TRUE(po.bytes == theirs) << "seed " << seed << ": " << firstDifference(po.bytes, theirs);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PoFormatMsgcat,
    testing::Values(PageRow{"Utf8", "UTF-8"}, PageRow{"Thai", "windows-874"}, PageRow{"Tis620", "TIS-620"},
                    PageRow{"Latin1", "windows-1252"}, PageRow{"CentralEurope", "windows-1250"},
                    PageRow{"Cyrillic", "windows-1251"}, PageRow{"Greek", "windows-1253"},
                    PageRow{"Turkish", "windows-1254"}, PageRow{"Arabic", "windows-1256"},
                    PageRow{"Baltic", "windows-1257"}, PageRow{"Koi8r", "KOI8-R"}, PageRow{"Koi8u", "KOI8-U"},
                    PageRow{"Iso88592", "ISO-8859-2"}, PageRow{"Iso88595", "ISO-8859-5"},
                    PageRow{"Iso885915", "ISO-8859-15"}, PageRow{"Cp866", "IBM866"}, PageRow{"ShiftJis", "Shift_JIS"},
                    PageRow{"EucJp", "EUC-JP"}, PageRow{"Gbk", "GBK"}, PageRow{"Gb2312", "GB2312"},
                    PageRow{"Gb18030", "GB18030"}, PageRow{"Big5", "Big5"}, PageRow{"Big5Hkscs", "Big5-HKSCS"},
                    PageRow{"Cp949", "windows-949"}, PageRow{"EucKr", "EUC-KR"}),
    [](const testing::TestParamInfo<PageRow>& info) { return std::string(info.param.name); });

// A file name with a blank reads back as one reference only between U+2068 and U+2069, and a
// reference line is cut between references, never inside one.
TEST(PoFormat, ReferencesKeepAFileNameWithABlankWhole) {
    PoEntry entry{"Guard", "Halt!", {}, {}, kPoMessage};
    // Twelve references, 100 to 111, are too many for one line. Each takes 22 bytes: 12 for the
    // name, 3 for each of the two marks and 4 for ":100". With "#:" and a blank before each, three
    // make 71 bytes and a fourth would make 94, so the break is expected after 102.
    for (std::size_t line = 100; line < 112; ++line)
        entry.lines.push_back(line);
    PoFileOptions options;
    options.reference = "my guard.txt";
    options.date = "2027-01-01 00:00+0000";
    const PoFileText po = poFileText({entry}, options);
    ASSERT_TRUE(po.ok) << po.error.toStdString();
    EXPECT_TRUE(po.bytes.contains(
        "\n#: \xE2\x81\xA8my guard.txt\xE2\x81\xA9:100 \xE2\x81\xA8my guard.txt\xE2\x81\xA9:101 "
        "\xE2\x81\xA8my guard.txt\xE2\x81\xA9:102\n#: \xE2\x81\xA8my guard.txt\xE2\x81\xA9:103"))
        << po.bytes.constData();
    // In a page without those two characters the name stays as it is.
    options.charset = "CP1252";
    options.codePage = QStringLiteral("windows-1252");
    // The same entry serves again, as its ASCII bytes mean the same in both pages.
    const PoFileText latin = poFileText({entry}, options);
    ASSERT_TRUE(latin.ok) << latin.error.toStdString();
    EXPECT_TRUE(latin.bytes.contains("\n#: my guard.txt:100 my guard.txt:101 ")) << latin.bytes.constData();
}

// What a PO file cannot hold is refused with the script line it stands on, never written cut.
TEST(PoFormat, RefusesWhatAPoFileCannotHold) {
    struct Case {
        const char* name;
        std::string text;
        QByteArray charset;
        QString codePage;
        const char* error;
    };
    // The NUL case gives its length, for a plain literal would end at the NUL. The U+0004 literal
    // is split because "b" would otherwise be read as another hex digit. U+0004 is what gettext
    // puts between context and msgid in its compiled catalogs. In Shift_JIS 0x81 opens a two-byte
    // character, and 0x20 cannot be its second byte.
    const std::vector<Case> cases{
        {"NulByte", std::string("a\0b", 3), "UTF-8", {}, "holds a NUL byte, which a PO file cannot hold"},
        {"NotUtf8", "caf\xE9", "UTF-8", {}, "is not valid UTF-8"},
        {"ContextSeparator",
         "a\x04"
         "b",
         "UTF-8",
         {},
         "the control character U+0004"},
        {"NotInPage", "\x81\x20", "SHIFT_JIS", QStringLiteral("Shift_JIS"), "is not valid in"},
    };
    for (const Case& c : cases) {
        PoEntry entry{"Guard", c.text, {7}, {}, kPoMessage};
        PoFileOptions options;
        options.charset = c.charset;
        options.codePage = c.codePage;
        const PoFileText po = poFileText({entry}, options);
        EXPECT_FALSE(po.ok) << c.name;
        EXPECT_TRUE(po.bytes.isEmpty()) << c.name;
        // The reason must be given, and the message must end with the entry's only script line, 7.
        EXPECT_TRUE(po.error.contains(QString::fromLatin1(c.error)) && po.error.endsWith(QStringLiteral("(line 7)")))
            << c.name << ": " << po.error.toStdString();
    }
}

} // namespace
