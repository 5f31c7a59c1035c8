/*
 * Holds the one-pass classifier of view text to what renderScript and a line-by-line parse give
 * for the same source. Most tests go through classifiesAsRender, which compares the view text, the
 * classes, the pass results and the spans in that order, and then has the pieces compared line by
 * line. It is fed corpus scripts, a generated script and two kinds of random text, mostly under
 * every entry of listVariants. Smaller tests with written-out values pin down the spans, a missing
 * last break and the CRLF form of the view text.
 */
#include "core/script/classifier.h"
#include "core/script/pieces.h"

#include "referencegrammar.h"
#include "rows.h"
#include "scriptgenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// FragmentSpan and not in the unnamed one below.
void PrintTo(const FragmentSpan& s, std::ostream* os) {
    *os << "{" << s.start << ", " << s.length << ", " << fragmentClassName(s.fragmentClass) << "}";
}
} // namespace vexlor

using namespace vexlor;

namespace {

// The spans the line-by-line pass implies: the literal pieces of every line cut at its quotes,
// which come as code, quote, literal, quote, ..., code, and then the break.
std::vector<FragmentSpan> spansOfPieces(std::string_view source, const CommandLists& lists) {
    std::vector<FragmentSpan> spans;
    // One state serves all lines, in order, because a statement's command can carry over to the
    // next line. A fresh state per line would lose it.
    GrammarState state;
    PassResults results;
    std::vector<Piece> pieces;
    std::size_t offset = 0;
    for (const std::string_view line : splitLines(source)) {
        pieces.clear();
        parseLine(line, state, results, lists, pieces);
        // For example, mes "Hi"; is cut with Hi at index 2, and a second literal on the line would
        // be at index 6, hence k % 4 == 2 below. A line whose second piece is no quote mark was
        // not cut and gives no spans.
        const bool cut = pieces.size() > 2 && pieces[1].fragmentClass == FragmentClass::QuoteMark;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            if (cut && k % 4 == 2 && k + 1 < pieces.size())
                spans.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(pieces[k].text.size()),
                                 pieces[k].fragmentClass});
            // Every piece moves the offset, not just the literals, since a span's start counts
            // from the beginning of the whole text and not of its line.
            offset += pieces[k].size();
        }
    }
    return spans;
}

std::string escaped(std::string_view text) {
    std::ostringstream out;
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 is negative: it would pass for a control
        // character and print as ffffffc3 instead of c3.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r')
            out << "\\r";
        else if (c == '\n')
            out << "\\n";
        else if (u < 0x20 || u >= 0x7f)
            out << "\\x" << std::hex << static_cast<int>(u) << std::dec;
        else
            out << c;
    }
    return out.str();
}

// Writes each piece as its class name with the escaped text in brackets, and a \n before the
// closing bracket if the piece carries the line break.
std::string describe(const std::vector<Piece>& pieces) {
    std::string out;
    for (const Piece& p : pieces)
        out += std::string{fragmentClassName(p.fragmentClass)} + "[" + escaped(p.text) + (p.lineBreak ? "\\n]" : "]");
    return out;
}

// The pieces the reader cuts from the classifier's classes and spans, against those of the
// line-by-line pass.
testing::AssertionResult cutsPiecesAsTheLinePass(std::string_view source, std::string_view view,
                                                 const ClassifiedText& classified, const CommandLists& lists) {
    // The reader walks the view text and keeps its own place in it, while the parse below walks
    // the source. Both have to advance by exactly one line per turn, or every later line is
    // compared with the wrong one.
    PieceReader reader(view, classified);
    GrammarState state;
    PassResults results;
    std::vector<Piece> expected;
    std::vector<Piece> cut;
    std::size_t number = 0;
    for (const std::string_view line : splitLines(source)) {
        ++number;
        expected.clear();
        cut.clear();
        parseLine(line, state, results, lists, expected);
        if (!reader.nextLine(cut))
            return testing::AssertionFailure() << "no pieces for line " << number;
        if (cut != expected)
            return testing::AssertionFailure()
                << "line " << number << ": " << describe(cut) << ", not " << describe(expected);
    }
    // The source has run out here, so a reader that still finds a line has split the view
    // differently.
    if (reader.nextLine(cut))
        return testing::AssertionFailure() << "pieces after the last line: " << describe(cut);
    return testing::AssertionSuccess();
}

