// A whole grammar pass over arbitrary bytes: lines as a text reader splits them, the pieces of
// every line, and the rendered view, each against the rules the grammar promises.
//
// Input: a script. When it starts with byte 0x01, its first line is "allowed<TAB>special", the
// two command lists of the pass, and the script follows; otherwise the default lists apply.

#include "fuzzcheck.h"

#include "core/script/classifier.h"
#include "core/script/grammar.h"

#include "referencegrammar.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace vexlor;
using vexlor::fuzz::viewsAt;

namespace {

std::size_t quotesIn(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '"'));
}

// The lines are views into the text, in order, and with the breaks between them they give the
// text back: CR LF, LF or CR after each line, and nothing else.
void checkLines(std::string_view text, const std::vector<std::string_view>& lines) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view line = lines[k];
        FUZZ_CHECK(viewsAt(text, at, line));
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
        at += line.size();
        if (at == text.size()) {
            FUZZ_CHECK(k + 1 == lines.size());
            break;
        }
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            at += 2;
        else
            at += 1;
    }
    FUZZ_CHECK(at == text.size());
    FUZZ_CHECK(text.empty() == lines.empty());
}

// One line's pieces: they lie end to end in the line, the last carries the break, and each class
// is one the rules allow where it stands.
void checkPieces(std::string_view line, const std::vector<Piece>& pieces, bool invalid) {
    FUZZ_CHECK(!pieces.empty());
    std::size_t at = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        FUZZ_CHECK(viewsAt(line, at, pieces[k].text));
        FUZZ_CHECK(pieces[k].lineBreak == (k + 1 == pieces.size()));
        at += pieces[k].text.size();
    }
    FUZZ_CHECK(at == line.size());

    const auto [proper, comment] = splitComment(line);
    FUZZ_CHECK(proper.size() + comment.size() == line.size());
    FUZZ_CHECK(proper.find("//") == std::string_view::npos);
    FUZZ_CHECK(comment.empty() || comment.starts_with("//"));

    const Piece& last = pieces.back();
    if (comment.empty()) {
        FUZZ_CHECK(last.fragmentClass == FragmentClass::Code && last.text.empty());
    } else {
        FUZZ_CHECK(last.fragmentClass == FragmentClass::Comment && last.text == comment);
    }
    // Only the break piece may be a comment.
    const std::vector<Piece> body(pieces.begin(), pieces.end() - 1);
    for (const Piece& p : body)
        FUZZ_CHECK(p.fragmentClass != FragmentClass::Comment);

    const std::size_t quotes = quotesIn(proper);
    FUZZ_CHECK(invalid == (quotes % 2 != 0));
    if (quotes == 0) {
        if (line.empty()) {
            FUZZ_CHECK(body.empty());
        } else {
            FUZZ_CHECK(body.size() == 1 && body[0].fragmentClass == FragmentClass::Code);
        }
        return;
    }
    if (invalid) {
        FUZZ_CHECK(body.size() == 1 && body[0].fragmentClass == FragmentClass::InvalidLine);
        FUZZ_CHECK(body[0].text == proper);
        return;
    }
    // Code, quote, literal, quote, ... code: every other piece is exactly one quote mark.
    FUZZ_CHECK(body.size() == 2 * quotes + 1);
    for (std::size_t k = 0; k < body.size(); ++k) {
        const Piece& p = body[k];
        FUZZ_CHECK(p.fragmentClass != FragmentClass::InvalidLine);
        if (k % 2 == 1) {
            FUZZ_CHECK(p.fragmentClass == FragmentClass::QuoteMark && p.text == "\"");
            continue;
        }
        FUZZ_CHECK(p.fragmentClass != FragmentClass::QuoteMark);
        FUZZ_CHECK(p.text.find('"') == std::string_view::npos);
        const bool literal = k % 4 == 2;
        if (!literal) {
            FUZZ_CHECK(p.fragmentClass == FragmentClass::Code);
            continue;
        }
        const bool bracketed = p.text.size() >= 2 && p.text.front() == '[' && p.text.back() == ']';
        FUZZ_CHECK((p.fragmentClass == FragmentClass::Title) == bracketed);
        // A lone bracket is code, never a message.
        if (p.fragmentClass == FragmentClass::Code)
            FUZZ_CHECK(p.text == "[" || p.text == "]");
        if (p.fragmentClass == FragmentClass::Message)
            FUZZ_CHECK(p.text != "[" && p.text != "]");
    }
}

// The word lists' quick look-up answers as the plain comma-framed search does, for the code of
// the line as it stands and as the grammar strips it.
void checkLookups(const std::vector<Piece>& pieces, const CommandLists& lists) {
    for (const Piece& p : pieces) {
        if (p.fragmentClass != FragmentClass::Code || p.text.empty())
            continue;
        for (const std::string& word : {std::string{p.text}, stripCode(p.text, true), skipBlanks(p.text)}) {
            FUZZ_CHECK(lists.isAllowed(word) == isListed(word, lists.allowed()));
            FUZZ_CHECK(lists.isSpecial(word) == isListed(word, lists.special()));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = vexlor::fuzz::asText(data, size);
    const CommandLists lists = vexlor::fuzz::takeCommandLists(input);

    const std::vector<std::string_view> lines = splitLines(input);
    checkLines(input, lines);

    // The pass as loading runs it, line by line, and the rendered view of the same script.
    GrammarState state;
    PassResults results;
    std::vector<Piece> pieces;
    std::string text;
    std::vector<FragmentClass> classes;
    std::int32_t invalidLines = 0;
    bool anyMessage = false;
    for (const std::string_view line : lines) {
        pieces.clear();
        const std::int32_t before = results.invalidLines;
        parseLine(line, state, results, lists, pieces);
        FUZZ_CHECK(results.invalidLines == before || results.invalidLines == before + 1);
        const bool invalid = results.invalidLines != before;
        invalidLines += invalid ? 1 : 0;
        checkPieces(line, pieces, invalid);
        checkLookups(pieces, lists);
        for (const Piece& p : pieces) {
            anyMessage = anyMessage || p.fragmentClass == FragmentClass::Message;
            text.append(p.text);
            if (p.lineBreak)
                text.append(kLineBreak);
            classes.resize(classes.size() + p.size(), p.fragmentClass);
        }
        FUZZ_CHECK(text.ends_with(std::string{line} + std::string{kLineBreak}));
    }
    FUZZ_CHECK(results.invalidLines == invalidLines);
    // A message is text that players read: the pass must have seen it.
    FUZZ_CHECK(!anyMessage || results.hasText);

    const RenderedScript rendered = renderScript(input, lists);
    FUZZ_CHECK(rendered.text.size() == rendered.classes.size());
    FUZZ_CHECK(rendered.text == text);
    FUZZ_CHECK(rendered.classes == classes);
    FUZZ_CHECK(rendered.results.invalidLines == results.invalidLines);
    FUZZ_CHECK(rendered.results.hasText == results.hasText);
    FUZZ_CHECK(rendered.results.hasCode == results.hasCode);
    FUZZ_CHECK(rendered.text == viewTextOf(std::string{input}));
    std::size_t lineBytes = 0;
    for (const std::string_view line : lines)
        lineBytes += line.size();
    FUZZ_CHECK(rendered.text.size() == lineBytes + lines.size() * kLineBreak.size());
    return 0;
}
