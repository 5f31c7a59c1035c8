#include "exchangefiles.h"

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

DecodeResult readGlsFile(const QString& path, const QString& scriptCodePage) {
    DecodeResult result;
    QByteArray bytes;
    if (!readFileBytes(path, bytes, result.error)) {
        result.error.prepend(QStringLiteral("GLS "));
        return result;
    }
    result = decodeText(bytes, glsCodePage(bytes, scriptCodePage));
    if (result.text.startsWith(QChar(0xFEFF)))
        result.text.remove(0, 1);
    return result;
}

QString unwritableRecord(const MergeResult& merged, std::string_view glsText, const QString& codePage) {
    const std::vector<std::string_view> lines = splitRecordLines(glsText);
    for (const MergedRecord& record : merged.records) {
        const std::string_view text = recordText(lines[record.glsLine - 1]).value_or(std::string_view{});
        const QString problem = unwritableCharacter(fromUtf8(text), codePage);
        if (!problem.isEmpty())
            return QStringLiteral("line %1: %2").arg(record.glsLine).arg(problem);
    }
    return {};
}

} // namespace vexlor
