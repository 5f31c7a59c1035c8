#pragma once

#include "gui/app/principal.h"
#include "gui/editing/fragmenteditor.h"
#include "gui/editing/fragmentnavigator.h"
#include "gui/editing/fragmentsearch.h"
#include "gui/editing/keyboardmap.h"
#include "gui/exchange/glscommands.h"
#include "gui/session/scriptsession.h"
#include "gui/widgets/filedialogs.h"
#include "gui/widgets/prompter.h"
#include "gui/widgets/twips.h"

#include <QApplication>

#include <memory>
#include <optional>

namespace vexlor::bench {

// Answers every message box as a user who only reads it would.
class SilentPrompter final : public Prompter {
public:
    int beeps = 0;
    PromptAnswer ask(QWidget*, const Prompt& prompt) override {
        return prompt.buttons == PromptButtons::YesNo || prompt.buttons == PromptButtons::YesNoCancel
                 ? PromptAnswer::Yes
                 : PromptAnswer::Ok;
    }
    void beep() override { ++beeps; }
    std::optional<QString> chooseCodePage(QWidget*, const CodePageQuestion&) override { return std::nullopt; }
};

class NoFileDialogs final : public FileDialogs {
public:
    std::optional<QString> openFile(QWidget*, const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(QWidget*, const FileDialogRequest&) override { return std::nullopt; }
};

// Benchmarks drive real widgets without a display.
inline void useOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A shown main window over the given store, with nothing on the command line.
inline std::unique_ptr<Principal> makeWindow(SettingsStore& store, SilentPrompter& prompter, NoFileDialogs& dialogs) {
    auto window = std::make_unique<Principal>(PrincipalServices{&store, &prompter, &dialogs, nullptr});
    window->startUp(QString());
    window->show();
    QApplication::processEvents();
    return window;
}

} // namespace vexlor::bench
