/*
 * Drives the script editor's main window through random sessions that a seed can replay, and
 * checks after each action that the script keeps its lines, line ends, quotes and all bytes
 * outside quoted literals. runRow turns a seed into a scenario and a list of actions, runSession
 * plays the list in a new window, and a failing list is replayed in ever shorter forms by
 * shrinkSession before it is reported. During play a Session takes a snapshot, performs one
 * action, lets the event loop run and compares the view, the line editor and the file on disk with
 * the snapshot. All random choices come from the one generator handed down from runRow, so the
 * order of the draws is part of what a seed means: an added or moved draw turns old seeds into
 * other sessions.
 */
#include "fidelitysupport.h"

#include "guitestsupport.h"

#include "common/codepage.h"
#include "gui/editing/searchdialog.h"

#include "core/script/grammar.h"
#include "core/settings/texts.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vexlor::fidelity {

using testing_support::WindowFixture;

namespace {

// ---------------------------------------------------------------------------------------------
// Showing bytes

QString shown(QByteArrayView bytes, qsizetype around = 0) {
    constexpr qsizetype kWidth = 160;
    // For a 300-byte line with `around` at 200, bytes 120 to 279 are shown with an ellipsis on
    // both sides. The default of 0 shows the start of the line.
    qsizetype from = std::max<qsizetype>(0, around - kWidth / 2);
    const qsizetype to = std::min(bytes.size(), from + kWidth);
    QString out = from > 0 ? QStringLiteral("…") : QString();
    for (qsizetype i = from; i < to; ++i) {
        // Unsigned, because a plain char may be negative from 0x80 on and would then print as a
        // negative number. The byte 0xE9 becomes \xE9 and a line feed \x0A.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F)
            out += QLatin1Char(static_cast<char>(c));
        else if (c == '\t')
            out += QStringLiteral("\\t");
        else
            out += QStringLiteral("\\x") + QString::number(c, 16).rightJustified(2, QLatin1Char('0')).toUpper();
    }
    if (to < bytes.size())
        out += QStringLiteral("…");
    return out;
}

// The view's text is UTF-8: shown as text, breaks and tabs escaped.
QString shownText(std::string_view text) {
    QString out;
    // Goes by characters where shown goes by bytes, so letters outside ASCII stay readable in a
    // report.
    for (const QChar c : fromUtf8(text)) {
        if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

// When one text is the start of the other, or both are equal, the result is the shorter length:
// "ab" and "abc" give 2. It can therefore lie one past the end of either and is no index to read
// from unchecked.
qsizetype firstDifference(QByteArrayView a, QByteArrayView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return i;
    }
    return n;
}

// The break that ends `line`, one of the lines scriptLines cut from `text`: CR LF, LF, CR or none.
QByteArrayView breakAfter(QByteArrayView text, QByteArrayView line) {
    // The offset comes from subtracting pointers, so `line` has to be a view into the very buffer
    // of `text`; an equal line from a copy would give nonsense. For "a\r\nb" and the line "a" it
    // is 1.
    const qsizetype end = line.data() - text.data() + line.size();
    if (end >= text.size())
        return {};
    // The bound is tested before the next byte is read, so a CR that is the last byte of the text
    // counts as a break of one byte.
    return text.sliced(end, text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
}

// A line with n quotes gives n + 1 segments, and those with an odd index follow an opening quote:
// `mes "a";` gives `mes `, `a` and `;`. The quotes themselves are dropped, so callers have to
// compare the number of quotes separately.
std::vector<QByteArrayView> quoteSegments(QByteArrayView line) {
    std::vector<QByteArrayView> segments;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            segments.push_back(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    // Added even when it is empty; a line that ends in a quote would otherwise come out one
    // segment short.
    segments.push_back(line.sliced(start));
    return segments;
}

QString lineReport(std::size_t index, const QString& what, QByteArrayView was, QByteArrayView now) {
    // Both excerpts are centred on the first difference, so the changed bytes are in sight even on
    // a very long line. The three texts go into one arg call, which fills them in together, so a
    // "%2" in the script's own text is not taken for a placeholder.
    const qsizetype at = firstDifference(was, now);
    return QStringLiteral("line %1: %2\n    was: %3\n    now: %4")
        .arg(index + 1)
        .arg(what, shown(was, at), shown(now, at));
}

} // namespace

// The lines are views into `bytes`, without their breaks, and live no longer than that buffer. A
// final break opens no further line: "a\r\n" is one line, "a\r\n\r\n" is two, and empty input has
// none.
std::vector<QByteArrayView> scriptLines(QByteArrayView bytes) {
    std::vector<QByteArrayView> lines;
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        lines.push_back(bytes.sliced(start, end - start));
        if (end >= n)
            break;
        // CR LF is stepped over as one break; taken apart, it would yield an empty line between
        // each pair of lines.
        start = (bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n') ? end + 2 : end + 1;
    }
    return lines;
}

// Returns an empty string when the saved script keeps the original's line count, line ends, quotes
// and bytes outside literals, else a report of the first breach. What stands inside a literal may
// differ freely.
QString promiseBreak(QByteArrayView original, QByteArrayView saved) {
    const std::vector<QByteArrayView> was = scriptLines(original);
    const std::vector<QByteArrayView> now = scriptLines(saved);
    if (was.size() != now.size()) {
        std::size_t i = 0;
        while (i < was.size() && i < now.size() && was[i] == now[i])
            ++i;
        // When one script is merely longer, all shared lines are equal and i stops at the end of
        // the shorter one. The line it lacks is shown as empty.
        const QByteArrayView a = i < was.size() ? was[i] : QByteArrayView();
        const QByteArrayView b = i < now.size() ? now[i] : QByteArrayView();
        return QStringLiteral("%1 lines instead of %2; first different ").arg(now.size()).arg(was.size())
             + lineReport(i, QStringLiteral("differs"), a, b);
    }
    for (std::size_t i = 0; i < was.size(); ++i) {
        const QByteArrayView a = was[i];
        const QByteArrayView b = now[i];
        const QByteArrayView endA = breakAfter(original, a);
        const QByteArrayView endB = breakAfter(saved, b);
        // Compared before equal lines are skipped, since a line with the same content can still
        // have gone from CR LF to LF.
        if (endA != endB)
            return lineReport(i, QStringLiteral("its line end changed"),
                              QByteArrayView(a.data(), a.size() + endA.size()),
                              QByteArrayView(b.data(), b.size() + endB.size()));
        if (a == b)
            continue;
        const qsizetype quotes = a.count('"');
        if (b.count('"') != quotes)
            return lineReport(i, QStringLiteral("%1 quotes instead of %2").arg(b.count('"')).arg(quotes), a, b);
        const qsizetype comment = a.indexOf(QByteArrayView("//"));
        const qsizetype properQuotes = (comment < 0 ? a : a.first(comment)).count('"');
        const bool literals = properQuotes > 0 && properQuotes % 2 == 0;
        const std::vector<QByteArrayView> sa = quoteSegments(a);
        const std::vector<QByteArrayView> sb = quoteSegments(b);
        // Both lines have the same number of quotes at this point, so they have the same number of
        // segments and s is a valid index in both.
        for (std::size_t s = 0; s < sa.size(); ++s) {
            // In `mes "a"; // "b"` two quotes stand before the comment. Segment 1, the a, may
            // change; segment 3, the b, has an odd index too but is not below 2, so it has to
            // stay.
            const bool literal = literals && s % 2 == 1 && static_cast<qsizetype>(s) < properQuotes;
            if (!literal && sa[s] != sb[s])
                return lineReport(i, QStringLiteral("bytes outside the literals changed"), a, b);
        }
    }
    return {};
}

// Makes a newer version of a script that promiseBreak accepts against the old one. On every third
// line with paired quotes before any comment, an N goes in after the first quote: `mes "Hi";`
// becomes `mes "NHi";`. Other lines and all breaks are copied, so both versions match line by
// line.
QByteArray withTextsChanged(QByteArrayView script) {
    QByteArray out;
    out.reserve(script.size() + script.size() / 16);
    const std::vector<QByteArrayView> lines = scriptLines(script);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        const qsizetype comment = line.indexOf(QByteArrayView("//"));
        const qsizetype quotes = (comment < 0 ? line : line.first(comment)).count('"');
        if (i % 3 == 0 && quotes > 0 && quotes % 2 == 0) {
            const qsizetype first = line.indexOf('"');
            out += line.first(first + 1);
            out += 'N';
            out += line.sliced(first + 1);
        } else {
            out += line;
        }
        out += breakAfter(script, line);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Alphabets

namespace {

// Looks at the first code point only. An empty string yields code point 0, a control character,
// and is refused. U+FFFD is refused separately because its category is that of an ordinary symbol.
bool fitToType(const QString& character) {
    const uint cp = character.toUcs4().value(0);
    switch (QChar::category(cp)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return false;
    default: return cp != 0xFFFD;
    }
}

// bytes[i] and text[i] are the same character, in the code page and as text. The unstable and
// typable lists hold indexes into these two, so all four have to grow together.
Alphabet buildAlphabet(const QString& codePage) {
    Alphabet a;
    a.codePage = codePage;
    CodePageConverter converter(codePage);
    // The indexes are taken before the character is appended, when the size is still its future
    // position; appending first would make each one too high by one.
    const auto add = [&a](const QByteArray& bytes, const QString& text, bool stable) {
        if (!stable)
            a.unstable.push_back(a.bytes.size());
        if (fitToType(text))
            a.typable.push_back(a.bytes.size());
        a.bytes.push_back(bytes);
        a.text.push_back(text);
    };
    // UTF-8 has far too many characters to try out, so a fixed sample stands for them, with two
    // emoji that need a surrogate pair in a QString. All are added as stable, so the unstable list
    // stays empty.
    if (converter.isUtf8()) {
        const char32_t sample[] = {U'é', U'ñ', U'ü', U'ß', U'Ø',          U'œ',          U'€',  U'¿',  U'«',  U'α',
                                   U'Ω', U'Ж', U'я', U'ש', U'ع',          U'日',         U'本', U'語', U'한', U'글',
                                   U'ก', U'♥', U'★', U'…', U'\U0001F600', U'\U0001F389', U'ﬁ',  U'‰'};
        for (const char32_t cp : sample) {
            const QString text = QString::fromUcs4(&cp, 1);
            add(text.toUtf8(), text, true);
        }
        return a;
    }
    // Takes a byte sequence only if it decodes to exactly one character outside ASCII. A pair that
    // is really two single-byte characters decodes to two code points and is turned away here.
    const auto tryBytes = [&](const QByteArray& bytes) {
        const std::optional<QString> text = converter.decode(bytes);
        if (!text)
            return false;
        const QList<uint> ucs = text->toUcs4();
        if (ucs.size() != 1 || ucs[0] == 0xFFFD || ucs[0] < 0x80)
            return false;
        // Where a code page has two byte forms for one character, encoding gives back one of them.
        // The other form is unstable: decoding and encoding it again changes the bytes.
        add(bytes, *text, converter.encode(*text) == bytes);
        return true;
    };
    int singles = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead)
        singles += tryBytes(QByteArray(1, static_cast<char>(lead))) ? 1 : 0;
    // Few single bytes that stand for a letter point to a double-byte code page; Shift-JIS, for
    // one, has its half-width katakana there and little else. A single-byte page that gets this
    // far gains nothing from the pairs, as tryBytes refuses them.
    if (singles < 100) {
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char pair[] = {static_cast<char>(lead), static_cast<char>(trail)};
                tryBytes(QByteArray(pair, 2));
            }
        }
    }
    return a;
}

} // namespace

// Trying out a double-byte page takes thousands of conversions, so each alphabet is built once and
// kept until the program ends. Elements of a std::map do not move when others are added, so the
// returned reference stays valid. The lock is held while building, so a second caller waits
// instead of building again.
const Alphabet& alphabetOf(const QString& codePage) {
    static std::mutex guard;
    static std::map<QString, Alphabet> cache;
    const std::lock_guard lock(guard);
    auto it = cache.find(codePage);
    if (it == cache.end())
        it = cache.emplace(codePage, buildAlphabet(codePage)).first;
    return it->second;
}

// ---------------------------------------------------------------------------------------------
// Generated scripts

namespace {

// `from` must not be empty: size() - 1 would wrap round to the largest number and the index would
// run far outside. The result refers into `from`, so with a temporary vector it has to be used in
// the same expression.
template <typename T>
const T& pick(Rng& rng, const std::vector<T>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

// The distribution is made anew for each draw and keeps nothing between calls, so the generator's
// state alone decides. The standard leaves the distributions' algorithms to the library, so a seed
// repeats a session only with the same standard library.
bool chance(Rng& rng, double p) {
    return std::bernoulli_distribution(p)(rng);
}

// Both ends can come up, and low must not exceed high. Callers that want an index pass size - 1.
int between(Rng& rng, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
}

// Plain ASCII, so the bytes mean the same in any of the code pages and can be turned into text
// with fromLatin1.
const std::vector<QByteArray> kWords{"guard", "potion", "gate",  "north", "Hello",  "traveller",
                                     "the",   "you",    "Kafra", "quest", "zeny",   "GATE",
                                     "item",  "a",      "of",    "city",  "Welcome"};

// Gathers lines without their breaks, which finish adds at the end. It works in bytes of the code
// page, not in QString, because an unstable byte form would not survive the way through text. The
// generator, recipe and alphabet are held by reference and have to outlive the writer.
class ScriptWriter {
public:
    ScriptWriter(Rng& rng, const ScriptRecipe& recipe, const Alphabet& alphabet)
        : m_rng(rng), m_recipe(recipe), m_alphabet(alphabet) {
        // Drawn once, so the same three names come back all through the script and a renamed title
        // usually has namesakes. pageWord uses the three references, which are set by the time the
        // body runs.
        m_titles = {QByteArray("Guard"), QByteArray("Kafra Employee"), pageWord()};
    }

    QByteArray pageChar() {
        // A code page that yielded no characters still gives a usable script, with a plain letter
        // in their place.
        if (m_alphabet.bytes.empty())
            return QByteArray("e");
        if (m_recipe.unstableCharacters && !m_alphabet.unstable.empty() && chance(m_rng, 0.1))
            return m_alphabet.bytes[pick(m_rng, m_alphabet.unstable)];
        return pick(m_rng, m_alphabet.bytes);
    }

    // One to five characters, about six in ten of them from the code page and the rest a to z, so
    // that words mix single and multi-byte characters.
    QByteArray pageWord() {
        QByteArray word;
        const int length = between(m_rng, 1, 5);
        for (int i = 0; i < length; ++i)
            word += chance(m_rng, 0.6) ? pageChar() : QByteArray(1, static_cast<char>('a' + between(m_rng, 0, 25)));
        return word;
    }

    QByteArray word() { return chance(m_rng, 0.35) ? pageWord() : pick(m_rng, kWords); }

    // The text holds no quote and no line break: page characters are made of bytes from 0x80 up,
    // with trail bytes from 0x40. So it can stand between two quotes without ending the literal. A
    // trail byte may well be 0x5C, the backslash.
    QByteArray message() {
        QByteArray text;
        const int words = between(m_rng, 1, 6);
        for (int i = 0; i < words; ++i) {
            if (i > 0)
                text += ' ';
            // No space follows the code, so it sticks to the next word, as in ^FF0000guard.
            if (m_recipe.colorCodes && chance(m_rng, 0.1))
                text += "^FF0000";
            text += word();
        }
        if (chance(m_rng, 0.2))
            text += pick(m_rng, std::vector<QByteArray>{".", "!", "?", ":", "..."});
        if (m_recipe.colorCodes && chance(m_rng, 0.05))
            text += " ^000000";
        return text;
    }

    QByteArray title() { return '[' + pick(m_rng, m_titles) + ']'; }

    void line(const QByteArray& text) { m_lines.push_back(text); }

    // The number serves as coordinate, name suffix and label alike. Block 2 opens with
    // prontera,150,2,4 and a name ending in #2, and its labels read L_2. Between the title line
    // and close stand 8 to 24 random statements.
    void block(int n) {
        const QByteArray num = QByteArray::number(n);
        line("prontera,150," + num + ",4\tscript\t" + word() + "#" + num + "\t4_M_GUARD,{");
        line("\tmes \"" + title() + "\";");
        const int statements = between(m_rng, 8, 24);
        for (int i = 0; i < statements; ++i)
            statement(num);
        line("\tclose;");
        line("}");
        if (chance(m_rng, 0.5))
            line("");
    }

    // The 22 kinds are equally likely. Beside ordinary dialogue they hold lines where finding the
    // literals is hard: quotes in comments, an odd number of quotes, // within a literal, empty
    // literals and bare page characters outside quotes.
    void statement(const QByteArray& num) {
        switch (between(m_rng, 0, 21)) {
        case 0: line("\tmes \"" + title() + "\";"); break;
        case 1: line("\tmes \"" + message() + "\";"); break;
        case 2:
            if (m_recipe.colorCodes)
                line("\tmes \"^0000FF" + message() + "^000000 " + message() + "\";");
            else
                line("\tmes \"" + message() + " " + message() + "\";");
            break;
        case 3: line("\tmenu \"" + message() + "\",L_" + num + ",\"" + message() + "\",-;"); break;
        case 4: line("\tif (select(\"" + message() + ":" + message() + "\") == 2) close;"); break;
        case 5: line("\tset .@x$, \"" + word() + "\";"); break;
        case 6: line("\tif (.@name$ == \"" + word() + "\") mes \"" + message() + "\";"); break;
        // Four quotes, all behind the //, so none of them bounds a literal and the line has to
        // come back byte for byte.
        case 7: line("\t// " + word() + " \"" + title() + "\" said \"" + word() + "\""); break;
        case 8: line("\tmes \"" + message() + "\"; // \"" + word() + "\" " + title()); break;
        // The first pair is a literal, the second belongs to the comment; only the message may
        // change.
        case 9: line("\tannounce \"" + message() + ",0;"); break;
        // A single quote without its partner. promiseBreak finds an odd number and lets nothing on
        // the line change; the next kind does the same with three quotes.
        case 10: line("\tnpctalk \"" + title() + "\" \"" + message() + ";"); break;
        case 11: line("\tmapannounce \"prontera\",\"" + message() + "\",bc_map;"); break;
        case 12:
            // One expression over two lines. Each line has its own pair of quotes, so both can be
            // judged by themselves.
            line("\tmes \"" + message() + "\" +");
            line("\t\t\"" + message() + "\";");
            break;
        case 13: line("L_" + num + ":"); break;
        case 14: line("\t\tgetitem 501,1;"); break;
        case 15: line("\t// " + pageWord() + " " + message()); break;
        // Page characters with no quotes around them: saving has to give back exactly these bytes,
        // though the text has been decoded and encoded in between.
        case 16: line("\t" + pageWord() + " " + word() + ";"); break;
        case 17: line("\tmes \"see http://" + word() + "\";"); break;
        case 18: line("\tmes \"\";"); break;
        // Begins like a title but has no closing bracket, so it must not be treated as one.
        case 19: line("\tmes \"[\";"); break;
        case 20: line("\tnext;"); break;
        default: line("\tnpctalk \"" + message() + "\";"); break;
        }
    }

    // A small script of fixed shape: one title, one message, one string value and one comment with
    // quotes. Only the words vary.
    void singleMessageScript() {
        line("prontera,150,150,4\tscript\t" + word() + "\t4_M_GUARD,{");
        line("\tmes \"" + title() + "\";");
        line("\tmes \"" + message() + "\";");
        line("\tset .@x$, \"" + word() + "\";");
        line("\t// \"" + title() + "\" " + word());
        line("\tgetitem 501,1;");
        line("\tclose;");
        line("}");
    }

    // Puts all unstable characters in one run into a comment, a script name and a literal. In the
    // first two places a save that simply encodes the decoded text would change their bytes.
    void unstableLines() {
        if (!m_recipe.unstableCharacters || m_alphabet.unstable.empty())
            return;
        QByteArray all;
        for (const std::size_t i : m_alphabet.unstable)
            all += m_alphabet.bytes[i];
        line("// " + all);
        line("prontera,1,1,4\tscript\t" + all + "\t4_M_GUARD,{");
        line("\tmes \"" + all + "\";");
        line("}");
    }

    // Joins the lines with the breaks the recipe asks for. Without finalBreak the last line ends
    // the file with no break, the case in which breakAfter returns nothing.
    QByteArray finish() {
        QByteArray out;
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            out += m_lines[i];
            if (i + 1 == m_lines.size() && !m_recipe.finalBreak)
                break;
            LineEnds ends = m_recipe.ends;
            // Mixed draws a break for each line anew. The cast relies on the values 0 to 2 being
            // the three single kinds of break.
            if (ends == LineEnds::Mixed)
                ends = static_cast<LineEnds>(between(m_rng, 0, 2));
            out += ends == LineEnds::CrLf ? "\r\n" : ends == LineEnds::Lf ? "\n" : "\r";
        }
        return out;
    }

    // Adds whole messages until the text has reached 40000 bytes, so it ends a little above that
    // and with a space.
    QByteArray longMessage() {
        QByteArray text;
        while (text.size() < 40000)
            text += message() + ' ';
        return text;
    }

private:
    Rng& m_rng;
    const ScriptRecipe& m_recipe;
    const Alphabet& m_alphabet;
    std::vector<QByteArray> m_titles;
    std::vector<QByteArray> m_lines;
};

} // namespace

QByteArray generateScript(Rng& rng, const ScriptRecipe& recipe, const Alphabet& alphabet) {
    ScriptWriter writer(rng, recipe, alphabet);
    // The short form leaves out the blocks, the long message and the lines of unstable characters;
    // the line ends and the final break of the recipe still apply.
    if (recipe.singleMessage) {
        writer.singleMessageScript();
    } else {
        writer.unstableLines();
        for (int b = 0; b < recipe.blocks; ++b)
            writer.block(b);
        // These two lines follow the closing brace of the last block. The short literal after the
        // huge one gives the navigation somewhere to go on to.
        if (recipe.longMessage) {
            writer.line("\tmes \"" + writer.longMessage() + "\";");
            writer.line("\tmes \"" + writer.message() + "\";");
        }
    }
    return writer.finish();
}

// Text for the line editor made only of characters the code page can show, spaces, a to z and, if
// wanted, quotes. maxLength has to be at least 1 and counts drawn characters; one outside the
// basic plane takes two units of the QString.
QString pageText(Rng& rng, const Alphabet& alphabet, int maxLength, bool withQuotes) {
    QString text;
    const int length = between(rng, 1, maxLength);
    for (int i = 0; i < length; ++i) {
        const int what = between(rng, 0, 9);
        // With no typable characters, draws 0 to 4 fall through to a plain letter, and so does 5
        // when quotes are not wanted.
        if (what < 5 && !alphabet.typable.empty())
            text += alphabet.text[pick(rng, alphabet.typable)];
        else if (what == 5 && withQuotes)
            text += QLatin1Char('"');
        else if (what == 6)
            text += QLatin1Char(' ');
        else
            text += QLatin1Char(static_cast<char>('a' + between(rng, 0, 25)));
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Actions

namespace {

QString modifierPrefix(int modifiers) {
    QString name;
    if (modifiers & Qt::ControlModifier)
        name += QStringLiteral("Ctrl+");
    if (modifiers & Qt::AltModifier)
        name += QStringLiteral("Alt+");
    if (modifiers & Qt::ShiftModifier)
        name += QStringLiteral("Shift+");
    return name;
}

// Return and the keypad's Enter are separate keys in Qt and get separate names. Backtab is named
// Tab because its Shift already stands in the prefix: the pair reads Shift+Tab.
QString keyName(int key, int modifiers) {
    const QString name = modifierPrefix(modifiers);
    switch (key) {
    case Qt::Key_Return: return name + QStringLiteral("Enter");
    case Qt::Key_Enter: return name + QStringLiteral("KeypadEnter");
    case Qt::Key_Backtab: return name + QStringLiteral("Tab");
    default: return name + QKeySequence(key).toString();
    }
}

QString quoted(const QString& text) {
    QString out = text;
    // Backslashes are doubled first; the other way round, those put in front of the quotes would
    // be doubled as well.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    // The limit applies to the escaped text, while the number in brackets is the length of the
    // text itself.
    if (out.size() > 40)
        out = out.left(40) + QStringLiteral("…(%1 chars)").arg(text.size());
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// A fraction of 0.5 with a delta of 3 reads "quote 50%+3", and with -1 "quote 50%-1", since a
// negative number brings its own sign. Away from quotes it is just "50%".
QString spotName(const Spot& s) {
    return s.nearQuote
             ? QStringLiteral("quote %1%%2%3")
                   .arg(qRound(s.fraction * 100))
                   .arg(s.delta >= 0 ? QStringLiteral("+") : QString())
                   .arg(s.delta)
             : QStringLiteral("%1%").arg(qRound(s.fraction * 100));
}

// Has to follow the order of PromptAnswer, because perform casts the same variant to that type.
// Masking with 3 keeps the index within the four names.
const char* const kAnswerNames[] = {"Ok", "Cancel", "Yes", "No"};

} // namespace

// Names an action for the failure report. What a variant means depends on the kind and is decided
// in perform, so the lists of names here have to change together with the cases there.
QString describe(const Action& a) {
    const QString menuClose = a.variant == 0 ? QStringLiteral("Escape")
                            : a.variant == 1 ? QStringLiteral("hide")
                                             : QStringLiteral("Select All");
    switch (a.kind) {
    case ActionKind::Key: return keyName(a.key, a.modifiers);
    case ActionKind::Type: return QStringLiteral("Type(%1)").arg(quoted(a.text));
    case ActionKind::SetEditor: return QStringLiteral("Paste(%1)").arg(quoted(a.text));
    case ActionKind::Search: return QStringLiteral("Search(%1)").arg(quoted(a.text));
    case ActionKind::Click: return QStringLiteral("%1Click(%2)").arg(modifierPrefix(a.modifiers), spotName(a.at));
    case ActionKind::DoubleClick: return QStringLiteral("DoubleClick(%1)").arg(spotName(a.at));
    case ActionKind::ViewClick: return QStringLiteral("Click(view %1,%2)").arg(a.x, 0, 'f', 2).arg(a.y, 0, 'f', 2);
    case ActionKind::RightClick: return QStringLiteral("RightClick(%1, menu %2)").arg(spotName(a.at), menuClose);
    case ActionKind::ContextMenu: return QStringLiteral("ContextMenu(%1, %2)").arg(spotName(a.at), menuClose);
    case ActionKind::EditorMenu: return QStringLiteral("EditorContextMenu(%1)").arg(menuClose);
    case ActionKind::Drag:
        return QStringLiteral("%1Drag(%2 -> %3)").arg(modifierPrefix(a.modifiers), spotName(a.at), spotName(a.to));
    case ActionKind::Rename: return QStringLiteral("RenameTitle(%1)").arg(quoted(a.text));
    case ActionKind::Answer: return QStringLiteral("Answer(%1)").arg(QLatin1String(kAnswerNames[a.variant & 3]));
    case ActionKind::Save: return a.variant == 0 ? QStringLiteral("Ctrl+S") : QStringLiteral("File>Save");
    case ActionKind::Export:
        return a.variant == 0 ? QStringLiteral("ExportGls") : QStringLiteral("ExportGls(to a missing folder)");
    case ActionKind::Import: {
        const char* const what[] = {"last export", "empty file", "record without ':'", "too few records", "cancelled"};
        return QStringLiteral("ImportGls(%1)").arg(QLatin1String(what[a.variant % 5]));
    }
    case ActionKind::PoExport:
        return a.variant == 0 ? QStringLiteral("ExportPo") : QStringLiteral("ExportPo(to a missing folder)");
    case ActionKind::PoImport: {
        const char* const what[] = {"last export translated", "last export", "broken file", "line break", "cancelled"};
        return QStringLiteral("ImportPo(%1)").arg(QLatin1String(what[a.variant % 5]));
    }
    case ActionKind::Reopen: return QStringLiteral("Reopen(answer %1)").arg(QLatin1String(kAnswerNames[a.variant & 3]));
    case ActionKind::Mode: return QStringLiteral("NavigationMode(%1)").arg(a.variant);
    case ActionKind::CarryOver: {
        const char* const what[] = {"texts changed", "the same", "cancelled"};
        return QStringLiteral("CarryOver(%1)").arg(QLatin1String(what[a.variant % 3]));
    }
    case ActionKind::CheckScript:
        return a.variant == 0 ? QStringLiteral("CheckScript") : QStringLiteral("CheckScript(go to %1)").arg(a.variant);
    }
    return QStringLiteral("?");
}

namespace {

// How often a pair stands in the list is its weight. Each round adds nine Down keys, three of them
// plain, and two Up keys, so a weight of 3 gives 33 entries. The first Up of a round takes its
// modifier from the same table, which starts with three plain entries, so a modified Up first
// appears in round four.
std::vector<std::pair<int, int>> stepKeys(int weight) {
    std::vector<std::pair<int, int>> keys;
    const int mods[] = {0,
                        0,
                        0,
                        Qt::ShiftModifier,
                        Qt::ControlModifier,
                        Qt::AltModifier,
                        Qt::ControlModifier | Qt::ShiftModifier,
                        Qt::AltModifier | Qt::ShiftModifier,
                        Qt::ControlModifier | Qt::AltModifier};
    for (int i = 0; i < weight; ++i) {
        for (const int m : mods)
            keys.emplace_back(Qt::Key_Down, m);
        keys.emplace_back(Qt::Key_Up, mods[i % std::size(mods)]);
        keys.emplace_back(Qt::Key_Up, 0);
    }
    return keys;
}

// Each of these letters is one QString unit, so at() with a random index gives a whole character.
// A letter outside the basic plane would be cut in half. titleText uses the first six.
const QString kLatinLetters = QStringLiteral("éèêàâäçñüößÉÑÜØøœŒ€£¿¡«»–…’");
// Letters windows-1252 has no byte for.
const QString kForeignLetters = QStringLiteral("ЖŁ日ş");

} // namespace

// The everyday work of a translator: all kinds of action, with keys ahead. The weights are shares
// of their sum, 107, so a key press comes up in a little under half of the draws.
ActionMix translatorMix() {
    ActionMix mix;
    mix.weights = {{ActionKind::Key, 50},       {ActionKind::Type, 12},      {ActionKind::SetEditor, 2},
                   {ActionKind::Search, 3},     {ActionKind::Click, 8},      {ActionKind::DoubleClick, 2},
                   {ActionKind::ViewClick, 3},  {ActionKind::RightClick, 3}, {ActionKind::ContextMenu, 3},
                   {ActionKind::EditorMenu, 1}, {ActionKind::Drag, 3},       {ActionKind::Rename, 3},
                   {ActionKind::Answer, 3},     {ActionKind::Save, 2},       {ActionKind::Export, 1},
                   {ActionKind::Import, 2},     {ActionKind::Reopen, 1},     {ActionKind::Mode, 1},
                   {ActionKind::PoExport, 1},   {ActionKind::PoImport, 1},   {ActionKind::CarryOver, 1},
                   {ActionKind::CheckScript, 1}};
    mix.keys = stepKeys(3);
    const std::pair<int, int> others[] = {
        {Qt::Key_Return, 0},
        {Qt::Key_Return, 0},
        {Qt::Key_Return, 0},
        {Qt::Key_Return, 0},
        {Qt::Key_Return, 0},
        {Qt::Key_Return, 0},
        {Qt::Key_Enter, 0},
        {Qt::Key_Escape, 0},
        {Qt::Key_Escape, 0},
        {Qt::Key_Home, 0},
        {Qt::Key_End, 0},
        {Qt::Key_End, Qt::ShiftModifier},
        {Qt::Key_End, Qt::ShiftModifier},
        {Qt::Key_Home, Qt::ShiftModifier},
        {Qt::Key_Left, 0},
        {Qt::Key_Right, 0},
        {Qt::Key_Right, Qt::ShiftModifier},
        {Qt::Key_PageDown, 0},
        {Qt::Key_PageUp, 0},
        {Qt::Key_Tab, 0},
        {Qt::Key_Tab, 0},
        {Qt::Key_Backtab, Qt::ShiftModifier},
        {Qt::Key_A, Qt::ControlModifier},
        {Qt::Key_A, Qt::ControlModifier},
        {Qt::Key_F3, 0},
        {Qt::Key_F3, Qt::ShiftModifier},
        {Qt::Key_F4, 0},
        {Qt::Key_F4, Qt::ShiftModifier},
        {Qt::Key_F5, 0},
        {Qt::Key_F1, 0},
        {Qt::Key_F, Qt::ControlModifier},
        {Qt::Key_Backspace, 0},
        {Qt::Key_Delete, 0},
        {Qt::Key_C, Qt::ControlModifier},
        {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_X, Qt::ControlModifier},
        {Qt::Key_Z, Qt::ControlModifier}};
    // The 37 further keys join the 33 step keys. Plain Return stands there six times, so about one
    // key press in twelve writes the editor's text.
    mix.keys.insert(mix.keys.end(), std::begin(others), std::end(others));
    // Of 21 equal chances 8 give a word, 5 a Latin letter, 3 a quote, 3 a space, 1 a foreign
    // letter and 1 a backslash. Quotes are turned into apostrophes on writing, a foreign letter
    // may have no byte in the code page, and trailing backslashes are refused, so each takes a
    // path of its own.
    mix.typedText = [](Rng& rng) {
        QString text;
        const int pieces = between(rng, 1, 4);
        for (int i = 0; i < pieces; ++i) {
            const int what = between(rng, 0, 20);
            if (what == 20)
                text += QLatin1Char('\\');
            else if (what < 8)
                text += QString::fromLatin1(pick(rng, kWords));
            else if (what < 11)
                text += QLatin1Char('"');
            else if (what < 16)
                text += kLatinLetters.at(between(rng, 0, static_cast<int>(kLatinLetters.size()) - 1));
            else if (what < 19)
                text += QLatin1Char(' ');
            else
                text += kForeignLetters.at(between(rng, 0, static_cast<int>(kForeignLetters.size()) - 1));
        }
        return text;
    };
    // One title in six holds a quote, which must not reach the script as such. The usual case is a
    // known word with one accented letter added, such as guardé.
    mix.titleText = [](Rng& rng) {
        const int what = between(rng, 0, 5);
        if (what == 0)
            return QStringLiteral("Wächter");
        if (what == 1)
            return QStringLiteral("Gu\"ard");
        return QString::fromLatin1(pick(rng, kWords)) + kLatinLetters.at(between(rng, 0, 5));
    };
    return mix;
}

// A narrow mix that mostly steps, replaces the editor's text and writes it. The text function
// keeps a reference to `alphabet`, which must outlive the mix; those from alphabetOf do.
ActionMix codePageMix(const Alphabet& alphabet) {
    ActionMix mix;
    mix.weights = {{ActionKind::Key, 30},
                   {ActionKind::SetEditor, 10},
                   {ActionKind::Type, 6},
                   {ActionKind::Click, 4},
                   {ActionKind::Save, 2}};
    mix.keys = stepKeys(1);
    // With the 11 step keys and Escape this makes 20 entries, so two key presses in five are
    // Return.
    for (int i = 0; i < 8; ++i)
        mix.keys.emplace_back(Qt::Key_Return, 0);
    mix.keys.emplace_back(Qt::Key_Escape, 0);
    mix.modifiedClicks = false;
    mix.typedText = [&alphabet](Rng& rng) { return pageText(rng, alphabet, 12, true); };
    mix.titleText = mix.typedText;
    return mix;
}

// The weights have to add up to at least 1. An action gets only the fields its kind uses; the
// others keep their defaults.
std::vector<Action> randomActions(Rng& rng, const ActionMix& mix, int count) {
    int total = 0;
    for (const auto& [kind, weight] : mix.weights)
        total += weight;
    // The fraction says which quote or which part of the text is meant, and the delta of -1 to 6
    // bytes places the spot before, on or behind the quote.
    const auto spot = [&rng] {
        Spot s;
        s.nearQuote = chance(rng, 0.7);
        s.fraction = std::uniform_real_distribution<double>(0, 1)(rng);
        s.delta = between(rng, -1, 6);
        return s;
    };
    // Two clicks in three are plain. Without modifiedClicks nothing is drawn, so the setting also
    // shifts all later draws of a session.
    const auto clickModifiers = [&rng, &mix] {
        if (!mix.modifiedClicks)
            return 0;
        const int mods[] = {0, 0, 0, 0, 0, 0, Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier};
        return mods[between(rng, 0, static_cast<int>(std::size(mods)) - 1)];
    };
    std::vector<Action> actions;
    for (int i = 0; i < count; ++i) {
        int draw = between(rng, 0, total - 1);
        Action a;
        // Walks along the weights until the draw falls within one. With Key at 50 and Type at 12,
        // a draw of 55 passes Key, leaves 5, and 5 is below 12, so it is Type.
        for (const auto& [kind, weight] : mix.weights) {
            if (draw < weight) {
                a.kind = kind;
                break;
            }
            draw -= weight;
        }
        switch (a.kind) {
        case ActionKind::Key: std::tie(a.key, a.modifiers) = pick(rng, mix.keys); break;
        case ActionKind::Type:
        case ActionKind::SetEditor: a.text = mix.typedText(rng); break;
        // One search in five is for zqx, which is part of none of the words, so that a search
        // without a hit is tried too.
        case ActionKind::Search:
            a.text = chance(rng, 0.8) ? QString::fromLatin1(pick(rng, kWords)) : QStringLiteral("zqx");
            break;
        case ActionKind::Rename: a.text = mix.titleText(rng); break;
        case ActionKind::Click:
        case ActionKind::DoubleClick:
            a.at = spot();
            a.modifiers = a.kind == ActionKind::Click ? clickModifiers() : 0;
            break;
        case ActionKind::ViewClick:
            a.x = std::uniform_real_distribution<double>(0, 1)(rng);
            a.y = std::uniform_real_distribution<double>(0, 1)(rng);
            break;
        case ActionKind::RightClick:
        case ActionKind::ContextMenu:
            a.at = spot();
            a.variant = between(rng, 0, 2);
            break;
        case ActionKind::EditorMenu: a.variant = between(rng, 0, 2); break;
        case ActionKind::Drag:
            a.at = spot();
            a.to = spot();
            a.modifiers = clickModifiers();
            break;
        case ActionKind::Answer: a.variant = between(rng, 0, 3); break;
        case ActionKind::Save: a.variant = between(rng, 0, 1); break;
        case ActionKind::Export: a.variant = chance(rng, 0.3) ? 1 : 0; break;
        case ActionKind::Import: a.variant = between(rng, 0, 4); break;
        case ActionKind::PoExport: a.variant = chance(rng, 0.3) ? 1 : 0; break;
        case ActionKind::PoImport: a.variant = between(rng, 0, 4); break;
        // Starts at 1, so the answer is Cancel, Yes or No but not Ok.
        case ActionKind::Reopen: a.variant = between(rng, 1, 3); break;
        case ActionKind::Mode: a.variant = between(rng, 1, 4); break;
        case ActionKind::CarryOver: a.variant = between(rng, 0, 2); break;
        // 0 only opens and closes the dialog; 1 to 6 also go to a finding.
        case ActionKind::CheckScript: a.variant = between(rng, 0, 6); break;
        }
        actions.push_back(a);
    }
    return actions;
}

// ---------------------------------------------------------------------------------------------
// Sessions

// The component warns about every key a read-only view ignores; that is no news here.
void quietTestWarnings() {
    static std::once_flag once;
    // Installing the handler a second time would make it its own predecessor, and each message it
    // passes on would call it again without end. `previous` is static because a message handler is
    // a plain function pointer and cannot capture.
    std::call_once(once, [] {
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (text.contains(QLatin1String("not accepted by receiving widget"))
                || text.startsWith(QLatin1String("This plugin does not support")))
                return;
            // A message that arrives while the handler is still being installed finds no
            // predecessor yet.
            if (previous)
                previous(type, context, text);
        });
    });
}

namespace {

// A single range that covers all differences: bytes start to oldEnd of the old text gave way to
// start to newEnd of the new. Both ends are exclusive, and a pure insertion has start equal to
// oldEnd.
struct Change {
    std::size_t start = 0;  // first byte that differs
    std::size_t oldEnd = 0; // end of the replaced bytes in the old text
    std::size_t newEnd = 0;
};

// Cuts off what both texts share at the front and then at the back. Two separate edits come out as
// one range from the first to the last, and equal texts give empty ranges at their end.
Change changeBetween(std::string_view before, std::string_view after) {
    std::size_t prefix = 0;
    const std::size_t shortest = std::min(before.size(), after.size());
    while (prefix < shortest && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    // The suffix may use only what the prefix left over. For "aa" and "aaa" the prefix is 2 and
    // the suffix 0, an insertion at 2; without the limit the suffix would match the same bytes
    // again and oldEnd would come before start.
    while (suffix < shortest - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {prefix, before.size() - suffix, after.size() - suffix};
}

// Counts line feeds before the offset, so lines are numbered from 1 and a CR LF counts once. An
// offset past the end is taken as the end.
int lineOf(std::string_view text, std::size_t offset) {
    return static_cast<int>(std::count(text.begin(),
                                       text.begin() + static_cast<std::ptrdiff_t>(std::min(offset, text.size())), '\n'))
         + 1;
}

QString describeChange(std::string_view before, std::string_view after) {
    const Change c = changeBetween(before, after);
    const auto window = [](std::string_view text, std::size_t from, std::size_t to) {
        // Whole characters only: the cut moves off UTF-8 continuation bytes.
        const auto continuation = [&text](std::size_t i) {
            return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        };
        // Up to 40 bytes of context on each side. If a cut falls within a character, the start
        // moves back and the end moves on, so the excerpt grows rather than show half a character.
        std::size_t start = from > 40 ? from - 40 : 0;
        while (start > 0 && continuation(start))
            --start;
        std::size_t end = std::min(text.size(), std::max(to, from) + 40);
        while (continuation(end))
            ++end;
        return shownText(text.substr(start, end - start));
    };
    return QStringLiteral("view line %1 changed\n    was: %2\n    now: %3")
        .arg(lineOf(before, c.start))
        .arg(window(before, c.start, c.oldEnd), window(after, c.start, c.newEnd));
}

// What the line editor shows, as Enter would write it.
QString written(const QString& editor) {
    // A quote in the text would end the literal in the script, so it becomes an apostrophe: Gu"ard
    // is written as Gu'ard. An empty editor is written as one space. The checks compare with this
    // form, not with what was typed.
    QString t = editor;
    t.replace(QLatin1Char('"'), QLatin1Char('\''));
    return t.isEmpty() ? QStringLiteral(" ") : t;
}

// Plays one list of actions against one window. The outcome and the notes on pending text are not
// reset by run, so an object is good for a single run. The scenario is held by reference and must
// outlive it.
class Session {
public:
    explicit Session(const Scenario& scenario) : m_scenario(scenario) {}

    Outcome run(const std::vector<Action>& actions);

private:
    // The state just before an action. All texts are copies, because textView shows the live text,
    // which the action may change.
    struct Before {
        std::string view;
        // Byte offsets in the UTF-8 view: opening is the first byte after the opening quote,
        // closing the one after the closing quote. In `mes "ab";` they are 5 and 8, and the text
        // between has closing - opening - 1 = 2 bytes.
        std::int32_t opening = 0;
        std::int32_t closing = 0;
        QString editor;
        bool title = false;
        // The editor holds text that has not been written into its literal.
        bool touched = false;
        // How many prompts had been shown; those from this index on belong to the action.
        std::size_t prompts = 0;
        QByteArray disk;
    };

    // Only the first failure is kept, as later ones may merely follow from it. The result is true
    // in either case, so a check can end with `return fail(...)`, true meaning failed.
    bool fail(const QString& category, const QString& detail) {
        if (m_outcome.failed)
            return true;
        m_outcome.failed = true;
        m_outcome.category = category;
        m_outcome.detail = detail;
        return true;
    }

    QWidget* keyTarget() const;
    void activateMain();
    int offsetOf(const Spot& s) const;
    QPoint pointAt(int offset);
    QString landing(int offset) const;
    // The main window active and the spot in sight; its point in the view, noted in the landing.
    QPoint aim(const Spot& spot);
    void typeInto(QWidget* target, const QString& text, bool followFocus);
    void closePopups(int variant);
    void withPopupCloser(int variant, const std::function<void()>& send);
    void trigger(const char* name);
    QString fragmentText(bool inner) const;
    bool pendingDiffers() const;

    void perform(const Action& a);
    bool check(const Action& a, const Before& before);
    bool refusedSince(std::size_t prompts) const;
    // Text typed into the editor is still there, or in its own literal, or was let go of on
    // purpose; false, the failure noted, when it is lost.
    bool keptOrDiscarded(const Action& a, const Before& before);
    // The text of the literal opened by the `quote`-th quote (from 0) of `line` (from 0).
    QString literalAt(std::string_view text, std::size_t line, std::size_t quote) const;
    // The PO file `name` with every msgstr made from its msgid by a sed script; its name.
    QString translatedPoFile(const QString& name, const QString& sedScript = QStringLiteral("s/a/A/g"));
    bool checkDisk(const QString& when, const QByteArray& before, bool refused);

    const Scenario& m_scenario;
    std::unique_ptr<WindowFixture> m_fixture;
    // Belongs to the fixture and dangles once run has destroyed the window.
    Principal* w = nullptr;
    QString m_path;
    // The file as last seen, so that only a changed file is compared with the script again.
    QByteArray m_disk;
    // What the view shows right after loading; empty if the script cannot be decoded without loss.
    QByteArray m_originalView;
    bool m_touched = false;
    // Whether the last key went to a widget of the main window rather than to a popup or dialog.
    // Set before the key is sent.
    bool m_mainKey = false;
    bool m_keyToEditor = false;
    // Whether the editor's text has been read once through the accessibility interface too.
    bool m_readAccessibly = false;
    QString m_landing;
    Outcome m_outcome;
    bool m_trace = qEnvironmentVariableIsSet("VEXLOR_RANDOM_TRACE");
};

// Follows the way a real key press would go: an open popup takes it first, then the widget with
// the focus. If the application has no focus, the window still remembers which of its widgets had
// it, and the view comes last.
QWidget* Session::keyTarget() const {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    if (QWidget* focus = w->focusWidget())
        return focus;
    return w->m_view;
}

void Session::activateMain() {
    if (QApplication::activeWindow() != w) {
        w->activateWindow();
        QApplication::processEvents();
    }
}

// Turns a relative spot into a byte offset of the text as it is now. Because spots are relative,
// they still land somewhere sensible when shrinkSession has removed earlier actions or the text
// has changed its length. An empty view gives 0.
int Session::offsetOf(const Spot& s) const {
    const std::string_view text = w->m_view->textView();
    if (text.empty())
        return 0;
    long pos = 0;
    std::vector<std::size_t> quotes;
    if (s.nearQuote) {
        for (std::size_t i = text.find('"'); i != std::string_view::npos; i = text.find('"', i + 1))
            quotes.push_back(i);
    }
    if (!quotes.empty()) {
        // With 10 quotes, a fraction of 0.55 picks index 5. The minimum keeps a fraction of 1 from
        // pointing past the last quote.
        const auto index =
            std::min(quotes.size() - 1, static_cast<std::size_t>(s.fraction * static_cast<double>(quotes.size())));
        pos = static_cast<long>(quotes[index]) + s.delta;
    } else {
        pos = static_cast<long>(s.fraction * static_cast<double>(text.size()));
    }
    // A delta can lead out of the text at either end. After that the offset steps back over UTF-8
    // continuation bytes, so it does not fall within a character.
    pos = std::clamp<long>(pos, 0, static_cast<long>(text.size()));
    while (pos > 0 && pos < static_cast<long>(text.size())
           && (static_cast<unsigned char>(text[static_cast<std::size_t>(pos)]) & 0xC0) == 0x80)
        --pos;
    return static_cast<int>(pos);
}

// Scrolls if the offset is out of sight, since a mouse event can only reach what the viewport
// shows. A point obtained earlier may therefore be stale after this call.
QPoint Session::pointAt(int offset) {
    ScriptView& v = *w->m_view;
    const auto pos = static_cast<unsigned long>(offset);
    const long line = v.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, pos);
    const long first = v.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long onScreen = std::max(1L, v.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    if (line < first || line >= first + onScreen)
        v.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                        static_cast<unsigned long>(std::max(0L, line - onScreen / 2)));
    const int width = v.viewport()->width();
    int x = static_cast<int>(v.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, static_cast<long>(pos)));
    if (x < 0 || x > width - 20) {
        // Brings the spot to half the width: with a width of 600, an x of 1000 and no offset yet,
        // the view shifts by 700 and x becomes 300. It is read again because the shift has moved
        // it.
        const long shift = v.SendScintilla(QsciScintillaBase::SCI_GETXOFFSET) + x - width / 2;
        v.SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, static_cast<unsigned long>(std::max(0L, shift)));
        x = static_cast<int>(v.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, static_cast<long>(pos)));
    }
    const int y =
        static_cast<int>(v.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, static_cast<long>(pos)));
    // A pixel or two inwards, so that the click falls inside the character's cell and not on its
    // border, and clamped so that it stays within the viewport.
    return {std::clamp(x + 1, 0, std::max(0, width - 1)),
            std::clamp(y + 2, 0, std::max(0, v.viewport()->height() - 1))};
}

