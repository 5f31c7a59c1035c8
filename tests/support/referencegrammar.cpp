/*
 * Cuts a script into classed pieces, telling quoted messages from titles and from strings that
 * belong to code, and joins them into one text with a parallel list of classes. Each line is split
 * at its quotes: the code before a quoted text settles which command is in force, and that command
 * decides the class of the text. The code after the last quote ends the command if it closes with
 * a semicolon. One state runs through all lines, so they must be parsed in order.
 */
#include "referencegrammar.h"

#include <algorithm>

namespace vexlor {

namespace {

constexpr char kQuote = '"';

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool contains(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

// The trimmed text after the last ")" of `z`.
std::string_view afterLastParen(std::string_view z) {
    // Without a ")" rfind gives npos, and adding 1 wraps to 0, so the whole text would come back;
    // the caller checks for a ")" first.
    return trimBlanks(z.substr(z.rfind(')') + 1));
}

void emit(std::vector<Piece>& out, FragmentClass c, std::string_view text, bool lineBreak = false) {
    out.push_back(Piece{c, text, lineBreak});
}

const ListedWords& mesMenuWords() {
    static const ListedWords words(kMesMenuCommands);
    return words;
}

} // namespace

std::string skipBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string{} : std::string{text.substr(first)};
}

// Blanks inside the text stay, only those at the ends go: ", mes + " becomes "mes", while "a + b"
// keeps two blanks between its words.
std::string stripCode(std::string_view text, bool stripSemicolons) {
    // Removing each character in turn is the same as removing all of them in one sweep:
    // none of them can be formed by removing another.
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case ',':
        case '[':
        case ']':
        case '+':
        case '\t':
        case '-': continue;
        case ';':
            if (stripSemicolons)
                continue;
            break;
        default: break;
        }
        out.push_back(c);
    }
    // Trimmed in place: one string per call, not two.
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) {
        out.clear();
        return out;
    }
    out.erase(out.find_last_not_of(' ') + 1);
    out.erase(0, first);
    return out;
}

// Settles `state.command` for the quoted text that follows `part`; `partIndex` is even, and 0 at
// the start of a line. Take `mes "a" + "b"`, where "mes" is allowed and the empty word is not:
// part 0 gives "mes" and sets the count to 0. Part 2 is " + ", which strips to nothing, so the
// command falls back to "mes" and the count runs on, making "b" string 2.
void applyCodePart(std::string_view part, std::size_t partIndex, GrammarState& state, const CommandLists& lists) {
    std::string& command = state.command;
    std::string& prev = state.prevCommand;

    // Carry the context, or take the new code part as the command.
    if ((!mesMenuWords().contains(command) && lists.isAllowed(prev)) || (command.empty() && partIndex > 0)) {
        command = prev;
    } else {
        prev = command;
        command = std::string{part};
    }

    command = stripCode(command, true);

    // Parentheses: the word before the first "(", or the command after a closing ")".
    if (!command.empty()) {
        // A copy, because `command` is overwritten next while `w` still points into this text.
        const std::string z = command;
        const auto open = z.find('(');
        command = std::string{trimBlanks(std::string_view{z}.substr(0, open))};
        if (contains(z, ')')) {
            const std::string_view w = afterLastParen(z);
            if (contains(z, '(')) {
                // "if (x) mes" gives "if" before the bracket and "mes" after it; "mes" wins when
                // it is allowed and "if" is not.
                if (lists.isAllowed(w) && !lists.isAllowed(command))
                    command = std::string{w};
            } else if (lists.isAllowed(w) && !lists.isAllowed(prev)) {
                command = std::string{w};
            } else {
                // The bracket was opened in an earlier part, so a lone ")" goes back to the
                // command before it.
                command = prev;
            }
        }
    }

    // Blanks: the last word when it is an allowed command and the first is not.
    if (const auto firstBlank = command.find(' '); firstBlank != std::string::npos) {
        const std::string_view all{command};
        const std::string_view first = all.substr(0, firstBlank);
        const std::string_view last = all.substr(all.rfind(' ') + 1);
        // Both words are views into `command`, so the new string is built in full before it is
        // assigned.
        command = std::string{(lists.isAllowed(last) && !lists.isAllowed(first)) ? last : first};
    }

    // Falling back to `prev` keeps the string count, as does naming the same command again; a
    // different command starts it afresh.
    if (!lists.isAllowed(command) && lists.isAllowed(prev))
        command = prev;
    else if (command != prev)
        state.stringIndex = 0;
}

