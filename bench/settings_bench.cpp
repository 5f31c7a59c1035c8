// The settings store with a 10 MB value in it (a search text pasted from a whole script, say),
// beside its floor: reading the file's bytes. StartUp is a fresh store answering the reads the
// window makes when it starts (every interface text and the program's values); WarmRead is one
// more read once the store has been read; Write stores one small value, beside writing the
// same bytes to a new file and renaming it over the old one.
#include "core/settings/regfilestore.h"
#include "core/settings/settingsstore.h"
#include "core/settings/texts.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using namespace vexlor;
namespace fs = std::filesystem;

constexpr std::size_t kBigValueBytes = 10 * 1024 * 1024;
constexpr std::string_view kProgramValues[] = {"File",     "NavMode",         "LastSearch",
                                               "CodePage", "AllowedCommands", "SpecialAllowedCommands"};

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// A store in a folder of its own: a translated text for every interface text, the program's
// values and one value of 10 MB of printable text.
class BigStore {
public:
    BigStore() {
        std::random_device random;
        m_folder = fs::temp_directory_path() / ("vexlor-settings-bench-" + std::to_string(random()));
        fs::create_directories(m_folder);
        m_file = m_folder / "registry.reg";
        RegFileStore store(m_file);
        for (const TextEntry& entry : allTexts())
            writeSetting(store, HKEY_LOCAL_MACHINE_VALUE, kLangKey, entry.key, std::string(entry.fallback) + " (es)");
        writeSetting(store, HKEY_LOCAL_MACHINE_VALUE, kProgramKey, "File", "/home/user/scripts/prontera.txt");
        writeSetting(store, HKEY_LOCAL_MACHINE_VALUE, kProgramKey, "NavMode", "1");
        std::string big;
        big.reserve(kBigValueBytes);
        static constexpr std::string_view kWords = "mes \"Hello, traveller.\"; next; close; ";
        while (big.size() < kBigValueBytes)
            big += kWords;
        writeSetting(store, HKEY_LOCAL_MACHINE_VALUE, kProgramKey, "LastSearch", big);
        m_bytes = fs::file_size(m_file);
    }
    ~BigStore() {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    BigStore(const BigStore&) = delete;
    BigStore& operator=(const BigStore&) = delete;

    const fs::path& file() const { return m_file; }
    const fs::path& folder() const { return m_folder; }
    std::int64_t bytes() const { return static_cast<std::int64_t>(m_bytes); }

private:
    fs::path m_folder;
    fs::path m_file;
    std::uintmax_t m_bytes = 0;
};

BigStore& bigStore() {
    static BigStore store;
    return store;
}

std::size_t startUpReads(const SettingsStore& store) {
    std::size_t total = 0;
    for (const TextEntry& entry : allTexts())
        total += getText(store, entry).size();
    for (std::string_view name : kProgramValues)
        total += readSetting(store, HKEY_LOCAL_MACHINE_VALUE, kProgramKey, name, "").size();
    return total;
}

void Read_Floor(benchmark::State& state) {
    const BigStore& store = bigStore();
    for (auto _ : state) {
        const std::string bytes = readBytes(store.file());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * store.bytes());
}
BENCHMARK(Read_Floor)->Unit(benchmark::kMillisecond);

void StartUp(benchmark::State& state) {
    const BigStore& big = bigStore();
    for (auto _ : state) {
        const RegFileStore store(big.file());
        benchmark::DoNotOptimize(startUpReads(store));
    }
    state.SetBytesProcessed(state.iterations() * big.bytes());
}
BENCHMARK(StartUp)->Unit(benchmark::kMillisecond);

void WarmRead(benchmark::State& state) {
    const RegFileStore store(bigStore().file());
    benchmark::DoNotOptimize(getText(store, texts::mnuFile));
    for (auto _ : state)
        benchmark::DoNotOptimize(getText(store, texts::mnuOpen));
}
BENCHMARK(WarmRead)->Unit(benchmark::kMicrosecond);

void Write_Floor(benchmark::State& state) {
    const BigStore& big = bigStore();
    const std::string bytes = readBytes(big.file());
    const fs::path copy = big.folder() / "copy.reg";
    const fs::path temp = big.folder() / "copy.reg.tmp";
    for (auto _ : state) {
#ifdef _WIN32
        std::ofstream(temp, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
#else
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())
            || ::fsync(fd) != 0) {
            state.SkipWithError("the copy could not be written");
        }
        ::close(fd);
#endif
        fs::rename(temp, copy);
    }
    state.SetBytesProcessed(state.iterations() * big.bytes());
}
BENCHMARK(Write_Floor)->Unit(benchmark::kMillisecond);

void Write(benchmark::State& state) {
    const BigStore& big = bigStore();
    RegFileStore store(big.file());
    long n = 0;
    for (auto _ : state) {
        if (!writeSetting(store, HKEY_LOCAL_MACHINE_VALUE, kProgramKey, "NavMode", std::to_string(n++ % 3)))
            state.SkipWithError("the write failed");
    }
    state.SetBytesProcessed(state.iterations() * big.bytes());
}
BENCHMARK(Write)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
