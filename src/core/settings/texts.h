#pragma once

#include "core/settings/settingsstore.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace vexlor {

// An interface text: its key under the Lang key and the built-in text used when the store
// holds none.
struct TextEntry {
    std::string_view key;
    std::string_view fallback;
};

namespace texts {
// Menu and dialog captions of the main window.
inline constexpr TextEntry mnuFile{"mnuFile", "&File"};
inline constexpr TextEntry mnuOpen{"mnuOpen", "&Open"};
inline constexpr TextEntry mnuExport{"mnuExport", "&Create GLS File"};
inline constexpr TextEntry mnuImport{"mnuImport", "&Import from GLS File"};
// Our own addition: the PO exchange, beside the GLS one.
inline constexpr TextEntry mnuExportPO{"mnuExportPO", "Create &PO File"};
inline constexpr TextEntry mnuImportPO{"mnuImportPO", "Import from PO Fi&le"};
// Our own addition: File > Carry Over to New Version, and the dialogs it opens for the old and the
// new version of the script.
inline constexpr TextEntry mnuCarryOver{"mnuCarryOver", "Carry Over to New &Version\xE2\x80\xA6"};
inline constexpr TextEntry dialogCarryOverOld{
    "dialogCarryOverOld", "Please, select the old version of the script: the one this translation was made from"};
inline constexpr TextEntry dialogCarryOverNew{"dialogCarryOverNew",
                                              "Please, select the new version of the script to carry it over to"};
inline constexpr TextEntry mnuSave{"mnuSave", "&Save"};
inline constexpr TextEntry mnuExit{"mnuExit", "&Exit"};
inline constexpr TextEntry mnuEdition{"mnuEdition", "&Edition"};
inline constexpr TextEntry mnuSearch{"mnuSearch", "&Search"};
// Our own addition: Edition > Check Script, the dialog of the script's findings and its columns.
inline constexpr TextEntry mnuCheckScript{"mnuCheckScript", "&Check Script"};
inline constexpr TextEntry CheckScriptTitle{"CheckScriptTitle", "Check Script"};
inline constexpr TextEntry CheckScriptNone{"CheckScriptNone", "The checks find nothing in this script."};
inline constexpr TextEntry CheckColumnLine{"CheckColumnLine", "Line"};
inline constexpr TextEntry CheckColumnSeverity{"CheckColumnSeverity", "Severity"};
inline constexpr TextEntry CheckColumnCheck{"CheckColumnCheck", "Check"};
inline constexpr TextEntry CheckColumnText{"CheckColumnText", "What to change"};
inline constexpr TextEntry CheckError{"CheckError", "Error"};
inline constexpr TextEntry CheckWarning{"CheckWarning", "Warning"};
inline constexpr TextEntry CheckInfo{"CheckInfo", "Info"};
inline constexpr TextEntry mnuOptions{"mnuOptions", "O&ptions"};
inline constexpr TextEntry mnuShellCaption{"mnuShellCaption", "Shell In&tegration (right button)"};
inline constexpr TextEntry mnuHelp{"mnuHelp", "&Help"};
inline constexpr TextEntry mnuAbout{"mnuAbout", "&About..."};
inline constexpr TextEntry mnuNavMode{"mnuNavMode", "Navigation Mode"};
inline constexpr TextEntry NavSecure{"NavSecure", "Secure (messages)"};
inline constexpr TextEntry NavNormal{"NavNormal", "Normal (messages + titles)"};
inline constexpr TextEntry NavAdvanced{"NavAdvanced", "Advanced (messages + titles + code)"};
// The fourth item of Options > Navigation Mode: every text players read, menu options among the code strings.
inline constexpr TextEntry mnuNavModePlayer{"mnuNavModePlayer", "Messages, Titles and Menu Options"};
inline constexpr TextEntry dialogOpen{"dialogOpen", "Please, select a NPC Script File"};
// Our own addition: the code page submenu.
inline constexpr TextEntry mnuCodePage{"mnuCodePage", "&Code Page"};
inline constexpr TextEntry CodePageDefault{"CodePageDefault", "System default (%1)"};
// Our own additions: the View menu.
inline constexpr TextEntry mnuView{"mnuView", "&View"};
inline constexpr TextEntry mnuWrapLines{"mnuWrapLines", "&Wrap Long Lines"};
// Our own additions: the status line. %1 the line, %2 the kind of fragment, %3 its number among
// those the navigation mode reaches, %4 how many those are, %5 how many were changed.
inline constexpr TextEntry StatusLine{"StatusLine", "Line %1 \xC2\xB7 %2 %3 of %4 \xC2\xB7 %5 changed"};
inline constexpr TextEntry StatusNoFragment{"StatusNoFragment", "No fragment selected \xC2\xB7 %1 changed"};
inline constexpr TextEntry StatusMessage{"StatusMessage", "Message"};
inline constexpr TextEntry StatusTitle{"StatusTitle", "Title"};
inline constexpr TextEntry StatusCodeString{"StatusCodeString", "Code string"};
// The kind of the current fragment in the status line: a code string a player reads as a menu option.
inline constexpr TextEntry StatusMenuOption{"StatusMenuOption", "Menu option"};
// Added to the status line after a carry-over, while there are any: %1 is how many translated
// texts whose source changed are left to look at, or how many new texts stand untranslated.
inline constexpr TextEntry StatusToReview{"StatusToReview", " \xC2\xB7 %1 to review"};
inline constexpr TextEntry StatusNewTexts{"StatusNewTexts", " \xC2\xB7 %1 new texts"};
inline constexpr TextEntry StatusNewText{"StatusNewText", " \xC2\xB7 %1 new text"};
// Above the line editor while a text to review is current: %1 its source in the old version,
// %2 in the new one.
inline constexpr TextEntry ReviewSourceChanged{"ReviewSourceChanged", "Source changed. Was: %1 \xC2\xB7 Now: %2"};
inline constexpr TextEntry ReviewNewText{"ReviewNewText", "New text, not translated yet: %1"};
// Our own addition: %1 is the script, %2 the code page it does not read in.
inline constexpr TextEntry ChooseCodePage{
    "ChooseCodePage",
    "%1 cannot be read in the code page %2. It reads cleanly in the code pages below: choose the one whose text "
    "looks right, and it becomes the code page scripts are read in."};

// Search dialog.
inline constexpr TextEntry btnPrev{"btnPrev", "Previous"};
inline constexpr TextEntry btnNext{"btnNext", "Next"};
inline constexpr TextEntry btnClose{"btnClose", "Close"};

// Messages.
inline constexpr TextEntry mnuSaveBeforeOpen{"mnuSaveBeforeOpen", "Save current changes before continue?"};
inline constexpr TextEntry SaveBeforeExit{"SaveBeforeExit", "Save before exit?."};
inline constexpr TextEntry FileNotFound{"FileNotFound", "Can't open file '%1'"};
inline constexpr TextEntry NoTextToEdit{"NoTextToEdit", "This file contain only internal information. Be carefull!"};
inline constexpr TextEntry NothingToEdit{"NothingToEdit", "This file does not contain text to edit."};
inline constexpr TextEntry FileWithErrors{
    "FileWithErrors", "The script have %1 error(s).\r\nPlease, fix invalid lines with a standard editor."};
inline constexpr TextEntry NoFileSelected{"NoFileSelected", "No information available to save."};
inline constexpr TextEntry FileSaved{"FileSaved", "File saved!"};
inline constexpr TextEntry LogicalContextWarning{"LogicalContextWarning",
                                                 "Warning!! This data is in a logical context, be carefull!"};
inline constexpr TextEntry LineWithErrors{"LineWithErrors",
                                          "This line contains errors and can't be modified with Vexlor."};
inline constexpr TextEntry GLSCreated{"GLSCreated",
                                      "GLS File created! Don't alter the line numbers when you make the translation."};
inline constexpr TextEntry ImportWarning{
    "ImportWarning", "This process replace the text in the script with the contents of GLS file. \xC2\xBF"
                     "Continue?"};
inline constexpr TextEntry BadGLSFile{"BadGLSFile", "Error: Correlative number not found in line %1"};
inline constexpr TextEntry ImportFinish{"ImportFinish", "GLS File imported!"};
// Our own addition, shown after ImportFinish when the count is not 0: %1 is how many quotes of the
// records became apostrophes.
inline constexpr TextEntry GLSQuotesTurned{
    "GLSQuotesTurned", "%1 double quote(s) of the records became apostrophes, as a double quote would end the text."};
inline constexpr TextEntry POCreated{"POCreated",
                                     "PO File created! Translate it with any PO editor, then import it back."};
inline constexpr TextEntry ImportPOWarning{
    "ImportPOWarning", "This process replaces the texts of the script with the translations of the PO file. Continue?"};
inline constexpr TextEntry POImportFinish{"POImportFinish",
                                          "PO File imported! %1 translated, %2 left untranslated, %3 fuzzy skipped."};
// Our own additions: after a carry-over onto a new version. %1 how many lines took the new
// version's change, %2 how many translated texts' sources changed, %3 how many new texts there
// are; for CarryOverConflicts, %1 how many places both versions changed and %2 their lines.
inline constexpr TextEntry CarryOverFinish{
    "CarryOverFinish", "Translation carried over: %1 line(s) merged, %2 to review, %3 new text(s). Nothing is written "
                       "until you save.\r\n\r\nF4 goes to the next text to review and Shift+F4 back; Enter on it "
                       "clears its mark."};
inline constexpr TextEntry CarryOverNoChange{
    "CarryOverNoChange", "The new version changes nothing in this script: there is nothing to carry "
                         "over."};
inline constexpr TextEntry CarryOverConflicts{
    "CarryOverConflicts",
    "The translation cannot be carried over: %1 place(s) changed in both versions in ways that do not join, at "
    "line(s) %2 of the result. Nothing was changed.\r\n\r\nvexlor-batch merge writes the result with those "
    "places marked, to finish in a text editor."};
// Our own addition: asked before Save overwrites a script another program changed.
inline constexpr TextEntry FileChangedOutside{
    "FileChangedOutside", "The file was changed by another program since it was opened. Overwrite it?"};

// Our own addition: Enter and the imports refuse a text whose trailing backslashes would change
// where the literal ends.
inline constexpr TextEntry TrailingBackslash{
    "TrailingBackslash",
    "This text must end as the old one did: with a single backslash if it had one, without one if it had none. "
    "Otherwise the server reads the closing quote differently and the script breaks."};

// Our own addition: what Enter, Up and Down say of a text the checks find fault with. %1 is the
// check's id, %2 its sentence.
inline constexpr TextEntry CheckStopped{"CheckStopped", "Not written (%1): %2 Ctrl+Enter writes it anyway."};
inline constexpr TextEntry CheckWarned{"CheckWarned", "Written, but (%1): %2"};
// One sentence a check: what is wrong and what to change.
inline constexpr TextEntry CheckMenuOptions{
    "CheckMenuOptions",
    "The translation's menu options differ from the source's: keep as many options as the source has, each "
    "translated, and no empty first or last one it does not have."};
inline constexpr TextEntry CheckColorBroken{
    "CheckColorBroken",
    "The translation has a broken colour code: a colour code is '^' followed by six hex digits, such as '^FF0000'."};
inline constexpr TextEntry CheckFormat{
    "CheckFormat", "The translation's format specifiers differ from the source's: keep the source's specifiers, "
                   "and write '%%' for a percent sign."};
inline constexpr TextEntry CheckEscape{
    "CheckEscape", "The translation's escapes differ from the source's: keep the source's escapes, and end it with "
                   "no lone backslash."};
inline constexpr TextEntry CheckMarkup{
    "CheckMarkup", "The translation's tags differ from the source's: keep the source's tags, written exactly as it "
                   "writes them."};
inline constexpr TextEntry CheckCodeName{"CheckCodeName",
                                         "The translation changes a name the script uses, not a text the player "
                                         "reads: keep it as the source writes it."};
inline constexpr TextEntry CheckConcatSpace{
    "CheckConcatSpace", "The translation's blanks next to a text joined with + differ from the source's: keep them "
                        "as the source has them."};
inline constexpr TextEntry CheckNpcTalkLength{
    "CheckNpcTalkLength",
    "The npctalk line with the NPC's name is longer than the client takes: shorten the translation."};
inline constexpr TextEntry CheckLength{
    "CheckLength", "The translation is wider than the source: shorten it if it has to fit where the source fits."};
inline constexpr TextEntry CheckTitleConsistency{
    "CheckTitleConsistency",
    "The title is translated differently elsewhere, or has lost its brackets: translate it the same everywhere, "
    "in brackets."};
inline constexpr TextEntry CheckCompareConsistency{
    "CheckCompareConsistency",
    "The script compares this text with == or !=, and another copy of it is translated differently: translate it "
    "the same everywhere."};
inline constexpr TextEntry CheckColorLeak{
    "CheckColorLeak", "The translation leaves a colour on where the source does not: end it with ^000000."};
// Our own addition: after a PO import, the translations the checks kept out. %1 how many, %2 one
// line each, as POImportLeftOutLine gives it: %1 the script line, %2 the check's id, %3 its sentence.
inline constexpr TextEntry POImportLeftOut{
    "POImportLeftOut", "%1 translation(s) were not imported, as the checks find errors in them; their texts stay as "
                       "they were. Mend them in the PO file, or give an entry the flag \"#, ignore-<check>\", and "
                       "import it again.\n%2"};
inline constexpr TextEntry POImportLeftOutLine{"POImportLeftOutLine", "Line %1 (%2): %3"};

// Our own addition: trouble with the settings file. %1 is the file (the registry key for
// SettingsNotSaved), %2 its lines that could not be read or the system's reason, %3 where the
// file was kept.
inline constexpr TextEntry SettingsUnreadable{
    "SettingsUnreadable", "The settings file %1 could not be read (line %2); Vexlor uses its built-in settings."};
inline constexpr TextEntry SettingsFileUnreadable{
    "SettingsFileUnreadable", "The settings file %1 could not be read: %2. Vexlor uses its built-in settings."};
inline constexpr TextEntry SettingsPartUnreadable{
    "SettingsPartUnreadable", "Part of the settings file %1 could not be read (line %2); the rest of it is used."};
inline constexpr TextEntry SettingsKeptAside{
    "SettingsKeptAside",
    "The settings file %1 could not be read (line %2); it was kept as %3 and a new one was started."};
inline constexpr TextEntry SettingsPartKeptAside{
    "SettingsPartKeptAside",
    "Part of the settings file %1 could not be read (line %2); it was kept as %3, and the rest of it was saved in "
    "a new one."};
inline constexpr TextEntry SettingsReadOnly{
    "SettingsReadOnly",
    "Settings cannot be saved: the file %1 is read-only. Your changes are kept until Vexlor closes."};
inline constexpr TextEntry SettingsNotSaved{
    "SettingsNotSaved", "Settings cannot be saved in %1: %2. Your changes are kept until Vexlor closes."};
} // namespace texts

// Every interface text, for tools that list or check them.
std::span<const TextEntry> allTexts();

// The sentence of a check, by its id: what is wrong and what to change; null for an id without one.
const TextEntry* checkSentence(std::string_view id);

// Fresh lookup of `key` under the Lang key; `fallback` when the store has no such string.
std::string getText(const SettingsStore& store, std::string_view key, std::string_view fallback);
std::string getText(const SettingsStore& store, const TextEntry& entry);

// Every "%1" replaced by `value`; applied after the lookup so that a translation places it.
std::string replacePlaceholder(std::string_view text, std::string_view value);
// "%1", "%2", ... replaced by the values in order, in one pass, so that a value that holds
// "%2" is left as it is.
std::string replacePlaceholders(std::string_view text, std::initializer_list<std::string_view> values);

// The store's warning in the user's words, through the interface texts it holds.
std::string settingsWarningText(const SettingsStore& store, const SettingsWarning& warning);

} // namespace vexlor
