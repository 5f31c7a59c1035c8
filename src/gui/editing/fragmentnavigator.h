#pragma once

#include <optional>

namespace vexlor {

class Principal;

// Which fragment is current, found from the class at the view's caret and the quotes around
// it; stepping to the next or previous reachable one.
class FragmentNavigator final {
public:
    explicit FragmentNavigator(Principal& window);

    void Seleccionar(bool ShowContextWarning = false, bool SetEdt = false, bool Focus = false);
    void NextFragment(int modifierMask);
    void PrevFragment(int modifierMask);
    void StepFragment(bool forward, int modifierMask);
    void ShowFragment();
    // Selects the current fragment again (titles without their brackets) and, with SetEdt,
    // all of the editor's text, showing the editor only for a non-empty selection.
    void reselectCurrent(bool SetEdt);
    // White for a message, cyan for anything else, from the class at the caret.
    void setEditorTextColour();

    // Where the current fragment's text lies in the view: what an edit replaces. None when no
    // fragment is current or `Ini` and `Fin` no longer stand on a pair of quotes.
    struct Range {
        int start = 0;
        int length = 0;
    };
    std::optional<Range> currentRange() const;

private:
    // The text between two quotes; a bracketed one without its brackets.
    void selectBetween(int opening, int closing);
    Principal& m_window;
    // Whether the current fragment is shown without its brackets; decided when it becomes current.
    bool m_withoutBrackets = false;
};

} // namespace vexlor
