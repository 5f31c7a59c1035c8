#pragma once

#include <QString>

namespace vexlor {

class Principal;

// Finds the next or previous reachable fragment that contains a text, and the dialog's life.
class FragmentSearch final {
public:
    explicit FragmentSearch(Principal& window);

    void Buscar(const QString& Texto, bool bForward = false);
    void ReturnFromSearch();
    // Ctrl+F: the dialog, opened with the last search text.
    void openDialog();
    // F3: the last search again, or the dialog when there was none.
    void searchAgain(int modifierMask);

private:
    Principal& m_window;
};

} // namespace vexlor
