/*
 * Compares one translated literal with its source and reports what would break in the script or
 * look wrong to the player. checkTranslation is the way in: it asks Findings whether a check is
 * enabled, runs the ones the context calls for one after the other, and hands the collected list
 * back. The checks share only that collector, and positions they report are byte offsets into the
 * translation. Without a source, the checks that compare are skipped, and those that can judge the
 * translation alone still run. Most comparisons count things on both sides, such as colons, tags
 * or escapes, so text may move freely as long as the counts agree.
 */
#include "translationcheck.h"

#include "core/script/colorcodes.h"
#include "core/script/literaltext.h"

#include <utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace vexlor {

namespace {

constexpr std::string_view kMenuOptions = "menu-options";
constexpr std::string_view kColorBroken = "color-broken";
constexpr std::string_view kFormat = "format";
constexpr std::string_view kEscape = "escape";
constexpr std::string_view kMarkup = "markup";
constexpr std::string_view kCodeName = "code-name";
constexpr std::string_view kConcatSpace = "concat-space";
constexpr std::string_view kNpcTalkLength = "npctalk-length";
constexpr std::string_view kLength = "length";
constexpr std::string_view kTitleConsistency = "title-consistency";

// What the client takes for one npctalk line: the name, ": ", the text and its terminator.
constexpr std::size_t kNpcTalkLimit = 255;
// Two bytes for ": " and one for the terminator. With a name of 10 bytes, 242 bytes are left for
// the text: 242 + 10 + 3 = 255.
constexpr std::size_t kNpcTalkFrame = 3;
// Translations up to this display width pass checkLength whatever the source's width, as short
// words often grow by more than half.
constexpr std::size_t kLengthFloor = 40;

// Collects the findings of one checkTranslation call. The single checks only append, so the list
// keeps the order in which they ran, not the order of positions in the text.
class Findings {
public:
    explicit Findings(const CheckOptions& options) : m_options(options) {}

    bool enabled(std::string_view id) const { return checkEnabled(id, m_options); }

    // A length of 0 means there are no bytes to mark, as when something is missing from the
    // translation or the finding concerns the whole text.
    void add(std::string_view id, CheckSeverity severity, std::string message, std::size_t start = 0,
             std::size_t length = 0) {
        m_list.push_back(CheckFinding{std::string(id), severity, std::move(message), start, length});
    }