// The one-pass classifier against renderScript, with the first difference shown in its line.
testing::AssertionResult classifiesAsRender(std::string_view source, const CommandLists& lists) {
    // renderScript and the line pass get the source with its own breaks, while the classifier gets
    // the view text. The two views must be equal before anything else is compared, as classes and
    // spans are matched by byte position in them.
    const RenderedScript rendered = renderScript(source, lists);
    const std::string view = viewTextOf(std::string{source});
    if (view != rendered.text)
        return testing::AssertionFailure() << "view text differs for \"" << escaped(source) << "\"";
    const ClassifiedText classified = classifyViewText(view, lists);
    if (classified.classes.size() != rendered.classes.size())
        return testing::AssertionFailure() << classified.classes.size() << " classes, not " << rendered.classes.size();
    // This form of std::mismatch is given no end for the second range and would read past it if
    // that were shorter, so the size check has to come first.
    const auto [mine, theirs] =
        std::mismatch(classified.classes.begin(), classified.classes.end(), rendered.classes.begin());
    if (mine != classified.classes.end()) {
        const auto at = static_cast<std::size_t>(mine - classified.classes.begin());
        const std::size_t lineStart = view.rfind('\n', at) == std::string::npos ? 0 : view.rfind('\n', at) + 1;
        return testing::AssertionFailure()
            << "byte " << at << " is " << fragmentClassName(*mine) << ", not " << fragmentClassName(*theirs)
            << ", in the line \"" << escaped(std::string_view{view}.substr(lineStart, view.find('\n', at) - lineStart))
            << "\"";
    }
    const PassResults& a = classified.results;
    const PassResults& b = rendered.results;
    if (a.invalidLines != b.invalidLines || a.hasText != b.hasText || a.hasCode != b.hasCode)
        return testing::AssertionFailure()
            << "results differ: invalid " << a.invalidLines << "/" << b.invalidLines << ", text " << a.hasText << "/"
            << b.hasText << ", code " << a.hasCode << "/" << b.hasCode;
    const std::vector<FragmentSpan> expected = spansOfPieces(source, lists);
    if (classified.fragments != expected) {
        // With both ends given, the search stops at the shorter list. If one list is merely the
        // beginning of the other, its side is at the end and must not be dereferenced, so an empty
        // span is printed in its place.
        const auto [s, t] =
            std::mismatch(classified.fragments.begin(), classified.fragments.end(), expected.begin(), expected.end());
        return testing::AssertionFailure()
            << classified.fragments.size() << " spans, " << expected.size() << " expected; first difference "
            << testing::PrintToString(s == classified.fragments.end() ? FragmentSpan{} : *s) << " against "
            << testing::PrintToString(t == expected.end() ? FragmentSpan{} : *t);
    }
    // Asked for the spans alone, the classifier must leave the classes empty and still find the
    // same spans and the same number of invalid lines.
    const ClassifiedText alone = classifyViewText(view, lists, SpanChoice::Alone);
    if (!alone.classes.empty() || alone.fragments != classified.fragments
        || alone.results.invalidLines != a.invalidLines)
        return testing::AssertionFailure() << "the spans alone differ from the spans with the classes";
    return cutsPiecesAsTheLinePass(source, view, classified, lists);
}

// Lists that reach the odd corners of the look-ups: the empty word, an entry with a "(" (which
// the word after a ")" can be), letter case, and a list without its framing commas.
const std::vector<CommandLists>& listVariants() {
    // The empty word is between the two commas after mes in the second entry, the "(" is in x(x in
    // the third, and the fourth has no comma at either end. The list is built once, so the
    // returned reference stays valid.
    static const std::vector<CommandLists> lists{
        CommandLists{},
        CommandLists{",mes,,select,set,", ",set,"},
        CommandLists{",MES,x(x,Select,mapannounce,", ",X(X,mapannounce,"},
        CommandLists{"mes,menu,select", "mes"},
    };
    return lists;
}

// Binary mode keeps the breaks as they are in the file. In text mode Windows would turn CRLF into
// LF, and the corpus would no longer test CRLF there.
std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A variable that is set but empty counts as not set, and the folder given at build time is used.
std::filesystem::path corpusDir() {
    const char* fromEnvironment = std::getenv("VEXLOR_CORPUS");
    return (fromEnvironment != nullptr && *fromEnvironment != '\0') ? fromEnvironment : VEXLOR_CORPUS_DIR;
}

TEST(Classifier, MatchesRenderOnTheCorpus) {
    const std::filesystem::path dir = corpusDir();
    std::error_code error;
    // A missing folder skips the test, but one that exists and has no regular file in it fails at
    // the count below. Subfolders are not entered.
    if (!std::filesystem::is_directory(dir, error))
        GTEST_SKIP() << "no corpus at " << dir;
    int scripts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        const std::string bytes = readBytes(entry.path());
        ++scripts;
        for (const CommandLists& lists : listVariants())
            EXPECT_TRUE(classifiesAsRender(bytes, lists)) << entry.path().filename();
    }
    EXPECT_GT(scripts, 0) << "the corpus folder " << dir << " holds no script";
}

