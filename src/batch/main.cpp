/*
 * Starts the command-line tool: it prepares the output streams, reads the global options and
 * passes the rest to the function of the chosen command. The first parser stops at the command
 * name, so options after it reach the command's own parser untouched. Each command gets a list
 * shaped like a normal argument list, with the program name first, and its return value becomes
 * the exit status. Wrong usage ends in usageError or, without any command, in the help on stderr.
 */
#include "batch/batchcommon.h"
#include "batch/checkcommand.h"
#include "batch/classifycommand.h"
#include "batch/exportcommand.h"
#include "batch/importcommand.h"
#include "batch/mergecommand.h"
#include "batch/poexportcommand.h"
#include "batch/poimportcommand.h"
#include "common/fileio.h"
#include "common/settingslocation.h"
#include "version.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// Messages are UTF-8 (a file name may hold any character); a console shows them as such while
// the tool runs, and gets its own code page back after.
class Utf8Console final {
public:
    // GetConsoleOutputCP() returns 0 when it fails, as it does without a console; nothing is
    // changed then, and nothing is put back.
    Utf8Console() : m_saved(GetConsoleOutputCP()) {
        if (m_saved != 0)
            SetConsoleOutputCP(CP_UTF8);
    }
    ~Utf8Console() {
        if (m_saved != 0)
            SetConsoleOutputCP(m_saved);
    }
    // A copy would restore the code page a second time, and possibly too early.
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    UINT m_saved;
};

} // namespace
#endif

using namespace vexlor;

namespace {

constexpr const char* kPoHelp =
    "Usage: vexlor-batch po COMMAND [options] SCRIPT...\n"
    "Exchanges the messages of scripts with gettext PO files.\n\n"
    "Commands:\n"
    "  export SCRIPT...  write the messages of each script to a PO template (with\n"
    "                    --translated, a PO file translated from a copy of the script\n"
    "                    translated in place)\n"
    "  import SCRIPT...  put the translations of a PO file into each script\n\n"
    "'vexlor-batch po COMMAND --help' tells a command's options.\n";

} // namespace

int main(int argc, char* argv[]) {
#ifdef _WIN32
    // The same bytes on every system: UTF-8, and JSON lines and reports end in LF, which a
    // text-mode stream would write as CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Lives until main returns, so everything the commands print falls within its lifetime.
    const Utf8Console console;
#endif
    // Must exist before QCoreApplication::arguments() is called below.
    QCoreApplication app(argc, argv);
    ignoreFileSizeSignal();
    applyApplicationNames();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Vexlor's command-line tool for NPC scripts.\n\n"
        "Commands:\n"
        "  classify SCRIPT...  print the class of every piece of every line\n"
        "  check SCRIPT...     check the texts of translated scripts (with --source,\n"
        "                      against the original), one line per finding\n"
        "  export SCRIPT...    write the messages of each script to a GLS file\n"
        "  import SCRIPT...    merge a translated GLS file into each script\n"
        "  po export SCRIPT... write the messages of each script to a PO template\n"
        "                      (with --translated, a PO file translated from a\n"
        "                      copy of the script translated in place)\n"
        "  po import SCRIPT... put the translations of a PO file into each script\n"
        "  merge --base O1 --theirs O2 OURS\n"
        "                      carry the translation OURS of O1 onto O2, the new\n"
        "                      version (a three-way merge; also a git merge driver)"));
    parser.addHelpOption();
    parser.addVersionOption();
    // Declared for the help text only; the command itself is taken from the positional arguments
    // further down.
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The command to run."));
    // Everything after the command belongs to the command's own parser.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // Qt's list is used in place of argv because on Windows it keeps characters that the local
    // code page cannot hold.
    const QStringList arguments = QCoreApplication::arguments();
    // parse() only reports what it finds, whereas process() would print and exit by itself; this
    // way main decides on streams and exit codes.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    // Comes before the check for a command, so --version works alone.
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("vexlor-batch %s\n", VEXLOR_VERSION);
        return kExitOk;
    }
    const QStringList positional = parser.positionalArguments();
    if (parser.isSet(QStringLiteral("help")) || positional.isEmpty()) {
        // Help that was asked for goes to stdout with success. A call without a command gets the
        // same text on stderr and the usage status, so a script calling the tool notices the
        // mistake.
        if (positional.isEmpty() && !parser.isSet(QStringLiteral("help"))) {
            std::fputs(qUtf8Printable(parser.helpText()), stderr);
            return kExitUsage;
        }
        std::fputs(qUtf8Printable(parser.helpText()), stdout);
        return kExitOk;
    }

    const QString& command = positional.first();
    // The command's parser sees the program name followed by the command and its arguments.
    const QStringList commandArguments = QStringList{arguments.first()} + positional;
    if (command == QLatin1String("classify"))
        return runClassify(commandArguments);
    if (command == QLatin1String("check"))
        return runCheck(commandArguments);
    if (command == QLatin1String("export"))
        return runExport(commandArguments);
    if (command == QLatin1String("import"))
        return runImport(commandArguments);
    if (command == QLatin1String("merge"))
        return runMerge(commandArguments);
    if (command == QLatin1String("po")) {
        // value(1) gives an empty string when nothing follows "po", which the last return of this
        // block tells apart from an unknown name.
        const QString subcommand = positional.value(1);
        // The subcommand's parser sees it as its command.
        if (subcommand == QLatin1String("export"))
            return runPoExport(QStringList{arguments.first()} + positional.mid(1));
        // mid(1) drops "po": from "po import a.txt" the subcommand gets the program name, "import"
        // and "a.txt", the same shape as a top-level command.
        if (subcommand == QLatin1String("import"))
            return runPoImport(QStringList{arguments.first()} + positional.mid(1));
        // The first parser takes everything after the command as positional, so a --help behind
        // "po" arrives here as a plain word and has to be compared by hand.
        if (subcommand == QLatin1String("--help") || subcommand == QLatin1String("-h")) {
            std::fputs(kPoHelp, stdout);
            return kExitOk;
        }
        return usageError(subcommand.isEmpty() ? QStringLiteral("po needs a command: export or import")
                                               : QStringLiteral("unknown po command \"%1\"").arg(subcommand));
    }
    // Reached only when no name above matched, as each branch returns.
    return usageError(QStringLiteral("unknown command \"%1\"").arg(command));
}