QString Session::landing(int offset) const {
    const std::string_view text = w->m_view->textView();
    const auto at = static_cast<std::size_t>(offset);
    // The search starts before the offset, so a line feed at the offset itself still belongs to
    // the line it ends. For offset 4 in "ab\ncd" the break is at 2 and the column is 4 - 2 - 1 =
    // 1. Columns count bytes from 0.
    const std::size_t lineStart = text.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t column = lineStart == std::string_view::npos || at == 0 ? at : at - lineStart - 1;
    const QString cls =
        offset < static_cast<int>(text.size())
            ? QString::fromLatin1(fragmentClassName(w->m_view->classAt(offset)).data(),
                                  static_cast<qsizetype>(fragmentClassName(w->m_view->classAt(offset)).size()))
            : QStringLiteral("end");
    return QStringLiteral("line %1 col %2, %3").arg(lineOf(text, at)).arg(column).arg(cls);
}

// A rename steps this far at most looking for a title.
constexpr int kRenameSteps = 60;

QPoint Session::aim(const Spot& spot) {
    activateMain();
    const int offset = offsetOf(spot);
    m_landing = landing(offset);
    return pointAt(offset);
}

// Qt's codes for ASCII letters equal the capital's character code, so a gives Key_A. A surrogate
// pair has no key of its own; its text still travels in the event.
Qt::Key keyFor(const QString& character) {
    if (character.size() != 1)
        return Qt::Key_unknown;
    const QChar c = character.at(0).toUpper();
    return static_cast<Qt::Key>(c.unicode());
}

