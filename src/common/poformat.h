#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vexlor {

// The parts of a PO file laid out as gettext's own tools write them, so that msgcat, msgmerge
// or a PO editor that reads our file and writes it back changes no byte: its escapes, its
// wrapping of strings at 79 columns (by Unicode line breaking, as gettext does), its comment
// markers and its wrapping of reference lines. Nothing here is shared between threads.
class PoFormatter final {
public:
    // `charset` as the header declares it, in gettext's own spelling ("UTF-8", "CP874"); for any
    // other than UTF-8, `codePage` is the page whose bytes the texts are in.
    explicit PoFormatter(QByteArray charset, QString codePage = QString());
    ~PoFormatter();
    PoFormatter(const PoFormatter&) = delete;
    PoFormatter& operator=(const PoFormatter&) = delete;

    // `keyword` and `value` quoted: `msgid "…"`, or `msgid ""` and the value's pieces on lines of
    // their own. False, appending nothing, when `value` is not text in the charset (or holds a
    // NUL, which a PO file cannot); error() then says why.
    bool appendString(std::string& out, std::string_view keyword, std::string_view value);
    // One comment line per line of `text` ("#" for the translator's, "#." for extracted ones).
    static void appendComments(std::string& out, std::string_view marker, std::string_view text);
    // The `#:` lines of a file's lines. A file name with a blank goes between U+2068 and U+2069,
    // where the charset has them, so that it reads back as one reference.
    void appendReferences(std::string& out, std::string_view file, const std::vector<std::size_t>& lines);

    const QString& error() const { return m_error; }

private:
    // One character of a text: its code point and how many bytes it takes in the charset.
    struct Character {
        char32_t code;
        std::uint8_t size;
    };
    bool decode(std::string_view bytes, std::vector<Character>& out);
    bool decodeInPage(std::string_view bytes, std::vector<Character>& out);
    // Adds a character (or one byte of an escape) to the piece being laid out.
    void addUnit(std::string_view bytes, char32_t code, bool escaped);
    // Marks in m_breaks where the piece is cut, for a line whose text starts at `column`.
    void findBreaks(int column);

    QByteArray m_charset;
    QString m_codePage;
    bool m_utf8 = true;
#ifdef _WIN32
    bool m_singleByte = false;
    std::unordered_map<char32_t, std::uint8_t> m_sizes;
#endif
    QString m_error;
    void* m_converter = nullptr; // the C library's, opened on first use
    // The escaped piece of a string being laid out, reused from string to string.
    std::vector<Character> m_characters;
    std::string m_piece;
    std::string m_overrides;
    std::string m_breaks;
    std::string m_utf8Piece;
    std::string m_utf8Overrides;
    std::string m_utf8Breaks;
    // Each unit's bytes in the piece and in its UTF-8 form.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> m_units;
    bool m_pieceAscii = true;
    // The file the references name last, and how they write it.
    std::string m_referenceFile;
    std::string m_referenceName;
};

} // namespace vexlor
