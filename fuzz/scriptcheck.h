#pragma once

// What the fuzz targets over written scripts check: a script made from fuzz bytes in a code page,
// and the promise that a write changes no byte outside the pieces it was asked to change.

#include "fuzzcheck.h"

#include "common/codepage.h"
#include "common/scriptfile.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor::fuzz {

// A line of a file with its own break (CR LF, LF, a lone CR, or none at the end).
struct FileLine {
    std::string_view text;
    std::string_view lineBreak;
};

inline std::vector<FileLine> fileLines(std::string_view bytes) {
    std::vector<FileLine> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string_view::npos) {
            lines.push_back({bytes.substr(at), {}});
            break;
        }
        const std::size_t after =
            bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? end + 2 : end + 1;
        lines.push_back({bytes.substr(at, end - at), bytes.substr(end, after - end)});
        at = after;
    }
    return lines;
}

// The lines of a view text, each without its CR LF.
inline std::vector<std::string_view> viewLinesOf(std::string_view view) {
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < view.size();) {
        const std::size_t end = view.find("\r\n", at);
        FUZZ_CHECK(end != std::string_view::npos);
        lines.push_back(view.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

inline std::vector<std::string_view> splitAtQuotes(std::string_view line) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t quote = line.find('"'); quote != std::string_view::npos; quote = line.find('"', start)) {
        pieces.push_back(line.substr(start, quote - start));
        start = quote + 1;
    }
    pieces.push_back(line.substr(start));
    return pieces;
}

inline std::string_view asView(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// `text` with every character `page` cannot write left out: a script the page holds.
inline QString writableIn(const QString& text, const QString& page) {
    CodePageWriter writer(page);
    QString kept;
    QByteArray scratch;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QStringView character = QStringView(text).sliced(i, width);
        scratch.clear();
        if (writer.append(character, scratch))
            kept += character;
        i += width;
    }
    return kept;
}

// `written` against `original`, both a file's bytes without its byte-order mark: the same lines
// with the same breaks, and on each line the same bytes wherever `kept(line, piece)` says the
// piece between quotes (the whole line for piece -1) was not to change.
template <class Kept>
void checkKeptBytes(std::string_view original, std::string_view written, const Kept& kept) {
    const std::vector<FileLine> was = fileLines(original);
    const std::vector<FileLine> now = fileLines(written);
    if (was.size() != now.size())
        std::fprintf(stderr, "%zu lines written for %zu:\n  was %s\n  now %s\n", now.size(), was.size(),
                     QByteArray(original.data(), static_cast<qsizetype>(original.size())).toHex(' ').constData(),
                     QByteArray(written.data(), static_cast<qsizetype>(written.size())).toHex(' ').constData());
    FUZZ_CHECK(was.size() == now.size());
    for (std::size_t l = 0; l < was.size(); ++l) {
        if (was[l].lineBreak != now[l].lineBreak)
            std::fprintf(stderr, "line %zu ends otherwise:\n  was %s\n  now %s\n", l + 1,
                         QByteArray(original.data(), static_cast<qsizetype>(original.size())).toHex(' ').constData(),
                         QByteArray(written.data(), static_cast<qsizetype>(written.size())).toHex(' ').constData());
        FUZZ_CHECK(was[l].lineBreak == now[l].lineBreak);
        if (kept(l, -1)) {
            if (was[l].text != now[l].text)
                std::fprintf(stderr, "line %zu changed, though nothing on it was to\n", l + 1);
            FUZZ_CHECK(was[l].text == now[l].text);
            continue;
        }
        const std::vector<std::string_view> before = splitAtQuotes(was[l].text);
        const std::vector<std::string_view> after = splitAtQuotes(now[l].text);
        FUZZ_CHECK(before.size() == after.size());
        for (std::size_t k = 0; k < before.size(); ++k) {
            if (kept(l, static_cast<int>(k)) && before[k] != after[k]) {
                std::fprintf(stderr, "line %zu, piece %zu changed, though it was not to\n", l + 1, k);
                FUZZ_CHECK(false);
            }
        }
    }
}

// A refusal of a character names one that is in `text`.
inline void checkNamesACharacterOf(const QString& error, const QString& text) {
    const qsizetype open = error.indexOf(QStringLiteral("the character \""));
    FUZZ_CHECK(open >= 0 && error.contains(QStringLiteral(" cannot be written in ")));
    const qsizetype from = open + 15;
    const qsizetype close = error.indexOf(QStringLiteral("\" (U+"), from);
    FUZZ_CHECK(close > from);
    FUZZ_CHECK(text.contains(error.mid(from, close - from)));
}

} // namespace vexlor::fuzz
