// Sets the access list of a registry key, as an administrator or a group policy would, so that
// the Windows app test can deny the user the right to write their own settings:
//   regaccess HKCU|HKLM|HKCR KEY SDDL
// The key is made when it is missing. Exit status 0 on success.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <sddl.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 4) {
        std::fwprintf(stderr, L"usage: regaccess HKCU|HKLM|HKCR KEY SDDL\n");
        return 2;
    }
    HKEY root = nullptr;
    if (std::wcscmp(argv[1], L"HKCU") == 0)
        root = HKEY_CURRENT_USER;
    else if (std::wcscmp(argv[1], L"HKLM") == 0)
        root = HKEY_LOCAL_MACHINE;
    else if (std::wcscmp(argv[1], L"HKCR") == 0)
        root = HKEY_CLASSES_ROOT;
    else
        return 2;
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(root, argv[2], 0, nullptr, 0, WRITE_DAC, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) {
        std::fwprintf(stderr, L"regaccess: cannot open the key (%ld)\n", rc);
        return 1;
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(argv[3], SDDL_REVISION_1, &descriptor, nullptr)) {
        std::fwprintf(stderr, L"regaccess: not an SDDL access list\n");
        RegCloseKey(key);
        return 2;
    }
    rc = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) {
        std::fwprintf(stderr, L"regaccess: cannot set the access list (%ld)\n", rc);
        return 1;
    }
    return 0;
}
