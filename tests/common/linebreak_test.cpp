// libunistring's line breaking, as the PO writer will call it, breaks where gettext's msgcat
// (0.21, Debian 12, linked with libunistring 1.0) breaks a long msgid. The Windows build runs
// this test too, so both builds are held to the same lines.

#include <gtest/gtest.h>

#include <unilbrk.h>
#include <uniwidth.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A continued msgid line holds 77 columns between its quotes (msgcat's page is 79 wide) and
// starts at column 0 of that room.
constexpr int kLineWidth = 77;

std::vector<std::string> wrapped(const std::string& text) {
    std::vector<char> breaks(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    u8_width_linebreaks(bytes, text.size(), kLineWidth, 0, 0, nullptr, "UTF-8", breaks.data());
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (breaks[i] == UC_BREAK_POSSIBLE) {
            lines.push_back(text.substr(start, i - start));
            start = i;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

struct WrapCase {
    const char* name;
    std::vector<std::string> msgcatLines; // the lines msgcat writes, without their quotes
};

void PrintTo(const WrapCase& wrapCase, std::ostream* os) {
    *os << wrapCase.name;
}

class LineBreaks : public testing::TestWithParam<WrapCase> {};

TEST_P(LineBreaks, BreakWhereMsgcatBreaks) {
    std::string text;
    for (const std::string& line : GetParam().msgcatLines)
        text += line;
    EXPECT_EQ(wrapped(text), GetParam().msgcatLines);
}

// Thai counts its columns, not its bytes or characters: the upper and lower vowels and the tone
// marks take none, so the first line holds 95 characters (its blank included) in 73 columns.
// Without blanks there is no break in Thai at all, however long the text.
INSTANTIATE_TEST_SUITE_P(
    Msgcat, LineBreaks,
    testing::Values(
        WrapCase{"Ascii",
                 {"Halt! Who goes there? State your name and business, traveller, or turn back ",
                  "now: the road to the northern pass is closed to all but the king's own ", "messengers."}},
        // gettext's own copy of the line breaking, in its Windows PO library, breaks after the "<Alt".
        WrapCase{"NoBreakInsideAKeyName",
                 {"If you are confused, Please check the quest status by pressing ", "^3131FF<Alt+U>^000000 anytime."}},
        WrapCase{"ThaiWithBlanks",
                 {"ผู้เล่นที่กล้าหาญ สวัสดีครับ ยินดีต้อนรับสู่เมืองของเรา โปรดเลือกเส้นทางของท่านอย่างระมัดระวัง ",
                  "เพราะป่าทางเหนือเต็มไปด้วยอันตราย"}},
        WrapCase{
            "ThaiWithoutBlanks",
            {"ยินดีต้อนรับสู่เมืองของเราโปรดเลือกเส้นทางของท่านอย่างระมัดระวังเพราะป่าทางเหนือเต็มไปด้วยอันตรายและสัตว์ประหลาดมากมาย"}}),
    [](const testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST(CharacterWidths, ThaiMarksTakeNoColumn) {
    EXPECT_EQ(uc_width(0x0E1C, "UTF-8"), 1); // ผ
    EXPECT_EQ(uc_width(0x0E39, "UTF-8"), 0); // sara uu, below
    EXPECT_EQ(uc_width(0x0E49, "UTF-8"), 0); // mai tho, above
    EXPECT_EQ(uc_width(0x0E33, "UTF-8"), 1); // sara am takes its column
}

} // namespace
