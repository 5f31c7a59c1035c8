/*
 * Carries a batch command from its arguments to its exit status. Each step returns an empty
 * optional to go on, or a status that run() hands back at once, so no job starts after a failed
 * step. Parser, scripts, job count and settings are kept in members, which later hooks read.
 */
#include "treecommand.h"

#include <utility>

namespace vexlor {

TreeCommand::TreeCommand(QString name, QString description, SideFile sideFile)
    : m_name(std::move(name)), m_description(std::move(description)), m_sideFile(std::move(sideFile)) {}

int TreeCommand::run(const QStringList& arguments) {
    setUpParser();
    if (const auto status = parseScripts(m_parser, arguments, m_scripts))
        return *status;
    if (const auto status = checkOptions())
        return *status;
    if (const auto status = readJobsAndSettings())
        return *status;
    if (const auto status = prepare())
        return *status;
    std::vector<FileEntry> files = collectFiles(m_scripts, isRecursive());
    // With an empty kind, sideFileOf() is not called here.
    if (!m_sideFile.kind.isEmpty())
        refuseSharedFiles(
            files, [this](const QString& script) { return sideFileOf(script); }, m_sideFile.kind, m_sideFile.exclusive);
    // The list is passed by mutable reference, so an override can change the entries the jobs get.
    if (const auto status = checkFiles(files))
        return *status;
    return runFileJobs(
        files, m_jobs, [this](const QString& script) { return runJob(script); }, summaryStream());
}

std::optional<int> TreeCommand::checkFiles(std::vector<FileEntry>&) {
    return std::nullopt;
}

// Declares into the member parser, so it must run once per object, before parsing.
void TreeCommand::setUpParser() {
    m_parser.setApplicationDescription(m_description);
    m_parser.addHelpOption();
    addOptions(m_parser);
    m_tree.addTo(m_parser);
    m_parser.addPositionalArgument(m_name, QStringLiteral("The command."));
    m_parser.addPositionalArgument(QStringLiteral("SCRIPT"),
                                   QStringLiteral("Script files, or folders with --recursive."),
                                   QStringLiteral("SCRIPT..."));
}

std::optional<int> TreeCommand::readJobsAndSettings() {
    QString jobsError;
    m_jobs = jobCount(m_parser, m_tree.jobs, &jobsError);
    // Zero means failure, with the reason in jobsError; settings are not loaded then.
    if (m_jobs == 0)
        return usageError(jobsError);
    m_settings = loadBatchSettings(m_parser, m_tree.encoding);
    return settingsFailure(m_settings);
}

} // namespace vexlor
