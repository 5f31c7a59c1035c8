/*
 * Exercises the walks from quote to quote that find the next reachable literal, search literals
 * and collect quoted titles. View renders a script and supplies the callbacks that say which
 * positions count. The tables name literals by the ordinal of a quote, and View::quote turns that
 * into the 1-based position the walks use. Stepping wraps round the text and searching does not.
 * The search by occurrences is held against the plain walk over random scripts, so both must
 * change together.
 */
#include "core/script/classbuffer.h"
#include "core/script/classifier.h"
#include "core/script/fragments.h"
#include "core/script/fragmentscan.h"
#include "core/script/literalroles.h"

#include "referencegrammar.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace vexlor;

namespace {

// With equal sizes, a match at offset 0 covers the whole string. Two empty strings are equal too,
// which the EmptyTitle row relies on.
bool foldEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && findAsciiNoCase(a, b) == 0;
}

// An empty needle is contained in any text, so with it the reachability callback alone decides
// what is hit.
bool foldContains(std::string_view haystack, std::string_view needle) {
    return findAsciiNoCase(haystack, needle) != std::string_view::npos;
}

template <typename Case>
std::string rowName(const testing::TestParamInfo<Case>& info) {
    // Googletest takes letters, digits and underscores in these names and wants them unique within
    // a suite, so a row name must keep to that.
    return std::string{info.param.name};
}

// A script as the view holds it, classes answered as the view answers them from its styles.
class View {
public:
    // Keeps two class lists over the same text, both indexed by 0-based offset: the rendered one
    // answers for the class, the classifier's one just for the menu-option mark. The body reads
    // m_script.text, so m_script has to be built first.
    explicit View(std::string_view source) : m_script(renderScript(source, CommandLists())) {
        m_marked = classifyViewText(m_script.text, CommandLists(), SpanChoice::Skipped).classes;
        // The marks are set in place on the finished classes, so this has to follow the
        // classification.
        markMenuOptions(menuOptionStarts(m_script.text, CommandLists()), m_marked);
    }

    std::string_view text() const { return m_script.text; }

    // The walks pass a 1-based quote position, and it is used here as a 0-based offset, which
    // lands on the character after the quote. In mes "a" the quote has position 5 and offset 5 is
    // the "a". For an empty literal that character is the closing quote, so the literal is not
    // reachable. The callback captures this and must not outlive the View.
    QuoteTest reachable(int navMode) const {
        return [this, navMode](std::int32_t position) {
            // A position past the text is reported as a test failure and answered with false, so
            // the walk can end instead of throwing from at().
            EXPECT_LT(static_cast<std::size_t>(position), m_script.text.size()) << "asked past the text";
            if (static_cast<std::size_t>(position) >= m_script.text.size())
                return false;
            return isReachable(classAt(position), hasMenuOptionMark(m_marked.at(static_cast<std::size_t>(position))),
                               navMode, 0, m_script.results.hasText, m_script.results.hasCode);
        };
    }

    // Reads the same character after the quote as reachable does, but without the range check:
    // at() throws for a position past the text.
    QuoteTest isTitle() const {
        return [this](std::int32_t position) { return classAt(position) == FragmentClass::Title; };
    }

    // The position of the n-th quote (from 1); 0 and -1 stand for themselves.
    std::int32_t quote(int ordinal) const {
        // Lets table rows write 0 for "no quote" and -1 for "nothing examined" without a lookup.
        if (ordinal <= 0)
            return ordinal;
        // npos + 1 wraps to 0, so the first round searches from the start of the text.
        std::size_t at = std::string_view::npos;
        for (int i = 0; i < ordinal; ++i) {
            at = m_script.text.find('"', at + 1);
            if (at == std::string_view::npos) {
                // A row that names a missing quote fails here, with the ordinal in the message. A
                // fatal assertion cannot be used in a function that returns a value.
                ADD_FAILURE() << "no quote " << ordinal;
                return 0;
            }
        }
        // Turns the 0-based offset into the 1-based position.
        return static_cast<std::int32_t>(at + 1);
    }

private:
    FragmentClass classAt(std::int32_t offset) const { return m_script.classes.at(static_cast<std::size_t>(offset)); }