    // Moves the list out, so it is called once, after the last check.
    std::vector<CheckFinding> take() { return std::move(m_list); }

private:
    // Held by reference: the options must outlive this object, which they do as it lives inside a
    // single checkTranslation call.
    const CheckOptions& m_options;
    std::vector<CheckFinding> m_list;
};

std::string quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Counts without overlap, as each search resumes behind the last hit. `what` must not be empty:
// the search would then find the same place again and not end.
std::size_t occurrences(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The byte offset of the k-th (from 0) occurrence of `what`, if there is one.
std::optional<std::size_t> nthOccurrence(std::string_view text, std::string_view what, std::size_t k) {
    for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) {
        // Tests k before lowering it, so k = 0 returns the first hit, and the loop has returned
        // before k could wrap below zero.
        if (k-- == 0)
            return at;
    }
    return std::nullopt;
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// ---- menu-options

void checkMenuOptions(std::string_view s, std::string_view t, Findings& out) {
    // One side empty and the other not is reported alone, because the colon counts below would
    // only restate it. Two empty texts go on and pass every comparison.
    if (s.empty() != t.empty()) {
        out.add(kMenuOptions, CheckSeverity::Error,
                t.empty() ? "The translation of a menu option is empty where the source is not: translate the option, "
                            "as an empty option shows the player a blank choice."
                          : "The translation of a menu option has text where the source is empty: leave it empty, "
                            "as the script counts on the empty option.");
        return;
    }
    // Options are separated by ':', so n colons make n + 1 options, and comparing colons compares
    // options.
    const std::size_t sColons = static_cast<std::size_t>(std::count(s.begin(), s.end(), ':'));
    const std::size_t tColons = static_cast<std::size_t>(std::count(t.begin(), t.end(), ':'));
    if (sColons != tColons) {
        std::size_t start = 0;
        std::size_t length = 0;
        if (tColons > sColons) {
            // Point at the first ':' beyond the source's number of them.
            start = *nthOccurrence(t, ":", sColons);
            // The dereference above needs more colons in the translation than sColons, which the
            // condition ensures. For the source "Yes:No" and the translation "Oui:Non:Bof",
            // sColons is 1 and the second colon, at offset 7, is marked.
            length = 1;
        }
        out.add(kMenuOptions, CheckSeverity::Error,
                "The translation has " + counted(tColons + 1, "menu option", "menu options") + " where the source has "
                    + std::to_string(sColons + 1)
                    + ": keep one ':' between options, and write no ':' inside an option.",
                start, length);
    }
    // Equal counts do not settle this: ":a" and "a:" both have one colon, yet the empty option has
    // moved from the first place to the last. That pair gets a finding here and another from the
    // check of the end.
    const bool sLeads = !s.empty() && s.front() == ':';
    const bool tLeads = !t.empty() && t.front() == ':';
    if (sLeads != tLeads) {
        out.add(kMenuOptions, CheckSeverity::Error,
                tLeads ? "The translation starts with ':', an empty first option, where the source does not: remove it."
                       : "The source starts with ':', an empty first option, and the translation does not: start it "
                         "with ':' too.",
                0, tLeads ? 1 : 0);
    }
    const bool sTrails = !s.empty() && s.back() == ':';
    const bool tTrails = !t.empty() && t.back() == ':';
    if (sTrails != tTrails) {
        // An extra colon is marked itself. For a missing one the position is the end of the text
        // with length 0, the place where it belongs.
        out.add(kMenuOptions, CheckSeverity::Error,
                tTrails ? "The translation ends with ':', an empty last option, where the source does not: remove it."
                        : "The source ends with ':', an empty last option, and the translation does not: end it "
                          "with ':' too.",
                tTrails ? t.size() - 1 : t.size(), tTrails ? 1 : 0);
    }
}

// ---- color-broken

struct Span {
    std::size_t start;
    std::size_t length;
};

// The two kinds are kept apart so that each is counted against the same kind in the source, in the
// order of the text.
struct BrokenCodes {
    std::vector<Span> spaced; // "^ 3377FF": a blank between the caret and the digits
    std::vector<Span> short_; // "^00000x": fewer than six digits
};

// Looks at each caret in turn. The search goes on right behind the caret, not behind the code, so
// in "^^FF" the second caret is examined too and yields a short code.
BrokenCodes brokenCodes(std::string_view text) {
    BrokenCodes found;
    for (auto caret = text.find('^'); caret != std::string_view::npos; caret = text.find('^', caret + 1)) {
        std::size_t i = caret + 1;
        while (i < text.size() && isBlank(text[i]))
            ++i;
        if (i > caret + 1) {
            std::size_t digits = 0;
            while (digits < 6 && i + digits < text.size() && isHex(text[i + digits]))
                ++digits;
            // Blanks after a caret count as a broken code only when six hex digits follow, so a
            // caret in plain prose such as "^ 12" passes. For "^ 3377FF" at offset 0, i is 2 and
            // the span is 2 + 6 - 0 = 8 bytes.
            if (digits == 6)
                found.spaced.push_back({caret, i + 6 - caret});
            continue;
        }
        std::size_t digits = 0;
        while (digits < 6 && i + digits < text.size() && isHex(text[i + digits]))
            ++digits;
        // The client also takes G and H for code characters (startsColorCode): six of those
        // are a code it hides, not a broken one. A cut-off code at the very end of the text counts
        // too: the player sees its caret and digits just the same.
        if (digits >= 1 && digits <= 5 && !startsColorCode(text, caret))
            found.short_.push_back({caret, 1 + digits});
    }
    return found;
}

// The source's own broken codes are tolerated by number, not by content: with one in the source
// and three in the translation, those at index 1 and 2 are reported. A missing source arrives as
// an empty text, so then each one is reported.
void checkColorBroken(std::string_view s, std::string_view t, Findings& out) {
    const BrokenCodes inSource = brokenCodes(s);
    const BrokenCodes inTranslation = brokenCodes(t);
    // The first ones as many as the source has are taken for its own; the rest are new.
    for (std::size_t k = inSource.spaced.size(); k < inTranslation.spaced.size(); ++k) {
        const Span span = inTranslation.spaced[k];
        out.add(kColorBroken, CheckSeverity::Error,
                "The translation has a colour code with a blank after its caret, "
                    + quoted(t.substr(span.start, span.length))
                    + ": write the six hex digits right after '^', or the player sees the code as text.",
                span.start, span.length);
    }
    for (std::size_t k = inSource.short_.size(); k < inTranslation.short_.size(); ++k) {
        const Span span = inTranslation.short_[k];
        out.add(kColorBroken, CheckSeverity::Error,
                "The translation has a colour code cut short, " + quoted(t.substr(span.start, span.length))
                    + ": a colour code is '^' followed by six hex digits, such as '^FF0000'.",
                span.start, span.length);
    }
}

// ---- format

// Flags, width and precision are part of what is compared, not only the argument's type: the
// text keeps the source's layout unless someone chose otherwise, with an ignore- flag.
struct Specifier {
    std::size_t argument; // from 1
    std::string text;     // the specifier without its "n$"
    // Sorts by argument first and by text second. It agrees with operator==, which the sorted
    // comparison and set_difference in checkFormat depend on.
    bool operator<(const Specifier& o) const { return std::tie(argument, text) < std::tie(o.argument, o.text); }
    bool operator==(const Specifier& o) const = default;
};

// The specifiers are sorted by argument, while the invalid offsets stay in text order.
struct FormatScan {
    std::vector<Specifier> specifiers;
    std::vector<std::size_t> invalid; // offsets of '%' that start no specifier
};

// Reads decimal digits at i and moves i past them; with no digit there, i stays and nothing is
// returned.
std::optional<std::size_t> readNumber(std::string_view t, std::size_t& i) {
    std::size_t n = 0;
    const std::size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        // The cap keeps a long run of digits from overflowing. All digits are still consumed, so
        // the scan goes on at the right place.
        n = std::min<std::size_t>(n * 10 + static_cast<std::size_t>(t[i] - '0'), 1000000);
        ++i;
    }
    if (i == from)
        return std::nullopt;
    return n;
}

// "n$" at i, as printf's positional argument; i is left alone when there is none.
std::optional<std::size_t> readPosition(std::string_view t, std::size_t& i) {
    std::size_t j = i;
    const auto n = readNumber(t, j);
    // Arguments count from 1, so "0$" is no position. For "%5d" the 5 has no '$' behind it, i
    // stays put and scanFormat reads the 5 as a width.
    if (!n || *n == 0 || j >= t.size() || t[j] != '$')
        return std::nullopt;
    i = j + 1;
    return n;
}

// A '*' width or precision takes an argument of its own, positional ("*2$") or the next one.
void readStar(std::string_view t, std::size_t& i, std::size_t& next, std::vector<Specifier>& args) {
    ++i;
    if (const auto position = readPosition(t, i))
        args.push_back({*position, "*"});
    else
        args.push_back({next++, "*"});
}

// Lists what a printf-like format takes from its arguments. Specifiers without a position take the
// next argument in turn, and sorting by argument makes a reordering with positions equal to the
// source: "%2$s: %1$d" and "%d: %s" both give "%d" for argument 1 and "%s" for argument 2.
FormatScan scanFormat(std::string_view t) {
    FormatScan scan;
    std::size_t next = 1;
    for (std::size_t at = t.find('%'); at != std::string_view::npos; at = t.find('%', at)) {
        std::size_t i = at + 1;
        // "%%" is a literal percent sign: both characters are skipped, so the second one cannot
        // start a specifier.
        if (i < t.size() && t[i] == '%') {
            at = i + 1;
            continue;
        }
        // Held back until the conversion character proves the specifier valid, so that a failed
        // attempt adds nothing to the scan.
        std::vector<Specifier> args;
        const std::size_t nextBefore = next;
        const auto position = readPosition(t, i);
        // The body starts behind the position, which keeps "n$" out of the compared text: "%1$s"
        // is stored as "%s" for argument 1.
        const std::size_t bodyStart = i;
        while (i < t.size() && std::string_view("-+ #0").find(t[i]) != std::string_view::npos)
            ++i;
        // The star has to be read before the conversion, as printf takes the width's argument
        // first: "%*d" gives "*" for argument 1 and "%*d" for argument 2.
        if (i < t.size() && t[i] == '*')
            readStar(t, i, next, args);
        else
            readNumber(t, i);
        if (i < t.size() && t[i] == '.') {
            ++i;
            if (i < t.size() && t[i] == '*')
                readStar(t, i, next, args);
            else
                readNumber(t, i);
        }
        // The two-letter forms stand before their one-letter beginnings. With "h" tried first,
        // "%hhd" would leave an 'h' where the conversion is expected and count as invalid.
        static constexpr std::array<std::string_view, 8> kLengths = {"hh", "h", "ll", "l", "z", "j", "t", "L"};
        for (const auto length : kLengths) {
            if (t.substr(i).starts_with(length)) {
                i += length.size();
                break;
            }
        }
        if (i < t.size() && std::string_view("diuoxXfFeEgGaAcsp%").find(t[i]) != std::string_view::npos) {
            ++i;
            // A '%' conversion, as in "%5%", prints a percent sign and takes no argument, so it
            // adds no specifier of its own.
            if (t[i - 1] != '%') {
                args.push_back(
                    {position ? *position : next++, std::string("%").append(t.substr(bodyStart, i - bodyStart))});
            }
            scan.specifiers.insert(scan.specifiers.end(), args.begin(), args.end());
            at = i;
        } else {
            // What it read is no specifier, so its '*' took no argument either.
            next = nextBefore;
            scan.invalid.push_back(at);
            at = at + 1;
        }
    }
    // checkFormat compares the lists element by element and passes them to set_difference, and
    // both need this order.
    std::sort(scan.specifiers.begin(), scan.specifiers.end());
    return scan;
}

// Names each specifier with its argument number, as the same specifier may be right in one place
// and wrong in another. A bare "*" is one that readStar added.
std::string describe(const std::vector<Specifier>& list) {
    std::string out;
    for (const auto& s : list) {
        if (!out.empty())
            out += ", ";
        out += (s.text == "*" ? std::string("a '*' width") : quoted(s.text)) + " for argument "
             + std::to_string(s.argument);
    }
    return out;
}

// Stray percent signs are reported even without a source, as they are wrong by themselves; only
// the comparison needs one.
void checkFormat(const std::string* source, std::string_view t, Findings& out) {
    const FormatScan inTranslation = scanFormat(t);
    for (const std::size_t at : inTranslation.invalid) {
        out.add(kFormat, CheckSeverity::Error,
                "The translation has a '%' that starts no format specifier: write '%%' for a percent sign.", at, 1);
    }
    if (!source)
        return;
    const FormatScan inSource = scanFormat(*source);
    if (inSource.specifiers == inTranslation.specifiers)
        return;
    std::vector<Specifier> missing;
    std::vector<Specifier> extra;
    // Swapping "%d of %s" to "%s of %d" without positions puts both arguments on both lists: '%d'
    // is missing for argument 1 and '%s' for argument 2, while '%s' is extra for 1 and '%d' for 2.
    // Duplicates count one by one.
    std::set_difference(inSource.specifiers.begin(), inSource.specifiers.end(), inTranslation.specifiers.begin(),
                        inTranslation.specifiers.end(), std::back_inserter(missing));
    std::set_difference(inTranslation.specifiers.begin(), inTranslation.specifiers.end(), inSource.specifiers.begin(),
                        inSource.specifiers.end(), std::back_inserter(extra));
    std::string what;
    if (!missing.empty())
        what = "lacks " + describe(missing);
    if (!extra.empty())
        what += (what.empty() ? "has " : " and has ") + describe(extra);
    // The sorted lists differ at this point, so at least one of missing and extra has an entry and
    // the sentence is complete.
    out.add(kFormat, CheckSeverity::Error,
            "The translation's format specifiers differ from the source's: it " + what
                + "; keep the source's specifiers, reordered only with '%1$s' positions.");
}

// ---- escape

struct Escapes {
    // Index k belongs to kEscapeChars[k]; the two arrays must keep the same size and order.
    std::array<std::size_t, 4> counts{}; // \n, \t, \r, \\ as written
};

constexpr std::array<char, 4> kEscapeChars = {'n', 't', 'r', '\\'};

Escapes escapesOf(std::string_view text) {
    Escapes e;
    // Stops before the last character, as a backslash there has nothing to escape; checkEscape
    // handles that ending on its own.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '\\')
            continue;
        const auto* hit = std::find(kEscapeChars.begin(), kEscapeChars.end(), text[i + 1]);
        if (hit != kEscapeChars.end())
            ++e.counts[static_cast<std::size_t>(hit - kEscapeChars.begin())];
        // Without this step, two backslashes followed by 'n' would count as an escaped backslash
        // and also as a line break. Other pairs, such as an escaped quote, are skipped uncounted.
        ++i; // a backslash always takes the next character with it
    }
    return e;
}

