#pragma once

#include <QString>

namespace vexlor {

class Principal;

// Create GLS File and Import from GLS File: the script's messages out to a numbered file, and a
// translated file merged back into the script, which is saved and loaded again.
class GlsCommands final {
public:
    explicit GlsCommands(Principal& window);

    void mnu_Export_Click();
    void mnu_Import_Click();
    void CreateGlsFile(const QString& path);
    void ImportGlsFile(const QString& path);

    // The script's path up to and including its last full stop, then "gls".
    static QString proposedGlsName(const QString& scriptPath);

private:
    Principal& m_window;
};

} // namespace vexlor