// Sends one key event per character, a surrogate pair in a single event. With followFocus the
// receiver is looked up again each time, since a character may open or close a popup, and `target`
// may be null. Without it everything goes to `target`.
void Session::typeInto(QWidget* target, const QString& text, bool followFocus) {
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString piece = text.mid(i, width);
        QWidget* to = followFocus ? keyTarget() : target;
        QTest::sendKeyEvent(QTest::Click, to, keyFor(piece), piece, Qt::NoModifier);
        i += width;
    }
}

void Session::closePopups(int variant) {
    // Submenus can be nested, hence the loop; the limit keeps a popup that will not close from
    // holding up the session for ever.
    for (int i = 0; i < 8; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr)
            return;
        if (variant == 2) {
            if (auto* menu = qobject_cast<QMenu*>(popup)) {
                for (QAction* action : menu->actions()) {
                    QString caption = action->text();
                    // Menu captions carry an & before their shortcut letter, which may stand
                    // anywhere in the words looked for.
                    caption.remove(QLatin1Char('&'));
                    if (action->isEnabled() && caption.startsWith(QLatin1String("Select All"), Qt::CaseInsensitive)) {
                        m_landing += QStringLiteral(", chose Select All");
                        action->trigger();
                        break;
                    }
                }
            }
        }
        // The chosen entry may have closed its menu or opened something else. `popup` is then only
        // compared and not used any more, as it may already be gone.
        if (QApplication::activePopupWidget() != popup)
            continue;
        if (variant == 0)
            QTest::keyClick(popup, Qt::Key_Escape);
        else
            popup->hide();
    }
}

