#include "core/exchange/potranslation.h"

#include "rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace vexlor;

namespace {

// The length of a longest common subsequence, by the textbook table, for small inputs.
std::size_t lcsLength(const std::vector<std::size_t>& a, const std::vector<std::size_t>& b) {
    // Row 0 and column 0 stand for an empty prefix and stay 0, so either input may be empty. Cell
    // [i][j] covers the first i elements of a and the first j of b: for {1, 2} and {2}, cell
    // [2][1] takes cell [1][0] plus 1 and the answer is 1.
    std::vector<std::vector<std::size_t>> table(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j)
            table[i][j] = a[i - 1] == b[j - 1] ? table[i - 1][j - 1] + 1 : std::max(table[i - 1][j], table[i][j - 1]);
    return table[a.size()][b.size()];
}

// The pairs are a common subsequence: increasing on both sides, equal elements.
void expectCommonSubsequence(const std::vector<std::size_t>& a, const std::vector<std::size_t>& b,
                             const std::vector<std::pair<std::size_t, std::size_t>>& pairs) {
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const auto [i, j] = pairs[p];
        // A fatal failure leaves only this helper, before the indexes are used below. Callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE so that the test stops as well.
        ASSERT_LT(i, a.size());
        ASSERT_LT(j, b.size());
        EXPECT_EQ(a[i], b[j]) << "pair " << p;
        // Comparing with the pair before is enough to order the whole list, and the strict
        // comparison keeps an element from being paired twice.
        if (p > 0) {
            EXPECT_GT(i, pairs[p - 1].first) << "pair " << p;
            EXPECT_GT(j, pairs[p - 1].second) << "pair " << p;
        }
    }
}

TEST(AlignLines, FindsALongestCommonSubsequence) {
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 random(14);
    for (int round = 0; round < 3000; ++round) {
        std::uniform_int_distribution<std::size_t> size(0, 14);
        // Both bounds are inclusive: even rounds draw from 3 symbols, which gives many repeats and
        // rival alignments, odd rounds from 7. Sizes start at 0, so empty inputs turn up too.
        std::uniform_int_distribution<std::size_t> symbol(0, round % 2 == 0 ? 2 : 6);
        std::vector<std::size_t> a(size(random));
        std::vector<std::size_t> b(size(random));
        for (auto& x : a)
            x = symbol(random);
        for (auto& x : b)
            x = symbol(random);
        const auto pairs = alignLines(a, b);
        ASSERT_NO_FATAL_FAILURE(expectCommonSubsequence(a, b, pairs));
        // Several alignments can be equally long, so the pairs themselves are not compared. A
        // valid common subsequence of the table's length is a longest one.
        ASSERT_EQ(pairs.size(), lcsLength(a, b)) << "round " << round;
    }
}

TEST(AlignLines, LongInputsWithFewOrManyDifferences) {
    // 100,000 lines, a tenth of them alike, with lines taken out and put in here and there.
    std::vector<std::size_t> a(100000);
    // Every tenth line is 0, which makes 10,000 equal ones; each other line holds its own index
    // and stands once.
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = i % 10 == 0 ? 0 : i;
    std::vector<std::size_t> b;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Values from 1000000 up occur nowhere in a, so the lines put in can pair with nothing.
        if (i % 997 == 0)
            b.push_back(1000000 + i); // put in
        if (i % 1499 != 7)
            b.push_back(a[i]); // 67 taken out
    }
    auto pairs = alignLines(a, b);
    ASSERT_NO_FATAL_FAILURE(expectCommonSubsequence(a, b, pairs));
    // This count is exact: what b kept of a is a common subsequence, and its other lines match
    // nothing.
    EXPECT_EQ(pairs.size(), a.size() - 67);

    // A block of 3,000 lines moved far: more edits than the search affords at once, cut at the
    // lines that stand once on each side, and aligned as well as the longest would.
    std::vector<std::size_t> moved(a.begin(), a.end());
    std::rotate(moved.begin() + 10000, moved.begin() + 13000, moved.begin() + 60000);
    pairs = alignLines(a, moved);
    ASSERT_NO_FATAL_FAILURE(expectCommonSubsequence(a, moved, pairs));
    EXPECT_GE(pairs.size(), a.size() - 3000);

    // Nothing in common, and far more edits than an exact search would afford: it still ends.
    std::vector<std::size_t> c(50000);
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = 2000000 + i;
    EXPECT_TRUE(alignLines(a, c).empty());

    // Much in common far apart (10,000 lines alike, reversed): past the search's limit the split
    // is a good one, not the best, and what aligns is a common subsequence still.
    std::vector<std::size_t> d(a.rbegin(), a.rend());
    pairs = alignLines(a, d);
    ASSERT_NO_FATAL_FAILURE(expectCommonSubsequence(a, d, pairs));
    // Any two different values change order when reversed, so besides the 10,000 zeros at most one
    // line can pair. The bound lets the search lose about one in a hundred.
    EXPECT_GE(pairs.size(), 9900u) << "nearly all the lines alike";
}