    // text() returns a view into this member, so it is valid only as long as the View.
    RenderedScript m_script;
    // The classifier's classes with their menu-option marks.
    std::vector<FragmentClass> m_marked;
};

// Quotes 1 and 5 open messages, 3 an empty one.
constexpr const char* kTwo = "mes \"a\";\r\nmes \"\";\r\nmes \"b\";";
// Quote 1 opens the only message that can be reached.
constexpr const char* kOne = "mes \"a\";\r\nmes \"\";";
// An empty message and a code string (quote 3): nothing for a secure step.
constexpr const char* kNone = "mes \"\";\r\nset .@a$, \"code\";";
// Quote 1 opens a title, 3 a message.
constexpr const char* kTitle = "mes \"[T]\";\r\nmes \"m\";";
// Quote 1 opens a menu option, 3 another code string, 5 a title, 7 a message.
constexpr const char* kMenu =
    "if (select(\"Yes:No\") == 1) close;\r\nset .@s$, \"code\";\r\nmes \"[T]\";\r\nmes \"m\";";

// Literals are given by the ordinal of their opening quote; 0 is "none", as for every quote position.
struct StepCase {
    const char* name;
    const char* script;
    int from;
    bool forward;
    int navMode;
    bool found;
    // On a miss this is the start again.
    int opening;
    // The last position the walk asked the callback about, which can be 0.
    int examined; // -1: none
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class Step : public testing::TestWithParam<StepCase> {};

// Compares positions, not ordinals: expected values go through the same View::quote as the start.
TEST_P(Step, StopsAtTheNextReachableLiteralOrComesBack) {
    const StepCase& c = GetParam();
    const View view(c.script);
    const StepResult r = stepFragment(view.text(), view.quote(c.from), c.forward, view.reachable(c.navMode));
    EXPECT_EQ(r.found, c.found);
    EXPECT_EQ(r.opening, view.quote(c.opening));
    EXPECT_EQ(r.examined, view.quote(c.examined));
}

// In kTwo a forward step from quote 1 asks about quotes 2, 3 and 4 in turn. They are followed by
// code or by a closing quote, so it stops at 5. In kOne the backward walk from quote 1 goes
// through 0 to quotes 4, 3 and 2 and ends at its start, which makes 2 the last one examined. The
// empty message in kNone still counts as text, so secure mode is not widened to its code string.
INSTANTIATE_TEST_SUITE_P(
    FragmentScan, Step,
    testing::Values(
        StepCase{"ForwardFromNothingFindsTheFirst", kTwo, 0, true, 0, true, 1, 1},
        StepCase{"ForwardPassesAnEmptyLiteral", kTwo, 1, true, 0, true, 5, 5},
        StepCase{"ForwardWrapsPastTheEnd", kTwo, 5, true, 0, true, 1, 1},
        StepCase{"BackwardFromNothingFindsTheLast", kTwo, 0, false, 0, true, 5, 5},
        StepCase{"BackwardPassesAnEmptyLiteral", kTwo, 5, false, 0, true, 1, 1},
        StepCase{"BackwardWrapsPastTheStart", kTwo, 1, false, 0, true, 5, 5},
        // The walk passes 0 on its way round; that is the last thing it asked.
        StepCase{"ForwardAloneComesBackToItself", kOne, 1, true, 0, false, 1, 0},
        StepCase{"BackwardAloneComesBackToItself", kOne, 1, false, 0, false, 1, 2},
        StepCase{"ForwardFullCircleFromNothing", kNone, 0, true, 0, false, 0, 4},
        StepCase{"BackwardFullCircleFromNothing", kNone, 0, false, 0, false, 0, 1},
        StepCase{"AdvancedModeReachesCodeStrings", kNone, 0, true, 2, true, 3, 3},
        StepCase{"SecureModePassesTitles", kTitle, 0, true, 0, true, 3, 3},
        StepCase{"NormalModeStopsAtTitles", kTitle, 0, true, 1, true, 1, 1},
        // The four modes over one menu: messages; and titles; and code; and menu options.
        StepCase{"SecureModePassesTheMenu", kMenu, 0, true, 0, true, 7, 7},
        StepCase{"NormalModePassesTheMenu", kMenu, 0, true, 1, true, 5, 5},
        StepCase{"AdvancedModeStopsAtTheMenu", kMenu, 0, true, 2, true, 1, 1},
        StepCase{"AdvancedModeStopsAtOtherCode", kMenu, 1, true, 2, true, 3, 3},
        StepCase{"PlayersModeStopsAtTheMenu", kMenu, 0, true, 3, true, 1, 1},
        StepCase{"PlayersModePassesOtherCode", kMenu, 1, true, 3, true, 5, 5},
        StepCase{"PlayersModeBackwardPassesOtherCode", kMenu, 5, false, 3, true, 1, 1},
        StepCase{"PlayersModePassesACodeString", kNone, 0, true, 3, false, 0, 4},
        StepCase{"NoQuotesForward", "mes;", 0, true, 2, false, 0, -1},
        StepCase{"NoQuotesBackward", "mes;", 0, false, 2, false, 0, -1}),
    rowName<StepCase>);

// The quotes stand at positions 2 and 4, and the text is four bytes long. Read as an offset, 4
// would lie past the end, so asking about it would make the callback read out of range.
TEST(FragmentScan, StepNeverAsksAboutAQuoteThatEndsTheText) {
    constexpr std::string_view text = "a\"b\"";
    std::vector<std::int32_t> asked;
    // Refuses every position, so the walk has to make the full circle.
    const StepResult r = stepFragment(text, 2, true, [&](std::int32_t p) {
        asked.push_back(p);
        return false;
    });
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.opening, 2);
    // Quote 4 is passed over, then the walk wraps through 0.
    EXPECT_EQ(asked, (std::vector<std::int32_t>{0}));
}