void Session::withPopupCloser(int variant, const std::function<void()>& send) {
    // A menu shown with exec() runs its own loop; the timer closes it from inside.
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, &closer, [this, variant] {
        if (QApplication::activePopupWidget())
            closePopups(variant);
    });
    closer.start();
    send();
    // exec() has been dealt with by now. A menu opened with popup() returns at once and may only
    // appear when events run, so what is open then is closed here.
    closer.stop();
    QApplication::processEvents();
    closePopups(variant);
}

// A name with no action does nothing; the checks after the step still run.
void Session::trigger(const char* name) {
    if (auto* action = w->findChild<QAction*>(QString::fromLatin1(name)))
        action->trigger();
}

// The bytes of the current literal without its quotes, or an empty string if the navigator stands
// on none or its offsets do not fit the text. With `inner`, [Guard] comes back as Guard.
QString Session::fragmentText(bool inner) const {
    const std::string_view text = w->m_view->textView();
    const std::int32_t opening = w->navigator().current().opening.value;
    const std::int32_t closing = w->navigator().current().closing.value;
    if (opening <= 0 || closing <= opening || static_cast<std::size_t>(closing) > text.size())
        return {};
    std::string_view fragment =
        text.substr(static_cast<std::size_t>(opening), static_cast<std::size_t>(closing - opening - 1));
    if (inner && fragment.size() >= 2 && fragment.front() == '[' && fragment.back() == ']')
        fragment = fragment.substr(1, fragment.size() - 2);
    return fromUtf8(fragment);
}

