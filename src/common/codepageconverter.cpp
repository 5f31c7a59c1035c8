#include "codepageconverter.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace vexlor {

struct CodePageConverter::State {
    QByteArray name;
    // Made in place, never moved: an ICU converter reports its errors to the address it was made
    // at, so a moved one would report them nowhere. The State itself stays where it was made.
    std::optional<QStringEncoder> encoder;
    std::optional<QStringDecoder> decoder;

    // Resetting keeps an error reported; only a new converter forgets it.
    void reopen() {
        encoder.reset();
        decoder.reset();
        encoder.emplace(name.constData(), QStringConverter::Flag::Stateless);
        // Without ConvertInitialBom a decoder swallows a U+FEFF that opens the bytes.
        decoder.emplace(name.constData(),
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    }
};

CodePageConverter::CodePageConverter(const QString& codePage) : m_state(std::make_unique<State>()) {
    m_state->name = codePage.toLatin1();
    m_state->reopen();
}

CodePageConverter::~CodePageConverter() = default;
CodePageConverter::CodePageConverter(CodePageConverter&&) noexcept = default;
CodePageConverter& CodePageConverter::operator=(CodePageConverter&&) noexcept = default;

bool CodePageConverter::isValid() const {
    return !m_state->name.isEmpty() && m_state->encoder->isValid() && m_state->decoder->isValid();
}

std::optional<QString> CodePageConverter::decode(QByteArrayView bytes) {
    if (!isValid())
        return std::nullopt;
    QStringDecoder& decoder = *m_state->decoder;
    decoder.resetState();
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        m_state->reopen();
        return std::nullopt;
    }
    return text;
}

std::optional<QByteArray> CodePageConverter::encode(QStringView text) {
    if (!isValid())
        return std::nullopt;
    QStringEncoder& encoder = *m_state->encoder;
    encoder.resetState();
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) {
        m_state->reopen();
        return std::nullopt;
    }
    return bytes;
}

bool CodePageConverter::isUtf8() const {
    return QStringConverter::encodingForName(m_state->name.constData()) == QStringConverter::Utf8;
}

bool CodePageConverter::isStateful() const {
    // By the name given or the one ICU knows the page by.
    static const char* const kStateful[] = {"ISO-2022", "ISO2022", "ISO_2022", "CSISO2022", "HZ",
                                            "UTF-7",    "UTF7",    "IMAP",     "SCSU",      "BOCU"};
    const QByteArray given = m_state->name.toUpper();
    const QByteArray canonical = QByteArray(m_state->encoder->name() ? m_state->encoder->name() : "").toUpper();
    for (const char* prefix : kStateful) {
        if (given.startsWith(prefix) || canonical.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace vexlor