void checkEscape(const std::string* source, std::string_view t, Findings& out) {
    // A source that ends so too is a literal the line grammar cuts at an escaped quote
    // (`"called \"Map\""`): the translation keeps what the script had.
    if (endsInOddBackslashRun(t) && !(source && endsInOddBackslashRun(*source))) {
        out.add(kEscape, CheckSeverity::Error,
                "The translation ends with a lone backslash, which escapes the closing quote: remove it or write "
                "'\\\\'.",
                t.size() - 1, 1);
    }
    if (!source)
        return;
    const Escapes s = escapesOf(*source);
    const Escapes e = escapesOf(t);
    // Compares totals for each kind, so an escape may move within the text. No position is given,
    // since a differing total does not tell which one is wrong.
    for (std::size_t k = 0; k < kEscapeChars.size(); ++k) {
        if (s.counts[k] == e.counts[k])
            continue;
        const std::string name = std::string("\\") + kEscapeChars[k];
        out.add(kEscape, CheckSeverity::Warning,
                "The translation has " + std::to_string(e.counts[k]) + " " + quoted(name) + " where the source has "
                    + std::to_string(s.counts[k]) + ": keep the source's escapes.");
    }
}

// ---- markup

// The client finds its tags by their exact bytes: "<navi>" is shown to the player as text, so a
// tag whose case changed is as lost as a missing one. Closing forms count on their own, as a
// translation that drops "</INFO>" breaks the link as surely as one without "<INFO>".
constexpr std::array<std::string_view, 16> kTags = {
    "<NAVI>", "</NAVI>", "<INFO>",  "</INFO>",  "<ITEM>", "</ITEM>", "<ITEMLINK>", "</ITEMLINK>",
    "<URL>",  "</URL>",  "<QUEST>", "</QUEST>", "<MSG>",  "</MSG>",  "<TIPBOX>",   "</TIPBOX>",
};

