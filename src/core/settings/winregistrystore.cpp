#include "winregistrystore.h"

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vexlor {
namespace {

HKEY rootHandle(RootKey root) {
    switch (root) {
    case HKEY_LOCAL_MACHINE_VALUE: return HKEY_LOCAL_MACHINE;
    case HKEY_CURRENT_USER_VALUE: return HKEY_CURRENT_USER;
    case HKEY_CLASSES_ROOT_VALUE: return HKEY_CLASSES_ROOT;
    default: return nullptr;
    }
}

std::string_view rootName(RootKey root) {
    switch (root) {
    case HKEY_LOCAL_MACHINE_VALUE: return "HKEY_LOCAL_MACHINE";
    case HKEY_CURRENT_USER_VALUE: return "HKEY_CURRENT_USER";
    default: return "HKEY_CLASSES_ROOT";
    }
}

// Closes the key on every path out of a routine.
class KeyHandle {
public:
    KeyHandle() = default;
    ~KeyHandle() {
        if (m_key)
            RegCloseKey(m_key);
    }
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    PHKEY out() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// UTF-8 to the registry's UTF-16; nullopt for invalid UTF-8.
std::optional<std::wstring> toWide(std::string_view utf8) {
    std::wstring wide;
    if (utf8.empty())
        return wide;
    if (utf8.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    const int length = static_cast<int>(utf8.size());
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (n <= 0)
        return std::nullopt;
    wide.resize(static_cast<std::size_t>(n));
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), n) != n)
        return std::nullopt;
    return wide;
}

// UTF-16 to UTF-8; nullopt for a lone surrogate, which UTF-8 cannot hold.
std::optional<std::string> toUtf8(std::wstring_view wide) {
    std::string text;
    if (wide.empty())
        return text;
    if (wide.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    const int length = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::nullopt;
    text.resize(static_cast<std::size_t>(n));
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, text.data(), n, nullptr, nullptr) != n)
        return std::nullopt;
    return text;
}

// A value name for the registry, which ends it at the first NUL.
std::optional<std::wstring> toName(std::string_view utf8) {
    if (utf8.find('\0') != std::string_view::npos)
        return std::nullopt;
    return toWide(utf8);
}

// A key path names each key between backslashes, none of them empty: the registry would
// pass over an empty one and reach another key than the .reg file store does.
std::optional<std::wstring> toKeyPath(std::string_view utf8) {
    if (!utf8.empty() && (utf8.front() == '\\' || utf8.back() == '\\' || utf8.find("\\\\") != std::string_view::npos))
        return std::nullopt;
    return toName(utf8);
}

// Where a value refused by the registry is kept: its root, key and name, in upper case as the
// registry compares them. A NUL parts them, as no key name holds one.
std::wstring keptKey(RootKey root, const std::wstring& path) {
    std::wstring id = std::to_wstring(root) + L'\0' + path + L'\0';
    if (!id.empty())
        CharUpperBuffW(id.data(), static_cast<DWORD>(id.size()));
    return id;
}

std::wstring keptValue(RootKey root, const std::wstring& path, const std::wstring& name) {
    std::wstring id = name;
    if (!id.empty())
        CharUpperBuffW(id.data(), static_cast<DWORD>(id.size()));
    return keptKey(root, path) + id;
}

// The system's words for a registry error, without the closing full stop the message adds.
std::string systemReason(long error) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    while (!text.empty()
           && (text.back() == L'.' || text.back() == L' ' || text.back() == L'\r' || text.back() == L'\n'))
        text.pop_back();
    const std::string reason = toUtf8(text).value_or(std::string());
    return reason.empty() ? "error " + std::to_string(error) : reason;
}

} // namespace

