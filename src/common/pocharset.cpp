/*
 * Translates charset names between code pages and PO headers, in both directions. For writing,
 * poCharsetOf puts a code page through a chain of refusals and looks up the name to declare, first
 * by the page's own name, then by its converter's. For reading, codePageOfPoCharset maps a
 * declared charset back to a code page. Both compare names in a folded form, so case and
 * separators do not matter. The directions are not mirror images: some names are accepted on
 * reading that writing refuses.
 */
#include "pocharset.h"

#include "common/codepage.h"

#include <QStringEncoder>

#include <array>
#include <utility>

namespace vexlor {

namespace {

// Upper case, without "-", "_" and blanks: "Shift_JIS", "shift-jis" and "SHIFTJIS" are one name.
QByteArray folded(QByteArray name) {
    name = name.toUpper();
    name.removeIf([](char c) { return c == '-' || c == '_' || c == ' '; });
    return name;
}

// The charsets gettext's tools take as portable, by the names code pages go by.
QByteArray gettextName(const QByteArray& name) {
    // The aliases must be in folded form, upper case without separators, or the comparison below
    // can never match them; the second column is written out as it stands.
    static const std::array<std::pair<const char*, const char*>, 46> kNames{{
        {"UTF8", "UTF-8"},
        {"ASCII", "ASCII"},
        {"USASCII", "ASCII"},
        {"LATIN1", "ISO-8859-1"},
        {"CP874", "CP874"},
        {"WINDOWS874", "CP874"},
        {"TIS620", "TIS-620"},
        {"KOI8R", "KOI8-R"},
        {"KOI8U", "KOI8-U"},
        {"CP850", "CP850"},
        {"IBM850", "CP850"},
        {"CP866", "CP866"},
        {"IBM866", "CP866"},
        {"SHIFTJIS", "SHIFT_JIS"},
        {"SJIS", "SHIFT_JIS"},
        {"CP932", "CP932"},
        {"WINDOWS31J", "CP932"},
        {"MS932", "CP932"},
        {"GBK", "GBK"},
        {"CP936", "GBK"},
        {"WINDOWS936", "GBK"},
        {"GB2312", "GB2312"},
        {"EUCCN", "GB2312"},
        {"GB18030", "GB18030"},
        {"BIG5", "BIG5"},
        {"BIG5HKSCS", "BIG5-HKSCS"},
        {"CP950", "CP950"},
        {"WINDOWS950", "CP950"},
        {"CP949", "CP949"},
        {"WINDOWS949", "CP949"},
        {"UHC", "CP949"},
        {"EUCKR", "EUC-KR"},
        {"EUCJP", "EUC-JP"},
        {"EUCTW", "EUC-TW"},
        {"JOHAB", "JOHAB"},
        {"ISO88591", "ISO-8859-1"},
        {"ISO88592", "ISO-8859-2"},
        {"ISO88593", "ISO-8859-3"},
        {"ISO88594", "ISO-8859-4"},
        {"ISO88595", "ISO-8859-5"},
        {"ISO88596", "ISO-8859-6"},
        {"ISO88597", "ISO-8859-7"},
        {"ISO88598", "ISO-8859-8"},
        {"ISO88599", "ISO-8859-9"},
        {"ISO885913", "ISO-8859-13"},
        {"ISO885915", "ISO-8859-15"},
    }};
    const QByteArray key = folded(name);
    for (const auto& [alias, gettext] : kNames)
        if (key == alias)
            return gettext;
    // windows-1250 … windows-1257, CP1250 … CP1257; gettext's tools refuse CP1258 outright.
    for (const char* prefix : {"WINDOWS", "CP", "MSCP"}) {
        // The length test leaves exactly four characters after the prefix, which keeps number[3]
        // in range. "windows-1252" folds to "WINDOWS1252", 11 characters for a prefix of 7, so the
        // number is "1252" and the result "CP1252"; "1258" fails on its last digit.
        if (key.size() == qsizetype(qstrlen(prefix)) + 4 && key.startsWith(prefix)) {
            const QByteArray number = key.mid(qsizetype(qstrlen(prefix)));
            if (number.startsWith("125") && number[3] >= '0' && number[3] <= '7')
                return "CP" + number;
        }
    }
    // Empty means that no name was found; poCharsetOf tests for it, first to try the converter's
    // name, then to refuse.
    return {};
}

} // namespace

PoCharset poCharsetOf(const QString& codePage) {
    PoCharset result;
    if (!isKnownCodePage(codePage)) {
        result.error = QStringLiteral("unknown code page \"%1\"").arg(codePage);
        return result;
    }
    // Comes before the name lookup, because a page can have a name in the table and still be unfit
    // for the bytes of a PO file.
    if (!keepsUnchangedBytes(codePage)) {
        result.error = QStringLiteral("a PO file cannot be written in %1: its bytes could be taken for the quotes "
                                      "and line breaks of the PO file; use the default, UTF-8")
                           .arg(codePage);
        return result;
    }
    result.name = gettextName(codePage.toLatin1());
    if (result.name.isEmpty()) {
        // The converter's own name for it may be one gettext knows.
        const QStringEncoder encoder(codePage.toLatin1().constData());
        if (encoder.name())
            result.name = gettextName(encoder.name());
    }
    if (result.name.isEmpty()) {
        result.error = QStringLiteral("gettext has no name for the code page %1, so a PO file cannot declare it; "
                                      "use the default, UTF-8")
                           .arg(codePage);
        return result;
    }
    // Their converters in the C library put characters together (a Hebrew letter and its points),
    // and gettext's tools stop on the first Hebrew or Vietnamese letter of such a file.
    if (result.name == "CP1255") {
        result.error =
            QStringLiteral("gettext's tools cannot read a PO file in %1; use the default, UTF-8").arg(codePage);
        // The lookup has already filled the name in; clearing it makes this refusal look like the
        // others, with an error and no name.
        result.name.clear();
        return result;
    }
    result.ok = true;
    return result;
}

// "CP932" and "Windows_932" both give "windows-932". 1258 is in the list although poCharsetOf
// finds no name for it, so a file that declares it can still be mapped. Other names come back as
// they were given, not folded.
QString codePageOfPoCharset(const QString& charset) {
    const QByteArray key = folded(charset.toLatin1());
    for (const char* number :
         {"874", "932", "949", "950", "1250", "1251", "1252", "1253", "1254", "1255", "1256", "1257", "1258"})
        if (key == QByteArray("CP") + number || key == QByteArray("WINDOWS") + number)
            return QStringLiteral("windows-") + QString::fromLatin1(number);
    return charset;
}

} // namespace vexlor
