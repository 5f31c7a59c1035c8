#pragma once

#include "widgets/filedialogs.h"
#include "app/principal.h"
#include "session/scriptsession.h"
#include "widgets/twips.h"
#include "editing/fragmenteditor.h"
#include "editing/fragmentnavigator.h"
#include "editing/fragmentsearch.h"
#include "editing/keyboardmap.h"
#include "exchange/glscommands.h"
#include "widgets/prompter.h"

#include <QApplication>

#include <memory>
#include <optional>

namespace vexlor::bench {

// Answers every message box as a user who only reads it would.
class SilentPrompter final : public Prompter {
public:
    int beeps = 0;
    PromptAnswer ask(QWidget*, const Prompt& prompt) override {
        return prompt.buttons == PromptButtons::YesNo || prompt.buttons == PromptButtons::YesNoCancel ? PromptAnswer::Yes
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
