#pragma once

#include "batch/batchcommon.h"
#include "batch/filejobs.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <vector>

namespace vexlor {

// The file beside each script that a command's job writes or reads ("GLS file", "PO file").
// A script whose file would be the script itself is refused; with `exclusive`, so is one whose
// file another script's job already writes. A command that only reads its scripts has none
// (an empty kind).
struct SideFile {
    QString kind;
    bool exclusive = true;
};

// A command over many files. run() takes the steps they all share, in this order: it parses the
// arguments into scripts, checks the command's own options, reads --jobs and the settings, lets
// the command get ready, collects the files, refuses those whose side file cannot be theirs,
// lets the command check the rest, and runs the jobs. A subclass states only what is its own;
// any hook may end the command with an exit status.
class TreeCommand {
public:
    virtual ~TreeCommand() = default;
    TreeCommand(const TreeCommand&) = delete;
    TreeCommand& operator=(const TreeCommand&) = delete;

    int run(const QStringList& arguments);

protected:
    // `name` is the command as typed ("po export"); `description` heads its --help.
    TreeCommand(QString name, QString description, SideFile sideFile);

    const QCommandLineParser& parser() const { return m_parser; }
    const QStringList& scripts() const { return m_scripts; }
    const BatchSettings& settings() const { return m_settings; }
    bool isRecursive() const { return m_parser.isSet(m_tree.recursive); }

    // The command's own options, shown after --help and before --encoding, --recursive, --jobs.
    virtual void addOptions(QCommandLineParser& parser) const = 0;
    // Its own options, once the scripts are known and before the settings are read.
    virtual std::optional<int> checkOptions() { return std::nullopt; }
    // What it needs the settings for before any file is looked at.
    virtual std::optional<int> prepare() { return std::nullopt; }
    // The files once those with a shared side file are refused.
    virtual std::optional<int> checkFiles(std::vector<FileEntry>& files);
    // The side file of a script, given by its path or its identity.
    virtual QString sideFileOf(const QString& script) const = 0;
    // One script's job; jobs run on several threads at once.
    virtual FileOutcome runJob(const QString& script) const = 0;
    // Where the summary goes: stdout, unless the command's own output there must stay one kind of line.
    virtual std::FILE* summaryStream() const { return stdout; }

private:
    void setUpParser();
    std::optional<int> readJobsAndSettings();

    QString m_name;
    QString m_description;
    SideFile m_sideFile;
    QCommandLineParser m_parser;
    TreeOptions m_tree;
    QStringList m_scripts;
    int m_jobs = 0;
    BatchSettings m_settings;
};

} // namespace vexlor
