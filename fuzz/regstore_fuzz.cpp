// The .reg settings store over arbitrary file contents and arbitrary writes: a written value
// reads back exactly, writing it again changes no byte, no other value changes, and a store
// that does not parse is kept aside whole.
//
// Input: one byte choosing the root (odd: HKEY_CLASSES_ROOT), then key path, value name and text,
// each ended by byte 0, then the file's bytes. With fewer than three zero bytes there is no file.

#include "fuzzcheck.h"

#include "core/settings/regfilestore.h"
#include "core/settings/settingsstore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace vexlor;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFallback = "\x01-absent-";

fs::path& workFolder() {
    static fs::path folder;
    return folder;
}

std::optional<std::string> readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(out.good());
}

std::string_view takeField(std::string_view& input, bool& complete) {
    const std::size_t nul = input.find('\0');
    if (nul == std::string_view::npos) {
        complete = false;
        const std::string_view all = input;
        input = {};
        return all;
    }
    const std::string_view field = input.substr(0, nul);
    input.remove_prefix(nul + 1);
    return field;
}

char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

struct ValueRef {
    RootKey root;
    std::string keyPath;
    std::string name;
};

// A rough reading of the names a store file mentions, to look them up before and after a write.
// It need not agree with the parser: a name that is not there reads as the fallback both times.
std::vector<ValueRef> mentionedValues(std::string_view text) {
    std::vector<ValueRef> refs;
    std::optional<std::pair<RootKey, std::string>> key;
    while (!text.empty() && refs.size() < 16) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            const std::string_view path = line.substr(1, line.size() - 2);
            key.reset();
            for (const auto& [root, name] :
                 {std::pair{HKEY_LOCAL_MACHINE_VALUE, std::string_view("HKEY_LOCAL_MACHINE")},
                  std::pair{HKEY_CLASSES_ROOT_VALUE, std::string_view("HKEY_CLASSES_ROOT")}}) {
                if (sameNoCase(path, name))
                    key.emplace(root, std::string{});
                else if (path.size() > name.size() + 1 && sameNoCase(path.substr(0, name.size()), name)
                         && path[name.size()] == '\\')
                    key.emplace(root, std::string{path.substr(name.size() + 1)});
            }
            continue;
        }
        if (!key || line.empty())
            continue;
        if (line.front() == '@') {
            refs.push_back({key->first, key->second, {}});
            continue;
        }
        if (line.front() != '"')
            continue;
        std::string name;
        for (std::size_t i = 1; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == '"'))
                ++i;
            name += line[i];
        }
        refs.push_back({key->first, key->second, std::move(name)});
    }
    return refs;
}

void clearFolder() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(workFolder(), ec))
        fs::remove_all(entry.path(), ec);
}

} // namespace

// Durability is not what is fuzzed here, and a disk sync per write would slow every run a
// hundredfold; the store's own fsync calls land on this one.
extern "C" int fsync(int) {
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vexlor-regstore-XXXXXX";
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    workFolder() = pattern;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(workFolder(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = vexlor::fuzz::asText(data, size);
    if (input.empty())
        return 0;
    const RootKey root = (input.front() & 1) ? HKEY_CLASSES_ROOT_VALUE : HKEY_LOCAL_MACHINE_VALUE;
    input.remove_prefix(1);
    bool hasFile = true;
    const std::string keyPath{takeField(input, hasFile)};
    const std::string name{takeField(input, hasFile)};
    const std::string value{takeField(input, hasFile)};
    const std::string_view original = input;

    clearFolder();
    const fs::path file = workFolder() / "settings.reg";
    if (hasFile)
        writeAll(file, original);
    RegFileStore store(file);

    // A UTF-16 store is looked through for its ASCII names only.
    std::string scanned{original};
    if (original.starts_with("\xFF\xFE")) {
        scanned.clear();
        for (std::size_t i = 2; i + 1 < original.size(); i += 2) {
            if (original[i + 1] == '\0')
                scanned += original[i];
        }
    }
    const std::vector<ValueRef> others = mentionedValues(scanned);
    std::vector<std::string> before;
    for (const ValueRef& ref : others)
        before.push_back(store.read(ref.root, ref.keyPath, ref.name, kFallback));

    const bool written = store.write(root, keyPath, name, value);
    const fs::path setAside = workFolder() / "settings.reg.corrupt";
    const bool corrupt = fs::exists(setAside);
    if (!written) {
        // Nothing stored: the file is as it was.
        FUZZ_CHECK(!corrupt);
        FUZZ_CHECK(hasFile ? readAll(file) == std::string(original) : !fs::exists(file));
    } else {
        // A store that did not parse is kept whole beside the new one.
        if (corrupt)
            FUZZ_CHECK(readAll(setAside) == std::string(original));
        FUZZ_CHECK(store.read(root, keyPath, name, kFallback) == value.substr(0, value.find('\0')));

        // The same write again is no change at all.
        const std::optional<std::string> first = readAll(file);
        FUZZ_CHECK(first.has_value());
        FUZZ_CHECK(store.write(root, keyPath, name, value));
        FUZZ_CHECK(readAll(file) == first);
        FUZZ_CHECK(!fs::exists(workFolder() / "settings.reg.corrupt.1"));
    }

    // Every other value reads as before: a damaged store keeps the lines it could read when it is
    // set aside and written anew.
    const auto rewritten = [&](const ValueRef& ref) {
        return written && ref.root == root && sameNoCase(ref.keyPath, keyPath) && sameNoCase(ref.name, name);
    };
    for (std::size_t k = 0; k < others.size(); ++k) {
        if (rewritten(others[k]))
            continue;
        const std::string now = store.read(others[k].root, others[k].keyPath, others[k].name, kFallback);
        FUZZ_CHECK(now == before[k]);
    }

    // A plain write always succeeds on a regular file, whatever it held, and keeps the first.
    FUZZ_CHECK(store.write(HKEY_LOCAL_MACHINE_VALUE, kProgramKey, "FuzzProbe", "probe"));
    FUZZ_CHECK(store.read(HKEY_LOCAL_MACHINE_VALUE, kProgramKey, "FuzzProbe", kFallback) == "probe");
    const bool probeIsTheValue =
        root == HKEY_LOCAL_MACHINE_VALUE && sameNoCase(keyPath, kProgramKey) && sameNoCase(name, "FuzzProbe");
    if (written && !probeIsTheValue)
        FUZZ_CHECK(store.read(root, keyPath, name, kFallback) == value.substr(0, value.find('\0')));
    return 0;
}