TEST(Classifier, MatchesRenderOnTheGeneratedScript) {
    const std::string script = bench::generateScript(100000);
    EXPECT_TRUE(classifiesAsRender(script, CommandLists{}));
    // The same lines with LF breaks take the copying path of the view text.
    std::string lf;
    // Only the CR bytes are dropped, so each CRLF becomes a lone LF and the rest of the script
    // stays the same.
    std::remove_copy(script.begin(), script.end(), std::back_inserter(lf), '\r');
    EXPECT_TRUE(classifiesAsRender(lf, CommandLists{}));
}

TEST(Classifier, MatchesRenderOnRandomTexts) {
    // A token listed more than once is drawn more often: the lone quote has 3 chances in 40, \xFF
    // has one. The NUL token needs its explicit length, because a string_view made from the bare
    // literal would end before the NUL and be empty.
    static constexpr std::array<std::string_view, 40> kTokens{
        "\"",       "\"",
        "\"",       "//",
        "/",        ";",
        ";",        ",",
        "[",        "]",
        "(",        ")",
        " ",        " ",
        "\t",       "+",
        "-",        "mes",
        "MES",      "menu",
        "select",   "mapannounce",
        "set",      "if",
        "x",        "L_A:",
        "[Title]",  "\"[\"",
        "\"]\"",    "\"\"",
        "\r",       "\n",
        "\r\n",     "\r\n",
        "\r\n\r\n", "\xC3\xA9",
        "\xFF",     std::string_view{"\0", 1},
        "\"//\"",   "a b",
    };
    std::mt19937 random(20261218);
    std::uniform_int_distribution<std::size_t> pick(0, kTokens.size() - 1);
    // A length of 0 is allowed, so the empty text is among those tested.
    std::uniform_int_distribution<int> length(0, 80);
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        for (int k = length(random); k > 0; --k) {
            // Neighbouring tokens can join into something new: "/" twice starts a comment, and
            // "\r" followed by "\n" is one break instead of two.
            text.append(kTokens[pick(random)]);
        }
        for (const CommandLists& lists : listVariants())
            ASSERT_TRUE(classifiesAsRender(text, lists)) << "text " << n << ": \"" << escaped(text) << "\"";
    }
}

TEST(Classifier, MatchesRenderOnRandomStatements) {
    // Whole statements, many to a text: the same code parts come back under other carried
    // commands, as statements run over lines or end without a semicolon.
    static constexpr std::array<std::string_view, 28> kLines{
        "\tmes \"Hello\";",
        "\tmes \"[Guard]\";",
        "\tmes \"Line one\" +",
        "\t\t\"Line two\";",
        "\tmenu \"Yes\",L_Yes,\"No\",-;",
        "\tmapannounce \"town\",\"Welcome\",0;",
        "\tmapannounce \"a\",\"b\"; mapannounce \"c\",\"d\";",
        "\tif (x - 1 > 0) mes \"Hi\";",
        "\tset m, select(\"A:B\");",
        "\tif (select(\"A:B\") == 1) goto L_A;",
        "\tset n$, \"[Guard]\";",
        "\tnpctalk \"Move\"",
        "\tMES \"x\"",
        "\tsetarray .@m$[0], \"a\", \"b\";",
        "\t\"alone\",",
        "\tannounce \"Visit a//b\",0;",
        "\tmes \"[\", \"]\", \"\";",
        "L_A:",
        "",
        "// \"quoted\"",
        "\tclose;",
        "\tselect(\"a\") mes \"b\";",
        "\t)mes( \"c\";",
        "\tmes \"broken;",
        // Commands of one length, carried to the next line: only their letters tell them apart.
        "\tset .@a$, \"v\" +",
        "\tmes \"w\" +",
        "\tlogmes \"q\" +",
        "\tstrcmp \"r\" +",
    };
    // The three breaks are mixed within a text, so the copying path of the view text is taken as
    // well.
    static constexpr std::array<std::string_view, 3> kBreaks{"\r\n", "\n", "\r"};
    std::mt19937 random(1812);
    std::uniform_int_distribution<std::size_t> pickLine(0, kLines.size() - 1);
    std::uniform_int_distribution<std::size_t> pickBreak(0, kBreaks.size() - 1);
    for (int n = 0; n < 300; ++n) {
        std::string text;
        for (int k = 0; k < 400; ++k) {
            text.append(kLines[pickLine(random)]);
            // An empty line that ends in "\n" after a "\r" break makes one CRLF, so a text can
            // have fewer than 400 lines. Both ways read the same bytes, so the comparison still
            // holds.
            text.append(kBreaks[pickBreak(random)]);
        }
        for (const CommandLists& lists : listVariants())
            ASSERT_TRUE(classifiesAsRender(text, lists)) << "text " << n;
    }
}

