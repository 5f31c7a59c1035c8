#include "regfilestore.h"

#include "core/settings/regdocument.h"
#include "core/settings/storefile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace vexlor {
namespace {

namespace fs = std::filesystem;
using regformat::Document;
using regformat::Entry;
using regformat::ParsedFile;

// A version of the file read this soon after it was changed may be followed by another that
// its times do not tell apart, as a time moves only with the kernel's clock tick (up to 10 ms).
// File systems that keep whole seconds step by up to 2 s (FAT). Such a version is checked
// against its bytes before it is used again.
constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kRacyFine = 20'000'000;
constexpr std::int64_t kRacyWholeSeconds = 2 * kSecond;

std::string pathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// ---------------------------------------------------------------------------------------------
// Versions of the file.

enum class FileState { Missing, Read, Unreadable };

struct Snapshot {
    FileState state = FileState::Missing;
    std::string reason; // why an unreadable file could not be read
    ParsedFile parsed;
    FileStamp stamp;
    bool racy = false;
    std::size_t hash = 0; // of the bytes, for a racy version

    bool damaged() const { return state == FileState::Read && parsed.damaged(); }
};

std::size_t hashOf(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}

bool isRacy(const FileStamp& stamp, std::int64_t readAt) {
    const std::int64_t window = stamp.modified % kSecond == 0 ? kRacyWholeSeconds : kRacyFine;
    return stamp.modified + window >= readAt;
}

Snapshot loadSnapshot(const StoreFile& file) {
    Snapshot snapshot;
    const std::int64_t readAt = StoreFile::now();
    std::error_code ec;
    snapshot.stamp = file.stamp(ec);
    if (ec) {
        snapshot.state = FileState::Unreadable;
        snapshot.reason = ec.message();
        return snapshot;
    }
    if (snapshot.stamp.type == fs::file_type::not_found)
        return snapshot;
    snapshot.state = FileState::Unreadable;
    if (snapshot.stamp.type != fs::file_type::regular) {
        // A folder or a device is never read, nor replaced.
        snapshot.reason = StoreFile::notAFileReason(snapshot.stamp.type);
        return snapshot;
    }
    std::string bytes;
    if (const std::error_code error = file.read(bytes, snapshot.stamp)) {
        snapshot.reason = error.message();
        return snapshot;
    }
    snapshot.state = FileState::Read;
    snapshot.parsed = regformat::parseFile(bytes);
    snapshot.racy = isRacy(snapshot.stamp, readAt);
    if (snapshot.racy)
        snapshot.hash = hashOf(bytes);
    return snapshot;
}

// The damage a version has that the user has to hear about.
std::optional<SettingsWarning> damageOf(const Snapshot& snapshot, const fs::path& file) {
    SettingsWarning warning;
    warning.file = pathText(file);
    if (snapshot.state == FileState::Unreadable) {
        warning.kind = SettingsWarning::Kind::Unreadable;
        warning.reason = snapshot.reason;
    } else if (snapshot.damaged()) {
        warning.kind =
            snapshot.parsed.notAStore ? SettingsWarning::Kind::Unreadable : SettingsWarning::Kind::PartUnreadable;
        warning.lines = snapshot.parsed.badLines;
    } else {
        return std::nullopt;
    }
    return warning;
}

// One write or deletion, as asked for.
struct Change {
    bool remove = false;
    std::string root; // the root's name
    std::string keyPath;
    std::string path; // root name and key path
    std::string name;
    std::string text;
};

bool applyChange(Document& doc, const Change& change) {
    if (change.remove)
        return regformat::applyDelete(doc, change.path);
    regformat::applyWrite(doc, change.root, change.keyPath, change.name, change.text);
    return true;
}

} // namespace

// The version of the file last seen, the changes that could not be saved and what the user
// has still to be told. Guarded by `mutex`.
class RegFileStore::State {
public:
    explicit State(fs::path file) : m_file(std::move(file)) {}

    std::mutex mutex;

