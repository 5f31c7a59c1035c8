/*
 * Registers the program with a freedesktop desktop as an opener for plain text files, through a
 * desktop entry in the applications folder given to the constructor. Installing builds the entry's
 * text, with the executable path quoted and then escaped for its Exec key, replaces the file as a
 * whole and refreshes the folder's MIME cache. Removing deletes the file and refreshes the same
 * cache. Nothing about the state is kept in memory: whether the entry is installed is read from
 * the file each time.
 */
#include "desktopentryshell.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <utility>

namespace vexlor {
namespace {

// The launcher must never hang the window for long on a stuck helper.
constexpr int kHelperTimeoutMs = 3000;

// Within double quotes of an Exec argument these four need a backslash; a literal percent is
// doubled so that it is not taken for a field code.
QString quoteExecArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (const QChar ch : argument) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$') || ch == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (ch == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += ch;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

// The escapes of every string value in the file, applied on top of the Exec quoting.
QString escapeStringValue(const QString& value) {
    QString escaped;
    escaped.reserve(value.size());
    // One pass over the input, so a backslash added here is not escaped again.
    for (const QChar ch : value) {
        switch (ch.unicode()) {
        case '\\': escaped += QLatin1String("\\\\"); break;
        case '\n': escaped += QLatin1String("\\n"); break;
        case '\t': escaped += QLatin1String("\\t"); break;
        case '\r': escaped += QLatin1String("\\r"); break;
        default: escaped += ch;
        }
    }
    return escaped;
}

} // namespace

DesktopEntryShell::DesktopEntryShell(QString executablePath, QString applicationsFolder)
    : m_executablePath(std::move(executablePath)), m_folder(std::move(applicationsFolder)) {}

QString DesktopEntryShell::entryFileName() {
    return QStringLiteral("vexlor-open.desktop");
}

QString DesktopEntryShell::applicationId() {
    return QStringLiteral("io.github.tarnwick.Vexlor");
}

QString DesktopEntryShell::defaultApplicationsFolder() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // Relative values are invalid by the base-directory rules and are ignored.
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        dataHome = QDir::homePath() + QLatin1String("/.local/share");
    // A trailing slash is folded away: /data/me/ gives /data/me/applications.
    return QDir::cleanPath(dataHome + QLatin1String("/applications"));
}

// The order matters: quoting first, then escaping, as a reader undoes them in reverse. The path
// /opt/a$b becomes "/opt/a\$b" and then "/opt/a\\$b". The %f is added after quoting, so its
// percent stays single and works as the field code for the file to open.
QString DesktopEntryShell::execValue(const QString& executablePath) {
    return escapeStringValue(quoteExecArgument(executablePath) + QLatin1String(" %f"));
}

QString DesktopEntryShell::entryPath() const {
    return QDir(m_folder).filePath(entryFileName());
}

QByteArray DesktopEntryShell::entryText() const {
    const QString text =
        QLatin1String("[Desktop Entry]\n"
                      "Type=Application\n"
                      "Name=Vexlor\n"
                      "Comment=Translate the texts of an NPC script in place\n"
                      "Exec=")
        + execValue(m_executablePath)
        + QLatin1String("\n"
                        "Icon=")
        + applicationId()
        + QLatin1String("\n"
                        "Terminal=false\n"
                        "NoDisplay=true\n"
                        "MimeType=text/plain;\n");
    return text.toUtf8();
}

// Looks for an Exec key with a value in the main group; which program it names is not compared. A
// missing or unreadable file counts as not installed.
bool DesktopEntryShell::isInstalled() const {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header ends the main group, so an Exec of an additional action does
            // not count.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup || line.startsWith(QLatin1Char('#')))
            continue;
        // The whole key before the first equals sign is compared, so TryExec does not match, while
        // spaces around the sign are allowed.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || line.left(equals).trimmed() != QLatin1String("Exec"))
            continue;
        if (!line.mid(equals + 1).trimmed().isEmpty())
            return true;
    }
    return false;
}

void DesktopEntryShell::install() {
    if (!QDir().mkpath(m_folder))
        return;
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(entryText());
    // The entry in place changes only here; commit also fails when an earlier write did, which
    // leaves the old file as it was.
    if (!file.commit())
        return;
    refreshMimeCache();
}

void DesktopEntryShell::remove() {
    QFile::remove(entryPath());
    refreshMimeCache();
}

void DesktopEntryShell::refreshMimeCache() const {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    // Without the tool or the folder there is no cache to refresh; the entry file itself is
    // unaffected.
    if (tool.isEmpty() || !QDir(m_folder).exists())
        return;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Arguments go straight to the program, and "--" keeps the folder from being read as an
    // option.
    process.start(tool, {QStringLiteral("--quiet"), QStringLiteral("--"), m_folder});
    if (!process.waitForStarted(kHelperTimeoutMs))
        return;
    if (!process.waitForFinished(kHelperTimeoutMs)) {
        // A killed helper is waited for once more, so the three waits together can take up to 9
        // seconds.
        process.kill();
        process.waitForFinished(kHelperTimeoutMs);
    }
}

} // namespace vexlor
