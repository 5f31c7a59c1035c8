/*
 * Builds the whole text of a PO file in memory: a header entry, then one entry per message, with
 * translations where the caller has them. The short overload only fills in options and calls the
 * full one. There a PoFormatter made for the target charset appends the strings and holds the
 * error when one cannot be written. Output gathers in a local string and reaches the result only
 * after the last entry, so a failure returns an error and no partial bytes.
 */
#include "pofilewriter.h"

#include "common/poformat.h"
#include "version.h"

#include <QDateTime>
#include <QFileInfo>

#include <string>
#include <string_view>

namespace vexlor {

namespace {

// What the translator reads above a fuzzy entry: the translations that lost, and where.
std::string otherTranslations(const PairedTranslation& translation) {
    std::string comments;
    for (const auto& [text, lines] : translation.others) {
        comments += "also translated \"" + text + (lines.size() == 1 ? "\" on line " : "\" on lines ");
        for (std::size_t i = 0; i < lines.size(); ++i)
            comments += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
        comments += '\n';
    }
    return comments;
}

} // namespace

QByteArray poHeaderDate() {
    QDateTime when = QDateTime::currentDateTimeUtc();
    // SOURCE_DATE_EPOCH, the usual variable for reproducible builds, replaces the clock so that
    // equal input gives equal bytes. An unset or malformed value fails to parse and leaves the
    // current time. toLongLong would take a leading plus sign, so that is refused separately; 0 is
    // valid and gives 1970-01-01 00:00+0000.
    const QByteArray epoch = qgetenv("SOURCE_DATE_EPOCH");
    bool ok = false;
    const qlonglong seconds = epoch.toLongLong(&ok);
    if (ok && seconds >= 0 && !epoch.startsWith('+'))
        when = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm+0000")).toLatin1();
}

PoFileText poFileText(const std::vector<PoEntry>& entries, const QString& referencePath, const QString& language) {
    PoFileOptions options;
    options.reference = referencePath.toUtf8();
    // The project is named after the last part of the reference path; charset, date and
    // translations keep the defaults of PoFileOptions.
    options.project = QFileInfo(referencePath).fileName().toUtf8();
    options.language = language;
    return poFileText(entries, options);
}

PoFileText poFileText(const std::vector<PoEntry>& entries, const PoFileOptions& options) {
    PoFileText result;
    // Translations are paired with entries by index alone, so both lists must have the same
    // length, or the loop below would read past the end.
    if (options.translations && options.translations->size() != entries.size()) {
        result.error = QStringLiteral("The PO file could not be made: the translations do not match the messages");
        return result;
    }
    PoFormatter format(options.charset, options.codePage);
    // Names the script line of the text that could not be written, where there is one.
    const auto fail = [&](const PoEntry* entry = nullptr) {
        // The formatter is asked for its error at the time of the call, so this must directly
        // follow the append that failed. Only the first of the entry's lines is named; the header
        // has no entry and so gets no line.
        QString error = format.error();
        if (entry && !entry->lines.empty())
            error += QStringLiteral(" (line %1)").arg(entry->lines.front());
        result.error = options.charset == "UTF-8"
                         ? QStringLiteral("The PO file could not be made: %1").arg(error)
                         : QStringLiteral("The PO file could not be made in %1: %2")
                               .arg(QString::fromLatin1(options.charset), error);
        return result;
    };
    // The fields and their order as gettext writes a header; "Language" only where known, as
    // an empty one is gettext's own placeholder.
    const QByteArray date = options.date.isEmpty() ? poHeaderDate() : options.date;
    std::string header = "Project-Id-Version: " + options.project.toStdString() + "\n"
                       + "POT-Creation-Date: " + date.toStdString() + "\n" + "PO-Revision-Date: " + date.toStdString()
                       + "\n" + "Last-Translator: " + options.translator.toStdString() + "\n" + "Language-Team: \n";
    if (!options.language.isEmpty())
        header += "Language: " + options.language.toStdString() + '\n';
    header += "MIME-Version: 1.0\n"
              "Content-Type: text/plain; charset="
            + options.charset.toStdString()
            + "\n"
              "Content-Transfer-Encoding: 8bit\n"
              "X-Generator: Vexlor " VEXLOR_VERSION "\n";
    std::string out;
    // A rough guess at the final size, to save reallocations; a longer text still fits, as the
    // string grows.
    out.reserve(entries.size() * 160 + 512);
    // A PO header is the translation of the empty msgid, so it has to be written as an entry of
    // its own before the messages.
    if (!format.appendString(out, "msgid", {}) || !format.appendString(out, "msgstr", header))
        return fail();
    const std::string_view reference(options.reference.constData(), static_cast<std::size_t>(options.reference.size()));
    std::string comments;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PoEntry& entry = entries[i];
        // Null when the caller passed no translations; each msgstr is then written empty, as in a
        // template.
        const PairedTranslation* translation = options.translations ? &(*options.translations)[i] : nullptr;
        out += '\n';
        // Depends on the flag alone: the losing texts are listed even when the chosen text is
        // empty, while the "#, fuzzy" line further down also needs a text.
        if (translation && translation->fuzzy)
            PoFormatter::appendComments(out, "#", otherTranslations(*translation));
        // What the text is, first: a title renames, and a menu's options are cut at ':'.
        comments.clear();
        // The kinds are bits, so a text used both as a title and as a menu option gets both notes.
        if ((entry.kinds & kPoTitle) != 0)
            comments += "title\n";
        if ((entry.kinds & kPoMenuOption) != 0)
            comments += "menu: options are separated by ':'\n";
        for (const std::string& line : entry.scriptLines) {
            comments += line;
            comments += '\n';
        }
        PoFormatter::appendComments(out, "#.", comments);
        format.appendReferences(out, reference, entry.lines);
        // gettext takes no untranslated entry for fuzzy, and drops the flag there.
        if (translation && translation->fuzzy && !translation->text.empty())
            out += "#, fuzzy\n";
        if (!format.appendString(out, "msgctxt", entry.context) || !format.appendString(out, "msgid", entry.text)
            || !format.appendString(out, "msgstr",
                                    translation ? std::string_view(translation->text) : std::string_view()))
            return fail(&entry);
    }
    result.bytes = QByteArray::fromStdString(out);
    result.ok = true;
    return result;
}

} // namespace vexlor
