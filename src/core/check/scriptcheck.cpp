/*
 * Cuts a script into lines, statements and literals and runs the translation checks on them, alone
 * or against the original script. layoutOf does the cutting, sourcesOf matches each translated
 * literal with its original, and ScriptChecker checks single texts first and then, given an
 * original, how copies and neighbouring texts agree. The layouts only point into the caller's
 * texts, which must outlive them. Sources have to be set before the checker runs, and findings
 * come out in order of their place in the script.
 */
#include "scriptcheck.h"

#include "core/exchange/poentries.h"
#include "core/exchange/potranslation.h"
#include "core/script/classifier.h"
#include "core/script/colorcodes.h"
#include "core/script/literalroles.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace vexlor {

namespace {

// The largest index there is, so it cannot clash with that of a real literal.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// ASCII only and independent of the locale, so bytes of multi-byte UTF-8 characters pass
// unchanged.
char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameLetters(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal would otherwise read past the end of a
    // shorter `b`.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowered(x) == lowered(y); });
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string_view trimmedRight(std::string_view text) {
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view trimmedLeft(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

// A literal of a script, with what the checks need to know of the code around it.
struct Literal {
    std::uint32_t start = 0; // in the view text, the byte after the opening quote
    std::uint32_t length = 0;
    std::size_t line = 0;  // 0-based
    bool checked = false;  // a text a player reads, or a name the script uses
    bool compared = false; // right after or before == or !=
    LiteralRole role = LiteralRole::Plain;
    LiteralContext context;
};

// A statement as far as the checks care: its command word and its literals.
struct Statement {
    std::string command; // lower case; empty when it starts with no word
    bool header = false; // the line heads an NPC or function
    // A half-open range into ScriptLayout::literals; both ends are equal for a statement without
    // literals.
    std::size_t firstLiteral = 0;
    std::size_t endLiteral = 0;
};

// One script cut into literals, statements and lines.
struct ScriptLayout {
    // Not owned: literals hold offsets into this text, so it must stay alive and unchanged.
    std::string_view view;
    std::vector<Literal> literals;
    std::vector<Statement> statements;
    // Line n owns the literals from entry n up to entry n + 1. Three lines with 2, 0 and 1
    // literals give 0, 2, 2, 3.
    std::vector<std::size_t> firstLiteralOfLine; // one per line, and the count at the end

    std::string_view textOf(const Literal& literal) const { return view.substr(literal.start, literal.length); }
};

// The command a statement runs: its first word, past the conditions of if, while, for and switch
// and past else and do.
std::string commandOf(std::string_view statement) {
    // Expects code with its literals blanked, or a parenthesis in a text would upset the count
    // below. For `if (@a == 1) mes` the first round reads "if" and skips the condition, and the
    // second returns "mes".
    std::size_t at = 0;
    for (;;) {
        while (at < statement.size() && isBlank(statement[at]))
            ++at;
        const std::size_t wordStart = at;
        while (at < statement.size() && isWordChar(statement[at]))
            ++at;
        std::string word{statement.substr(wordStart, at - wordStart)};
        std::transform(word.begin(), word.end(), word.begin(), lowered);
        if (word == "else" || word == "do")
            continue;
        if (word == "if" || word == "while" || word == "for" || word == "switch") {
            while (at < statement.size() && isBlank(statement[at]))
                ++at;
            // Without a condition to skip, the keyword itself is the command.
            if (at >= statement.size() || statement[at] != '(')
                return word;
            // Counts nested parentheses, so `if ((a) && (b))` ends at the last one. If the
            // condition is never closed, `at` reaches the end and the next round returns an empty
            // word.
            int depth = 0;
            for (; at < statement.size(); ++at) {
                if (statement[at] == '(')
                    ++depth;
                else if (statement[at] == ')' && --depth == 0)
                    break;
            }
            if (at < statement.size())
                ++at;
            continue;
        }
        return word;
    }
}

// `before` is the code up to the literal's opening quote. It must end in a parenthesis, so only a
// call's first argument qualifies; a later one follows a comma.
bool isFormatCall(std::string_view before) {
    before = trimmedRight(before);
    if (before.empty() || before.back() != '(')
        return false;
    before = trimmedRight(before.substr(0, before.size() - 1));
    std::size_t wordStart = before.size();
    while (wordStart > 0 && isWordChar(before[wordStart - 1]))
        --wordStart;
    const std::string_view word = before.substr(wordStart);
    constexpr std::string_view kPrintf = "printf";
    // Matching the end of the word takes in sprintf as well as printf itself.
    return sameLetters(word, "mesf")
        || (word.size() >= kPrintf.size() && sameLetters(word.substr(word.size() - kPrintf.size()), kPrintf));
}

bool startsWithComparison(std::string_view text) {
    return text.starts_with("==") || text.starts_with("!=");
}

bool endsWithComparison(std::string_view text) {
    return text.ends_with("==") || text.ends_with("!=");
}

ScriptLayout layoutOf(std::string_view view, const CommandLists& lists) {
    ScriptLayout layout;
    layout.view = view;
    const std::vector<FragmentSpan> spans = classifyViewText(view, lists, SpanChoice::Alone).fragments;
    std::vector<bool> passedToCall;
    // Roles and call flags run parallel to the spans, so one index serves all three.
    const std::vector<LiteralRole> roles = literalRoles(view, spans, lists, &passedToCall);
    // Carried from line to line until the next header, so that talk further down still knows its
    // NPC.
    std::string_view npcName;
    std::size_t span = 0;
    std::string masked;
    // A final line break does not open another, empty line, and an empty view has no lines at all.
    for (std::size_t lineStart = 0, line = 0; lineStart < view.size(); ++line) {
        const std::size_t breakAt = view.find(kLineBreak, lineStart);
        const std::size_t lineEnd = breakAt == std::string_view::npos ? view.size() : breakAt;
        const std::string_view text = view.substr(lineStart, lineEnd - lineStart);
        layout.firstLiteralOfLine.push_back(layout.literals.size());
        const std::optional<std::string_view> headerName = scriptHeaderName(text);
        const bool header = headerName.has_value();
        if (header)
            npcName = *headerName;

        // The line with the contents of its literals blanked, so that no text reads as code.
        masked.assign(text);
        const std::size_t firstSpan = span;
        // `span` moves on through the whole view and is never set back, which relies on the spans
        // being in order of their start.
        for (; span < spans.size() && spans[span].start < lineEnd; ++span) {
            const FragmentSpan& piece = spans[span];
            // Overwritten with as many blanks, so that offsets in the masked line and in the view
            // stay the same. The quotes lie outside the span and remain.
            std::fill_n(masked.begin() + static_cast<std::ptrdiff_t>(piece.start - lineStart), piece.length, ' ');
        }
        const std::string_view code(masked);

        // Statements end at ; { } and at a label's or case's colon, outside parentheses.
        std::size_t next = firstSpan;
        std::size_t statementStart = 0;
        // Starts at zero on each line, so an unclosed parenthesis cannot hide the separators of
        // the lines after it.
        int depth = 0;
        // Closes the statement that ends at `end` and takes the literals up to there. `next`
        // carries on between calls, so no literal lands in two statements.
        const auto endStatement = [&](std::size_t end) {
            Statement statement;
            statement.command = commandOf(code.substr(statementStart, end - statementStart));
            statement.header = header;
            statement.firstLiteral = layout.literals.size();
            for (; next < span && spans[next].start - lineStart <= end; ++next) {
                const FragmentSpan& piece = spans[next];
                // Pieces of code get no literal; the line counts that sourcesOf compares leave
                // them out too.
                if (piece.fragmentClass == FragmentClass::Code)
                    continue;
                Literal literal;
                literal.start = piece.start;
                literal.length = piece.length;
                literal.line = line;
                literal.role = roles[next];
                const std::string_view contents = view.substr(piece.start, piece.length);
                literal.checked = literal.role == LiteralRole::CodeName
                               || poTextKindOf(piece, literal.role, contents).has_value();
                // The span starts after the opening quote. In `mes "Hi";` it starts at 5 with
                // length 2, so `open` is 4, the quote, and `close` is 8, just past the closing
                // one. The limit on `close` covers a literal whose closing quote is missing.
                const std::size_t open = piece.start - lineStart - 1;
                const std::size_t close = std::min(code.size(), piece.start - lineStart + piece.length + 1);
                const std::string_view before = trimmedRight(code.substr(0, open));
                const std::string_view after = trimmedLeft(code.substr(close));
                // Either side will do, so both `@a$ == "x"` and `"x" == @a$` count.
                literal.compared = endsWithComparison(before) || startsWithComparison(after);
                LiteralContext& context = literal.context;
                context.menuOption = literal.role == LiteralRole::MenuOption || statement.command == "menu";
                // A name passed to a call stays a name inside a menu's call too.
                context.codeName = passedToCall[next];
                context.title = piece.fragmentClass == FragmentClass::Title;
                context.formatArgument = isFormatCall(before);
                context.npcTalk = statement.command == "npctalk";
                if (context.npcTalk)
                    context.npcName = npcName;
                context.joinedBefore = before.ends_with('+');
                context.joinedAfter = after.starts_with('+');
                layout.literals.push_back(literal);
            }
            statement.endLiteral = layout.literals.size();
            layout.statements.push_back(std::move(statement));
            // Steps over the separator, which belongs to neither statement.
            statementStart = end + 1;
        };
        // Separators in a comment end nothing. Splitting the masked line keeps slashes inside a
        // text from passing for a comment.
        const std::size_t codeEnd = std::min(code.size(), splitComment(code).proper.size());
        // The parentheses matter for `for (.@i = 0; .@i < 3; ++.@i)`, whose semicolons stand at
        // depth 1 and do not split it.
        for (std::size_t at = 0; at < codeEnd; ++at) {
            const char c = code[at];
            if (c == '(') {
                ++depth;
            } else if (c == ')') {
                // Held at zero, since a stray closing parenthesis would otherwise take the depth
                // below zero and no later separator would match.
                depth = std::max(0, depth - 1);
            } else if (depth == 0
                       && (c == ';' || c == '{' || c == '}'
                           || (c == ':' && (at + 1 >= code.size() || code[at + 1] != ':')
                               && (at == 0 || code[at - 1] != ':')))) {
                // A colon next to another one does not get here, so `::` in a name splits nothing.
                endStatement(at);
            }
        }
        // The rest of the line always becomes a statement, even an empty one, so literals after
        // the last separator are not lost.
        endStatement(code.size());
        if (breakAt == std::string_view::npos)
            break;
        lineStart = breakAt + kLineBreak.size();
    }
    // Closes the range of the last line, and gives an empty script its one entry.
    layout.firstLiteralOfLine.push_back(layout.literals.size());
    return layout;
}

// The literal of `original` each literal of `translated` translates, kNone for none.
std::vector<std::size_t> sourcesOf(const ScriptLayout& translated, const ScriptLayout& original,
                                   const CommandLists& lists, LinePairing pairing) {
    std::vector<std::size_t> sources(translated.literals.size(), kNone);
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    if (pairing == LinePairing::SameLines) {
        // The last entry is the closing count and not a line. layoutOf always adds it, so taking
        // one off cannot underflow.
        const std::size_t lines =
            std::min(original.firstLiteralOfLine.size(), translated.firstLiteralOfLine.size()) - 1;
        for (std::size_t line = 0; line < lines; ++line)
            pairs.emplace_back(line, line);
    } else {
        const auto poLines = [&lists](std::string_view view) {
            // Where the lines cannot be read, the list is empty, nothing is paired and no literal
            // gets a source.
            return poLinesOf(PoSource{view, {}}, lists, {}).value_or(std::vector<PoLine>{});
        };
        pairs = pairedPoLines(poLines(original.view), poLines(translated.view));
    }
    for (const auto& [i, j] : pairs) {
        // Line n needs entry n + 1 for its end, so a pair outside either script is passed over.
        if (i + 1 >= original.firstLiteralOfLine.size() || j + 1 >= translated.firstLiteralOfLine.size())
            continue;
        const std::size_t from = original.firstLiteralOfLine[i];
        const std::size_t to = translated.firstLiteralOfLine[j];
        const std::size_t count = original.firstLiteralOfLine[i + 1] - from;
        // With different counts there is no telling which literal translates which, so the whole
        // line stays without sources.
        if (translated.firstLiteralOfLine[j + 1] - to != count)
            continue;
        // Paired by position: with `from` 4, `to` 6 and `count` 2, literal 6 gets source 4 and
        // literal 7 gets source 5.
        for (std::size_t k = 0; k < count; ++k)
            sources[to + k] = from + k;
    }
    return sources;
}

// Where the last colour code of a text starts, npos for none: a code as the client reads one.
std::size_t lastColorCode(std::string_view text) {
    // Runs from the last byte down to 0, and not at all for an empty text.
    for (std::size_t at = text.size(); at-- > 0;) {
        if (text[at] == '^' && startsColorCode(text, at))
            return at;
    }
    return std::string_view::npos;
}

// A code is seven bytes long, the caret and six digits, which is the length cut out wherever a
// code is compared with this one.
constexpr std::string_view kBlack = "^000000";

// Runs the checks over one layout. Each check reports through add, and run sorts what was
// gathered; a null original limits it to the checks on single texts.
class ScriptChecker {
public:
    ScriptChecker(const ScriptLayout& translated, const ScriptLayout* original, const CheckOptions& options)
        : m_translated(translated), m_original(original), m_options(options) {}

    // Needs one entry per translated literal, as sourceOf looks them up by that index. Without an
    // original it need not be called.
    void setSources(std::vector<std::size_t> sources) { m_sources = std::move(sources); }

    std::vector<ScriptFinding> run(const EncodedSize& encodedSize) {
        checkTexts(encodedSize);
        if (m_original) {
            if (checkEnabled("compare-consistency", m_options))
                checkComparedTexts();
            if (checkEnabled("title-consistency", m_options))
                checkTitles();
            if (checkEnabled("color-leak", m_options))
                checkColorLeaks();
        }
        // The key holds the place and then the order of adding, so findings at one place keep the
        // order of the checks.
        std::stable_sort(m_found.begin(), m_found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<ScriptFinding> findings;
        findings.reserve(m_found.size());
        for (auto& found : m_found)
            findings.push_back(std::move(found.second));
        return findings;
    }

private:
    // Nothing comes back both for a script checked alone and for a literal without a counterpart,
    // so callers treat the two alike.
    std::optional<std::string_view> sourceOf(std::size_t literal) const {
        if (!m_original || m_sources[literal] == kNone)
            return std::nullopt;
        return m_original->textOf(m_original->literals[m_sources[literal]]);
    }

    void add(std::size_t literal, CheckFinding finding) {
        // A finding's start counts from its literal, so the literal's own start is added for
        // sorting: 5 in a literal at 200 sorts as 205. Lines turn from 0-based to 1-based here.
        const Literal& at = m_translated.literals[literal];
        m_found.emplace_back(std::pair{at.start + finding.start, static_cast<std::size_t>(m_found.size())},
                             ScriptFinding{at.line + 1, std::move(finding), at.start});
    }

    void checkTexts(const EncodedSize& encodedSize) {
        std::string source;
        for (std::size_t i = 0; i < m_translated.literals.size(); ++i) {
            const Literal& literal = m_translated.literals[i];
            if (!literal.checked)
                continue;
            const std::string_view text = m_translated.textOf(literal);
            const auto from = sourceOf(i);
            if (from)
                source.assign(*from);
            // The encoded size is worked out only for npctalk texts and only when the caller gave
            // a function for it; otherwise it is 0.
            const std::size_t bytes = literal.context.npcTalk && encodedSize ? encodedSize(text) : 0;
            for (CheckFinding& finding :
                 checkTranslation(from ? &source : nullptr, text, literal.context, m_options, bytes))
                add(i, std::move(finding));
        }
    }

    // One source, one translation: the others must agree with the first copy `isReference`
    // takes, which the script's code fixes, or else with the most frequent translation (the
    // first met on a tie), so that the finding names the copies that stand out.
    template <typename Wanted, typename IsReference>
    void checkSameTranslation(Wanted&& wanted, IsReference&& isReference, std::string_view id, CheckSeverity severity,
                              std::string_view what) {
        // The first pass picks one reference copy per source and the second reports the copies
        // that differ from it. If a source reads "Ja" in literals 1 and 4 and "Jo" in literal 2,
        // "Ja" has two copies, literal 1 becomes the reference and literal 2 is reported.
        std::unordered_map<std::string_view, std::size_t> reference;
        // (source, translation): how often, and the first copy.
        std::map<std::pair<std::string_view, std::string_view>, std::pair<std::size_t, std::size_t>> seen;
        for (std::size_t i = 0; i < m_translated.literals.size(); ++i) {
            const auto from = sourceOf(i);
            if (!from || !wanted(i, *from))
                continue;
            // emplace keeps what is there, so the first reference copy stays.
            if (isReference(i))
                reference.emplace(*from, i);
            // A new pair starts at count 0 with `i` as its first copy; meeting it again only
            // raises the count.
            auto& [count, first] =
                seen.try_emplace({*from, m_translated.textOf(m_translated.literals[i])}, 0, i).first->second;
            ++count;
        }
        std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> frequent;
        for (const auto& [key, value] : seen) {
            // The map runs in order of text and not of place, so a tie has to be settled by the
            // lower literal index.
            const auto [it, added] = frequent.emplace(key.first, value);
            if (!added
                && (value.first > it->second.first
                    || (value.first == it->second.first && value.second < it->second.second)))
                it->second = value;
        }
        // Fills in only the sources without a reference yet; a copy fixed by the code wins over
        // any count.
        for (const auto& [from, value] : frequent)
            reference.emplace(from, value.second);

        for (std::size_t i = 0; i < m_translated.literals.size(); ++i) {
            const auto from = sourceOf(i);
            if (!from || !wanted(i, *from))
                continue;
            // The lookup cannot fail: each literal that gets here passed the same test in the
            // first pass and left its source an entry.
            const Literal& other = m_translated.literals[reference.at(*from)];
            const std::string_view text = m_translated.textOf(m_translated.literals[i]);
            const std::string_view otherText = m_translated.textOf(other);
            if (text == otherText)
                continue;
            add(i, CheckFinding{std::string{id}, severity,
                                std::string{what} + " \"" + std::string{*from} + "\" reads \"" + std::string{text}
                                    + "\" here but \"" + std::string{otherText} + "\" on line "
                                    + std::to_string(other.line + 1) + ": translate it the same everywhere.",
                                0, text.size()});
        }
    }

    void checkComparedTexts() {
        // Taken from the original, so a text counts as compared in all its copies, also where a
        // copy stands in plain dialog.
        std::unordered_set<std::string_view> compared;
        for (const Literal& literal : m_original->literals)
            if (literal.compared)
                compared.insert(m_original->textOf(literal));
        if (compared.empty())
            return;
        // The compared copy is the one the code reads.
        checkSameTranslation([&](std::size_t, std::string_view from) { return compared.contains(from); },
                             [&](std::size_t i) { return m_translated.literals[i].compared; }, "compare-consistency",
                             CheckSeverity::Error,
                             "The script compares this text with == or !=, so every copy must match:");
    }

    void checkTitles() {
        // No code fixes any one copy of a title, so the most frequent translation is the measure.
        checkSameTranslation(
            [&](std::size_t i, std::string_view) {
                const Literal& literal = m_translated.literals[i];
                return literal.checked && literal.context.title;
            },
            [](std::size_t) { return false; }, "title-consistency", CheckSeverity::Warning, "The title");
    }

    // The colour a run of texts leaves on: where the source turns it back to black (or never
    // changes it), the translation must too, or the text after takes its colour.
    void checkColorRun(const std::vector<std::size_t>& run) {
        if (run.empty())
            return;
        std::string source;
        for (const std::size_t i : run) {
            const auto from = sourceOf(i);
            // One text without a source makes the source's final colour unknown, so the whole run
            // is passed over.
            if (!from)
                return;
            source.append(*from);
        }
        // If the source itself ends on another colour than black, the translation may do so too
        // and nothing is reported.
        const std::size_t sourceCode = lastColorCode(source);
        if (sourceCode != std::string_view::npos
            && !sameLetters(std::string_view(source).substr(sourceCode, 7), kBlack))
            return;
        // The texts joined, so that a code cut between two literals is still read whole.
        std::string text;
        std::vector<std::size_t> startOf;
        for (const std::size_t i : run) {
            startOf.push_back(text.size());
            text.append(m_translated.textOf(m_translated.literals[i]));
        }
        const std::size_t code = lastColorCode(text);
        if (code == std::string_view::npos || sameLetters(std::string_view(text).substr(code, 7), kBlack))
            return;
        // Finds the literal in which the code starts. With starts 0, 10 and 24 and a code at 12,
        // upper_bound points at 24, one back is literal 1, and the finding stands at 2 within it.
        // Empty literals share a start with the next one, and the last of them, which has the
        // text, is chosen.
        const auto holder =
            static_cast<std::size_t>(std::upper_bound(startOf.begin(), startOf.end(), code) - startOf.begin() - 1);
        const std::string color = text.substr(code, 7);
        add(run[holder],
            CheckFinding{"color-leak", CheckSeverity::Warning,
                         "The translation leaves the colour " + color + " on where the source "
                             + (sourceCode == std::string_view::npos ? "uses none" : "turns it back to ^000000")
                             + ": end it with ^000000.",
                         code - startOf[holder], 7});
    }

    void checkColorLeaks() {
        // The mes lines of one dialog box, up to the next next, close or menu.
        std::vector<std::size_t> dialog;
        std::vector<std::size_t> joined;
        for (const Statement& statement : m_translated.statements) {
            const auto begin = m_translated.literals.begin() + static_cast<std::ptrdiff_t>(statement.firstLiteral);
            const auto end = m_translated.literals.begin() + static_cast<std::ptrdiff_t>(statement.endLiteral);
            // A menu option anywhere in the statement ends the dialog, whatever the command is
            // called.
            const bool menu = std::any_of(begin, end, [](const Literal& l) { return l.context.menuOption; });
            const std::string& command = statement.command;
            if (statement.header || menu || command == "next" || command == "close" || command == "close2") {
                // Checked before this statement's own literals are looked at, so that they do not
                // join the box that just ended.
                checkColorRun(dialog);
                dialog.clear();
            }
            // Statements with other commands do not end the box, so mes lines with an assignment
            // between them stay one run.
            if (command == "mes") {
                for (std::size_t i = statement.firstLiteral; i < statement.endLiteral; ++i)
                    dialog.push_back(i);
                continue;
            }
            // Elsewhere, the literals a + joins into one text.
            joined.clear();
            for (std::size_t i = statement.firstLiteral; i < statement.endLiteral; ++i) {
                const Literal& literal = m_translated.literals[i];
                // A run goes on only while a + stands at the facing ends. In `"x" + @n$ + "y"`
                // both literals have one, so they form one run despite the variable between them.
                if (!joined.empty() && !literal.context.joinedBefore) {
                    if (joined.size() > 1)
                        checkColorRun(joined);
                    joined.clear();
                }
                joined.push_back(i);
                if (!literal.context.joinedAfter) {
                    if (joined.size() > 1)
                        checkColorRun(joined);
                    joined.clear();
                }
            }
            // Catches a run whose last literal is followed by + and then no further literal, as in
            // `"x" + "y" + @n$`.
            if (joined.size() > 1)
                checkColorRun(joined);
        }
        // The last box may end with the script and not with a command.
        checkColorRun(dialog);
    }

    const ScriptLayout& m_translated;
    const ScriptLayout* m_original;
    const CheckOptions& m_options;
    // The index of the original literal for each translated one, kNone where there is none.
    std::vector<std::size_t> m_sources;
    // By where in the view text, then by the order found.
    std::vector<std::pair<std::pair<std::size_t, std::size_t>, ScriptFinding>> m_found;
};

} // namespace

std::vector<ScriptFinding> checkScript(std::string_view translated, const std::string_view* original,
                                       const CommandLists& lists, const CheckOptions& options,
                                       const EncodedSize& encodedSize, LinePairing pairing) {
    // Both layouts are locals that outlive the checker, which keeps only references and a pointer
    // to them.
    const ScriptLayout translatedLayout = layoutOf(translated, lists);
    std::optional<ScriptLayout> originalLayout;
    if (original)
        originalLayout = layoutOf(*original, lists);
    ScriptChecker checker(translatedLayout, originalLayout ? &*originalLayout : nullptr, options);
    if (originalLayout)
        checker.setSources(sourcesOf(translatedLayout, *originalLayout, lists, pairing));
    return checker.run(encodedSize);
}

// Uses the same layout as checkScript, so the literals listed are the ones checkTexts looks at, in
// script order and with 1-based lines.
std::vector<CheckedLiteral> checkedLiteralsOf(std::string_view viewText, const CommandLists& lists) {
    const ScriptLayout layout = layoutOf(viewText, lists);
    std::vector<CheckedLiteral> checked;
    for (const Literal& literal : layout.literals)
        if (literal.checked)
            checked.push_back(CheckedLiteral{literal.line + 1, layout.textOf(literal), literal.context, literal.start});
    return checked;
}

// False for the five pages listed, in upper or lower case, and true for any other name, unknown or
// empty ones included: "gbk" gives false, "windows-1252" true.
bool concatSpaceByDefault(std::string_view codePage) {
    constexpr std::array<std::string_view, 5> kWithoutBlanks{"windows-874", "Shift_JIS", "GBK", "Big5", "CP949"};
    return std::none_of(kWithoutBlanks.begin(), kWithoutBlanks.end(), [codePage](std::string_view page) {
        return sameLetters(page, codePage);
    });
}

} // namespace vexlor
