// Arbitrary bytes read as a PO file and planned into a small script, as `po import` and the
// window's Import from PO File do it: no crash, leak or hang; a refusal of the file that blames a
// text names its line, and so does every entry read; a plan replaces whole literals only, with the
// entry's translation (quotes turned into apostrophes, no line break or control character); and
// the bytes it would write read back as the script with those texts, every line that takes none
// byte for byte as it was.
//
// Input: one byte of flags (bits 0-1: the script's code page, UTF-8, windows-1252, Shift_JIS or
// GBK; bit 2: take fuzzy translations too; bit 3: the script has a UTF-8 byte-order mark), then
// the PO file.

#include "fuzzcheck.h"
#include "gettextleaks.h"
#include "scriptcheck.h"

#include "common/codepage.h"
#include "common/pofilereader.h"
#include "common/poimportfile.h"
#include "common/scriptfile.h"

#include "core/check/importcheck.h"
#include "core/exchange/poentries.h"
#include "core/exchange/poimport.h"
#include "core/script/classifier.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace vexlor;
using namespace vexlor::fuzz;

namespace {

struct Page {
    const char* name;
    // A message in the page's own characters, for the seed files to translate.
    const char* message;
};

constexpr std::array<Page, 4> kPages{
    {{"UTF-8", "Caf\xc3\xa9 \xc3\xb1 \xe8\xa1\xa8"},
     {"windows-1252", "Caf\xc3\xa9"},
     {"Shift_JIS", "\xe8\xa1\xa8\xe7\xa4\xba"},
     {"GBK", "\xe8\xa1\xa8\xe7\xa4\xba"}}};

// Mixed line ends, no break at the end, two NPCs, a title, menu items, a text twice on one line
// and one that ends in a backslash.
QByteArray scriptText(const Page& page) {
    return QByteArray("// Fuzz\r\n"
                      "prontera,150,150,4\tscript\tGuard#p1\t105,{\r\n"
                      "\tmes \"[Guard]\";\r\n"
                      "\tmes \"Halt! Who goes there?\";\n"
                      "\tmes \"")
         + page.message
         + "\";\r"
           "\tmenu \"Yes\",L_Yes,\"No\",-;\r\n"
           "L_Yes:\r\n"
           "\tmes \"Path\\\\\";\r\n"
           "\tmes \"Hi\"; mes \"Hi\";\r\n"
           "\tclose;\r\n"
           "}\r\n"
           "-\tscript\tShop\t-1,{ mes \"Hi\"; mes \"Wares\"; }";
}

struct Script {
    ScriptFile file;
    std::string source;
};

Script scriptIn(const Page& page, bool mark) {
    const QString codePage = QString::fromLatin1(page.name);
    const EncodeResult encoded = encodeText(fromUtf8(asView(scriptText(page))), codePage, mark);
    FUZZ_CHECK(encoded.ok);
    ScriptReadResult read = scriptFromBytes(encoded.bytes, codePage);
    FUZZ_CHECK(read.ok);
    Script script{read.file, std::move(read.text)};
    setLoadedViewText(script.file, viewTextOf(script.source));
    return script;
}

bool isControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 65536)
        return 0;
    const Page& page = kPages[data[0] & 3];
    const bool takeFuzzy = data[0] & 4;
    const bool mark = (data[0] & 8) && page.name == std::string_view("UTF-8");
    // One script a page, and the UTF-8 one with a mark last.
    static const std::array<Script, 5> scripts = [] {
        std::array<Script, 5> made;
        for (std::size_t i = 0; i < made.size(); ++i)
            made[i] = scriptIn(kPages[i % 4], i == 4);
        return made;
    }();
    const Script& script = scripts[mark ? 4 : data[0] & 3];

    const PoFileRead po =
        readPoBytes(QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
    if (!po.ok) {
        FUZZ_CHECK(!po.error.isEmpty() && po.entries.empty() && po.utf8Keys.empty());
        // What blames one text names its line.
        for (const char* about : {"not valid", "NUL", "CR alone"}) {
            if (po.error.contains(QLatin1String(about)) && !po.error.contains(QLatin1String("lines end in CR only"))) {
                if (!po.error.startsWith(QLatin1String("line ")))
                    std::fprintf(stderr, "no line: %s\n", qPrintable(po.error));
                FUZZ_CHECK(po.error.startsWith(QLatin1String("line ")));
            }
        }
        return 0;
    }
    for (const PoTranslation& entry : po.entries) {
        if (entry.poLine == 0)
            std::fprintf(stderr, "an entry without its line: %s\n", entry.text.c_str());
        FUZZ_CHECK(entry.poLine != 0);
        FUZZ_CHECK(isStrictUtf8(entry.text) && isStrictUtf8(entry.translation)
                   && (!entry.context || isStrictUtf8(*entry.context)));
    }

    const std::string_view view = loadedViewText(script.file);
    PoMessageKeys messages;
    addPoMessageKeys(view, CommandLists{}, "s.txt", messages);
    if (!poCharsetMismatch(po, messages).isEmpty())
        return 0;

    // As po import runs it: what the checks refuse stays out.
    const CheckedPoImport checked =
        checkedPoImport(view, CommandLists{}, "s.txt", po.entries, takeFuzzy, CheckOptions{});
    const PoImportPlan& plan = checked.plan;
    if (!plan.ok()) {
        FUZZ_CHECK(checked.findings.empty());
        FUZZ_CHECK(plan.failedEntry < po.entries.size() && plan.replacements.empty());
        const std::string& refused = po.entries[plan.failedEntry].translation;
        if (plan.outcome == PoImportOutcome::LineBreak)
            FUZZ_CHECK(refused.find_first_of("\r\n") != std::string::npos);
        if (plan.outcome == PoImportOutcome::ControlCharacter)
            FUZZ_CHECK(isControl(plan.controlCharacter) && refused.find(plan.controlCharacter) != std::string::npos);
        return 0;
    }

    // Whole literals only, each taking its entry's translation.
    std::map<std::size_t, std::size_t> literals;
    for (const PoOccurrence& occurrence : poOccurrencesOf(view, CommandLists{}, "s.txt"))
        literals.emplace(occurrence.offset, occurrence.text.size());
    FUZZ_CHECK(plan.entryOf.size() == plan.replacements.size());
    std::string applied;
    std::size_t at = 0;
    for (std::size_t r = 0; r < plan.replacements.size(); ++r) {
        const LiteralReplacement& replacement = plan.replacements[r];
        const auto literal = literals.find(replacement.offset);
        FUZZ_CHECK(literal != literals.end() && literal->second == replacement.length);
        FUZZ_CHECK(replacement.offset >= at);
        std::string expected = po.entries.at(plan.entryOf[r]).translation;
        std::replace(expected.begin(), expected.end(), '"', '\'');
        FUZZ_CHECK(replacement.text == expected);
        FUZZ_CHECK(std::none_of(expected.begin(), expected.end(), [](char c) { return isControl(c); }));
        applied.append(view.substr(at, replacement.offset - at));
        applied.append(replacement.text);
        at = replacement.offset + replacement.length;
    }
    applied.append(view.substr(at));
    FUZZ_CHECK(checked.translated == applied);
    // An error is never in what goes in, and every one left out is an error of an entry.
    const std::size_t lines = viewLinesOf(view).size();
    for (const ImportFinding& found : checked.findings) {
        FUZZ_CHECK(found.found.line >= 1 && found.found.line <= lines);
        if (found.leftOut) {
            FUZZ_CHECK(found.found.finding.severity == CheckSeverity::Error && found.entry < po.entries.size());
            FUZZ_CHECK(std::find(plan.entryOf.begin(), plan.entryOf.end(), found.entry) == plan.entryOf.end());
        } else {
            FUZZ_CHECK(found.found.finding.severity != CheckSeverity::Error || found.entry == ImportFinding::kNoEntry);
        }
    }

    const PoImportBytes bytes = poImportBytes(script.file, script.source, plan, po.entries);
    if (!bytes.ok) {
        if (!bytes.error.contains(QLatin1String(" cannot be written in ")))
            std::fprintf(stderr, "refused: %s\n", qPrintable(bytes.error));
        FUZZ_CHECK(bytes.error.contains(QLatin1String(" cannot be written in ")));
        return 0;
    }
    const QByteArray original = fileBytesWithMark(script.file);
    if (!bytes.changed) {
        FUZZ_CHECK(bytes.bytes == original);
        return 0;
    }
    const DecodeResult back = decodeText(bytes.bytes, script.file.codePage);
    FUZZ_CHECK(back.ok && back.byteOrderMark == script.file.byteOrderMark);
    const std::optional<std::string> intended = withLineBreaksOf(script.source, applied);
    FUZZ_CHECK(intended && back.text == fromUtf8(*intended));
    QByteArray written = bytes.bytes;
    if (script.file.byteOrderMark)
        written.remove(0, static_cast<qsizetype>(sizeof(kUtf8Mark) - 1));
    const std::vector<std::string_view> was = viewLinesOf(view);
    const std::vector<std::string_view> now = viewLinesOf(applied);
    checkKeptBytes(fileBytes(script.file), asView(written), [&](std::size_t line, int piece) {
        if (piece < 0)
            return was[line] == now[line];
        return splitAtQuotes(was[line]).at(static_cast<std::size_t>(piece))
            == splitAtQuotes(now[line]).at(static_cast<std::size_t>(piece));
    });
    return 0;
}