// Starts from a position that is no quote: the window's search start outlives the script it was
// taken in. Such a walk still ends after one circle, and still finds what it passes.
TEST(FragmentScan, AStartThatIsNoQuoteEndsAfterOneCircle) {
    const View none(kNone);
    const auto size = static_cast<std::int32_t>(none.text().size());
    // One start before the first quote, one inside the code string, one past the end. A walk from
    // quote to quote lands on none of them, so its end cannot rest on meeting the start again.
    for (const std::int32_t start : {3, none.quote(3) + 2, size + 100}) {
        for (const bool forward : {true, false}) {
            SCOPED_TRACE(testing::Message() << "start " << start << (forward ? " forward" : " backward"));
            // Secure mode has nothing to offer in kNone, so a miss here means that the whole
            // circle was walked.
            const StepResult step = stepFragment(none.text(), start, forward, none.reachable(0));
            EXPECT_FALSE(step.found);
            EXPECT_EQ(step.opening, start);
            // "mes" is in the text, in no literal.
            const SearchResult search =
                searchFragments(none.text(), start, forward, "mes", none.reachable(0), none.isTitle(), foldContains);
            EXPECT_FALSE(search.found);
            EXPECT_EQ(search.opening, start);
        }
    }
    // Mode 2 would reach the code string, yet a negative start finds nothing.
    EXPECT_FALSE(stepFragment(none.text(), -1, true, none.reachable(2)).found);

    const View two(kTwo);
    // One past the opening quote is the "a" inside the first literal; the step leaves that literal
    // and finds the next message.
    const StepResult forward = stepFragment(two.text(), two.quote(1) + 1, true, two.reachable(0));
    EXPECT_EQ(forward.opening, two.quote(5));
    const std::int32_t pastTheEnd = static_cast<std::int32_t>(two.text().size()) + 100;
    // Backward from past the end begins with the last quotes of the text, so the last message is
    // found first.
    EXPECT_EQ(stepFragment(two.text(), pastTheEnd, false, two.reachable(0)).opening, two.quote(5));
    const SearchResult search =
        searchFragments(two.text(), pastTheEnd, false, "A", two.reachable(0), two.isTitle(), foldContains);
    // "b" is passed because it does not hold the needle, and "a" matches "A" through the folding
    // callback.
    EXPECT_EQ(search.opening, two.quote(1));
}

// Opening quotes: 1 a message, 3 a title, 5 a code string, 7 a message.
constexpr const char* kGate = "mes \"Open the gate\";\r\nmes \"[Gate]\";\r\nset .@s$, \"gate\";\r\nmes \"A GATE\";";

