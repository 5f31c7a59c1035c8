// Saving a script after real edits, in every code page the window offers: pieces of lines edited
// as the line editor edits them, and whole literals replaced as a GLS or PO import replaces them,
// all through encodeScript. Either the save is refused, naming a character of the new text that
// the page cannot hold, or what is written reads back as the intended text, every line with its
// own break, and each piece that was not to change keeps the bytes it was read from.
//
// Input: one byte choosing the code page, one of flags (bit 0: the file has a UTF-8 byte-order
// mark; bit 1: the rest is the file's bytes as they are, rather than UTF-8 text to write in the
// page), one giving the number of edits, three bytes for each edit (what, where, which text), then
// the script.

#include "fuzzcheck.h"
#include "scriptcheck.h"

#include "common/codepage.h"
#include "common/scriptfile.h"

#include "core/script/classifier.h"
#include "core/script/writeplan.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace vexlor;
using namespace vexlor::fuzz;

namespace {

// What an edit puts in: characters of every page offered and of none, a U+FEFF first, last and
// alone, and the apostrophe and backslash a translation may bring. Never a quote or a line break:
// the editor and the imports turn those into other characters first.
constexpr std::array<std::string_view, 16> kTexts{
    "",
    "a",
    "Hola",
    "Caf\xc3\xa9",
    "\xd0\x96",
    "\xe8\xa1\xa8",
    "\xe2\x82\xac",
    "\xef\xbb\xbf",
    "\xef\xbb\xbf"
    "Hi",
    "Hi\xef\xbb\xbf",
    "it's \\",
    "\xf0\x9f\x98\x80",
    "\xef\xbe\x8a",
    "\t// x",
    "\xc2\x81",
    "\xe0\xb8\x81\xd7\x90"};

// A place in the view: a piece between quotes of one line (odd ones are literals' contents).
struct LinePiece {
    std::size_t line = 0;
    std::size_t index = 0;
    std::size_t offset = 0;
    std::size_t size = 0;
};

std::vector<LinePiece> piecesOf(std::string_view view) {
    std::vector<LinePiece> pieces;
    const std::vector<std::string_view> lines = viewLinesOf(view);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const std::vector<std::string_view> parts = splitAtQuotes(lines[l]);
        for (std::size_t k = 0; k < parts.size(); ++k)
            pieces.push_back(LinePiece{l, k, static_cast<std::size_t>(parts[k].data() - view.data()), parts[k].size()});
    }
    return pieces;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QStringList pages = commonCodePages();
    if (size < 3 || size > 4096)
        return 0;
    const QString page = pages.at(data[0] % pages.size());
    const bool utf8 = page == QLatin1String("UTF-8");
    const bool mark = (data[1] & 1) && utf8;
    const bool raw = data[1] & 2;
    const std::size_t edits = data[2] % 16;
    if (size < 3 + 3 * edits)
        return 0;
    const std::uint8_t* edit = data + 3;
    const QByteArray rest(reinterpret_cast<const char*>(edit + 3 * edits),
                          static_cast<qsizetype>(size - 3 - 3 * edits));

    QByteArray bytes;
    if (raw) {
        bytes = rest;
    } else {
        const EncodeResult encoded = encodeText(writableIn(fromUtf8(asView(rest)), page), page);
        FUZZ_CHECK(encoded.ok);
        bytes = encoded.bytes;
    }
    if (mark)
        bytes.prepend(kUtf8Mark);
    ScriptReadResult read = scriptFromBytes(bytes, page);
    if (!read.ok) {
        FUZZ_CHECK(raw);
        return 0;
    }
    const std::string source = std::move(read.text);
    setLoadedViewText(read.file, viewTextOf(source));
    const ScriptFile& file = read.file;
    const std::string loaded(loadedViewText(file));

