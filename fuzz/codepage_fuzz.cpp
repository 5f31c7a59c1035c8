// The code-page writer over random text in every code page the window offers: the text is either
// refused with a message that names a character it holds, or written so that reading the bytes
// back gives exactly the text.
//
// And the other way: bytes that read as a script in a code page are saved as the same bytes,
// line ends and all, so that saving an unedited script changes nothing.
//
// Input: one byte choosing the code page, one byte of flags (bit 0: the script had a byte-order
// mark; bit 1: the rest is raw UTF-16, lone surrogates and all, rather than UTF-8; bit 2: the rest
// is a file's bytes to read and write back), then the text or the bytes.
// To look past a finding: VEXLOR_FUZZ_CODEPAGES, a comma-separated list, narrows the pages
// tried, and VEXLOR_FUZZ_NO_MARK=1 writes no byte-order mark in pages other than UTF-8.

#include "fuzzcheck.h"

#include "common/codepage.h"
#include "common/scriptfile.h"

#include "core/script/classifier.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace vexlor;

namespace {

QStringList& pages() {
    static QStringList list;
    return list;
}

bool& noMark() {
    static bool no = false;
    return no;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* chosen = std::getenv("VEXLOR_FUZZ_CODEPAGES"); chosen && *chosen) {
        pages() = QString::fromLatin1(chosen).split(QLatin1Char(','), Qt::SkipEmptyParts);
    } else {
        pages() = commonCodePages();
        pages().append(QStringLiteral("ISO-8859-1"));
    }
    if (const char* no = std::getenv("VEXLOR_FUZZ_NO_MARK"); no && std::strcmp(no, "1") == 0)
        noMark() = true;
    for (const QString& page : pages())
        FUZZ_CHECK(isKnownCodePage(page));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const QString page = pages().at(data[0] % pages().size());
    const bool byteOrderMark = (data[1] & 1) && !(noMark() && page != QLatin1String("UTF-8"));
    const bool utf16 = data[1] & 2;
    const bool fileBytes = data[1] & 4;
    data += 2;
    size -= 2;

    if (fileBytes) {
        const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        ScriptReadResult read = scriptFromBytes(bytes, page);
        if (!read.ok) {
            FUZZ_CHECK(read.text.empty() && read.error.contains(QStringLiteral("line ")));
            return 0;
        }
        // Saved without an edit, the way the window and the batch tool save: the bytes read,
        // a byte-order mark and every line's own end included.
        read.file.viewText = viewTextOf(read.text);
        const EncodeResult saved = encodeScript(read.file, read.file.viewText, read.file.viewText);
        const QByteArray& expected = bytes;
        if (!saved.ok || saved.bytes != expected) {
            qsizetype at = 0;
            while (at < expected.size() && at < saved.bytes.size() && expected.at(at) == saved.bytes.at(at))
                ++at;
            std::fprintf(stderr, "%s: read and written again, the bytes differ from offset %lld (%s)\n",
                         page.toLatin1().constData(), static_cast<long long>(at),
                         saved.ok ? "written" : qPrintable(saved.error));
        }
        FUZZ_CHECK(saved.ok && saved.bytes == expected);
        return 0;
    }

    QString text;
    if (utf16) {
        text.resize(static_cast<qsizetype>(size / 2));
        std::memcpy(text.data(), data, (size / 2) * 2);
    } else {
        text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    }

    const EncodeResult encoded = encodeText(text, page, byteOrderMark);
    if (!encoded.ok) {
        FUZZ_CHECK(encoded.bytes.isEmpty());
        // The refusal names the character, and the character is in the text (or is the mark).
        const qsizetype open = encoded.error.indexOf(QStringLiteral("the character \""));
        FUZZ_CHECK(open >= 0);
        const qsizetype from = open + 15;
        const qsizetype close = encoded.error.indexOf(QStringLiteral("\" (U+"), from);
        FUZZ_CHECK(close > from);
        const QString named = encoded.error.mid(from, close - from);
        FUZZ_CHECK(text.contains(named) || (byteOrderMark && named == QString(QChar(0xFEFF))));
        return 0;
    }

    // Written: the bytes read back as the text, the mark where it was.
    const DecodeResult decoded = decodeText(encoded.bytes, page);
    FUZZ_CHECK(decoded.ok);
    const QString mark(QChar(0xFEFF));
    const QString wanted = byteOrderMark ? mark + text : text;
    const QString got = decoded.byteOrderMark ? mark + decoded.text : decoded.text;
    if (got != wanted) {
        const qsizetype n = std::min(got.size(), wanted.size());
        qsizetype at = 0;
        while (at < n && got.at(at) == wanted.at(at))
            ++at;
        std::fprintf(stderr, "%s: written text reads back different at %lld: U+%04X became U+%04X\n",
                     page.toLatin1().constData(), static_cast<long long>(at),
                     at < wanted.size() ? wanted.at(at).unicode() : 0u, at < got.size() ? got.at(at).unicode() : 0u);
    }
    FUZZ_CHECK(got == wanted);
    FUZZ_CHECK(unwritableCharacter(text, page).isEmpty());
    return 0;
}
