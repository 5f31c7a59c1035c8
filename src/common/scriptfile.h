#pragma once

#include "common/codepage.h"

#include "core/script/writeplan.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor {

// A script as it was read: what writing it back needs so that every byte nobody changed is
// written as it was read, even where the code page would not give the same bytes again.
struct ScriptFile {
    QString codePage;
    // The file's bytes after any byte-order mark; empty where they are the view text itself
    // (ASCII or UTF-8 with CR LF breaks), so that a large script is not held twice: read them
    // through fileBytes().
    QByteArray bytes;
    bool byteOrderMark = false;
    // The view text those bytes gave: every line followed by CR LF.
    std::string viewText;
    bool viewTextIsBytes = false;
    // The bytes are ones this program wrote for the view text: saved again without a change,
    // they are what to write.
    bool writtenForViewText = false;
    // Where it was read from: a write there replaces the file only while it still holds these
    // bytes (replaceWholeFile), or those of `onDisk`.
    QString path;
    // What the file at `path` holds where that is not the bytes above: a carry-over onto a new
    // version is shown and written from its own bytes, while the save must still find the file
    // as it was read. Byte-order mark included.
    std::optional<QByteArray> onDisk;
};

// The file's bytes after any byte-order mark, as read or last written.
std::string_view fileBytes(const ScriptFile& file);
// The same with the byte-order mark in front, where the file has one: what is on disk.
QByteArray fileBytesWithMark(const ScriptFile& file);
// What the file at its path held when it was read or last written, byte-order mark included:
// what a write there may replace without a question.
QByteArray bytesOnDisk(const ScriptFile& file);
// The view text `file` gave when it was read or last written.
std::string_view loadedViewText(const ScriptFile& file);
// Sets that view text; where it is the file's bytes, they are let go and read from it.
void setLoadedViewText(ScriptFile& file, std::string viewText);

struct ScriptReadResult {
    bool ok = false;
    QString error;
    // The decoded text in UTF-8, as read (for the grammar pass).
    std::string text;
    ScriptFile file;
    // The bytes, when they were read but do not decode in the code page asked for, and the
    // other offered pages they read cleanly in.
    QByteArray undecoded;
    QStringList readsAs;
};

// Reads and decodes a script; the caller sets the file's view text from `text`.
ScriptReadResult readScriptFile(const QString& path, const QString& codePage);
// Up to three of the lines of `bytes` that are not plain ASCII, as they read in `codePage`: what
// a user recognises the right code page by.
QString codePagePreview(const QByteArray& bytes, const QString& codePage);

// The same for bytes already read (no path, nothing on disk to compare with later).
ScriptReadResult scriptFromBytes(QByteArray bytes, const QString& codePage);

// The bytes to write for `currentView` over `file`. `newText` is the whole text to write (the
// current view with `replacements` in place); where the file's lines do not line up with the
// view, or the code page cannot be written piece by piece, it is encoded whole. Either way every
// line ends as it did in the file, and a last line without a break gets none. A character the
// code page cannot hold is refused with its line.
EncodeResult encodeScript(const ScriptFile& file, std::string_view currentView, std::string_view newText,
                          const std::vector<LiteralReplacement>& replacements = {});

// After a successful write: the file at `path` now holds `bytes`, which show as `viewText`.
void rememberWritten(ScriptFile& file, const QString& path, const QByteArray& bytes, std::string viewText);

} // namespace vexlor
