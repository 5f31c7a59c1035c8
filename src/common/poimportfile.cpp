/*
 * Turns a planned PO import into the script's new bytes, or into the message saying why it cannot
 * be done. A plan that did not succeed goes to the refusal message; one that did goes to the byte
 * builder, which first tests its translations against the script's code page. The builder then
 * splices encoded translations between untouched file bytes where the page allows it, and
 * otherwise rebuilds and encodes the whole text. Messages locate an entry through one shared
 * helper, so the plan's entry indexes must belong to the catalog passed with it.
 */
#include "poimportfile.h"

#include "common/codepage.h"

#include "core/settings/texts.h"

namespace vexlor {

QString poEntryPlace(const PoTranslation& entry) {
    if (entry.poLine != 0)
        return QStringLiteral("line %1").arg(entry.poLine);
    return QStringLiteral("the entry \"%1\"").arg(fromUtf8(entry.text));
}

QString controlCharacterName(char c) {
    if (c == '\0')
        return QStringLiteral("a NUL character");
    // The cast keeps a byte of 0x80 or more from turning negative where char is signed. Padding to
    // four digits makes 0x1B read as U+001B.
    const QString code = QString::number(static_cast<unsigned char>(c), 16).toUpper();
    return QStringLiteral("the control character U+%1").arg(code.rightJustified(4, QLatin1Char('0')));
}

QString poImportRefusal(const PoImportPlan& plan, const std::vector<PoTranslation>& catalog, const QString& script) {
    // The index is used before the outcome is looked at, so failedEntry must be valid whatever the
    // outcome.
    const QString entry = poEntryPlace(catalog[plan.failedEntry]);
    const QString line = QString::number(plan.scriptLine);
    switch (plan.outcome) {
    case PoImportOutcome::TrailingBackslash:
        // One arg call with several strings substitutes them in a single pass, so a "%2" inside
        // the entry's text or the script's name stays as it is.
        return QStringLiteral("%1, the translation for line %2 of %3: %4")
            .arg(entry, line, script, fromUtf8(texts::TrailingBackslash.fallback));
    case PoImportOutcome::ControlCharacter:
        return QStringLiteral("%1: the translation holds %2, which would go into line %3 of %4")
            .arg(entry, controlCharacterName(plan.controlCharacter), line, script);
    case PoImportOutcome::LineBreak:
    // Planned shares the line break message below, so a caller has to test for success first.
    case PoImportOutcome::Planned: break;
    }
    return QStringLiteral("%1: the translation holds a line break, which would split line %2 of %3")
        .arg(entry, line, script);
}

QString poCharsetMismatch(const PoFileRead& po, const PoMessageKeys& messages) {
    if (!matchesOnlyAsReadOtherwise(messages, po.entries, po.utf8Keys))
        return {};
    return QStringLiteral("the PO file says its charset is %1, but its texts read as UTF-8; fix its Content-Type line")
        .arg(po.charset);
}

QString unwritableTranslation(const PoImportPlan& plan, const std::vector<PoTranslation>& catalog,
                              const QString& codePage) {
    CodePageWriter writer(codePage);
    std::vector<bool> checked(catalog.size(), false);
    QByteArray scratch;
    // entryOf runs parallel to replacements. If replacements 0 and 2 both come from entry 4, the
    // text is tried at 0 and skipped at 2.
    for (std::size_t r = 0; r < plan.replacements.size(); ++r) {
        const std::size_t entry = plan.entryOf[r];
        if (checked[entry])
            continue;
        checked[entry] = true;
        scratch.clear();
        if (writer.appendUtf8(plan.replacements[r].text, scratch))
            continue;
        const QString problem = writer.describeUnwritable(fromUtf8(plan.replacements[r].text));
        return QStringLiteral("%1: %2 in the translation cannot be written in %3")
            .arg(poEntryPlace(catalog[entry]), problem.isEmpty() ? QStringLiteral("a character") : problem, codePage);
    }
    return {};
}

PoImportBytes poImportBytes(const ScriptFile& file, std::string_view sourceText, const PoImportPlan& plan,
                            const std::vector<PoTranslation>& catalog) {
    PoImportBytes result;
    const QByteArray original = fileBytesWithMark(file);
    // Every translation is checked before any byte is put together.
    result.error = unwritableTranslation(plan, catalog, file.codePage);
    if (!result.error.isEmpty())
        return result;
    CodePageWriter writer(file.codePage);
    // Returning here spares an empty plan the round-trip test below, which could refuse a script
    // that needs no change.
    if (plan.replacements.empty()) {
        result.ok = true;
        result.bytes = original;
        return result;
    }

    const std::string_view bytes = fileBytes(file);
    std::optional<std::vector<WriteSegment>> segments;
    // The segments stay unset when the page does not qualify or the planner returns none; both
    // cases take the whole-text branch.
    if (keepsUnchangedBytes(file.codePage))
        segments = planInPlaceWrite(bytes, loadedViewText(file), plan.replacements);
    if (segments) {
        // A quarter more than the original leaves room for longer translations: 4000 bytes reserve
        // 5000.
        result.bytes.reserve(original.size() + original.size() / 4);
        if (file.byteOrderMark)
            result.bytes.append(kUtf8Mark);
        // Original segments are already in the script's code page and are copied raw; the others
        // are UTF-8 and must go through the writer.
        for (const WriteSegment& segment : *segments) {
            if (segment.original) {
                result.bytes.append(segment.bytes.data(), static_cast<qsizetype>(segment.bytes.size()));
            } else if (!writer.appendUtf8(segment.bytes, result.bytes)) {
                // Checked above; should the writer still refuse, nothing is written.
                result.bytes.clear();
                result.error = QStringLiteral("a translation for line %1 cannot be written in %2")
                                   .arg(segment.line)
                                   .arg(file.codePage);
                return result;
            }
        }
    } else {
        // The decoded text keeps the file's line ends; its bytes are made anew, which is only
        // allowed where the page gives back the file's own bytes for the text as it is.
        const EncodeResult unchanged = encodeText(fromUtf8(sourceText), file.codePage, file.byteOrderMark);
        if (!unchanged.ok || unchanged.bytes != original) {
            result.error = QStringLiteral("the script's bytes do not come back the same from %1, so its translations "
                                          "cannot be put in without changing other bytes")
                               .arg(file.codePage);
            return result;
        }
        // Planned over the decoded text this time, so kept and replaced segments alike are UTF-8
        // and can be joined, then encoded in one go.
        segments = planInPlaceWrite(sourceText, file.viewText, plan.replacements);
        if (!segments) {
            result.error = QStringLiteral("the script's lines do not line up with its text");
            return result;
        }
        std::string text;
        text.reserve(sourceText.size());
        for (const WriteSegment& segment : *segments)
            text.append(segment.bytes);
        const EncodeResult encoded = encodeText(fromUtf8(text), file.codePage, file.byteOrderMark);
        if (!encoded.ok) {
            result.error = encoded.error;
            return result;
        }
        result.bytes = encoded.bytes;
    }
    result.ok = true;
    // Compared by content, so translations equal to the text they replace leave this false.
    result.changed = result.bytes != original;
    return result;
}

} // namespace vexlor