// For a title the editor may hold the name with or without its brackets, so the text counts as
// pending only if it matches neither form.
bool Session::pendingDiffers() const {
    const QString t = written(w->m_lineEdit->text());
    return t != fragmentText(false) && t != fragmentText(true);
}

// Acts the way a user would, through key, mouse and menu events, and judges nothing. It leaves a
// note of where the action landed; check compares the state afterwards.
void Session::perform(const Action& a) {
    ScriptView& view = *w->m_view;
    switch (a.kind) {
    case ActionKind::Key: {
        // Looked up before the key is sent, because the key itself may move the focus or close the
        // dialog that received it.
        QWidget* target = keyTarget();
        m_mainKey = target->window() == w;
        m_keyToEditor = target == w->m_lineEdit;
        if (!m_mainKey)
            m_landing = QStringLiteral("to %1").arg(
                target->objectName().isEmpty() ? QString::fromLatin1(target->metaObject()->className())
                                               : target->objectName());
        QTest::keyClick(target, static_cast<Qt::Key>(a.key), static_cast<Qt::KeyboardModifiers>(a.modifiers));
        break;
    }
    case ActionKind::Type: typeInto(nullptr, a.text, true); break;
    case ActionKind::SetEditor:
        if (!w->m_lineEdit->isVisible()) {
            m_landing = QStringLiteral("editor hidden");
            break;
        }
        w->m_lineEdit->setFocus();
        // Inserting over a full selection replaces the old text in one edit, as pasting does.
        w->m_lineEdit->selectAll();
        w->m_lineEdit->insert(a.text);
        break;
    case ActionKind::Search: {
        QTest::keyClick(keyTarget(), Qt::Key_F, Qt::ControlModifier);
        // The dialog is looked up only after the events that Ctrl+F set off have been handled.
        QApplication::processEvents();
        auto* dialog = static_cast<SearchDialog*>(w->search().dialog());
        if (dialog == nullptr) {
            m_landing = QStringLiteral("no dialog");
            break;
        }
        // The translator clicks into the box first when the focus is on a button.
        QLineEdit* into = dialog->m_searchText;
        into->setFocus();
        into->selectAll();
        typeInto(into, a.text, false);
        QTest::keyClick(into, Qt::Key_Return);
        break;
    }
    case ActionKind::Click:
    case ActionKind::DoubleClick: {
        const QPoint p = aim(a.at);
        const auto mods = static_cast<Qt::KeyboardModifiers>(a.modifiers);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, mods, p);
        if (a.kind == ActionKind::DoubleClick) {
            QTest::mouseDClick(view.viewport(), Qt::LeftButton, mods, p);
            // Without this release the button would stay down for the view, and the next move
            // would drag.
            QTest::mouseRelease(view.viewport(), Qt::LeftButton, mods, p);
        }
        break;
    }
    case ActionKind::ViewClick: {
        activateMain();
        const QPoint p(static_cast<int>(a.x * (view.viewport()->width() - 1)),
                       static_cast<int>(a.y * (view.viewport()->height() - 1)));
        const long pos = view.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(p.x()),
                                            static_cast<long>(p.y()));
        // Noted before the click, since clicking may move or scroll the view.
        m_landing = landing(static_cast<int>(pos));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, p);
        break;
    }
    case ActionKind::RightClick:
    case ActionKind::ContextMenu: {
        const QPoint p = aim(a.at);
        // A right click is press, the platform's context-menu event, release; the menu key
        // sends the event alone.
        if (a.kind == ActionKind::RightClick)
            QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, p);
        // The event is sent from inside the closer because a menu run with exec() would not return
        // from sendEvent until someone closes it.
        withPopupCloser(a.variant, [&] {
            QContextMenuEvent event(a.kind == ActionKind::RightClick ? QContextMenuEvent::Mouse
                                                                     : QContextMenuEvent::Keyboard,
                                    p, view.viewport()->mapToGlobal(p));
            QApplication::sendEvent(view.viewport(), &event);
        });
        if (a.kind == ActionKind::RightClick)
            QTest::mouseRelease(view.viewport(), Qt::RightButton, Qt::NoModifier, p);
        break;
    }
    case ActionKind::EditorMenu: {
        if (!w->m_lineEdit->isVisible()) {
            m_landing = QStringLiteral("editor hidden");
            break;
        }
        const QPoint p = w->m_lineEdit->rect().center();
        withPopupCloser(a.variant, [&] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, p, w->m_lineEdit->mapToGlobal(p));
            QApplication::sendEvent(w->m_lineEdit, &event);
        });
        break;
    }
    case ActionKind::Drag: {
        activateMain();
        const auto mods = static_cast<Qt::KeyboardModifiers>(a.modifiers);
        const int from = offsetOf(a.at);
        const int to = offsetOf(a.to);
        m_landing = landing(from) + QStringLiteral(" -> ") + landing(to);
        QTest::mousePress(view.viewport(), Qt::LeftButton, mods, pointAt(from));
        // Worked out only after the press: bringing the end into sight may scroll the start away,
        // and the press has to hit the start.
        const QPoint end = pointAt(to);
        QTest::mouseMove(view.viewport(), end);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, mods, end);
        break;
    }
    case ActionKind::Rename: {
        activateMain();
        const auto onTitle = [this] {
            const std::int32_t opening = w->navigator().current().opening.value;
            return opening > 0 && static_cast<std::size_t>(opening) < w->m_view->textView().size()
                && w->m_view->classAt(opening) == FragmentClass::Title;
        };
        // Presses Shift+Down until the navigator stands on a title, at most kRenameSteps times. A
        // script whose titles are out of reach leaves a note and no edit.
        int steps = 0;
        for (; steps < kRenameSteps && !onTitle(); ++steps) {
            QWidget* target = w->focusWidget() ? w->focusWidget() : w->m_view;
            QTest::keyClick(target, Qt::Key_Down, Qt::ShiftModifier);
        }
        if (!onTitle()) {
            m_landing = QStringLiteral("%1 x Shift+Down reached no title").arg(steps);
            break;
        }
        m_landing = QStringLiteral("%1 x Shift+Down to title \"%2\" at %3")
                        .arg(steps)
                        .arg(fragmentText(true), landing(w->navigator().current().opening.value));
        // Selects what the editor holds, so the new name replaces the old one instead of being
        // added to it.
        QTest::keyClick(w->m_lineEdit, Qt::Key_A, Qt::ControlModifier);
        typeInto(w->m_lineEdit, a.text, false);
        QTest::keyClick(w->m_lineEdit, Qt::Key_Return);
        break;
    }
    // Waits in the queue for whichever later prompt gets to it. Actions that expect a prompt of
    // their own put their answer at the front instead.
    case ActionKind::Answer: m_fixture->prompter.answers.push_back(static_cast<PromptAnswer>(a.variant & 3)); break;
    case ActionKind::Save: {
        // The shortcut works only when the key reaches the main window. With a popup or dialog in
        // front, or for the other variant, the menu action is triggered directly.
        QWidget* target = keyTarget();
        if (a.variant == 0 && target->window() == w)
            QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
        else
            trigger("mnu_Guardar");
        break;
    }
    case ActionKind::Export:
        m_fixture->dialogs.answers = {
            m_fixture->path(a.variant == 0 ? QStringLiteral("out.gls") : QStringLiteral("missing/out.gls"))};
        trigger("mnu_Export");
        // A file name that no dialog asked for must not answer the next one.
        m_fixture->dialogs.answers.clear();
        break;
    case ActionKind::Import: {
        QString file = QStringLiteral("out.gls");
        if (a.variant == 1)
            file = m_fixture->write(QStringLiteral("empty.gls"), QByteArray());
        else if (a.variant == 2)
            file = m_fixture->write(QStringLiteral("bad.gls"), "1:One\r\nno colon here\r\n3:Three\r\n");
        else if (a.variant == 3)
            file = m_fixture->write(QStringLiteral("few.gls"), "1:Only one");
        // Remembered so that, if no prompt appears, the answer pushed to the front can be taken
        // back; left there, it would answer an unrelated prompt later on.
        const std::size_t prompts = m_fixture->prompter.prompts.size();
        m_fixture->prompter.answers.push_front(a.variant == 4 ? PromptAnswer::Cancel : PromptAnswer::Ok);
        // `file` is either a bare name or the path from write; taking its last part brings both to
        // the same form. The last export does not exist if nothing was exported before.
        m_fixture->dialogs.answers = {m_fixture->path(QFileInfo(file).fileName())};
        trigger("mnu_Import");
        m_fixture->dialogs.answers.clear();
        if (m_fixture->prompter.prompts.size() == prompts)
            m_fixture->prompter.answers.pop_front();
        break;
    }
    case ActionKind::PoExport:
        m_fixture->dialogs.answers = {
            m_fixture->path(a.variant == 0 ? QStringLiteral("out.po") : QStringLiteral("missing/out.po"))};
        trigger("mnu_ExportPo");
        m_fixture->dialogs.answers.clear();
        break;
    // Variant 0 brings translations with each a turned into A, 1 the export as it is, 2 a file
    // whose string never closes, and 3 translations with a line break added.
    case ActionKind::PoImport: {
        QString file = QStringLiteral("out.po");
        if (a.variant == 0)
            file = translatedPoFile(file);
        else if (a.variant == 2)
            file = m_fixture->write(QStringLiteral("broken.po"), "msgid \"a\"\nmsgstr \"b\n");
        else if (a.variant == 3)
            file = translatedPoFile(file, QStringLiteral("s/$/\\n/"));
        const std::size_t prompts = m_fixture->prompter.prompts.size();
        m_fixture->prompter.answers.push_front(a.variant == 4 ? PromptAnswer::Cancel : PromptAnswer::Ok);
        m_fixture->dialogs.answers = {m_fixture->path(QFileInfo(file).fileName())};
        trigger("mnu_ImportPo");
        m_fixture->dialogs.answers.clear();
        if (m_fixture->prompter.prompts.size() == prompts)
            m_fixture->prompter.answers.pop_front();
        break;
    }
    case ActionKind::Reopen:
        // An answer is queued only when there are changes or pending text to be asked about.
        if (w->session().isDirty() || m_touched)
            m_fixture->prompter.answers.push_front(static_cast<PromptAnswer>(a.variant & 3));
        m_fixture->dialogs.answers = {m_path};
        trigger("mnu_Abrir");
        m_fixture->dialogs.answers.clear();
        break;
    case ActionKind::Mode:
        trigger(a.variant == 1   ? "mnu_EditMode1"
                : a.variant == 2 ? "mnu_EditMode2"
                : a.variant == 3 ? "mnu_EditMode3"
                                 : "mnu_EditMode4");
        break;
    case ActionKind::CarryOver: {
        // The translation was made from the script as first read; the new version changes only
        // texts, so whatever the merge brings stays inside the literals.
        const QString old = m_fixture->write(QStringLiteral("upstream-old.txt"), m_scenario.script);
        const QString fresh =
            m_fixture->write(QStringLiteral("upstream-new.txt"),
                             a.variant == 0 ? withTextsChanged(m_scenario.script) : m_scenario.script);
        // The dialogs are answered in this order, the old script first and then the new one; no
        // value stands for a cancelled dialog.
        m_fixture->dialogs.answers = {old, a.variant == 2 ? std::nullopt : std::optional(fresh)};
        trigger("mnu_CarryOver");
        m_fixture->dialogs.answers.clear();
        break;
    }
    case ActionKind::CheckScript: {
        // The checks only read: going to a finding moves as a click does, and nothing is written.
        trigger("mnu_CheckScript");
        auto* dialog = w->findChild<QDialog*>(QStringLiteral("dlg_CheckScript"));
        if (dialog == nullptr)
            break;
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("lst_Findings"));
        if (a.variant > 0 && list != nullptr && list->topLevelItemCount() > 0) {
            // Wraps round when there are fewer findings: variant 5 with three findings goes to row
            // 4 % 3 = 1. The signal is emitted directly, so the row need not be in sight.
            QTreeWidgetItem* row = list->topLevelItem((a.variant - 1) % list->topLevelItemCount());
            emit list->itemDoubleClicked(row, 0);
        }
        dialog->close();
        QApplication::processEvents();
        break;
    }
    }
}

