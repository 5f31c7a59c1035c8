/*
 * Turns a script, read from disk or taken from bytes in memory, into the input of a merge. The two
 * entry points differ in how they get the script and in the name they pass for errors; inputOf
 * does the rest. It stores the file, classifies its view text, then derives menu options, lines
 * and literals from both. The first failure returns an error and leaves the input null.
 */
#include "mergeinput.h"

#include "core/script/literalroles.h"

#include <QDir>

namespace vexlor {

namespace {

MergeInputResult inputOf(ScriptReadResult read, const CommandLists& lists, const QString& name) {
    MergeInputResult result;
    if (!read.ok) {
        result.error = name.isEmpty() ? read.error : QStringLiteral("%1: %2").arg(name, read.error);
        return result;
    }
    auto input = std::make_unique<MergeInput>();
    input->file = std::move(read.file);
    setLoadedViewText(input->file, viewTextOf(std::move(read.text)));
    // Taken only once the text has its final place in the heap object, since the lines point into
    // it; handing on the unique_ptr later does not move that object.
    const std::string_view view = loadedViewText(input->file);
    try {
        input->classified = classifyViewText(view, lists, SpanChoice::Alone);
    } catch (const std::length_error&) {
        result.error = QStringLiteral("%1: the script is too large to merge (over 4 GiB)").arg(name);
        return result;
    }
    input->menuOptions = menuOptionStarts(view, lists);
    std::optional<MergeLines> lines = mergeLinesOf(fileBytes(input->file), view, input->classified, input->menuOptions);
    if (!lines) {
        // Only a code page whose characters hold a quote or line-break byte could do this.
        result.error = QStringLiteral("%1: its lines do not read one by one in %2").arg(name, input->file.codePage);
        return result;
    }
    input->lines = std::move(lines->lines);
    input->literals = std::move(lines->literals);
    result.input = std::move(input);
    return result;
}

} // namespace

MergeInputResult readMergeInput(const QString& path, const QString& codePage, const CommandLists& lists) {
    return inputOf(readScriptFile(path, codePage), lists, QDir::toNativeSeparators(path));
}

MergeInputResult mergeInputFromBytes(QByteArray bytes, const QString& codePage, const CommandLists& lists) {
    return inputOf(scriptFromBytes(std::move(bytes), codePage), lists, QString());
}

} // namespace vexlor
