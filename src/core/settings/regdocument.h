#pragma once

#include "core/settings/settingsstore.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The settings file's text, in the registry-export format: reading it from bytes, writing it
// back and changing it. Every line that a change does not rewrite is kept as it stands, so
// that values of other types and comments survive a write untouched.
namespace vexlor::regformat {

struct Entry {
    enum class Kind { Comment, Text, Other };
    Kind kind = Kind::Comment;
    std::string name;               // empty for the key's default value
    std::string data;               // a string value's characters, NULs included
    std::vector<std::string> lines; // as in the file, line ends excluded
};

struct Section {
    std::string path;     // root name and key path, in the case first written
    std::string header;   // the section's line as in the file
    bool removal = false; // regedit's "[-key]": kept as it is, names no key
    std::vector<Entry> entries;
};

struct Document {
    std::vector<Entry> preamble; // comments before the first section
    std::vector<Section> sections;
};

// What a file's bytes hold: every line that could be read, and the numbers (from 1) of those
// that could not. A file that is no store at all (no header, or not text) reads as nothing.
struct ParsedFile {
    Document doc;
    std::vector<std::size_t> badLines;
    bool notAStore = false;

    bool damaged() const { return notAStore || !badLines.empty(); }
};

// UTF-8, or UTF-16 in either byte order with or without a byte-order mark.
ParsedFile parseFile(std::string_view bytes);
// UTF-8 without a byte-order mark, CR LF line ends.
std::string serialize(const Document& doc);

bool isValidUtf8(std::string_view s);
bool isValidValueName(std::string_view name);
std::optional<std::string_view> rootName(RootKey root);
// "HKEY_...\key\path"; none for a root the store does not serve or a path no key can have.
std::optional<std::string> fullPath(RootKey root, std::string_view keyPath);

// The value that a read of that name in the key (a full path) finds, if any.
const Entry* findValue(const Document& doc, std::string_view path, std::string_view name);
// Stores a string value, making the key and its missing parents.
void applyWrite(Document& doc, std::string_view root, std::string_view keyPath, std::string_view name,
                std::string_view text);
// True when deleting the key would change something: it exists and has no subkeys.
bool canDelete(const Document& doc, std::string_view path);
// False when nothing changes.
bool applyDelete(Document& doc, std::string_view path);

} // namespace vexlor::regformat
