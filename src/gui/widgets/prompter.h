#pragma once

#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace vexlor {

enum class PromptIcon { None, Information, Exclamation, Question, Critical };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// One message box as the program asks for it; the title is always the product name.
struct Prompt {
    QString text;
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
    // The button Enter chooses; Ok/Yes when not given.
    PromptAnswer defaultButton = PromptAnswer::Ok;
};

// A code page a script reads cleanly in, with its first lines that are not plain ASCII as they
// read in that page: the user picks by reading.
struct CodePageChoice {
    QString page;
    QString preview;
};

// What the code-page question shows: the text above the list, and the pages to choose from.
struct CodePageQuestion {
    QString text;
    std::vector<CodePageChoice> choices;
};

// Every message box and the system beep go through here, so that a test can answer them.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual PromptAnswer ask(QWidget* parent, const Prompt& prompt) = 0;
    virtual void beep() = 0;
    // The page chosen, or none when the user cancels.
    virtual std::optional<QString> chooseCodePage(QWidget* parent, const CodePageQuestion& question) = 0;
};

class MessageBoxPrompter final : public Prompter {
public:
    PromptAnswer ask(QWidget* parent, const Prompt& prompt) override;
    void beep() override;
    std::optional<QString> chooseCodePage(QWidget* parent, const CodePageQuestion& question) override;
};

inline constexpr const char* kProductName = "Vexlor";

} // namespace vexlor