QString Session::translatedPoFile(const QString& name, const QString& sedScript) {
    // gettext's own filter fills every msgstr from its msgid; no file, no translation.
    const QString from = m_fixture->path(name);
    const QString to = m_fixture->path(QStringLiteral("translated.po"));
    // A result left by an earlier import would otherwise be taken for this one when the filter
    // fails. The import then meets a file that does not exist.
    QFile::remove(to);
    if (!QFile::exists(from))
        return QStringLiteral("translated.po");
    QProcess filter;
    filter.start(QStringLiteral("msgfilter"),
                 {QStringLiteral("--keep-header"), QStringLiteral("-i"), from, QStringLiteral("-o"), to,
                  QStringLiteral("sed"), QStringLiteral("-e"), sedScript});
    // Waits at most 30 seconds. The file is the only sign of success that is used.
    filter.waitForFinished(30000);
    return QStringLiteral("translated.po");
}

// A prompt that starts with Error: is the sign that a save or import was turned down. Only prompts
// from the given index on count.
bool Session::refusedSince(std::size_t prompts) const {
    const auto& all = m_fixture->prompter.prompts;
    for (std::size_t i = prompts; i < all.size(); ++i) {
        if (all[i].text.startsWith(QLatin1String("Error:")))
            return true;
    }
    return false;
}

// True means failed, as in check. A refused save must leave the file exactly as it was; that is
// tested first, since even a change that keeps all the promises would be wrong then.
bool Session::checkDisk(const QString& when, const QByteArray& before, bool refused) {
    const QByteArray now = m_fixture->read(m_scenario.name);
    if (refused && now != before)
        return fail(QStringLiteral("RefusedSaveChangedFile"),
                    when + QStringLiteral(": the save was refused but the file changed\n") + promiseBreak(before, now));
    if (now != m_disk) {
        m_disk = now;
        // Compared with the script as first written, not with the previous save, so small losses
        // cannot add up over several saves.
        if (const QString broken = promiseBreak(m_scenario.script, now); !broken.isEmpty())
            return fail(QStringLiteral("PromiseBroken"), when + QStringLiteral(": the file on disk ") + broken);
    }
    return false;
}

