/*
 * Turns a script's raw bytes into UTF-8 text and back, keeping the bytes of untouched passages as
 * they were. Reading runs through scriptFromBytes into a ScriptFile, whose view text is then set
 * with setLoadedViewText. encodeScript compares the current view with that loaded one to decide
 * what to copy and what to encode, and rememberWritten makes the written bytes the new baseline.
 * The file's bytes may stand in `bytes` or only in `viewText`, so they are read through fileBytes.
 */
#include "scriptfile.h"

#include <algorithm>

namespace vexlor {

QString codePagePreview(const QByteArray& bytes, const QString& codePage) {
    constexpr int kLines = 3;
    constexpr qsizetype kLength = 120;
    QStringList shown;
    CodePageConverter converter(codePage);
    for (const QByteArray& line : bytes.split('\n')) {
        // An empty line passes this test too and is skipped. Without the cast, bytes from 0x80 up
        // would be negative where char is signed, and every line would pass for ASCII.
        if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            continue;
        // Offered pages read the whole file, so each line reads alone.
        shown << converter.decode(line).value_or(QString()).trimmed().left(kLength);
        // A line that does not decode adds an empty string and still counts towards the limit.
        if (shown.size() == kLines)
            break;
    }
    return shown.join(QStringLiteral(" / "));
}

ScriptReadResult scriptFromBytes(QByteArray bytes, const QString& codePage) {
    ScriptReadResult result;
    Utf8DecodeResult decoded = decodeToUtf8(bytes, codePage);
    if (!decoded.ok) {
        result.error = decoded.error;
        result.undecoded = std::move(bytes);
        result.readsAs = std::move(decoded.readsAs);
        return result;
    }
    result.ok = true;
    result.text = std::move(decoded.text);
    result.file.codePage = codePage;
    result.file.byteOrderMark = decoded.byteOrderMark;
    // The mark is kept as a flag and cut from the bytes, because fileBytesWithMark puts it back in
    // front; left in, it would be written twice. sizeof also counts the terminating null, hence
    // the minus one.
    if (decoded.byteOrderMark)
        bytes.remove(0, static_cast<qsizetype>(sizeof(kUtf8Mark) - 1));
    result.file.bytes = std::move(bytes);
    return result;
}

ScriptReadResult readScriptFile(const QString& path, const QString& codePage) {
    QByteArray bytes;
    QString error;
    if (!readFileBytes(path, bytes, error, QStringLiteral("the script"))) {
        ScriptReadResult failed;
        failed.error = error;
        return failed;
    }
    ScriptReadResult result = scriptFromBytes(std::move(bytes), codePage);
    // Only a script that decoded gets a path; scriptFromBytes knows of no file and leaves it
    // empty.
    if (result.ok)
        result.file.path = path;
    return result;
}

// The result points into `file`, so it holds only until the view text or the bytes are next
// changed.
std::string_view fileBytes(const ScriptFile& file) {
    if (file.viewTextIsBytes)
        return file.viewText;
    return {file.bytes.constData(), static_cast<std::size_t>(file.bytes.size())};
}

QByteArray bytesOnDisk(const ScriptFile& file) {
    // `onDisk` already has its mark, so only the fallback has to add one.
    return file.onDisk ? *file.onDisk : fileBytesWithMark(file);
}

std::string_view loadedViewText(const ScriptFile& file) {
    return file.viewText;
}

void setLoadedViewText(ScriptFile& file, std::string viewText) {
    // Compared before the view text is replaced, since fileBytes may itself be reading from the
    // old one. Bytes "a\r\n" equal their view and are let go; bytes "a\n" show as "a\r\n" and must
    // be kept.
    const bool same = std::string_view(viewText) == fileBytes(file);
    file.viewText = std::move(viewText);
    file.viewTextIsBytes = same;
    if (same)
        file.bytes = QByteArray();
}

QByteArray fileBytesWithMark(const ScriptFile& file) {
    const std::string_view bytes = fileBytes(file);
    QByteArray out;
    const std::size_t size = bytes.size() + sizeof(kUtf8Mark);
    out.reserve(static_cast<qsizetype>(size));
    if (file.byteOrderMark)
        out.append(kUtf8Mark);
    out.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return out;
}

EncodeResult encodeScript(const ScriptFile& file, std::string_view currentView, std::string_view newText,
                          const std::vector<LiteralReplacement>& replacements) {
    // Saved again without a change since the last save: the file's own bytes, as they are.
    if (file.writtenForViewText && replacements.empty() && currentView == loadedViewText(file)) {
        EncodeResult same;
        same.ok = true;
        same.bytes = fileBytesWithMark(file);
        return same;
    }
    // Stays empty when the code page cannot be written in pieces or when no plan can be made; both
    // cases go on to encode the text whole.
    std::optional<std::vector<WriteSegment>> plan;
    if (keepsUnchangedBytes(file.codePage))
        plan = planScriptWrite(fileBytes(file), loadedViewText(file), currentView, replacements);
    if (!plan) {
        // Made anew whole, which is only allowed where the page gives the file's own bytes back
        // for its own text: else bytes nobody edited would change with it (a redundant shift
        // sequence of ISO-2022, say).
        const QByteArray original = fileBytesWithMark(file);
        QByteArray originalText;
        // An empty file has no bytes that could change, so it skips the round trip and its line
        // breaks are matched against an empty text.
        if (!original.isEmpty()) {
            const DecodeResult read = decodeText(original, file.codePage);
            const EncodeResult again =
                read.ok ? encodeText(read.text, file.codePage, file.byteOrderMark) : EncodeResult{};
            // A failed decode leaves `again` without bytes, so it is refused here as well.
            if (!again.ok || again.bytes != original) {
                EncodeResult refused;
                refused.error = QStringLiteral("the script's bytes do not come back the same from %1, so it cannot be "
                                               "written without changing bytes nobody edited")
                                    .arg(file.codePage);
                return refused;
            }
            originalText = read.text.toUtf8();
        }
        // The new text with the file's own line breaks, which the view shows all as CR LF.
        const std::optional<std::string> text =
            withLineBreaksOf(std::string_view(originalText.constData(), static_cast<std::size_t>(originalText.size())),
                             newText);
        if (!text) {
            EncodeResult refused;
            refused.error = QStringLiteral("the script's lines do not line up with the text to write, so its line "
                                           "ends cannot be kept");
            return refused;
        }
        return encodeText(fromUtf8(*text), file.codePage, file.byteOrderMark);
    }

    EncodeResult result;
    CodePageWriter writer(file.codePage);
    // The UTF-8 size is only an estimate of the encoded size; the 3 leaves room for the mark.
    result.bytes.reserve(static_cast<qsizetype>(newText.size()) + 3);
    if (file.byteOrderMark)
        result.bytes.append(kUtf8Mark);
    // Original segments are copied byte for byte and only the others pass through the code page,
    // in plan order, behind the mark.
    for (const WriteSegment& segment : *plan) {
        if (segment.original) {
            result.bytes.append(segment.bytes.data(), static_cast<qsizetype>(segment.bytes.size()));
            continue;
        }
        if (!writer.appendUtf8(segment.bytes, result.bytes)) {
            const QString problem = writer.describeUnwritable(fromUtf8(segment.bytes));
            // Cleared so that a refusal does not hand back the part encoded so far.
            result.bytes.clear();
            result.error = QStringLiteral("%1 on line %2 cannot be written in %3")
                               .arg(problem.isEmpty() ? QStringLiteral("the text") : problem)
                               .arg(segment.line)
                               .arg(file.codePage);
            return result;
        }
    }
    result.ok = true;
    return result;
}

void rememberWritten(ScriptFile& file, const QString& path, const QByteArray& bytes, std::string viewText) {
    // Switched off first, so that setLoadedViewText compares the new text with the new bytes and
    // not with the old view text.
    file.viewTextIsBytes = false;
    file.bytes = bytes;
    if (file.byteOrderMark && file.bytes.startsWith(kUtf8Mark))
        file.bytes.remove(0, static_cast<qsizetype>(sizeof(kUtf8Mark) - 1));
    setLoadedViewText(file, std::move(viewText));
    // Lets encodeScript return these bytes as they are while the view stays unchanged and there
    // are no replacements.
    file.writtenForViewText = true;
    file.path = path;
    // The file now holds the bytes above, so bytesOnDisk must answer from them again.
    file.onDisk.reset();
}

} // namespace vexlor