struct SearchCase {
    const char* name;
    const char* script;
    int from;
    bool forward;
    const char* needle;
    int navMode;
    bool found;
    int hit;               // the literal found; the start again on a miss
    const char* selection; // what a hit selects
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class Search : public testing::TestWithParam<SearchCase> {};

TEST_P(Search, FindsTheNextLiteralHoldingTheNeedleWithoutWrapping) {
    const SearchCase& c = GetParam();
    const View view(c.script);
    // The needle is matched by foldContains, so letter case is decided by the callback and not by
    // the walk.
    const SearchResult r = searchFragments(view.text(), view.quote(c.from), c.forward, c.needle,
                                           view.reachable(c.navMode), view.isTitle(), foldContains);
    EXPECT_EQ(r.found, c.found);
    EXPECT_EQ(r.opening, view.quote(c.hit));
    // The closing quote and the selection are compared on a hit alone; rows for a miss leave the
    // selection empty.
    if (r.found) {
        EXPECT_EQ(r.closing, view.quote(c.hit + 1));
        // start is a 0-based offset into the text, while opening and closing are 1-based
        // positions.
        EXPECT_EQ(view.text().substr(r.start, r.length), c.selection);
    }
}

// The start literal is left out and the end of the text stops the search: "open" from quote 1 is a
// miss although quote 1 itself holds it. A title is searched and selected without its brackets, so
// "[gate" is a miss and "gate" selects "Gate". In kMenu the "e" in "code" does not count in mode
// 3, and neither literal after it has one.
INSTANTIATE_TEST_SUITE_P(
    FragmentScan, Search,
    testing::Values(
        SearchCase{"ForwardFromNothingFindsTheFirst", kGate, 0, true, "gate", 0, true, 1, "Open the gate"},
        SearchCase{"CaseIsFoldedByTheCallback", kGate, 1, true, "gate", 0, true, 7, "A GATE"},
        SearchCase{"TheCurrentLiteralIsNotFoundAgain", kGate, 1, true, "open", 0, false, 1, ""},
        SearchCase{"ForwardDoesNotWrap", kGate, 7, true, "gate", 0, false, 7, ""},
        SearchCase{"BackwardFindsTheOneBefore", kGate, 7, false, "gate", 0, true, 1, "Open the gate"},
        SearchCase{"BackwardDoesNotWrap", kGate, 1, false, "gate", 0, false, 1, ""},
        // From 0 the first step back is the last quote, already "before" the start.
        SearchCase{"BackwardFromNothingFindsNothing", kGate, 0, false, "gate", 0, false, 0, ""},
        SearchCase{"TitleSearchedWithoutBrackets", kGate, 1, true, "gate", 1, true, 3, "Gate"},
        SearchCase{"BackwardTitleWithoutBrackets", kGate, 7, false, "GATE", 1, true, 3, "Gate"},
        SearchCase{"TitleBracketsAreNotSearched", kGate, 0, true, "[gate", 1, false, 0, ""},
        SearchCase{"CodeStringsInAdvancedMode", kGate, 3, true, "GATE", 2, true, 5, "gate"},
        SearchCase{"EmptyLiteralIsNeverHit", kTwo, 1, true, "", 0, true, 5, "b"},
        SearchCase{"PlayersModeSkipsOtherCode", kGate, 3, true, "GATE", 3, true, 7, "A GATE"},
        SearchCase{"PlayersModeFindsTheMenu", kMenu, 0, true, "e", 3, true, 1, "Yes:No"},
        SearchCase{"PlayersModeMissesOtherCode", kMenu, 1, true, "e", 3, false, 1, ""},
        SearchCase{"NoQuotes", "mes;", 0, true, "mes", 2, false, 0, ""}),
    rowName<SearchCase>);

// Records what the callback is given in both directions. In mode 1 the code string "gate" is
// missing from both lists, and the title arrives without its brackets.
TEST(FragmentScan, SearchHandsEachReachableLiteralToTheCallbackAsItIs) {
    const View view(kGate);
    std::vector<std::string> forward;
    std::vector<std::string> backward;
    const auto recorder = [](std::vector<std::string>& into) {
        return [&into](std::string_view haystack, std::string_view needle) {
            EXPECT_EQ(needle, "Gate");
            into.emplace_back(haystack);
            // Refusing each literal keeps the search going to the end of the text, so the lists
            // are complete.
            return false;
        };
    };
    const SearchResult f =
        searchFragments(view.text(), 0, true, "Gate", view.reachable(1), view.isTitle(), recorder(forward));
    // Starts at the closing quote of the last literal, so that literal still lies ahead of the
    // backward walk.
    const SearchResult b = searchFragments(view.text(), view.quote(8), false, "Gate", view.reachable(1), view.isTitle(),
                                           recorder(backward));
    EXPECT_FALSE(f.found);
    EXPECT_FALSE(b.found);
    EXPECT_EQ(forward, (std::vector<std::string>{"Open the gate", "Gate", "A GATE"}));
    EXPECT_EQ(backward, (std::vector<std::string>{"A GATE", "Gate", "Open the gate"}));
}

// The search made from the needle's occurrences finds what the walk over every quote finds,
// from every start, both ways, in every mode, over random scripts.
TEST(FragmentScan, SearchByOccurrencesAgreesWithTheWalk) {
    // The pieces open and close literals without regard for each other, so the scripts get
    // unbalanced lines, quotes in comments, split titles and text that is not ASCII.
    const char* pieces[] = {"mes \"", "\"",   "\";\r\n", "menu \"",    ",L_A,",   "set .@a$, \"", "[Gate]",
                            "gate",   "GaTe", " the ",   "// gate \"", "\r\n",    "select(\"",    "\")",
                            "[",      "]",    "ga",      "te",         "\xC3\xA1"};
    // Some needles hold a bracket, which a title search must not match, or a quote, which cannot
    // lie inside a literal.
    const char* needles[] = {"gate", "GATE", "[gate", "gate]", "te\"", "a", "the gate", "e;", "\xC3\xA1"};
    // A fixed seed gives the same scripts on each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    // Steps the seed, where unsigned overflow wraps, and returns 15 of its upper bits, 0 to 32767.
    const auto next = [&seed] { return seed = seed * 1103515245U + 12345U, (seed >> 16) & 0x7FFF; };
    for (int script = 0; script < 150; ++script) {
        std::string source;
        const auto count = 1 + next() % 30;
        for (unsigned i = 0; i < count; ++i)
            source += pieces[next() % std::size(pieces)];
        const View view(source);
        const std::string_view text = view.text();
        // Starts are 0, the text size, the position of each quote and one random place, so walks
        // also begin at spots that are no quote.
        std::vector<std::int32_t> starts{0, static_cast<std::int32_t>(text.size())};
        for (std::size_t at = text.find('"'); at != std::string_view::npos; at = text.find('"', at + 1))
            starts.push_back(static_cast<std::int32_t>(at + 1));
        // The + 1 lets the end of the text be drawn and keeps the divisor above zero.
        starts.push_back(static_cast<std::int32_t>(next() % (text.size() + 1)));
        for (const char* needle : needles) {
            for (const std::int32_t from : starts) {
                for (const bool forward : {true, false}) {
                    for (int mode = 0; mode < 3; ++mode) {
                        const SearchResult walk = searchFragments(text, from, forward, needle, view.reachable(mode),
                                                                  view.isTitle(), foldContains);
                        // Takes no matching callback: it folds case by itself and has to agree
                        // with foldContains.
                        const SearchResult hits = searchFragmentOccurrences(text, from, forward, needle,
                                                                            view.reachable(mode), view.isTitle());
                        // A lambda, because the message is built just when an assertion fails and
                        // not for each of the many combinations.
                        const auto where = [&] {
                            return testing::Message() << source << " | needle " << needle << " from " << from
                                                      << (forward ? " forward" : " backward") << " mode " << mode;
                        };
                        ASSERT_EQ(hits.found, walk.found) << where();
                        // Compared on a miss as well: both searches must give the start back.
                        ASSERT_EQ(hits.opening, walk.opening) << where();
                        if (walk.found) {
                            ASSERT_EQ(hits.closing, walk.closing) << where();
                            ASSERT_EQ(hits.start, walk.start) << where();
                            ASSERT_EQ(hits.length, walk.length) << where();
                        }
                    }
                }
            }
        }
    }
}

// The same text is searched twice and just the title callback differs, so the brackets are dropped
// on its word and not because they are there.
TEST(FragmentScan, SearchDropsBracketsOnlyOfATitle) {
    // A message edited into "[x]" keeps the class of a message, and its brackets.
    constexpr std::string_view text = "\"[x]\" ";
    const auto reachable = [](std::int32_t p) { return p == 1; };
    for (const bool title : {false, true}) {
        const SearchResult r = searchFragments(
            text, 0, true, "x", reachable, [title](std::int32_t) { return title; }, foldContains);
        ASSERT_TRUE(r.found);
        EXPECT_EQ(text.substr(r.start, r.length), title ? "x" : "[x]");
    }
}

struct TitlesCase {
    const char* name;
    const char* text;
    const char* title;
    // The start is the 0-based offset of the text after the bracket.
    std::vector<std::pair<std::size_t, std::size_t>> matches; // start, length
};

void PrintTo(const TitlesCase& c, std::ostream* os) {
    *os << c.name;
}

class Titles : public testing::TestWithParam<TitlesCase> {};

TEST_P(Titles, CollectsEveryOccurrenceInOrder) {
    const TitlesCase& c = GetParam();
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (const TitleMatch& m : findQuotedTitles(c.text, c.title, foldEqual))
        found.emplace_back(m.textStart, m.textLength);
    EXPECT_EQ(found, c.matches);
}

// In the first row the quote is at 4 and the bracket at 5, so the title text starts at 6; each
// statement with its blank takes 13 bytes, which gives 19 and 32. An empty title matches "[]" with
// length 0, while a lone bracket or an unclosed title does not match.
INSTANTIATE_TEST_SUITE_P(
    FragmentScan, Titles,
    testing::Values(
        TitlesCase{"WhateverTheCase", R"(mes "[Inn]"; mes "[inn]"; mes "[INN]";)", "inn", {{6, 3}, {19, 3}, {32, 3}}},
        TitlesCase{
            "NotALongerTitleNorAMessage", R"(mes "[Innkeeper]"; mes "[Inn] waits"; mes "[Inn]";)", "Inn", {{44, 3}}},
        TitlesCase{"EmptyTitle", R"("[]" "[" "]")", "", {{2, 0}}}, TitlesCase{"LeftOpen", R"(mes "[Inn)", "Inn", {}},
        TitlesCase{"NoQuotes", "Inn", "Inn", {}},
        // Quotes are not paired: the closing quote before code "[B]" reads as an opening one,
        // and the scan goes on after the real title's opening quote, missing it.
        TitlesCase{"QuotesAreNotPaired", R"(mes "[A]"[B]"[B]";)", "B", {{10, 1}}}),
    rowName<TitlesCase>);

TEST(FragmentScan, FindQuotedTitleFromAnOffsetWithTheCallersEquality) {
    constexpr std::string_view text = R"(mes "[Inn]"; mes "[inn]";)";
    EXPECT_EQ(findQuotedTitle(text, "inn", 0, foldEqual).textStart, 6u);
    // Offset 7 lies past the quote that opens the first title, so the second one is found.
    EXPECT_EQ(findQuotedTitle(text, "inn", 7, foldEqual).textStart, 19u);
    EXPECT_FALSE(findQuotedTitle(text, "inn", 20, foldEqual));
    // With plain equality "Inn" no longer equals "inn", so the first title is passed over.
    const auto exact = [](std::string_view a, std::string_view b) { return a == b; };
    EXPECT_EQ(findQuotedTitle(text, "inn", 0, exact).textStart, 19u);
}

TEST(FragmentScan, RenamingEveryOccurrenceFoundAtTheStartReplacesEachOnce) {
    // The new name equals the old but for case: a scan of the renamed text would find it again.
    std::string text = R"(mes "[inn]"; mes "[Inn]"; mes "[Inn] ok";)";
    const std::vector<TitleMatch> matches = findQuotedTitles(text, "inn", foldEqual);
    ASSERT_EQ(matches.size(), 2u);
    // Replacing from the last match to the first keeps the earlier offsets valid, also for a new
    // name of another length.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it)
        text.replace(it->textStart, it->textLength, "INN");
    EXPECT_EQ(text, R"(mes "[INN]"; mes "[INN]"; mes "[Inn] ok";)");
}

} // namespace