// One entry as the table shows it.
struct Translated {
    std::string context;
    std::string text;
    std::string translation;
    bool fuzzy = false;
    // The translations that lost to the chosen one, each with the lines it stands on.
    std::vector<std::pair<std::string, std::vector<std::size_t>>> others = {};
    bool operator==(const Translated&) const = default;
    // GoogleTest finds this by argument-dependent lookup and prints rows with it when a comparison
    // fails. Of the other translations it shows only how many lines each has.
    friend void PrintTo(const Translated& t, std::ostream* os) {
        *os << t.context << " | " << t.text << " -> " << t.translation << (t.fuzzy ? " (fuzzy)" : "");
        for (const auto& [text, lines] : t.others)
            *os << " / " << text << " x" << lines.size();
    }
};

std::vector<PoLine> linesOf(const std::string& view) {
    // With no file lines given, the texts come from the view itself, so expected texts are in
    // UTF-8.
    return *poLinesOf(PoSource{view, {}}, CommandLists{}, "npc.txt");
}

std::vector<Translated> translate(const std::string& original, const std::string& translated,
                                  TranslatedPo* po = nullptr) {
    const std::vector<PoLine> from = linesOf(original);
    const std::vector<PoLine> to = linesOf(translated);
    TranslatedPo result = translatedPoEntriesOf(from, to);
    EXPECT_EQ(result.entries.size(), result.translations.size());
    EXPECT_EQ(result.paired + result.untranslated, result.entries.size());
    std::vector<Translated> rows;
    for (std::size_t i = 0; i < result.entries.size(); ++i)
        rows.push_back(Translated{result.entries[i].context, result.entries[i].text, result.translations[i].text,
                                  result.translations[i].fuzzy, result.translations[i].others});
    if (po)
        *po = std::move(result);
    return rows;
}

struct PairingCase {
    const char* name;
    VEXLOR_NAMED_ROW(PairingCase)
    std::string original;
    std::string translated;
    std::vector<Translated> expected;
};

class Pairing : public testing::TestWithParam<PairingCase> {};

TEST_P(Pairing, TakesTheTranslationsOfTheAlignedLines) {
    TranslatedPo po;
    EXPECT_EQ(translate(GetParam().original, GetParam().translated, &po), GetParam().expected);
    const auto untranslated = static_cast<std::size_t>(
        std::count_if(GetParam().expected.begin(), GetParam().expected.end(),
                      [](const Translated& t) { return t.translation.empty(); }));
    EXPECT_EQ(po.untranslated, untranslated);
}

const std::string kNpc = "p,1,1,1\tscript\tA\t1,{\r\n";

