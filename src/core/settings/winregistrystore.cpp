#include "settings/winregistrystore.h"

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

namespace vexlor {
namespace {

HKEY rootHandle(RootKey root) {
    switch (root) {
    case HKEY_LOCAL_MACHINE_VALUE:
        return HKEY_LOCAL_MACHINE;
    case HKEY_CLASSES_ROOT_VALUE:
        return HKEY_CLASSES_ROOT;
    default:
        return nullptr;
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

std::optional<std::wstring> toWide(std::string_view text, UINT codePage, DWORD flags) {
    std::wstring wide;
    if (text.empty())
        return wide;
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    const int length = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (n <= 0)
        return std::nullopt;
    wide.resize(static_cast<std::size_t>(n));
    if (MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), n) != n)
        return std::nullopt;
    return wide;
}

std::optional<std::string> fromWide(const std::wstring& wide, UINT codePage, bool exact) {
    std::string text;
    if (wide.empty())
        return text;
    if (wide.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    const int length = static_cast<int>(wide.size());
    BOOL lossy = FALSE;
    DWORD flags = exact ? WC_NO_BEST_FIT_CHARS : 0;
    BOOL* usedDefault = exact ? &lossy : nullptr;
    int n = WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr,
                                usedDefault);
    if (n <= 0 && exact) {
        // Some code pages take neither the flag nor the question; convert as they allow.
        flags = 0;
        usedDefault = nullptr;
        n = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    }
    if (n <= 0 || lossy)
        return std::nullopt;
    text.resize(static_cast<std::size_t>(n));
    if (WideCharToMultiByte(codePage, flags, wide.data(), length, text.data(), n, nullptr,
                            usedDefault) != n
        || lossy)
        return std::nullopt;
    return text;
}

// UTF-8 to the ANSI code page; nullopt for invalid UTF-8 or a character the code page lacks.
std::optional<std::string> toAnsi(std::string_view utf8) {
    const auto wide = toWide(utf8, CP_UTF8, MB_ERR_INVALID_CHARS);
    if (!wide)
        return std::nullopt;
    if (GetACP() == CP_UTF8)
        return std::string(utf8);
    return fromWide(*wide, CP_ACP, true);
}

std::string fromAnsi(std::string_view ansi) {
    const auto wide = toWide(ansi, CP_ACP, 0);
    if (!wide)
        return {};
    return fromWide(*wide, CP_UTF8, false).value_or(std::string());
}

// A key path or value name for the A functions, which end it at the first NUL.
std::optional<std::string> toAnsiName(std::string_view utf8) {
    if (utf8.find('\0') != std::string_view::npos)
        return std::nullopt;
    return toAnsi(utf8);
}

} // namespace

std::string WinRegistryStore::read(RootKey root, std::string_view keyPath,
                                   std::string_view valueName, std::string_view fallback) const {
    try {
        const HKEY rootKey = rootHandle(root);
        const auto path = toAnsiName(keyPath);
        const auto name = toAnsiName(valueName);
        if (!rootKey || !path || !name)
            return std::string(fallback);

        KeyHandle key;
        if (RegOpenKeyExA(rootKey, path->c_str(), 0, KEY_QUERY_VALUE, key.out()) != ERROR_SUCCESS)
            return std::string(fallback);
        DWORD type = 0;
        DWORD size = 0;
        LONG rc = RegQueryValueExA(key.get(), name->c_str(), nullptr, &type, nullptr, &size);
        if (rc != ERROR_SUCCESS || type != REG_SZ)
            return std::string(fallback);

        // Any length: the buffer follows the reported size, also when the value grows between
        // the two calls.
        std::string buffer;
        for (int attempt = 0; attempt < 8; ++attempt) {
            buffer.resize(size);
            DWORD got = size;
            rc = RegQueryValueExA(key.get(), name->c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(buffer.data()), &got);
            if (rc == ERROR_MORE_DATA) {
                size = got > size ? got : size * 2 + 2;
                continue;
            }
            if (rc != ERROR_SUCCESS || type != REG_SZ)
                return std::string(fallback);
            buffer.resize(got);
            const auto nul = buffer.find('\0');
            if (nul != std::string::npos)
                buffer.resize(nul);
            return fromAnsi(buffer);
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
        const auto path = toAnsiName(keyPath);
        const auto name = toAnsiName(valueName);
        const auto data = toAnsi(text);
        if (!rootKey || !path || !name || !data || data->size() >= MAXDWORD)
            return false;

        KeyHandle key;
        DWORD disposition = 0;
        if (RegCreateKeyExA(rootKey, path->c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_SET_VALUE, nullptr, key.out(), &disposition)
            != ERROR_SUCCESS)
            return false;
        // The whole text and its terminating NUL.
        return RegSetValueExA(key.get(), name->c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(data->c_str()),
                              static_cast<DWORD>(data->size() + 1))
            == ERROR_SUCCESS;
    } catch (...) {
        return false;
    }
}

void WinRegistryStore::deleteKey(RootKey root, std::string_view keyPath) {
    try {
        const HKEY rootKey = rootHandle(root);
        const auto path = toAnsiName(keyPath);
        if (!rootKey || !path || path->empty())
            return; // a root is never deleted
        // Fails, and is left so, when the key is absent or still has subkeys.
        RegDeleteKeyA(rootKey, path->c_str());
    } catch (...) {
    }
}

} // namespace vexlor

#endif
