#include "scriptfile.h"

#include <QFileInfo>

#include <algorithm>

namespace vexlor {

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

} // namespace

QString codePagePreview(const QByteArray& bytes, const QString& codePage) {
    constexpr int kLines = 3;
    constexpr qsizetype kLength = 120;
    QStringList shown;
    CodePageConverter converter(codePage);
    for (const QByteArray& line : bytes.split('\n')) {
        if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            continue;
        // Offered pages read the whole file, so each line reads alone.
        shown << converter.decode(line).value_or(QString()).trimmed().left(kLength);
        if (shown.size() == kLines)
            break;
    }
    return shown.join(QStringLiteral(" / "));
}

ScriptReadResult scriptFromBytes(QByteArray bytes, const QString& codePage) {
    ScriptReadResult result;
    DecodeResult decoded = decodeText(bytes, codePage);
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
    if (result.ok) {
        const QFileInfo info(path);
        result.file.path = path;
        result.file.modified = info.lastModified();
        result.file.size = info.size();
    }
    return result;
}

EncodeResult encodeScript(const ScriptFile& file, std::string_view currentView, std::string_view newText,
                          const std::vector<LiteralReplacement>& replacements) {
    // Saved again without a change since the last save: the file's own bytes, as they are.
    if (file.crLfLines && replacements.empty() && currentView == std::string_view(file.viewText)) {
        EncodeResult same;
        same.ok = true;
        same.bytes = file.byteOrderMark ? QByteArray(kUtf8Mark) + file.bytes : file.bytes;
        return same;
    }
    std::optional<std::vector<WriteSegment>> plan;
    if (keepsUnchangedBytes(file.codePage))
        plan = planScriptWrite(std::string_view(file.bytes.constData(), static_cast<std::size_t>(file.bytes.size())),
                               file.viewText, currentView, replacements);
    if (!plan)
        return encodeText(fromUtf8(newText), file.codePage, file.byteOrderMark);

    EncodeResult result;
    CodePageWriter writer(file.codePage);
    result.bytes.reserve(static_cast<qsizetype>(newText.size()) + 3);
    if (file.byteOrderMark)
        result.bytes.append(kUtf8Mark);
    for (const WriteSegment& segment : *plan) {
        if (segment.original) {
            result.bytes.append(segment.bytes.data(), static_cast<qsizetype>(segment.bytes.size()));
            continue;
        }
        if (!writer.appendUtf8(segment.bytes, result.bytes)) {
            const QString problem = writer.describeUnwritable(fromUtf8(segment.bytes));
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
    file.bytes = bytes;
    if (file.byteOrderMark && file.bytes.startsWith(kUtf8Mark))
        file.bytes.remove(0, static_cast<qsizetype>(sizeof(kUtf8Mark) - 1));
    file.viewText = std::move(viewText);
    file.crLfLines = true;
    const QFileInfo info(path);
    file.path = path;
    file.modified = info.lastModified();
    file.size = info.size();
}

bool changedOnDisk(const ScriptFile& file, const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || file.size < 0 || path != file.path)
        return false;
    if (info.size() == file.size && info.lastModified() == file.modified)
        return false;
    QByteArray now;
    QString error;
    if (!readFileBytes(path, now, error))
        return false;
    const QByteArray expected = file.byteOrderMark ? QByteArray(kUtf8Mark) + file.bytes : file.bytes;
    return now != expected;
}

} // namespace vexlor