// Where the same text stands translated and left as it was, only the translation counts; asked
// to, a text left as it was is taken as its own translation.
TEST(PairingIdentical, TextsLeftAsTheyWereAreUntranslatedUnlessKept) {
    // The lines point into the texts.
    const std::string original = kNpc + "\tmes \"No\";\r\n\tmes \"No\";\r\n\tmes \"Ok\";\r\n}\r\n";
    const std::string translated = kNpc + "\tmes \"No\";\r\n\tmes \"Non\";\r\n\tmes \"Ok\";\r\n}\r\n";
    const std::vector<PoLine> from = linesOf(original);
    const std::vector<PoLine> to = linesOf(translated);
    const TranslatedPo po = translatedPoEntriesOf(from, to);
    ASSERT_EQ(po.entries.size(), 2u);
    EXPECT_EQ(po.translations[0].text, "Non");
    EXPECT_FALSE(po.translations[0].fuzzy);
    EXPECT_EQ(po.translations[1].text, "");
    EXPECT_EQ(po.untranslated, 1u);
    const TranslatedPo kept = translatedPoEntriesOf(from, to, IdenticalTexts::Kept);
    EXPECT_TRUE(kept.translations[0].fuzzy);
    EXPECT_EQ(kept.translations[1].text, "Ok");
    EXPECT_EQ(kept.untranslated, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Exchange, Pairing,
    testing::Values(
        PairingCase{"InOrderOnAMenuLine",
                    kNpc + "\tmes \"Hi\";\r\n\tmenu \"Yes\",L_Y,\"No\",-;\r\n}\r\n",
                    kNpc + "\tmes \"Hola\";\r\n\tmenu \"S\xC3\xAD\",L_Y,\"No\",-;\r\n}\r\n",
                    // "No" left as it was is no translation: a PO editor is to show it as work to do.
                    {{"A", "Hi", "Hola"}, {"A", "Yes", "S\xC3\xAD"}, {"A", "No", ""}}},
        PairingCase{"CodeLinesPutInAndTakenOut",
                    kNpc + "\tmes \"One\";\r\n\tnext;\r\n\tmes \"Two\";\r\n\tclose;\r\n}\r\n",
                    kNpc + "\tset .@n, 1;\r\n\tmes \"Uno\";\r\n\tmes \"Dos\";\r\n\tset .@n, 2;\r\n\tclose;\r\n}\r\n",
                    {{"A", "One", "Uno"}, {"A", "Two", "Dos"}}},
        PairingCase{"ChangedCodeLeavesTheLineUntranslated",
                    kNpc + "\tmes \"One\"; close;\r\n\tmes \"Two\";\r\n}\r\n",
                    kNpc + "\tmes \"Uno\"; end;\r\n\tmes \"Dos\";\r\n}\r\n",
                    {{"A", "One", ""}, {"A", "Two", "Dos"}}},
        PairingCase{"MoreMessagesOnTheLineIsChangedCode",
                    kNpc + "\tmenu \"Yes\",-;\r\n\tmes \"Two\";\r\n}\r\n",
                    kNpc + "\tmenu \"S\",-,\"Otra\",-;\r\n\tmes \"Dos\";\r\n}\r\n",
                    {{"A", "Yes", ""}, {"A", "Two", "Dos"}}},
        PairingCase{"TheMostFrequentOfTwoTranslationsIsFuzzy",
                    kNpc + "\tmes \"Bye\";\r\n\tmes \"Bye\";\r\n\tmes \"Bye\";\r\n}\r\n",
                    kNpc + "\tmes \"Chao\";\r\n\tmes \"Adios\";\r\n\tmes \"Adios\";\r\n}\r\n",
                    {{"A", "Bye", "Adios", true, {{"Chao", {2}}}}}},
        PairingCase{"OnATieTheFirstWins",
                    kNpc + "\tmes \"Bye\";\r\n\tmes \"Bye\"; mes \"Bye\";\r\n\tmes \"Bye\";\r\n}\r\n",
                    kNpc + "\tmes \"Chao\";\r\n\tmes \"Adios\"; mes \"Hasta\";\r\n\tmes \"Adios\";\r\n}\r\n",
                    {{"A", "Bye", "Adios", true, {{"Chao", {2}}, {"Hasta", {3}}}}}},
        PairingCase{"OneTextInTwoNpcsTranslatedTwoWaysIsNotFuzzy",
                    kNpc + "\tmes \"Bye\";\r\n}\r\n-\tscript\tB\t1,{\r\n\tmes \"Bye\";\r\n}\r\n",
                    kNpc + "\tmes \"Adios\";\r\n}\r\n-\tscript\tB\t1,{\r\n\tmes \"Chao\";\r\n}\r\n",
                    {{"A", "Bye", "Adios"}, {"B", "Bye", "Chao"}}},
        PairingCase{"OneLineNpcsAndTextBeforeAnyHeader",
                    "mes \"Top\";\r\np,1,1,1\tscript\tSign\t1,{ mes \"Keep out\"; close; }\r\n",
                    "mes \"Arriba\";\r\np,1,1,1\tscript\tSign\t1,{ mes \"Prohibido\"; close; }\r\n",
                    {{"npc.txt", "Top", "Arriba"}, {"Sign", "Keep out", "Prohibido"}}},
        PairingCase{"AnEmptiedTextTranslatesNothing",
                    kNpc + "\tmes \"Hi\";\r\n}\r\n",
                    kNpc + "\tmes \"\";\r\n}\r\n",
                    {{"A", "Hi", ""}}},
        // Titles and menu options pair as messages do; a name passed to a call is code.
        PairingCase{
            "ColourCodesTitlesAndMenuOptionsAreText",
            kNpc
                + "\tmes \"[Lina]\";\r\n\tmes \"^FF0000Hi^000000\";\r\n"
                  "\tif (select(\"Yes:No\") == 1) callfunc(\"F\");\r\n}\r\n",
            kNpc
                + "\tmes \"[Lena]\";\r\n\tmes \"^FF0000Hola^000000\";\r\n"
                  "\tif (select(\"Si:No\") == 1) callfunc(\"F\");\r\n}\r\n",
            {{"A", "[Lina]", "[Lena]"}, {"A", "^FF0000Hi^000000", "^FF0000Hola^000000"}, {"A", "Yes:No", "Si:No"}}},
        PairingCase{"NothingTranslated", kNpc + "\tmes \"Hi\";\r\n}\r\n", "", {{"A", "Hi", ""}}}),
    testing_support::RowName{});

TEST(Pairing, ANpcMovedPastAnotherPairsWithNoOtherNpcsLines) {
    const std::string a = "-\tscript\tA\t1,{\r\n\tmes \"a\";\r\n}\r\n";
    const std::string b = "-\tscript\tB\t1,{\r\n\tmes \"b\";\r\n}\r\n";
    const std::string aTranslated = "-\tscript\tA\t1,{\r\n\tmes \"A!\";\r\n}\r\n";
    const std::string bTranslated = "-\tscript\tB\t1,{\r\n\tmes \"B!\";\r\n}\r\n";
    TranslatedPo po;
    const std::vector<Translated> rows = translate(a + b, bTranslated + aTranslated, &po);
    // The message lines look alike; only one of the NPCs aligns, and each text keeps its own.
    EXPECT_EQ(po.paired, 1u);
    for (const Translated& row : rows)
        EXPECT_TRUE(row.translation.empty() || row.translation == (row.text == "a" ? "A!" : "B!"))
            << testing::PrintToString(row);
}

} // namespace
