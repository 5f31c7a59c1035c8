/*
 * Starts the program: it parses the command line, opens the settings store, builds the helpers
 * that the main window borrows, and runs the event loop. Parsing ends the process itself for
 * --help or --version, so neither gets as far as the store or a window. The store, prompter,
 * dialogs and shell integration are locals made before the window, so they are destroyed after it
 * and stay valid for as long as it uses them.
 */
#include "common/fileio.h"
#include "common/settingslocation.h"
#include "gui/app/principal.h"
#include "gui/shell/shellintegration.h"
#include "gui/widgets/filedialogs.h"
#include "gui/widgets/prompter.h"

#include "core/settings/settingsstore.h"

#include "version.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VEXLOR_VERSION));
    // --help and --version answer and end; every other word is part of the script's path.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Translates the texts of an NPC script in place."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("SCRIPT"),
                                 QStringLiteral("The script to open (words with blanks between them are one path); "
                                                "without one, the script opened last."),
                                 QStringLiteral("[SCRIPT]"));
    parser.process(app);
    const QStringList scriptWords = parser.positionalArguments();
    vexlor::ignoreFileSizeSignal();
    vexlor::applyApplicationNames();
    // Lets the desktop match the window to its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tarnwick.Vexlor"));

    const auto store = vexlor::openSystemStore();
    vexlor::MessageBoxPrompter prompter;
    vexlor::NativeFileDialogs dialogs;
    const auto shell = vexlor::makeShellIntegration(*store, QCoreApplication::applicationFilePath());

    vexlor::Principal window({store.get(), &prompter, &dialogs, shell.get()});
    window.startUp(vexlor::Principal::commandLinePath(scriptWords));
    // Normally startUp has shown the window already; this call matters when start-up broke off
    // before its own show().
    window.show();
    return QApplication::exec();
}
