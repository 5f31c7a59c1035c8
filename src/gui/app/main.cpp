#include "app/filedialogs.h"
#include "app/principal.h"
#include "app/prompter.h"
#include "fileio.h"
#include "settingslocation.h"
#include "shell/shellintegration.h"

#include "settings/settingsstore.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    vexlor::ignoreFileSizeSignal();
    vexlor::applyApplicationNames();
    // Lets the desktop match the window to its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tarnwick.Vexlor"));

    const auto store = vexlor::openSystemStore();
    vexlor::MessageBoxPrompter prompter;
    vexlor::NativeFileDialogs dialogs;
    const auto shell = vexlor::makeShellIntegration(*store, QCoreApplication::applicationFilePath());

    vexlor::Principal window({store.get(), &prompter, &dialogs, shell.get()});
    window.startUp(vexlor::Principal::commandLinePath(QCoreApplication::arguments().mid(1)));
    window.show();
    return QApplication::exec();
}
