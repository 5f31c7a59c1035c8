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
#include <string_view>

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
    const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, nullptr, 0,
                                      nullptr, nullptr);
    if (n <= 0)
        return std::nullopt;
    text.resize(static_cast<std::size_t>(n));
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, text.data(), n, nullptr,
                            nullptr)
        != n)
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
    if (!utf8.empty()
        && (utf8.front() == '\\' || utf8.back() == '\\' || utf8.find("\\\\") != std::string_view::npos))
        return std::nullopt;
    return toName(utf8);
}

} // namespace

std::string WinRegistryStore::read(RootKey root, std::string_view keyPath,
                                   std::string_view valueName, std::string_view fallback) const {
    try {
        const HKEY rootKey = rootHandle(root);
        const auto path = toKeyPath(keyPath);
        const auto name = toName(valueName);
        if (!rootKey || !path || !name)
            return std::string(fallback);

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
            rc = RegQueryValueExW(key.get(), name->c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(buffer.data()), &got);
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
        if (!rootKey || !path || !name || !data
            || data->size() >= MAXDWORD / sizeof(wchar_t) - 1)
            return false;

        KeyHandle key;
        DWORD disposition = 0;
        if (RegCreateKeyExW(rootKey, path->c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_SET_VALUE, nullptr, key.out(), &disposition)
            != ERROR_SUCCESS)
            return false;
        // The whole text and its terminating NUL.
        return RegSetValueExW(key.get(), name->c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(data->c_str()),
                              static_cast<DWORD>((data->size() + 1) * sizeof(wchar_t)))
            == ERROR_SUCCESS;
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
        // Fails, and is left so, when the key is absent or still has subkeys.
        RegDeleteKeyW(rootKey, path->c_str());
    } catch (...) {
    }
}

} // namespace vexlor

#endif
