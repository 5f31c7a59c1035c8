#include "core/exchange/poscan.h"

#include "rows.h"

#include <gtest/gtest.h>

using namespace vexlor;

namespace {

const std::string kHeader = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

std::vector<std::size_t> linesOf(const PoScan& scan) {
    std::vector<std::size_t> lines;
    for (const PoScannedEntry& entry : scan.entries)
        lines.push_back(entry.line);
    return lines;
}

struct LayoutCase {
    const char* name;
    VEXLOR_NAMED_ROW(LayoutCase)
    std::string bytes;
    std::vector<std::size_t> lines;
};

class PoScanLayout : public testing::TestWithParam<LayoutCase> {};

// Every entry the library makes is found at its msgid keyword, however the file is laid out.
TEST_P(PoScanLayout, FindsEveryEntryAtItsMsgid) {
    EXPECT_EQ(linesOf(scanPoFile(GetParam().bytes, "UTF-8")), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Core, PoScanLayout,
    testing::Values(
        LayoutCase{"OneKeywordALine", kHeader + "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"y\"\n", {1, 5}},
        LayoutCase{"AllOnOneLine", "msgctxt \"A\" msgid \"x\" msgstr \"y\"msgid \"z\"msgstr \"\"\n", {1, 1}},
        // gettext's whitespace is more than blanks, and only LF ends a line.
        LayoutCase{
            "OtherWhitespace", "msgctxt \"A\"\r\fmsgid \"x\"\r\n\vmsgstr \"y\"\n\t msgid \"z\" msgstr \"\"", {1, 3}},
        LayoutCase{"JoinedByABackslash",
                   "msgctxt \"A\"\nmsg\\\nid \"x\\\ny\"\nmsgstr \"\"\nmsgid \"z\"\nmsgstr \"\"\n",
                   {2, 6}},
        LayoutCase{"CommentsAndPreviousTexts",
                   "# msgid \"a\"\n#. msgid \"b\"\n#| msgctxt \"A\"\n#| msgid \"c\"\nmsgid \"d\"\nmsgstr \"\"\n",
                   {5}},
        LayoutCase{"ObsoleteEntries",
                   "#~ msgid \"a\"\n#~ msgstr \"b\"\n#~| msgid \"c\"\n#~ msgid \"d\" msgstr \"\"\n",
                   {1, 4}},
        LayoutCase{"QuotesAndEscapesInTexts",
                   "msgid \"msgid \\\" msgid\\\\\" msgstr \"\\\"\"\nmsgid \"x\"\nmsgstr \"\"\n",
                   {1, 2}},
        LayoutCase{"PluralForms",
                   "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\nmsgid \"b\"\nmsgstr \"\"\n",
                   {1, 5}}),
    testing_support::RowName{});

TEST(PoScan, NamesTheDomainOfEachEntry) {
    const PoScan scan = scanPoFile("msgid \"a\"\nmsgstr \"\"\ndomain \"d\"\nmsgid \"b\"\nmsgstr \"\"\n"
                                   "domain \"messages\"\nmsgid \"c\"\nmsgstr \"\"\n",
                                   "UTF-8");
    ASSERT_EQ(scan.entries.size(), 3u);
    EXPECT_EQ(scan.entries[0].domain, "messages");
    EXPECT_EQ(scan.entries[1].domain, "d");
    EXPECT_EQ(scan.entries[2].domain, "messages");
}

struct NulCase {
    const char* name;
    VEXLOR_NAMED_ROW(NulCase)
    std::string text; // between the quotes of a msgstr
    bool nul;
};

class PoScanNul : public testing::TestWithParam<NulCase> {};

// The library keeps texts as C strings: a NUL, however it is written, ends them.
TEST_P(PoScanNul, FindsWhereTheLibraryWouldCutATextShort) {
    const PoScan scan =
        scanPoFile(kHeader + "msgctxt \"A\"\nmsgid \"x\"\nmsgstr \"ES" + GetParam().text + " \xc3\xb1\"\n", "UTF-8");
    ASSERT_EQ(scan.entries.size(), 2u);
    EXPECT_EQ(scan.entries[1].nulInTranslation, GetParam().nul);
    EXPECT_FALSE(scan.entries[1].nulInKey);
    EXPECT_EQ(scan.nulLine, GetParam().nul ? 6u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Core, PoScanNul,
    testing::Values(NulCase{"Byte", std::string(1, '\0'), true}, NulCase{"Octal", "\\0", true},
                    NulCase{"ThreeOctalDigits", "\\000", true}, NulCase{"OctalPastAByte", "\\400", true},
                    NulCase{"Hex", "\\x00", true}, NulCase{"HexPastAByte", "\\x100", true},
                    NulCase{"OctalOne", "\\01", false}, NulCase{"FourthDigitIsText", "\\0010", false},
                    NulCase{"EscapedBackslash", "\\\\0", false}, NulCase{"HexLetter", "\\x41", false},
                    NulCase{"JoinedLine", "\\\n0", false}, NulCase{"InvalidHex", "\\xg0", false}),
    testing_support::RowName{});

TEST(PoScan, TellsWhichTextANulIsIn) {
    const PoScan scan =
        scanPoFile(std::string("msgctxt \"A\\0\"\nmsgid \"x\"\nmsgstr \"\"\n"
                               "msgid \"y\"\nmsgid_plural \"ys\\0\"\nmsgstr[0] \"a\"\nmsgstr[1] \"b\\0\"\n"
                               "#| msgid \"z\\0\"\nmsgid \"z\"\nmsgstr[0] \"\\0\"\n"),
                   "UTF-8");
    ASSERT_EQ(scan.entries.size(), 3u);
    EXPECT_TRUE(scan.entries[0].nulInKey);
    EXPECT_FALSE(scan.entries[0].nulInTranslation);
    EXPECT_FALSE(scan.entries[1].nulInKey);
    EXPECT_FALSE(scan.entries[1].nulInTranslation);
    EXPECT_FALSE(scan.entries[2].nulInKey);
    EXPECT_TRUE(scan.entries[2].nulInTranslation);
    EXPECT_EQ(scan.nulLine, 1u);
}

// In Shift_JIS the second byte of "表" is a backslash: after the header it is part of the
// character, not an escape; before it the library reads every byte alone, as the scan does.
TEST(PoScan, ReadsADoubleByteCharacterWholeOnceTheHeaderIsRead) {
    const std::string header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=Shift_JIS\\n\"\n\n";
    const std::string entry = "msgid \"x\"\nmsgstr \"\x95\x5c"
                              "0\"\n";
    EXPECT_EQ(scanPoFile(header + entry, "Shift_JIS").nulLine, 0u);
    EXPECT_EQ(scanPoFile(header + entry, "windows-1252").nulLine, 5u);
    EXPECT_EQ(scanPoFile(entry + header, "Shift_JIS").nulLine, 2u);
    // A lead byte before a line end is no character: the line still ends.
    EXPECT_EQ(linesOf(scanPoFile(header + "# \x95\nmsgid \"x\"\nmsgstr \"\"\n", "Shift_JIS")),
              (std::vector<std::size_t>{1, 5}));
}

// gettext reads a comment on to the next LF: a CR alone before more PO syntax hides it there.
TEST(PoScan, FindsACommentThatACrAloneSeemsToEnd) {
    EXPECT_EQ(scanPoFile("msgid \"a\"\nmsgstr \"\"\n#, fuzzy\rmsgid \"x\"\nmsgstr \"\"\n", "UTF-8").crInCommentLine,
              3u);
    EXPECT_EQ(scanPoFile("# a\r# b\r \n# c\r\nmsgid \"x\"\rmsgstr \"\"\r\n", "UTF-8").crInCommentLine, 0u);
}

} // namespace
