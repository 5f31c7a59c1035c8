/*
 * Prints the classification of scripts as JSON lines: one object per piece with its line number
 * and class, then one closing object per script. runClassify settles options and settings, decodes
 * each file and hands the text to classifyText, which classifies it as a whole before walking it
 * line by line. One JsonLineWriter serves all scripts, so it is flushed before an error is
 * reported; otherwise buffered lines of earlier scripts would come out after the message. A script
 * that fails sets the exit status, and the loop goes on with the next one.
 */
#include "classifycommand.h"

#include "batch/batchcommon.h"
#include "batch/jsonwriter.h"

#include "core/script/classifier.h"
#include "core/script/literalroles.h"
#include "core/script/pieces.h"

#include <QCommandLineParser>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace vexlor {

namespace {

void classifyText(std::string text, const QString& fileName, const CommandLists& lists, JsonLineWriter& out) {
    const std::string view = viewTextOf(std::move(text));
    const ClassifiedText classified = classifyViewText(view, lists);
    PieceReader reader(view, classified);
    const std::vector<LiteralRole> roles = literalRoles(view, classified.fragments, lists);
    // The literal after every opening quote is the next span.
    std::size_t span = 0;
    // Lives outside the line loop, so the quote state carries over from one line to the next.
    bool open = false;
    std::vector<Piece> pieces;
    for (long long lineNumber = 1; reader.nextLine(pieces); ++lineNumber) {
        for (const Piece& piece : pieces) {
            bool menuOption = false;
            if (piece.fragmentClass == FragmentClass::QuoteMark) {
                open = !open;
            } else if (open) {
                // Takes one role per piece between quotes. With "A" and "B" on a line, A reads
                // roles[0] and B reads roles[1]; a step too many or too few would shift the role
                // of every later literal.
                menuOption = roles[span++] == LiteralRole::MenuOption;
            }
            out.raw("{\"line\":");
            out.number(lineNumber);
            out.raw(",\"class\":");
            out.string(fragmentClassName(piece.fragmentClass));
            out.raw(",\"text\":");
            if (piece.lineBreak) {
                std::string withBreak{piece.text};
                withBreak.append(kLineBreak);
                out.string(withBreak);
            } else {
                out.string(piece.text);
            }
            // Only where it holds: most literals are no menu option, and the lines stay as they were.
            if (menuOption)
                out.raw(",\"menuOption\":true");
            out.raw("}");
            out.endLine();
        }
        // Emptied so that no piece of this line is left when nextLine gets the same vector again.
        pieces.clear();
    }
    const PassResults& results = classified.results;
    out.raw("{\"file\":");
    out.string(fileName.toStdString());
    out.raw(",\"invalidLines\":");
    out.number(results.invalidLines);
    out.raw(",\"hasText\":");
    out.boolean(results.hasText);
    out.raw(",\"hasCode\":");
    out.boolean(results.hasCode);
    out.raw("}");
    out.endLine();
}

} // namespace

int runClassify(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints the class of every piece of every line of each script, "
                                                    "one JSON object per line."));
    parser.addHelpOption();
    const QCommandLineOption encoding = encodingOption();
    parser.addOption(encoding);
    parser.addPositionalArgument(QStringLiteral("classify"), QStringLiteral("The command."));
    parser.addPositionalArgument(QStringLiteral("SCRIPT"), QStringLiteral("Script files to classify."),
                                 QStringLiteral("SCRIPT..."));
    QStringList scripts;
    // A value is the exit status to stop with; without one, the scripts are ready to work on.
    if (const auto status = parseScripts(parser, arguments, scripts))
        return *status;

    const BatchSettings settings = loadBatchSettings(parser, encoding);
    if (const auto status = settingsFailure(settings))
        return *status;

    JsonLineWriter out(stdout);
    int status = kExitOk;
    for (const QString& script : scripts) {
        const Utf8DecodeResult read = readTextFile(script, settings.codePage);
        if (!read.ok) {
            out.flush();
            reportFileError(script, read.error);
            status = kExitFailure;
            continue;
        }
        // A std::length_error costs only this script; any other exception leaves the command.
        try {
            classifyText(std::move(read.text), script, settings.lists, out);
        } catch (const std::length_error& e) {
            out.flush();
            reportFileError(script, QString::fromLocal8Bit(e.what()));
            status = kExitFailure;
        }
    }
    return status;
}

} // namespace vexlor
