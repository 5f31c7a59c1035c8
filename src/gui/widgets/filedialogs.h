#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace vexlor {

// What a command asks of the file dialog. The filter is written as pairs separated by "|"
// ("Npcs (*.txt)|*.txt|All files (*.*)|*.*"), the form the commands are defined in.
struct FileDialogRequest {
    QString title;
    QString filter;
    QString initialFolder;
    QString proposedName;
    bool confirmOverwrite = false;
};

// The file dialog `CMD`; nullopt when the user cancels. A seam so tests can answer it.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual std::optional<QString> openFile(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual std::optional<QString> saveFile(QWidget* parent, const FileDialogRequest& request) = 0;
};

class NativeFileDialogs final : public FileDialogs {
public:
    std::optional<QString> openFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> saveFile(QWidget* parent, const FileDialogRequest& request) override;
};

// "A (*.a)|*.a|B|*.b" as Qt writes it: "A (*.a);;B (*.b)".
QString toQtFilter(const QString& pipeFilter);

} // namespace vexlor