// The angle brackets are part of each tag, so "<ITEM>" does not match inside "<ITEMLINK>", nor
// "<INFO>" inside "</INFO>", and no tag is counted twice.
void checkMarkup(std::string_view s, std::string_view t, Findings& out) {
    for (const auto tag : kTags) {
        const std::size_t inSource = occurrences(s, tag);
        const std::size_t inTranslation = occurrences(t, tag);
        if (inSource == inTranslation)
            continue;
        std::size_t start = 0;
        std::size_t length = 0;
        if (inTranslation > inSource) {
            // Takes the first occurrences as the source's own and marks the first one beyond them.
            // It exists because the translation has more than inSource.
            start = *nthOccurrence(t, tag, inSource);
            length = tag.size();
        }
        out.add(kMarkup, CheckSeverity::Warning,
                "The translation has " + std::to_string(inTranslation) + " " + quoted(tag) + " where the source has "
                    + std::to_string(inSource) + ": keep the source's tags, written exactly as it writes them.",
                start, length);
    }
}

// ---- concat-space

std::size_t leadingBlanks(std::string_view t) {
    std::size_t n = 0;
    while (n < t.size() && isBlank(t[n]))
        ++n;
    return n;
}

std::size_t trailingBlanks(std::string_view t) {
    std::size_t n = 0;
    while (n < t.size() && isBlank(t[t.size() - 1 - n]))
        ++n;
    return n;
}

