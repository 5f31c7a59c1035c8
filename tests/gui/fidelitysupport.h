#pragma once

// Random translator sessions in the real window, checked against the promise that nothing
// outside the string literals changes, with a shrinker that cuts a failing session down.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace vexlor::fidelity {

using Rng = std::mt19937_64;

// ---------------------------------------------------------------------------------------------
// The promise, on bytes

// Lines split at CR LF, LF or CR; a last line without a break still counts, an empty text has none.
std::vector<QByteArrayView> scriptLines(QByteArrayView bytes);

// How `saved` breaks the promise against `original`: the same lines with the same line ends, the
// same number of quotes on each, and every byte outside the string literals the same. A literal
// is the text between a pair of quotes before a line's "//" on a line whose quotes there pair up;
// quotes in comments and in lines with an odd count hold no literal. Empty when the promise holds.
QString promiseBreak(QByteArrayView original, QByteArrayView saved);

// `script` with a letter put before the text of every third line's first literal, as the promise
// reads literals (but not on a line the same as one beside it): a new version that changed texts
// only, to carry a translation over to.
QByteArray withTextsChanged(QByteArrayView script);

// ---------------------------------------------------------------------------------------------
// Characters of a code page

struct Alphabet {
    QString codePage;
    // One character each, as the page writes it, and the same character decoded.
    std::vector<QByteArray> bytes;
    std::vector<QString> text;
    // Indices of characters whose decoded form the page writes back in other bytes.
    std::vector<std::size_t> unstable;
    // Indices of characters fit to be typed (no control characters).
    std::vector<std::size_t> typable;
};

// Every character of a code page beyond ASCII (for UTF-8 a sample from many scripts), with
// the ones that do not survive a decode and encode marked.
const Alphabet& alphabetOf(const QString& codePage);

// ---------------------------------------------------------------------------------------------
// Generated scripts

enum class LineEnds { CrLf, Lf, Cr, Mixed };

struct ScriptRecipe {
    LineEnds ends = LineEnds::CrLf;
    bool finalBreak = true;
    int blocks = 3;
    // One message longer than a line editor holds by default.
    bool longMessage = false;
    // A single reachable message, so that most steps find nothing new.
    bool singleMessage = false;
    // Every character the page writes back differently, in code, comments and messages.
    bool unstableCharacters = true;
    // Colour codes in messages; a GLS record leaves them out.
    bool colorCodes = true;
};

// A script in the page's own bytes: NPC headers, titles repeated in comments and broken
// lines, messages with colour codes, menus, code strings, comments with quotes, odd quotes,
// empty literals, tabs and multi-line statements.
QByteArray generateScript(Rng& rng, const ScriptRecipe& recipe, const Alphabet& alphabet);

// A short text of ASCII and the page's characters; sometimes a quote.
QString pageText(Rng& rng, const Alphabet& alphabet, int maxLength, bool withQuotes);

// ---------------------------------------------------------------------------------------------
// Actions

enum class ActionKind : std::uint8_t {
    Key,         // key, modifiers: to whatever has the focus
    Type,        // text: typed key by key into whatever has the focus
    SetEditor,   // text: put into the line editor as a paste would
    Search,      // text: Ctrl+F, the word typed into the dialog, Enter
    Click,       // a left click at a character (spot), with modifiers
    DoubleClick, // at a character
    ViewClick,   // a left click at a point of the visible view (x, y fractions)
    RightClick,  // a right click at a character, with the menu it brings; closed (variant)
    ContextMenu, // the menu key: a context-menu event alone (variant: 0 Escape, 1 hide, 2 Select All)
    EditorMenu,  // a context-menu event on the line editor, closed (variant)
    Drag,        // press at one character, move, release at another
    Rename,      // step to a title, type `text`, Enter
    Answer,      // the next message box gets this answer (variant: PromptAnswer)
    Save,        // variant 0: Ctrl+S, 1: File > Save
    Export,      // variant 0: to a file, 1: to a folder that does not exist
    Import,      // variant 0: the last export, 1: empty file, 2: record without ':', 3: too few, 4: Cancel
    PoExport,    // variant 0: to a file, 1: to a folder that does not exist
    PoImport,    // variant 0: the last PO export translated, 1: it untranslated, 2: a broken PO file,
                 // 3: a translation with a line break, 4: Cancel
    Reopen,      // File > Open of the same script, the save question answered (variant)
    Mode,        // variant: navigation mode 1..3 from the menu
    CarryOver,   // onto a new version of the script as first read: variant 0 its texts changed,
                 // 1 the same, 2 the dialog cancelled
    CheckScript, // Edition > Check Script; variant 0 closes it, n goes to finding n-1 (modulo) first
};