    // Brings the version up to date; the damage of a version read again is told.
    void update() {
        if (!refresh(m_file))
            return;
        if (auto warning = damageOf(*m_snapshot, m_file.path()))
            warn(std::move(*warning));
    }

    // What reads see: the file, with the changes kept in memory on top.
    const Document& view() {
        static const Document kEmpty;
        const Document& file = m_snapshot && m_snapshot->state == FileState::Read ? m_snapshot->parsed.doc : kEmpty;
        if (m_pending.empty())
            return file;
        if (!m_view) {
            m_view = file;
            for (const Change& change : m_pending)
                applyChange(*m_view, change);
        }
        return *m_view;
    }

    // Saves `change`, and the changes kept in memory before it. A write makes the folder and
    // the file and sets a damaged store aside first; a deletion changes only a sound store that
    // exists.
    bool save(const Change& change) {
        const bool create = !change.remove || !m_pending.empty();
        const StoreFile file = m_file.target();
        const std::string shown = pathText(m_file.path());
        auto notSaved = [&](const std::string& reason) {
            return keep(change, SettingsWarning{SettingsWarning::Kind::NotSaved, shown, {}, {}, reason});
        };

        std::error_code ec;
        const FileStamp stamp = file.stamp(ec);
        if (ec)
            return notSaved(ec.message());
        const bool exists = stamp.type != fs::file_type::not_found;
        if (!exists && !create)
            return false;
        if (exists && stamp.type != fs::file_type::regular)
            return notSaved(StoreFile::notAFileReason(stamp.type));
        if (exists && file.isReadOnly())
            return keep(change, SettingsWarning{SettingsWarning::Kind::ReadOnly, shown, {}, {}, {}});
        if (create) {
            if (const std::error_code error = file.createFolder())
                return notSaved(error.message());
        }

        const StoreFile::Lock lock(file);
        if (lock.error())
            return notSaved(lock.error().message());
        if (!m_swept) {
            file.removeStaleTemporaries();
            m_swept = true;
        }

        // The version read under the lock is the one this write replaces.
        const bool reread = refresh(file);
        const Snapshot& current = *m_snapshot;
        const std::optional<SettingsWarning> damage = reread ? damageOf(current, m_file.path()) : std::nullopt;
        auto failed = [&](const std::string& reason) {
            if (damage)
                warn(*damage);
            return notSaved(reason);
        };
        if (current.state == FileState::Unreadable)
            return failed(current.reason);
        if (current.state == FileState::Missing && !create)
            return false;
        const bool damaged = current.damaged();
        if (damaged && !create) {
            // Rewriting the file would drop the lines that could not be read; the deletion
            // waits in memory for a write, which keeps the file aside first.
            if (damage)
                warn(*damage);
            return keep(change, std::nullopt);
        }
        const std::vector<std::size_t> badLines = current.parsed.badLines;
        const bool notAStore = current.parsed.notAStore;
        Document doc = std::move(m_snapshot->parsed.doc);
        m_snapshot.reset();
        m_view.reset();

        bool changed = false;
        for (const Change& earlier : m_pending)
            changed = applyChange(doc, earlier) || changed;
        changed = applyChange(doc, change) || changed;
        if (!changed)
            return false;

        const std::string bytes = regformat::serialize(doc);
        const StoreFile::Replacement replaced = file.replace(bytes, damaged);
        if (replaced.error)
            return failed(replaced.error.message());

        Snapshot written;
        written.state = FileState::Read;
        written.stamp = file.stamp(ec);
        if (!ec) {
            written.parsed.doc = std::move(doc);
            written.racy = isRacy(written.stamp, replaced.writtenAt);
            written.hash = hashOf(bytes);
            m_snapshot = std::move(written);
        }
        m_pending.clear();
        if (replaced.keptAs) {
            warn(SettingsWarning{notAStore ? SettingsWarning::Kind::KeptAside : SettingsWarning::Kind::PartKeptAside,
                                 shown,
                                 badLines,
                                 pathText(*replaced.keptAs),
                                 {}});
        }
        return true;
    }