// Only whether there is a blank matters, not how many, and only on a side where other text is
// joined; elsewhere a blank at the edge separates nothing.
void checkConcatSpace(std::string_view s, std::string_view t, const LiteralContext& context, Findings& out) {
    if (context.joinedBefore && (leadingBlanks(s) > 0) != (leadingBlanks(t) > 0)) {
        const std::size_t blanks = leadingBlanks(t);
        out.add(kConcatSpace, CheckSeverity::Warning,
                blanks > 0 ? "The translation starts with a blank the source does not have, next to the text joined "
                             "before it: remove it."
                           : "The source starts with a blank that keeps it apart from the text joined before it, and "
                             "the translation does not: start it with a blank too.",
                0, blanks);
    }
    if (context.joinedAfter && (trailingBlanks(s) > 0) != (trailingBlanks(t) > 0)) {
        const std::size_t blanks = trailingBlanks(t);
        out.add(kConcatSpace, CheckSeverity::Warning,
                blanks > 0 ? "The translation ends with a blank the source does not have, next to the text joined "
                             "after it: remove it."
                           : "The source ends with a blank that keeps it apart from the text joined after it, and "
                             "the translation does not: end it with a blank too.",
                t.size() - blanks, blanks);
    }
}

// ---- length

struct Range {
    char32_t first;
    char32_t last;
};