std::string WinRegistryStore::read(RootKey root, std::string_view keyPath, std::string_view valueName,
                                   std::string_view fallback) const {
    try {
        const HKEY rootKey = rootHandle(root);
        const auto path = toKeyPath(keyPath);
        const auto name = toName(valueName);
        if (!rootKey || !path || !name)
            return std::string(fallback);
        {
            const std::lock_guard lock(m_mutex);
            if (const auto kept = m_kept.find(keptValue(root, *path, *name)); kept != m_kept.end())
                return kept->second.substr(0, kept->second.find('\0'));
        }

        KeyHandle key;
        if (RegOpenKeyExW(rootKey, path->c_str(), 0, KEY_QUERY_VALUE, key.out()) != ERROR_SUCCESS)
            return std::string(fallback);
        DWORD type = 0;
        DWORD size = 0;
        LONG rc = RegQueryValueExW(key.get(), name->c_str(), nullptr, &type, nullptr, &size);
        if (rc != ERROR_SUCCESS || type != REG_SZ)
            return std::string(fallback);

        // Any length: the buffer follows the reported size, also when the value grows between
        // the two calls.
        std::wstring buffer;
        for (int attempt = 0; attempt < 8; ++attempt) {
            buffer.assign(size / sizeof(wchar_t) + 1, L'\0');
            DWORD got = size;
            rc = RegQueryValueExW(key.get(), name->c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                                  &got);
            if (rc == ERROR_MORE_DATA) {
                size = got > size ? got : size * 2 + 2;
                continue;
            }
            if (rc != ERROR_SUCCESS || type != REG_SZ)
                return std::string(fallback);
            // An odd last byte is half a character, which no string holds.
            buffer.resize(got / sizeof(wchar_t));
            const auto nul = buffer.find(L'\0');
            if (nul != std::wstring::npos)
                buffer.resize(nul);
            return toUtf8(buffer).value_or(std::string(fallback));
        }
        return std::string(fallback);
    } catch (...) {
        return std::string(fallback);
    }
}

bool WinRegistryStore::write(RootKey root, std::string_view keyPath, std::string_view valueName,
                             std::string_view text) {
    try {
        const HKEY rootKey = rootHandle(root);
        const auto path = toKeyPath(keyPath);
        const auto name = toName(valueName);
        const auto data = toWide(text);
        if (!rootKey || !path || !name || !data || data->size() >= MAXDWORD / sizeof(wchar_t) - 1)
            return false;

        KeyHandle key;
        DWORD disposition = 0;
        LONG rc = RegCreateKeyExW(rootKey, path->c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                                  key.out(), &disposition);
        // The whole text and its terminating NUL.
        if (rc == ERROR_SUCCESS)
            rc = RegSetValueExW(key.get(), name->c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data->c_str()),
                                static_cast<DWORD>((data->size() + 1) * sizeof(wchar_t)));
        const std::lock_guard lock(m_mutex);
        const std::wstring id = keptValue(root, *path, *name);
        if (rc == ERROR_SUCCESS) {
            m_kept.erase(id);
            return true;
        }
        m_kept[id] = std::string(text);
        notSaved(root, keyPath, rc);
        return false;
    } catch (...) {
        return false;
    }
}

void WinRegistryStore::deleteKey(RootKey root, std::string_view keyPath) {
    try {
        const HKEY rootKey = rootHandle(root);
        const auto path = toKeyPath(keyPath);
        if (!rootKey || !path || path->empty())
            return; // a root is never deleted
        {
            const std::lock_guard lock(m_mutex);
            const std::wstring prefix = keptKey(root, *path);
            for (auto it = m_kept.lower_bound(prefix); it != m_kept.end() && it->first.starts_with(prefix);)
                it = m_kept.erase(it);
        }
        // Fails, and is left so, when the key is absent or still has subkeys.
        const LONG rc = RegDeleteKeyW(rootKey, path->c_str());
        if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND || root != HKEY_CURRENT_USER_VALUE)
            return;
        // The registry says "access denied" for a key with subkeys too.
        KeyHandle key;
        DWORD subkeys = 0;
        const LONG opened = RegOpenKeyExW(rootKey, path->c_str(), 0, KEY_QUERY_VALUE, key.out());
        if (opened == ERROR_FILE_NOT_FOUND)
            return;
        if (opened == ERROR_SUCCESS
            && RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr)
                   == ERROR_SUCCESS
            && subkeys > 0)
            return;
        const std::lock_guard lock(m_mutex);
        notSaved(root, keyPath, rc);
    } catch (...) {
    }
}

std::vector<SettingsWarning> WinRegistryStore::takeWarnings() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_warnings, {});
}

// Once in the store's life: one refusal is as good as another to know that settings are not kept.
void WinRegistryStore::notSaved(RootKey root, std::string_view keyPath, long error) {
    if (m_told)
        return;
    m_told = true;
    SettingsWarning warning;
    warning.kind = SettingsWarning::Kind::NotSaved;
    warning.file = std::string(rootName(root)) + "\\" + std::string(keyPath);
    warning.reason = systemReason(error);
    m_warnings.push_back(std::move(warning));
}

} // namespace vexlor

#endif