    // The line editor's edits: a piece replaced (never by nothing: the editor leaves a blank, so
    // that no line is emptied), or a text put before it.
    std::string current = loaded;
    std::vector<std::size_t> literalPicks;
    for (std::size_t e = 0; e < edits; ++e, edit += 3) {
        std::string_view text = kTexts[edit[2] % kTexts.size()];
        if ((edit[0] & 1) == 0) {
            literalPicks.push_back(edit[1] | (static_cast<std::size_t>(edit[2]) << 8));
            continue;
        }
        const std::vector<LinePiece> pieces = piecesOf(current);
        if (pieces.empty())
            break;
        const LinePiece& piece = pieces.at(edit[1] % pieces.size());
        if (edit[0] & 2) {
            current.insert(piece.offset, text);
        } else {
            if (text.empty())
                text = " ";
            current.replace(piece.offset, piece.size, text);
        }
    }
    // The imports' replacements: whole literals of the view as it now is.
    std::vector<LiteralReplacement> replacements;
    {
        std::vector<LinePiece> literals;
        for (const LinePiece& piece : piecesOf(current)) {
            if (piece.index % 2 == 1 && piece.index + 1 < splitAtQuotes(viewLinesOf(current)[piece.line]).size())
                literals.push_back(piece);
        }
        std::set<std::size_t> taken;
        for (const std::size_t pick : literalPicks) {
            if (literals.empty())
                break;
            const LinePiece& literal = literals[pick % literals.size()];
            if (taken.insert(literal.offset).second)
                replacements.push_back(
                    LiteralReplacement{literal.offset, literal.size, kTexts[(pick >> 8) % kTexts.size()]});
        }
        std::sort(replacements.begin(), replacements.end(),
                  [](const LiteralReplacement& a, const LiteralReplacement& b) { return a.offset < b.offset; });
    }
    const std::string newText = withReplacements(current, replacements);

    const EncodeResult saved = encodeScript(file, current, newText, replacements);
    if (!saved.ok) {
        FUZZ_CHECK(saved.bytes.isEmpty());
        checkNamesACharacterOf(saved.error, fromUtf8(newText));
        return 0;
    }

    // Read back: the intended text, with the file's own line ends and mark. A U+FEFF typed at the
    // start of a UTF-8 file without one is written as the bytes of a mark, and read as one.
    const DecodeResult back = decodeText(saved.bytes, page);
    FUZZ_CHECK(back.ok);
    const std::optional<std::string> intended = withLineBreaksOf(source, newText);
    FUZZ_CHECK(intended.has_value());
    const QString markChar(QChar(0xFEFF));
    const QString got = (back.byteOrderMark ? markChar : QString()) + back.text;
    const QString wanted = (file.byteOrderMark ? markChar : QString()) + fromUtf8(*intended);
    if (got != wanted)
        std::fprintf(stderr, "%s: the saved script reads back as another text\n", qPrintable(page));
    FUZZ_CHECK(got == wanted);

    // Every piece nobody changed keeps its bytes.
    const std::vector<std::string_view> was = viewLinesOf(loaded);
    const std::vector<std::string_view> edited = viewLinesOf(current);
    const std::vector<std::string_view> now = viewLinesOf(newText);
    FUZZ_CHECK(was.size() == now.size() && was.size() == edited.size());
    QByteArray written = saved.bytes;
    if (file.byteOrderMark) {
        FUZZ_CHECK(written.startsWith(kUtf8Mark));
        written.remove(0, static_cast<qsizetype>(sizeof(kUtf8Mark) - 1));
    }
    const auto replacedOn = [&](std::size_t line) {
        const auto start = static_cast<std::size_t>(edited[line].data() - current.data());
        return std::any_of(replacements.begin(), replacements.end(), [&](const LiteralReplacement& r) {
            return r.offset >= start && r.offset <= start + edited[line].size();
        });
    };
    checkKeptBytes(fileBytes(file), asView(written), [&](std::size_t line, int piece) {
        if (piece < 0)
            return was[line] == edited[line] && !replacedOn(line);
        const std::vector<std::string_view> before = splitAtQuotes(was[line]);
        const std::vector<std::string_view> between = splitAtQuotes(edited[line]);
        const std::vector<std::string_view> after = splitAtQuotes(now[line]);
        const auto k = static_cast<std::size_t>(piece);
        return before.size() == after.size() && between.size() == after.size() && before[k] == between[k]
            && before[k] == after[k];
    });
    return 0;
}