// Combining marks, the joiners and the variation selectors: drawn on the character before them.
constexpr std::array<Range, 22> kZeroWidth = {{
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0670, 0x0670}, {0x06D6, 0x06ED}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x0EB1, 0x0EB1},
    {0x0EB4, 0x0EBC}, {0x0EC8, 0x0ECD}, {0x1160, 0x11FF}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x20D0, 0x20FF}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
}};

// East Asian wide and fullwidth characters.
constexpr std::array<Range, 15> kWide = {{
    {0x1100, 0x115F},
    {0x2E80, 0x303E},
    {0x3041, 0x3098},
    {0x309B, 0x33FF},
    {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},
    {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F},
    {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},
    {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF},
    {0x20000, 0x3FFFD},
}};

// Both ends of a range belong to it. The tables are searched one range after the other, so they
// need no order.
template <std::size_t N>
bool inRanges(char32_t c, const std::array<Range, N>& ranges) {
    return std::any_of(ranges.begin(), ranges.end(), [c](const Range& r) { return c >= r.first && c <= r.last; });
}

std::size_t charWidth(char32_t c) {
    // The two tables do not overlap: the wide one leaves out 0x3099 to 0x309A, which are combining
    // marks listed as zero width.
    if (inRanges(c, kZeroWidth))
        return 0;
    return inRanges(c, kWide) ? 2 : 1;
}

// The width a player sees: colour codes are not shown; a byte that is no UTF-8 counts as one.
std::size_t displayWidth(std::string_view text) {
    const std::string shown = removeColor(text);
    std::size_t width = 0;
    auto it = shown.begin();
    while (it != shown.end()) {
        // Splits the text into valid runs and single bad bytes. The unchecked decoder is only used
        // up to `bad`, where the text is known to be valid UTF-8; then one byte is skipped and the
        // search starts again, so the loop advances even on text that is no UTF-8 at all.
        const auto bad = utf8::find_invalid(it, shown.end());
        while (it != bad)
            width += charWidth(static_cast<char32_t>(utf8::unchecked::next(it)));
        if (it != shown.end()) {
            ++width;
            ++it;
        }
    }
    return width;
}

void checkLength(std::string_view s, std::string_view t, Findings& out) {
    const std::size_t sWidth = displayWidth(s);
    const std::size_t tWidth = displayWidth(t);
    // Reports more than one and a half times the source's width, in whole numbers. A source of 30
    // allows 45, as 90 is not over 90, while 46 gives 92 and is reported. A source of 20 with a
    // translation of 40 stays quiet because of the floor.
    if (tWidth > kLengthFloor && 2 * tWidth > 3 * sWidth) {
        out.add(kLength, CheckSeverity::Info,
                "The translation is " + std::to_string(tWidth) + " characters wide where the source is "
                    + std::to_string(sWidth) + ": shorten it if it has to fit where the source fits.");
    }
}