TEST(Classifier, SpansAreTheQuotedPiecesOfCutLines) {
    // A lone bracket is a code span; "" is an empty message; quotes in comments and in invalid
    // lines give none.
    const std::string view = "mes \"Hi\", \"[\", \"\";\r\n// \"x\"\r\nmes \"a\r\nset n$, \"[Guard]\";\r\n";
    const ClassifiedText c = classifyViewText(view, CommandLists{});
    // The first quote is byte 4, so Hi starts at 5. The quote at 10 puts the bracket at 11, and
    // the pair at 15 and 16 encloses nothing, which gives a span of length 0 placed on the closing
    // quote.
    const std::vector<FragmentSpan> expected{
        {5, 2, FragmentClass::Message},
        {11, 1, FragmentClass::Code},
        {16, 0, FragmentClass::Message},
        {static_cast<std::uint32_t>(view.find("[Guard]")), 7, FragmentClass::Title},
    };
    EXPECT_EQ(c.fragments, expected);
    // The invalid line is the third, whose only quote is never closed.
    EXPECT_EQ(c.results.invalidLines, 1);
}

TEST(Classifier, ReadsATextWithoutItsLastBreakAsTheSameLines) {
    for (const std::string_view text : {"mes \"a\"", "// c", "mes \"a", "x\r\nmes \"b\", \"c\" // d"}) {
        const ClassifiedText bare = classifyViewText(text, CommandLists{});
        const ClassifiedText whole = classifyViewText(std::string{text} + "\r\n", CommandLists{});
        ASSERT_EQ(bare.classes.size(), text.size());
        // Only as many classes are read from whole as bare has, which leaves out those of the
        // added CRLF.
        EXPECT_TRUE(std::equal(bare.classes.begin(), bare.classes.end(), whole.classes.begin())) << text;
        EXPECT_EQ(bare.fragments, whole.fragments) << text;
    }
}

struct ViewTextCase {
    const char* name;
    std::string source;
    std::string view;
    VEXLOR_NAMED_ROW(ViewTextCase)
};

class ViewTextTable : public testing::TestWithParam<ViewTextCase> {};

TEST_P(ViewTextTable, EveryLineEndsInCrLf) {
    EXPECT_EQ(viewTextOf(GetParam().source), GetParam().view);
}

// A CR directly before an LF makes one break with it, and any other CR or LF is a break of its
// own. So a\r\r\n is two lines, the second empty, and a\n\rb is three. A last line without a break
// gets one, but an empty source stays empty. In LoneLfFarIn the only break to rewrite comes after
// more than 5000 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewTextTable,
    testing::Values(ViewTextCase{"Empty", "", ""}, ViewTextCase{"CrLf", "a\r\nb\r\n", "a\r\nb\r\n"},
                    ViewTextCase{"Lf", "a\nb\n", "a\r\nb\r\n"}, ViewTextCase{"Cr", "a\rb\r", "a\r\nb\r\n"},
                    ViewTextCase{"Mixed", "a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd\r\n"},
                    ViewTextCase{"LastLineWithoutBreak", "a\r\nb", "a\r\nb\r\n"}, ViewTextCase{"OnlyALf", "\n", "\r\n"},
                    ViewTextCase{"OnlyACr", "\r", "\r\n"}, ViewTextCase{"CrBeforeCrLf", "a\r\r\n", "a\r\n\r\n"},
                    ViewTextCase{"LfThenCr", "a\n\rb", "a\r\n\r\nb\r\n"},
                    ViewTextCase{"CrLfThenALastLf", "a\r\nb\n", "a\r\nb\r\n"},
                    ViewTextCase{"LoneLfFarIn", std::string(5000, 'x') + "\r\n\n", std::string(5000, 'x') + "\r\n\r\n"},
                    ViewTextCase{"NonAscii", "\xC3\xA9\r\xFF", "\xC3\xA9\r\n\xFF\r\n"}),
    testing_support::RowName{});

TEST(ViewText, ACrLfTextIsMovedThroughWithoutACopy) {
    // The text has 24 bytes, too many for the inline storage of the common standard libraries. A
    // shorter string would have its characters copied by the move itself, and the pointers would
    // differ even with no copy made by viewTextOf.
    std::string source = "mes \"Hello\";\r\n\r\nclose;\r\n";
    const char* const bytes = source.data();
    const std::string view = viewTextOf(std::move(source));
    EXPECT_EQ(view.data(), bytes);
    EXPECT_EQ(view, "mes \"Hello\";\r\n\r\nclose;\r\n");
}

} // namespace
