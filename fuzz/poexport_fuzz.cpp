// Arbitrary entries written as a PO file, as `po export` writes them: no crash, leak or hang; a
// refusal says why and names the script line, and gives no bytes; a file that is made reads back
// through gettext's own library with every msgctxt, msgid and translation as it was given, in
// the charset the file declares.
//
// Input: one byte of flags (bits 0-2: the charset, UTF-8, CP874, CP1252, SHIFT_JIS, GBK or BIG5;
// bit 3: every entry fuzzy), then entries separated by 0x1E, each its context, text, translation
// and script lines separated by 0x1F.

#include "fuzzcheck.h"
#include "gettextleaks.h"

#include "common/codepage.h"
#include "common/pofilereader.h"
#include "common/pofilewriter.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace vexlor;
using namespace vexlor::fuzz;

namespace {

struct Page {
    const char* charset;
    const char* codePage;
};

constexpr std::array<Page, 6> kPages{
    {{"UTF-8", ""},
     {"CP874", "windows-874"},
     {"CP1252", "windows-1252"},
     {"SHIFT_JIS", "Shift_JIS"},
     {"GBK", "GBK"},
     {"BIG5", "Big5"}}};

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            return parts;
        from = at + 1;
    }
}

// The text as the reader gives it back: UTF-8, and ASCII as it is.
std::string inUtf8(std::string_view bytes, const Page& page) {
    if (page.codePage[0] == '\0'
        || std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    const std::optional<QString> text =
        decodeStrictly(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                       QString::fromLatin1(page.codePage));
    return text ? text->toStdString() : std::string("\x01not decoded");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 8192)
        return 0;
    const Page& page = kPages[(data[0] & 7) % kPages.size()];
    const bool fuzzy = (data[0] & 8) != 0;
    std::vector<PoEntry> entries;
    std::vector<PairedTranslation> translations;
    std::size_t line = 1;
    for (const std::string_view part : split(asText(data + 1, size - 1), '\x1e')) {
        const std::vector<std::string_view> fields = split(part, '\x1f');
        PoEntry entry;
        // Unique keys, and no empty msgid, which a PO file keeps for its header.
        entry.context = std::string(fields[0]) + "#" + std::to_string(line);
        entry.text = fields.size() > 1 && !fields[1].empty() ? std::string(fields[1]) : std::string("x");
        entry.lines = {line, line + 2};
        for (std::size_t k = 3; k < fields.size(); ++k)
            entry.scriptLines.emplace_back(fields[k]);
        PairedTranslation translation;
        if (fields.size() > 2)
            translation.text = std::string(fields[2]);
        translation.fuzzy = fuzzy;
        if (fuzzy)
            translation.others.push_back({"other", {line}});
        entries.push_back(std::move(entry));
        translations.push_back(std::move(translation));
        line += 3;
    }
    PoFileOptions options;
    options.charset = page.charset;
    options.codePage = QString::fromLatin1(page.codePage);
    options.reference = "npc/a b.txt";
    options.date = "2027-01-01 00:00+0000";
    options.translations = &translations;
    const PoFileText po = poFileText(entries, options);
    if (!po.ok) {
        FUZZ_CHECK(!po.error.isEmpty() && po.bytes.isEmpty());
        FUZZ_CHECK(po.error.contains(QStringLiteral("(line ")));
        return 0;
    }
    const PoFileRead read = readPoBytes(po.bytes);
    FUZZ_CHECK(read.ok);
    FUZZ_CHECK(read.charset == QString::fromLatin1(page.charset));
    FUZZ_CHECK(read.entries.size() == entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PoTranslation& back = read.entries[i];
        FUZZ_CHECK(back.context && *back.context == inUtf8(entries[i].context, page));
        FUZZ_CHECK(back.text == inUtf8(entries[i].text, page));
        FUZZ_CHECK(back.translation == inUtf8(translations[i].text, page));
        FUZZ_CHECK(back.fuzzy == (fuzzy && !translations[i].text.empty()));
    }
    return 0;
}
