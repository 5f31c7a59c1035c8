/*
 * Gives a settings-store test one backend with nothing left in it from earlier runs. The
 * constructor makes a temporary folder, clears the test keys and only then opens the store; load()
 * puts starting data in place, and reopen() opens a second store on the same file or registry. The
 * destructor closes the store before it clears again. clear() leaves the registry alone unless
 * registryIsDisposable() agrees.
 */
#include "storeundertest.h"

#include "core/settings/regfilestore.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <system_error>

#ifdef _WIN32
#include "core/settings/winregistrystore.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace vexlor::testing_support {

namespace fs = std::filesystem;

void PrintTo(Backend backend, std::ostream* os) {
    *os << backendName(backend);
}

std::string backendName(Backend backend) {
    return backend == Backend::RegFile ? "RegFile" : "Registry";
}

std::vector<Backend> storeBackends() {
#ifdef _WIN32
    return {Backend::RegFile, Backend::Registry};
#else
    return {Backend::RegFile};
#endif
}

bool registryIsDisposable() {
    const char* value = std::getenv("VEXLOR_DISPOSABLE_REGISTRY");
    // The null test has to come first, since a string_view cannot be built from a null pointer.
    // The value must be exactly "1": "true" or "01" counts as no.
    return value && std::string_view(value) == "1";
}

namespace {

std::unique_ptr<SettingsStore> openStore(Backend backend, const fs::path& file) {
#ifdef _WIN32
    if (backend == Backend::Registry)
        return std::make_unique<WinRegistryStore>();
#endif
    (void)backend;
    // Off Windows the backend is not looked at, so Backend::Registry would get the .reg store too.
    return std::make_unique<RegFileStore>(file);
}

bool writeFile(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The flush sends the buffered bytes out before the stream's state is read, so a failed open,
    // write or flush comes back as false.
    return static_cast<bool>(out.flush());
}

} // namespace

StoreUnderTest::StoreUnderTest(Backend backend) : m_backend(backend) {
    std::random_device random;
    // Two random numbers in the name keep test processes that run side by side out of each other's
    // folder.
    m_folder = fs::temp_directory_path() / ("vexlor-store-test-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(m_folder);
    m_file = m_folder / "registry.reg";
    // A run that stopped midway may have left keys behind, so they go before the store opens.
    clear();
    m_store = openStore(m_backend, m_file);
}

StoreUnderTest::~StoreUnderTest() {
    m_store.reset();
    clear();
    // With an error_code a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(m_folder, ec);
}

std::unique_ptr<SettingsStore> StoreUnderTest::reopen() const {
    return openStore(m_backend, m_file);
}

bool StoreUnderTest::load(std::string_view regFileBytes) {
    if (m_backend == Backend::RegFile)
        return writeFile(m_file, regFileBytes);
#ifdef _WIN32
    // The registry editor takes a file of this header as UTF-16LE with a byte-order mark: in
    // 8-bit text it reads the characters in the ANSI code page, and hex(1) data as 8-bit.
    const int length = static_cast<int>(regFileBytes.size());
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, regFileBytes.data(), length, nullptr, 0);
    // Zero units means invalid UTF-8, but also empty input, which MultiByteToWideChar refuses; the
    // .reg backend takes empty input and writes an empty file.
    if (units <= 0)
        return false;
    std::wstring text(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, regFileBytes.data(), length, text.data(), units);
    const std::string bytes =
        "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    const fs::path import = m_folder / "import.reg";
    // /s imports without asking, so no dialog box holds up the test; the quotes keep a path with
    // spaces in one piece.
    return writeFile(import, bytes) && runRegistryEditor(L"/s \"" + import.wstring() + L"\"");
#else
    return false;
#endif
}

void StoreUnderTest::clear() {
#ifdef _WIN32
    if (m_backend != Backend::Registry || !registryIsDisposable())
        return;
    // Only what the tests write: the rest of the prefix's registry stays as Wine made it.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Tarnwick");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"txtfile");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tarnwick");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\SystemFileAssociations\\.txt\\shell\\Vexlor");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"txtfile\\shell\\Vexlor");
#endif
}

#ifdef _WIN32
bool runRegistryEditor(const std::wstring& arguments) {
    // CreateProcessW may write into the command line, so it needs a buffer of its own and not a
    // literal.
    std::wstring commandLine = L"regedit.exe " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    const bool finished = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    // Starts as a failure, so a failed query does not pass for exit code 0. After a timeout of 60
    // seconds the result is false whatever the code says.
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return finished && exitCode == 0;
}
#endif

} // namespace vexlor::testing_support
