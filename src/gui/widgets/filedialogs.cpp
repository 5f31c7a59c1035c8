/*
 * Runs Qt's static open and save dialogs for a FileDialogRequest: the filter and start path are
 * converted on the way in, and the answer becomes a native path or nullopt on the way out.
 */
#include "filedialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace vexlor {

// "Text|*.txt;*.log|All (*.*)|*.*" becomes "Text (*.txt *.log);;All (*.*)".
QString toQtFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Label and patterns come in pairs; a last label without patterns is dropped, so an empty
    // filter gives an empty result.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& label = parts.at(i);
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses; add them when the label lacks them.
        filters << (label.contains(QLatin1Char('(')) ? label : QStringLiteral("%1 (%2)").arg(label, patterns));
    }
    return filters.join(QStringLiteral(";;"));
}

namespace {

QString startPath(const FileDialogRequest& request) {
    if (request.proposedName.isEmpty())
        return request.initialFolder;
    const QFileInfo proposed(request.proposedName);
    // An absolute name already carries its folder, so the initial folder counts only for a
    // relative one.
    if (proposed.isAbsolute() || request.initialFolder.isEmpty())
        return request.proposedName;
    return QDir(request.initialFolder).filePath(request.proposedName);
}

std::optional<QString> chosen(const QString& path) {
    // Qt returns an empty path when the user cancels.
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(path);
}

} // namespace

std::optional<QString> NativeFileDialogs::openFile(QWidget* parent, const FileDialogRequest& request) {
    return chosen(QFileDialog::getOpenFileName(parent, request.title, startPath(request), toQtFilter(request.filter)));
}

std::optional<QString> NativeFileDialogs::saveFile(QWidget* parent, const FileDialogRequest& request) {
    const QFileDialog::Options options =
        request.confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
    return chosen(QFileDialog::getSaveFileName(parent, request.title, startPath(request), toQtFilter(request.filter),
                                               nullptr, options));
}

} // namespace vexlor
