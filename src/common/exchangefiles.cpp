/*
 * Works out where a file beside the script goes, reads a GLS file into UTF-8, and finds the first
 * merged record a code page cannot hold. Reading goes from raw bytes to a choice of encoding by
 * their opening mark, then through decodeToUtf8, with a check for a cut-off end. Failures come
 * back as text in the result, with ok left false.
 */
#include "exchangefiles.h"

#include <QFileInfo>

namespace vexlor {

namespace {

QString glsCodePage(const QByteArray& bytes, const QString& scriptCodePage) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("UTF-8");
    if (bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("UTF-16LE");
    if (bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16BE");
    return scriptCodePage;
}

} // namespace

QString besideScript(const QString& script, const QString& extension) {
    const QString name = QFileInfo(script).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place starts no extension: "game.en.txt" gives "game.en", but ".txt" stays
    // whole.
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString folder = script.left(script.size() - name.size());
    return folder + base + extension;
}

Utf8DecodeResult readGlsFile(const QString& path, const QString& scriptCodePage) {
    Utf8DecodeResult result;
    QByteArray bytes;
    if (!readFileBytes(path, bytes, result.error, QStringLiteral("the GLS file")))
        return result;
    const QString codePage = glsCodePage(bytes, scriptCodePage);
    result = decodeToUtf8(bytes, codePage);
    // UTF-16 units take two bytes, so an odd count means the last one is incomplete.
    if (result.ok && codePage.startsWith(QLatin1String("UTF-16")) && bytes.size() % 2 != 0) {
        // The decoder keeps a lone last byte to itself; a file cut short must not merge as if whole.
        const std::string_view text(result.text);
        std::size_t breaks = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
                ++breaks;
        }
        // Drops the decoded text, so that no caller can use the part that did read.
        result = Utf8DecodeResult{};
        result.error = QStringLiteral("GLS line %1 ends in half a character: the file is cut short").arg(breaks + 1);
        return result;
    }
    // The array's size counts its closing NUL, hence 3 bytes erased, not 4.
    if (std::string_view(result.text).starts_with(kUtf8Mark))
        result.text.erase(0, sizeof(kUtf8Mark) - 1);
    return result;
}

QString unwritableRecord(const MergeResult& merged, const QString& codePage) {
    // One writer for all records: a million records must not mean a million encoders.
    CodePageWriter writer(codePage);
    QByteArray scratch;
    for (const MergedRecord& record : merged.records) {
        const QString text = fromUtf8(record.text);
        // append adds to what is there; clearing keeps the buffer to one record.
        scratch.clear();
        if (writer.append(text, scratch))
            continue;
        const QString problem = writer.describeUnwritable(text);
        // Both strings go into one arg call, so a "%3" inside the first is not replaced by the
        // second.
        return QStringLiteral("line %1: %2 cannot be written in %3")
            .arg(record.glsLine)
            .arg(problem.isEmpty() ? QStringLiteral("the record") : problem, codePage);
    }
    return {};
}

} // namespace vexlor