    std::vector<SettingsWarning> takeWarnings() { return std::exchange(m_warnings, {}); }

private:
    // Brings the version up to date; true when the file was read again.
    bool refresh(const StoreFile& file) {
        if (m_snapshot && isCurrent(file))
            return false;
        m_snapshot = loadSnapshot(file);
        m_view.reset();
        return true;
    }

    // True when the file is still the version last seen; a racy version is compared byte for
    // byte (by hash) first.
    bool isCurrent(const StoreFile& file) {
        const std::int64_t checkedAt = StoreFile::now();
        std::error_code ec;
        const FileStamp stamp = file.stamp(ec);
        if (ec || stamp != m_snapshot->stamp)
            return false;
        if (!m_snapshot->racy)
            return true;
        std::string bytes;
        FileStamp readStamp;
        if (file.read(bytes, readStamp) || readStamp != stamp || hashOf(bytes) != m_snapshot->hash)
            return false;
        m_snapshot->racy = isRacy(stamp, checkedAt);
        return true;
    }

    // The change stays in memory for later reads and the next write.
    bool keep(const Change& change, std::optional<SettingsWarning> warning) {
        m_pending.push_back(change);
        m_view.reset();
        if (warning)
            warn(std::move(*warning));
        return false;
    }

    // Each damage is told once; that settings cannot be saved, once for each cause.
    void warn(SettingsWarning warning) {
        const bool once = warning.kind == SettingsWarning::Kind::ReadOnly
                       || warning.kind == SettingsWarning::Kind::NotSaved;
        for (const SettingsWarning& told : m_told) {
            if (once ? told.kind == warning.kind : told == warning)
                return;
        }
        m_told.push_back(warning);
        m_warnings.push_back(std::move(warning));
    }

    const StoreFile m_file;
    std::optional<Snapshot> m_snapshot;
    std::vector<Change> m_pending;
    std::optional<Document> m_view;
    std::vector<SettingsWarning> m_warnings;
    std::vector<SettingsWarning> m_told;
    bool m_swept = false;
};

RegFileStore::RegFileStore(std::filesystem::path file) : m_state(std::make_unique<State>(std::move(file))) {}

RegFileStore::~RegFileStore() = default;

std::string RegFileStore::read(RootKey root, std::string_view keyPath, std::string_view valueName,
                               std::string_view fallback) const {
    try {
        const auto path = regformat::fullPath(root, keyPath);
        if (!path)
            return std::string(fallback);
        const std::lock_guard lock(m_state->mutex);
        m_state->update();
        const Entry* entry = regformat::findValue(m_state->view(), *path, valueName);
        if (!entry || entry->kind != Entry::Kind::Text)
            return std::string(fallback);
        return entry->data.substr(0, entry->data.find('\0'));
    } catch (...) {
        return std::string(fallback);
    }
}

bool RegFileStore::write(RootKey root, std::string_view keyPath, std::string_view valueName, std::string_view text) {
    try {
        const auto path = regformat::fullPath(root, keyPath);
        if (!path || !regformat::isValidValueName(valueName) || !regformat::isValidUtf8(text))
            return false;
        Change change;
        change.root = *regformat::rootName(root);
        change.keyPath = keyPath;
        change.path = *path;
        change.name = valueName;
        change.text = text;
        const std::lock_guard lock(m_state->mutex);
        return m_state->save(change);
    } catch (...) {
        return false;
    }
}

void RegFileStore::deleteKey(RootKey root, std::string_view keyPath) {
    try {
        const auto path = regformat::fullPath(root, keyPath);
        if (!path || keyPath.empty())
            return; // a root is never deleted
        const std::lock_guard lock(m_state->mutex);
        m_state->update();
        if (!regformat::canDelete(m_state->view(), *path))
            return;
        Change change;
        change.remove = true;
        change.path = *path;
        m_state->save(change);
    } catch (...) {
    }
}

std::vector<SettingsWarning> RegFileStore::takeWarnings() {
    const std::lock_guard lock(m_state->mutex);
    return m_state->takeWarnings();
}

} // namespace vexlor