// Returns an empty string if the text has too few lines or quotes. With `"p" "q"` on the line,
// quote 0 opens p and quote 2 opens q, since closing quotes count as well.
QString Session::literalAt(std::string_view text, std::size_t line, std::size_t quote) const {
    std::size_t at = 0;
    for (std::size_t i = 0; i < line; ++i) {
        at = text.find('\n', at);
        if (at == std::string_view::npos)
            return {};
        ++at;
    }
    for (std::size_t k = 0; k <= quote; ++k) {
        at = text.find('"', at);
        if (at == std::string_view::npos)
            return {};
        ++at;
    }
    const std::size_t closing = text.find('"', at);
    return closing == std::string_view::npos ? QString() : fromUtf8(text.substr(at, closing - at));
}

bool Session::keptOrDiscarded(const Action& a, const Before& before) {
    // Escape throws it away, as do the user's own further edits, a reload the user let go of
    // it, and an import that replaces the script's texts.
    const bool commandKey = a.kind == ActionKind::Key
                         && (a.key == Qt::Key_F3 || a.key == Qt::Key_F4 || a.key == Qt::Key_F1 || a.key == Qt::Key_F5
                             || (a.modifiers == Qt::ControlModifier && (a.key == Qt::Key_F || a.key == Qt::Key_S)));
    if (a.kind == ActionKind::Key && m_mainKey && a.key == Qt::Key_Escape)
        return true;
    // Any other key may itself have edited the text, if it went to the editor or to a popup. The
    // command keys are left out because they must not cost the user what was typed.
    if ((a.kind == ActionKind::Key && !commandKey && (m_keyToEditor || !m_mainKey)) || a.kind == ActionKind::Type
        || a.kind == ActionKind::SetEditor || a.kind == ActionKind::EditorMenu || a.kind == ActionKind::Rename)
        return true;
    // Answering No lets go of unsaved text. After Cancel or Yes it has to turn up in the editor or
    // the script.
    if (a.kind == ActionKind::Reopen && (a.variant & 3) == static_cast<int>(PromptAnswer::No))
        return true;
    if ((a.kind == ActionKind::Import || a.kind == ActionKind::PoImport) && a.variant != 4
        && !refusedSince(before.prompts))
        return true;
    // A carry-over takes upstream's new text where the translation's equals the old one.
    if (a.kind == ActionKind::CarryOver && a.variant == 0)
        return true;

    const QString typed = before.editor;
    const QString editorNow = w->m_lineEdit->text();
    if (editorNow == typed) {
        if (!m_readAccessibly) {
            // Once a session, as a screen reader reads it.
            m_readAccessibly = true;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w->m_lineEdit);
            // Without an accessible interface this stays empty and so differs from any typed text.
            const QString read = accessible != nullptr ? accessible->text(QAccessible::Value) : QString();
            if (read != typed)
                return !fail(QStringLiteral("TypedTextLost"),
                             QStringLiteral("the editor shows %1, but reads as %2 to a screen reader")
                                 .arg(quoted(typed), quoted(read)));
        }
        return true;
    }
    const std::string_view view = before.view;
    // The opening quote itself, one byte before the literal. This needs an opening of at least 1;
    // 0 would wrap round.
    const auto opening = static_cast<std::size_t>(before.opening - 1);
    const std::size_t line = lineOf(view, opening) - 1;
    const std::size_t lineStart =
        view.rfind('\n', opening) == std::string_view::npos ? 0 : view.rfind('\n', opening) + 1;
    // The literal is looked up by its line and by the number of quotes before it, because byte
    // offsets shift when text further up changes its length. For the b in `mes "a" "b";` two
    // quotes come before, so its number is 2.
    const auto quote = static_cast<std::size_t>(std::count(view.begin() + static_cast<std::ptrdiff_t>(lineStart),
                                                           view.begin() + static_cast<std::ptrdiff_t>(opening), '"'));
    const QString literal = literalAt(w->m_view->textView(), line, quote);
    const QString t = written(typed);
    // A title typed without brackets is written between the existing ones, so the text inside them
    // counts as well.
    const bool inner = literal.size() >= 2 && literal.front() == QLatin1Char('[') && literal.back() == QLatin1Char(']');
    if (literal == t || (inner && literal.mid(1, literal.size() - 2) == t))
        return true;
    return !fail(QStringLiteral("TypedTextLost"),
                 QStringLiteral(
                     "%1 was typed for the literal at line %2; after %3 the editor holds %4 and the literal %5")
                     .arg(quoted(typed))
                     .arg(line + 1)
                     .arg(describe(a), quoted(editorNow), quoted(literal)));
}

// Judges one action by comparing the state with the snapshot: first what was written to the view,
// then what became of pending text, then the file. m_touched is updated only after these, because
// they ask about the text that was pending before the action. Returns true on failure.
bool Session::check(const Action& a, const Before& before) {
    const std::string_view after = w->m_view->textView();
    const bool changed = after != before.view;
    const bool stepKey =
        a.kind == ActionKind::Key && m_mainKey
        && (a.key == Qt::Key_Return || a.key == Qt::Key_Enter || a.key == Qt::Key_Up || a.key == Qt::Key_Down);
    // These actions may change literals all over the script, so the limit to one fragment does not
    // apply to them.
    const bool wholeScript =
        a.kind == ActionKind::Rename || a.kind == ActionKind::Import || a.kind == ActionKind::PoImport
        || a.kind == ActionKind::Reopen || a.kind == ActionKind::CarryOver;
    // A pending edit is written into its own fragment before any action goes on.
    const bool mayWrite = stepKey || wholeScript || before.touched;

    if (changed && !mayWrite)
        return fail(QStringLiteral("ViewChangedWithoutEdit"), describeChange(before.view, after));
    if (stepKey || (before.touched && !wholeScript)) {
        // Writing a title is not held to its own fragment. Its effect on the rest of the script is
        // judged by promiseBreak once the file has been saved.
        if (changed && !before.title) {
            const Change c = changeBetween(before.view, after);
            // The replaced bytes have to lie between the quotes. For `mes "ab";` with opening 5
            // and closing 8, changing the b gives start 6 and oldEnd 7, which is within 5 to 7. A
            // range that reached the closing quote would end at 8.
            const bool inside = before.opening > 0 && before.closing > before.opening
                             && c.start >= static_cast<std::size_t>(before.opening)
                             && c.oldEnd <= static_cast<std::size_t>(before.closing - 1);
            if (!inside)
                return fail(QStringLiteral("WriteOutsideFragment"),
                            QStringLiteral("the current literal was bytes %1..%2 (line %3); ")
                                    .arg(before.opening)
                                    .arg(before.closing - 1)
                                    .arg(lineOf(before.view, static_cast<std::size_t>(before.opening)))
                                + describeChange(before.view, after));
        }
        if (changed && !before.touched && stepKey)
            return fail(QStringLiteral("WriteWithoutTyping"),
                        QStringLiteral("nothing was typed, yet ") + describeChange(before.view, after));
        // A step that had text to write but changed nothing is fine if the literal already reads
        // so or the editor still holds the text. Otherwise the text is gone.
        if (stepKey && !changed && before.touched && before.opening > 0 && before.closing > before.opening
            && w->session().hasEditable()) {
            const QString t = written(before.editor);
            const std::string_view text = before.view;
            std::string_view fragment = text.substr(static_cast<std::size_t>(before.opening),
                                                    static_cast<std::size_t>(before.closing - before.opening - 1));
            std::string_view inner = fragment;
            if (inner.size() >= 2 && inner.front() == '[' && inner.back() == ']')
                inner = inner.substr(1, inner.size() - 2);
            // A text refused (its trailing backslashes) stays in the editor.
            if (t != fromUtf8(fragment) && t != fromUtf8(inner) && w->m_lineEdit->text() != before.editor)
                return fail(QStringLiteral("TypedTextDropped"),
                            QStringLiteral(
                                "the editor held %1 for the literal at line %2 (%3); it never reached the script")
                                .arg(quoted(before.editor))
                                .arg(lineOf(text, static_cast<std::size_t>(before.opening)))
                                .arg(quoted(fromUtf8(fragment))));
        }
    }

    if (before.touched && !keptOrDiscarded(a, before))
        return true;

    // The editor holds an edit of the translator's until it shows the current literal again.
    const bool editing = a.kind == ActionKind::Type || a.kind == ActionKind::SetEditor
                      || a.kind == ActionKind::EditorMenu || (a.kind == ActionKind::Key && !stepKey);
    // Set first and cleared below if the editor matches the literal again, so text typed and then
    // taken back does not count as pending.
    if (editing && w->m_lineEdit->text() != before.editor && w->m_lineEdit->isVisible())
        m_touched = true;
    // Also clears the mark after a step has written the text, or after the editor has been filled
    // anew with the literal it stands on.
    if (!pendingDiffers())
        m_touched = false;

    const bool saving = a.kind == ActionKind::Save || a.kind == ActionKind::Reopen || a.kind == ActionKind::Import
                     || a.kind == ActionKind::PoImport;
    return checkDisk(QStringLiteral("after ") + describe(a), before.disk, saving && refusedSince(before.prompts));
}

