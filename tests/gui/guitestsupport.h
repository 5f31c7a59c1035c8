#pragma once

#include "gui/app/principal.h"
#include "gui/editing/fragmenteditor.h"
#include "gui/editing/fragmentnavigator.h"
#include "gui/editing/fragmentsearch.h"
#include "gui/editing/keyboardmap.h"
#include "gui/exchange/glscommands.h"
#include "gui/session/scriptsession.h"
#include "gui/shell/shellintegration.h"
#include "gui/view/scriptview.h"
#include "gui/widgets/filedialogs.h"
#include "gui/widgets/prompter.h"
#include "gui/widgets/twips.h"

#include "core/settings/regfilestore.h"

#include "rows.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace vexlor::testing_support {

// The caption as the title bar shows it: the "[*]" placeholder becomes "*" while there are
// unsaved changes, and nothing otherwise.
inline QString shownTitle(const QWidget& window) {
    return QString(window.windowTitle())
        .replace(QStringLiteral("[*]"), window.isWindowModified() ? QStringLiteral("*") : QString());
}

// Answers message boxes from a queue (OK/Yes when empty) and remembers every one.
class TestPrompter final : public Prompter {
public:
    std::vector<Prompt> prompts;
    // For each prompt, whether the window it stood over was on the screen.
    std::vector<bool> overAShownWindow;
    std::deque<PromptAnswer> answers;
    int beeps = 0;
    // Runs while a prompt stands, as the user or another program might act then.
    std::function<void(const Prompt&)> whileAsked;

    PromptAnswer ask(QWidget* parent, const Prompt& prompt) override {
        prompts.push_back(prompt);
        if (whileAsked)
            whileAsked(prompt);
        overAShownWindow.push_back(parent != nullptr && parent->window()->isVisible());
        if (!answers.empty()) {
            const PromptAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        return prompt.buttons == PromptButtons::YesNo || prompt.buttons == PromptButtons::YesNoCancel
                 ? PromptAnswer::Yes
                 : PromptAnswer::Ok;
    }
    void beep() override { ++beeps; }

    // Code-page questions asked, and the answers to give (none: Cancel).
    std::vector<CodePageQuestion> codePageQuestions;
    std::deque<std::optional<QString>> codePageAnswers;
    std::optional<QString> chooseCodePage(QWidget*, const CodePageQuestion& question) override {
        codePageQuestions.push_back(question);
        if (codePageAnswers.empty())
            return std::nullopt;
        const std::optional<QString> answer = codePageAnswers.front();
        codePageAnswers.pop_front();
        return answer;
    }

    QStringList texts() const {
        QStringList list;
        for (const Prompt& p : prompts)
            list << p.text;
        return list;
    }
};

class TestFileDialogs final : public FileDialogs {
public:
    std::vector<FileDialogRequest> requests;
    std::deque<std::optional<QString>> answers;

    std::optional<QString> openFile(QWidget*, const FileDialogRequest& request) override { return answer(request); }
    std::optional<QString> saveFile(QWidget*, const FileDialogRequest& request) override { return answer(request); }

private:
    std::optional<QString> answer(const FileDialogRequest& request) {
        requests.push_back(request);
        std::optional<QString> a;
        if (!answers.empty()) {
            a.swap(answers.front());
            answers.pop_front();
        }
        return a;
    }
};

class TestShell final : public ShellIntegration {
public:
    bool installed = false;
    int installs = 0;
    int removals = 0;
    bool isInstalled() const override { return installed; }
    void install() override {
        installed = true;
        ++installs;
    }
    void remove() override {
        installed = false;
        ++removals;
    }
};

// An edit written and taken back with Enter, as a translator might: the script has unsaved
// changes and reads as before.
inline void editAndUndo(Principal& w) {
    const QString text = w.m_lineEdit->text();
    w.m_lineEdit->setText(text + QStringLiteral("!"));
    QTest::keyClick(w.m_lineEdit, Qt::Key_Return);
    w.m_lineEdit->setText(text);
    QTest::keyClick(w.m_lineEdit, Qt::Key_Return);
}

// A window over a store, prompter and dialogs of its own, in a temporary folder.
class WindowFixture {
public:
    QTemporaryDir dir;
    std::unique_ptr<RegFileStore> store;
    TestPrompter prompter;
    TestFileDialogs dialogs;
    TestShell shell;
    std::unique_ptr<Principal> window;

    WindowFixture()
        : store(std::make_unique<RegFileStore>(dir.filePath(QStringLiteral("registry.reg")).toStdString())) {}

    QString path(const QString& name) const { return dir.filePath(name); }
    // The file's path as the window shows it: written as the system writes paths.
    QString shown(const QString& name) const { return QDir::toNativeSeparators(path(name)); }

    QString write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path(name);
    }

    QByteArray read(const QString& name) const {
        QFile file(path(name));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // The user's own settings, as the program reads and writes them.
    void setSetting(std::string_view key, std::string_view name, std::string_view value) {
        writeUserSetting(*store, key, name, value);
    }
    std::string setting(std::string_view name) const { return readUserSetting(*store, kProgramKey, name, "<absent>"); }

    // A fresh window, as at a new start of the program.
    Principal& start(const QString& commandLine = {}) {
        window.reset();
        prompter.prompts.clear();
        prompter.overAShownWindow.clear();
        window = std::make_unique<Principal>(PrincipalServices{store.get(), &prompter, &dialogs, &shell});
        window->startUp(commandLine);
        window->show();
        return *window;
    }

    Principal& open(const QString& name, const QByteArray& bytes) { return start(write(name, bytes)); }

    // File ▸ Open with the dialog answering `name`.
    void openThroughTheMenu(const QString& name) {
        dialogs.answers.push_back(path(name));
        child<QAction>("mnu_Abrir")->trigger();
    }

    template <typename T>
    T* child(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
};

} // namespace vexlor::testing_support
