/*
 * Puts the program's questions to the user as modal Qt dialogs and hands back the answers in the
 * program's own types. A plain message becomes a QMessageBox: the enums of the prompt are mapped
 * to Qt's on the way in, and the box's result is mapped back on the way out. The code page
 * question has no ready-made box, so a dialog with a list is built for it. Both calls block in
 * exec() until the user is done, and no state is kept from one call to the next.
 */
#include "prompter.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QVBoxLayout>

namespace vexlor {

namespace {

// None leaves the switch by break and shares the last return with any value outside the enum.
QMessageBox::Icon toIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Exclamation: return QMessageBox::Warning;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::Critical: return QMessageBox::Critical;
    case PromptIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toButton(PromptAnswer answer) {
    switch (answer) {
    case PromptAnswer::Ok: return QMessageBox::Ok;
    case PromptAnswer::Cancel: return QMessageBox::Cancel;
    case PromptAnswer::Yes: return QMessageBox::Yes;
    case PromptAnswer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

} // namespace

PromptAnswer MessageBoxPrompter::ask(QWidget* parent, const Prompt& prompt) {
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // The answer for a result that is none of the four buttons. Each case sets it to the choice
    // that commits the user least, so a YesNo box falls back to No, a button it really has.
    PromptAnswer closed = PromptAnswer::Ok;
    switch (prompt.buttons) {
    case PromptButtons::Ok:
        buttons = QMessageBox::Ok;
        closed = PromptAnswer::Ok;
        break;
    case PromptButtons::OkCancel:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        closed = PromptAnswer::Cancel;
        break;
    case PromptButtons::YesNo:
        buttons = QMessageBox::Yes | QMessageBox::No;
        closed = PromptAnswer::No;
        break;
    case PromptButtons::YesNoCancel:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        closed = PromptAnswer::Cancel;
        break;
    }
    // Texts carry CR LF line breaks; the box wants plain line feeds.
    QString text = prompt.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(toIcon(prompt.icon), QString::fromLatin1(kProductName), text, buttons, parent);
    box.setDefaultButton(toButton(prompt.defaultButton));
    const int result = box.exec();
    switch (result) {
    case QMessageBox::Ok: return PromptAnswer::Ok;
    case QMessageBox::Cancel: return PromptAnswer::Cancel;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    default: return closed;
    }
}

void MessageBoxPrompter::beep() {
    QApplication::beep();
}

std::optional<QString> MessageBoxPrompter::chooseCodePage(QWidget* parent, const CodePageQuestion& question) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromLatin1(kProductName));
    // The dialog lives on the stack and owns the layout and widgets made with new, so they go when
    // it does.
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(question.text, &dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* list = new QListWidget(&dialog);
    for (const CodePageChoice& choice : question.choices) {
        // The row shows the page with its preview indented below, so the bare page name is kept
        // apart under UserRole for the return value.
        auto* item = new QListWidgetItem(choice.page + QStringLiteral("\n    ") + choice.preview, list);
        item->setData(Qt::UserRole, choice.page);
    }
    // Ok pressed at once takes the first choice. With no choices there is no current item, and
    // even Ok gives nullopt.
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.resize(560, 360);
    if (dialog.exec() != QDialog::Accepted || list->currentItem() == nullptr)
        return std::nullopt;
    return list->currentItem()->data(Qt::UserRole).toString();
}

} // namespace vexlor