// Opens the script in a new window, plays the actions until one fails, saves once more at the end
// and tears the window down.
Outcome Session::run(const std::vector<Action>& actions) {
    m_fixture = std::make_unique<WindowFixture>();
    WindowFixture& f = *m_fixture;
    f.setSetting(kProgramKey, "CodePage", m_scenario.codePage.toStdString());
    f.setSetting(kProgramKey, "NavMode", std::to_string(m_scenario.navMode));
    m_path = f.write(m_scenario.name, m_scenario.script);
    // Starts as the script itself, so checkDisk compares nothing until a save changes the file.
    m_disk = m_scenario.script;
    // The clipboard outlives a session. Text left by an earlier one would make Ctrl+V depend on
    // what ran before, and a seed would no longer repeat its session.
    QGuiApplication::clipboard()->clear();
    w = &f.start(m_path);
    w->activateWindow();
    (void)QTest::qWaitForWindowActive(w, 1000);
    QApplication::processEvents();
    {
        // The view as loaded: every line followed by CR LF.
        if (const std::optional<QString> text =
                decodeStrictly(m_scenario.script, effectiveCodePage(m_scenario.codePage))) {
            // Needed when the closing save is refused: the view is then compared in place of the
            // file. If the script does not decode, this stays empty and the comparison is left
            // out.
            const QByteArray utf8 = text->toUtf8();
            for (const QByteArrayView line : scriptLines(utf8))
                m_originalView += line.toByteArray() + "\r\n";
        }
    }

    for (std::size_t i = 0; i < actions.size() && !m_outcome.failed; ++i) {
        const Action& a = actions[i];
        Before before;
        before.view = std::string(w->m_view->textView());
        before.opening = w->navigator().current().opening.value;
        before.closing = w->navigator().current().closing.value;
        before.editor = w->m_lineEdit->text();
        before.title = before.opening > 0 && static_cast<std::size_t>(before.opening) < before.view.size()
                    && w->m_view->classAt(before.opening) == FragmentClass::Title;
        before.touched = m_touched;
        before.prompts = f.prompter.prompts.size();
        before.disk = m_disk;
        m_landing.clear();
        m_mainKey = false;
        m_keyToEditor = false;
        // Written and flushed before the action runs, so after a crash the last line names the
        // action that caused it.
        if (m_trace)
            std::cout << "  " << i << ". " << describe(a).toStdString() << std::endl;
        perform(a);
        // Much of what an action sets off is queued; checking before it has run would judge a
        // half-finished state.
        QApplication::processEvents();
        // One entry per action, even an empty one, because describeSession matches landings and
        // actions by index.
        m_outcome.landings << m_landing;
        if (m_trace) {
            QWidget* focus = QApplication::focusWidget();
            std::cout << "     [" << m_landing.toStdString()
                      << "] focus=" << (focus ? focus->objectName().toStdString() : std::string("none")) << " Ini="
                      << w->navigator().current().opening.value << " Fin=" << w->navigator().current().closing.value
                      << " sel=" << w->m_view->selectionStartOffset() << "+" << w->m_view->selectionLength()
                      << " selections=" << w->m_view->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONS) << " EDT"
                      << (w->m_lineEdit->isVisible() ? "" : "(hidden)") << "="
                      << quoted(w->m_lineEdit->text()).toStdString() << (m_touched ? " touched" : "")
                      << (w->search().dialog() ? " search-open" : "") << " prompts=" << f.prompter.prompts.size()
                      << (f.prompter.prompts.size() > before.prompts
                              ? " \"" + f.prompter.prompts.back().text.left(60).toStdString() + "\""
                              : std::string())
                      << std::endl;
        }
        if (check(a, before))
            m_outcome.step = static_cast<int>(i);
    }

    // Each session ends with a save, so edits that no action saved are checked on disk as well.
    if (!m_outcome.failed) {
        const std::size_t prompts = f.prompter.prompts.size();
        const QByteArray disk = m_disk;
        // Filled only as far as keptOrDiscarded reads it: the view, the opening, the editor and
        // the number of prompts.
        Before before;
        before.view = std::string(w->m_view->textView());
        before.opening = w->navigator().current().opening.value;
        before.editor = w->m_lineEdit->text();
        before.prompts = prompts;
        trigger("mnu_Guardar");
        QApplication::processEvents();
        Action save;
        save.kind = ActionKind::Save;
        save.variant = 1;
        // Its result is not needed here: a failure is already noted in the outcome, and fail keeps
        // the first one.
        if (m_touched && before.opening > 0)
            keptOrDiscarded(save, before);
        const bool refused = refusedSince(prompts);
        // One past the last action stands for the closing save; shrinkSession then has nothing to
        // cut off.
        m_outcome.step = static_cast<int>(actions.size());
        if (!checkDisk(QStringLiteral("after the closing save"), disk, refused) && refused) {
            // A refusal is a failure only where the scenario says that saving must work.
            // Elsewhere, as after typing a letter the code page lacks, the view is checked
            // instead.
            if (m_scenario.saveMustSucceed)
                fail(QStringLiteral("SaveRefused"), f.prompter.prompts.back().text);
            else if (!m_originalView.isEmpty()) {
                if (const QString broken =
                        promiseBreak(m_originalView,
                                     QByteArrayView(w->m_view->textView().data(),
                                                    static_cast<qsizetype>(w->m_view->textView().size())));
                    !broken.isEmpty())
                    fail(QStringLiteral("PromiseBrokenInView"),
                         QStringLiteral("the save was refused; the view ") + broken);
            }
        }
    }

    // The window goes first, while the fixture it uses still exists. Widgets that asked for
    // deleteLater are not removed by processEvents at this level, so those requests are sent by
    // hand and do not reach into the next session.
    m_fixture->window.reset();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_fixture.reset();
    return m_outcome;
}

} // namespace

Outcome runSession(const Scenario& scenario, const std::vector<Action>& actions) {
    quietTestWarnings();
    Session session(scenario);
    return session.run(actions);
}

// Looks for a shorter list that still fails in the same category, by leaving out ever smaller
// pieces. On entry `last` has to be the outcome of `actions`; on return it is the outcome of the
// returned list. `budget` counts replayed sessions.
std::vector<Action> shrinkSession(const Scenario& scenario, std::vector<Action> actions, const QString& category,
                                  int budget, Outcome& last) {
    const auto fails = [&](const std::vector<Action>& candidate) {
        // With the budget used up every candidate counts as not failing, so the shortest list
        // found so far stays.
        if (budget-- <= 0)
            return false;
        Outcome o = runSession(scenario, candidate);
        // A candidate that fails in another way is turned down; otherwise the search could slide
        // over to a different failure than the one reported.
        if (o.failed && o.category == category) {
            last = o;
            return true;
        }
        return false;
    };
    // What follows the failing action plays no part.
    const auto cut = [&] {
        // If action 4 of 10, counted from 0, failed, the first five are kept.
        if (last.step >= 0 && static_cast<std::size_t>(last.step) + 1 < actions.size())
            actions.resize(static_cast<std::size_t>(last.step) + 1);
    };
    cut();
    std::size_t parts = 2;
    while (actions.size() >= 2 && budget > 0) {
        // Rounded up, so the pieces cover the whole list: 10 actions in 4 parts give pieces of 3,
        // 3, 3 and 1.
        const std::size_t chunk = (actions.size() + parts - 1) / parts;
        bool reduced = false;
        for (std::size_t start = 0; start < actions.size(); start += chunk) {
            std::vector<Action> candidate = actions;
            candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(start),
                            candidate.begin() + static_cast<std::ptrdiff_t>(std::min(start + chunk, actions.size())));
            if (fails(candidate)) {
                actions = std::move(candidate);
                cut();
                // After a success the pieces stay about as large as before, since the list has
                // become shorter by one part.
                parts = std::max<std::size_t>(parts - 1, 2);
                reduced = true;
                break;
            }
        }
        if (!reduced) {
            // Each piece was a single action and none could be spared, so the list is as short as
            // this method gets it. Otherwise the pieces are halved.
            if (parts >= actions.size())
                break;
            parts = std::min(actions.size(), parts * 2);
        }
    }
    // A script can fail with no action at all, by being opened and saved.
    if (actions.size() == 1 && fails({}))
        actions.clear();
    // Shorter texts read better.
    for (std::size_t i = 0; i < actions.size(); ++i) {
        while (actions[i].text.size() > 1 && budget > 0) {
            std::vector<Action> candidate = actions;
            // Tries the first half and, if that does not fail, the second: Hello is tried as He
            // and then as llo. When neither fails the text stays as it is.
            candidate[i].text = actions[i].text.left(actions[i].text.size() / 2);
            if (!fails(candidate)) {
                candidate[i].text = actions[i].text.mid(actions[i].text.size() / 2);
                if (!fails(candidate))
                    break;
            }
            actions = std::move(candidate);
        }
    }
    return actions;
}

// There can be fewer landings than actions, since a session stops at its first failure. The
// closing Save is added because each session that gets that far ends with one.
QString describeSession(const std::vector<Action>& actions, const QStringList& landings) {
    QStringList parts;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const QString where =
            static_cast<qsizetype>(i) < landings.size() ? landings[static_cast<qsizetype>(i)] : QString();
        parts << (where.isEmpty() ? describe(actions[i])
                                  : describe(actions[i]) + QStringLiteral(" [") + where + QLatin1Char(']'));
    }
    parts << QStringLiteral("Save");
    return parts.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------------------------------------
// Rows

namespace {

// The mixing step of SplitMix64: inputs that differ in one bit come out far apart. It relies on
// unsigned arithmetic wrapping round on overflow.
std::uint64_t splitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Base 0 lets the number be decimal or, with 0x in front, hexadecimal. A variable that is unset,
// empty or not a number gives no value, and the caller's default applies.
std::optional<std::uint64_t> environmentNumber(const char* name) {
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const qulonglong n = value.toULongLong(&ok, 0);
    return ok ? std::optional<std::uint64_t>(n) : std::nullopt;
}

// The most sessions replayed to shorten one failure. Each opens a window of its own, so this
// bounds the time a failing row takes.
constexpr int kShrinkBudget = 250;

} // namespace

// The variable overrides the number for all rows alike; 0 runs no session.
int sequenceCount(int fallback) {
    if (const auto n = environmentNumber("VEXLOR_RANDOM_SEQUENCES"))
        return static_cast<int>(*n);
    return fallback;
}

// Fixed unless the variable is set, so an ordinary run repeats the same sessions.
std::uint64_t baseSeed() {
    return environmentNumber("VEXLOR_RANDOM_SEED").value_or(20260101);
}

// Each character of the row's name is mixed in, so rows get unrelated seeds from one base, and
// renaming a row changes its sessions. Within a row the seeds are consecutive: the index is added
// after the last mixing.
std::uint64_t sessionSeed(std::uint64_t base, const QString& row, int index) {
    std::uint64_t h = base;
    for (const QChar c : row)
        h = splitMix(h ^ c.unicode());
    return splitMix(h) + static_cast<std::uint64_t>(index);
}

// Plays the sessions of one row and goes on after a failure, so a single run shows all the kinds
// of failure the row has.
void runRow(const RowPlan& plan) {
    const std::uint64_t base = baseSeed();
    // The seed of one session, as printed in a report. It replaces the derived seeds, so neither
    // the base seed nor the index matters for the replay.
    const std::optional<std::uint64_t> only = environmentNumber("VEXLOR_RANDOM_SESSION");
    const int count = only ? 1 : sequenceCount(plan.sequences);
    std::map<QString, int> found;
    for (int i = 0; i < count; ++i) {
        const std::uint64_t seed = only ? *only : sessionSeed(base, plan.row, i);
        // Named before it runs, so that a crash still tells which session it was.
        std::cout << "[ session ] " << plan.row.toStdString() << " VEXLOR_RANDOM_SESSION=" << seed << std::endl;
        Rng rng(seed);
        // The scenario is drawn first and the actions after it from the same generator. Swapping
        // the two would give each recorded seed another session.
        const Scenario scenario = plan.scenario(rng);
        const std::vector<Action> actions =
            randomActions(rng, plan.mix, between(rng, plan.minActions, plan.maxActions));
        const Outcome outcome = runSession(scenario, actions);
        if (!outcome.failed)
            continue;
        // Only the first session of a category is shortened and reported, as shortening is slow;
        // the others are counted for the summary. The entry starts at 0, so the first one passes.
        if (found[outcome.category]++ > 0)
            continue;
        // Starts as the original outcome because shrinkSession first cuts the list at the step
        // that failed.
        Outcome last = outcome;
        const std::vector<Action> smallest = shrinkSession(scenario, actions, outcome.category, kShrinkBudget, last);
        ADD_FAILURE() << "[" << outcome.category.toStdString() << "] row " << plan.row.toStdString()
                      << ", session seed " << seed << " (VEXLOR_RANDOM_SESSION=" << seed << "; base seed " << base
                      << ", sequence " << i << ")\n  script " << scenario.name.toStdString() << ", code page "
                      << (scenario.codePage.isEmpty() ? std::string("system") : scenario.codePage.toStdString())
                      << ", navigation mode " << scenario.navMode << "\n  " << last.detail.toStdString()
                      << "\n  smallest sequence (" << smallest.size() << " of " << actions.size()
                      << " actions): " << describeSession(smallest, last.landings).toStdString();
    }
    // Shows how often each category came up, including the sessions that got no report of their
    // own.
    if (!found.empty()) {
        std::string summary;
        for (const auto& [category, times] : found)
            summary += " " + category.toStdString() + " x" + std::to_string(times);
        std::cout << "[ row " << plan.row.toStdString() << " ] failing sessions of " << count << ":" << summary << "\n";
    }
}

} // namespace vexlor::fidelity