// Semicolons are kept here so that the last one can be seen. A tail of ");" clears the command,
// while "," leaves it in force for the next line. `stringIndex` is left as it is, since
// applyCodePart resets it when a new command differs from the cleared one.
void applyTail(std::string_view tail, GrammarState& state) {
    const std::string stripped = stripCode(tail, false);
    if (!stripped.empty() && stripped.back() == ';') {
        state.command.clear();
        state.prevCommand.clear();
    }
}

void parseLine(std::string_view line, GrammarState& state, PassResults& results, const CommandLists& lists,
               std::vector<Piece>& out) {
    const auto [proper, comment] = splitComment(line);

    // An even count n gives n + 1 parts, with code at even places and quoted text at odd ones:
    // `mes "a";` has 2 quotes and the parts `mes `, `a` and `;`. Lines with no quotes or an odd
    // count leave `state` untouched.
    const auto quotes = static_cast<std::size_t>(std::count(proper.begin(), proper.end(), kQuote));
    if (quotes == 0) {
        // An empty line is its line break alone.
        if (!proper.empty() || !comment.empty())
            emit(out, FragmentClass::Code, proper);
    } else if (quotes % 2 != 0) {
        emit(out, FragmentClass::InvalidLine, proper);
        ++results.invalidLines;
    } else {
        std::size_t start = 0;
        for (std::size_t i = 0; i <= quotes; ++i) {
            const auto end = (i < quotes) ? proper.find(kQuote, start) : proper.size();
            const std::string_view part = proper.substr(start, end - start);
            start = end + 1;

            if (i == quotes) {
                emit(out, FragmentClass::Code, part);
                applyTail(part, state);
                break;
            }
            if (i % 2 == 0) {
                applyCodePart(part, i, state, lists);
                emit(out, FragmentClass::Code, part);
            } else {
                ++state.stringIndex;
                FragmentClass c = FragmentClass::CodeString;
                // The size test keeps front() and back() off an empty text, so "[]" is the
                // shortest title. A title raises the string count but sets neither result flag.
                if (part.size() >= 2 && part.front() == '[' && part.back() == ']') {
                    c = FragmentClass::Title;
                } else if (lists.isAllowed(state.command)) {
                    results.hasText = true;
                    // The count was raised above, so the first text of a command is 1. For a
                    // special command that one stays a code string and the second can be a
                    // message; `hasText` is set for both.
                    if (lists.isSpecial(state.command) && state.stringIndex == 1)
                        c = FragmentClass::CodeString;
                    else if (part == "[" || part == "]")
                        c = FragmentClass::Code;
                    else
                        c = FragmentClass::Message;
                } else {
                    results.hasCode = true;
                }
                emit(out, c, part);
            }
            emit(out, FragmentClass::QuoteMark, proper.substr(end, 1));
        }
    }

    // Just one piece of each line carries the break, so even an empty line yields a piece.
    if (!comment.empty())
        emit(out, FragmentClass::Comment, comment, true);
    else
        emit(out, FragmentClass::Code, {}, true);
}

RenderedScript renderScript(std::string_view source, const CommandLists& lists) {
    RenderedScript out;
    // Each line gains at most a CR LF, so this bounds the view's size.
    const std::size_t estimate = source.size() + source.size() / 16 + 2;
    out.text.reserve(estimate);
    out.classes.reserve(estimate);
    GrammarState state;
    std::vector<Piece> pieces;
    for (const std::string_view line : splitLines(source)) {
        pieces.clear();
        parseLine(line, state, out.results, lists, pieces);
        for (const Piece& piece : pieces) {
            out.text.append(piece.text);
            if (piece.lineBreak)
                out.text.append(kLineBreak);
            // Only the added entries take this piece's class; those of earlier pieces keep theirs.
            out.classes.resize(out.classes.size() + piece.size(), piece.fragmentClass);
        }
    }
    return out;
}

} // namespace vexlor