// A spot in the view: near a quote (a fraction through the quotes, then a few characters on)
// or a fraction through the whole text.
struct Spot {
    bool nearQuote = true;
    double fraction = 0;
    int delta = 0;
};

struct Action {
    ActionKind kind = ActionKind::Key;
    int key = 0;
    int modifiers = 0;
    QString text;
    Spot at;
    Spot to;
    double x = 0;
    double y = 0;
    int variant = 0;
};

QString describe(const Action& action);

// Which actions a session draws and the texts it types.
struct ActionMix {
    std::vector<std::pair<ActionKind, int>> weights;
    std::function<QString(Rng&)> typedText;
    std::function<QString(Rng&)> titleText;
    // Keys drawn for ActionKind::Key, each with its modifiers.
    std::vector<std::pair<int, int>> keys;
    // Clicks and drags sometimes with Shift, Ctrl or Alt held.
    bool modifiedClicks = true;
};

// Everything a translator does, keys, mouse, menus and message boxes.
ActionMix translatorMix();
// Edits in the page's characters: editor text, Enter, steps and saves.
ActionMix codePageMix(const Alphabet& alphabet);

std::vector<Action> randomActions(Rng& rng, const ActionMix& mix, int count);

// ---------------------------------------------------------------------------------------------
// Sessions

struct Scenario {
    QString name;      // the script's file name in the fixture's folder
    QByteArray script; // its bytes
    QString codePage;  // the CodePage setting ("" for the system's)
    int navMode = 0;
    // The script is made of the page's own characters, so the closing save must be written.
    bool saveMustSucceed = false;
};

struct Outcome {
    bool failed = false;
    QString category;
    QString detail;
    int step = -1;        // the action that failed; the count of actions for the closing save
    QStringList landings; // what each action hit, for the report
};

// Drops the warnings of the offscreen platform and of keys a read-only view ignores.
void quietTestWarnings();

// Loads the script, runs the actions, then saves with File > Save; checks after every action.
Outcome runSession(const Scenario& scenario, const std::vector<Action>& actions);

// The smallest list that still fails in the same category, within `budget` further runs.
std::vector<Action> shrinkSession(const Scenario& scenario, std::vector<Action> actions, const QString& category,
                                  int budget, Outcome& last);

QString describeSession(const std::vector<Action>& actions, const QStringList& landings);

// ---------------------------------------------------------------------------------------------
// Rows

// VEXLOR_RANDOM_SEQUENCES, else the given count.
int sequenceCount(int fallback);
// VEXLOR_RANDOM_SEED, else a fixed base.
std::uint64_t baseSeed();
std::uint64_t sessionSeed(std::uint64_t base, const QString& row, int index);

struct RowPlan {
    QString row;
    std::function<Scenario(Rng&)> scenario;
    ActionMix mix;
    int minActions = 20;
    int maxActions = 80;
    int sequences = 6;
};

// Runs the row's sessions; every failure category found is shrunk once and reported as a test
// failure with its seed and smallest sequence.
void runRow(const RowPlan& plan);

} // namespace vexlor::fidelity