// ---- title-consistency

bool hasBrackets(std::string_view text) {
    const auto open = text.find('[');
    // The ']' has to come after a '[', so "]x[" does not count as brackets.
    return open != std::string_view::npos && text.find(']', open + 1) != std::string_view::npos;
}

} // namespace

std::string_view severityName(CheckSeverity severity) {
    switch (severity) {
    case CheckSeverity::Error: return "error";
    case CheckSeverity::Warning: return "warning";
    case CheckSeverity::Info: return "info";
    }
    // Reached only for a value outside the enumerators, which is then named like the gravest
    // severity.
    return "error";
}

const std::vector<std::string_view>& checkIds() {
    // Built on the first call and kept until the program ends, so the reference stays valid. The
    // two ids written out as strings belong to checks that no function here performs.
    static const std::vector<std::string_view> ids{
        kMenuOptions, "compare-consistency", kColorBroken,      "color-leak",   kFormat, kEscape, kMarkup,
        kCodeName,    kConcatSpace,          kTitleConsistency, kNpcTalkLength, kLength};
    return ids;
}

bool checkEnabled(std::string_view id, const CheckOptions& options) {
    // Exclusion comes first and wins over the switches: "length" in `excluded` stays off even with
    // options.length set. An id without a switch of its own is on unless excluded.
    if (std::find(options.excluded.begin(), options.excluded.end(), id) != options.excluded.end())
        return false;
    if (id == kLength)
        return options.length;
    if (id == kConcatSpace)
        return options.concatSpace;
    return true;
}

// `source` may be null when the literal has no counterpart. `translationBytes` is the size in the
// script's code page, which may differ from the size of `translation`; 0 means unknown and skips
// the npctalk check.
std::vector<CheckFinding> checkTranslation(const std::string* source, std::string_view translation,
                                           const LiteralContext& context, const CheckOptions& options,
                                           std::size_t translationBytes) {
    Findings out(options);
    const std::string_view t = translation;
    if (source && context.menuOption && out.enabled(kMenuOptions))
        checkMenuOptions(*source, t, out);
    // An empty source text stands in for a missing one, so broken codes are reported there too.
    if (out.enabled(kColorBroken))
        checkColorBroken(source ? std::string_view(*source) : std::string_view(), t, out);
    if (context.formatArgument && out.enabled(kFormat))
        checkFormat(source, t, out);
    if (out.enabled(kEscape))
        checkEscape(source, t, out);
    if (source && out.enabled(kMarkup))
        checkMarkup(*source, t, out);
    if (source && context.codeName && t != *source && out.enabled(kCodeName)) {
        out.add(kCodeName, CheckSeverity::Warning,
                "The translation changes a name the script uses, not a text the player reads: keep it as the source "
                "writes it.");
    }
    if (source && out.enabled(kConcatSpace))
        checkConcatSpace(*source, t, context, out);
    // With 250 bytes of text and a name of 10, the total is 250 + 10 + 3 = 263, which is 8 bytes
    // too many. A total of exactly 255 still fits.
    if (context.npcTalk && translationBytes > 0 && out.enabled(kNpcTalkLength)) {
        const std::size_t total = translationBytes + context.npcName.size() + kNpcTalkFrame;
        if (total > kNpcTalkLimit) {
            out.add(kNpcTalkLength, CheckSeverity::Warning,
                    "The npctalk line is " + std::to_string(total) + " bytes with the NPC's name, over the "
                        + std::to_string(kNpcTalkLimit) + " the client takes: shorten the translation by "
                        + counted(total - kNpcTalkLimit, "byte.", "bytes."));
        }
    }
    if (source && out.enabled(kLength))
        checkLength(*source, t, out);
    // Looks only at whether the brackets survived, not at what stands between them; a source
    // without brackets asks nothing of the translation.
    if (source && context.title && hasBrackets(*source) && !hasBrackets(t) && out.enabled(kTitleConsistency)) {
        out.add(kTitleConsistency, CheckSeverity::Warning,
                "The translation of a title has lost the '[' and ']' the source has: keep the name in brackets.");
    }
    return out.take();
}

} // namespace vexlor
