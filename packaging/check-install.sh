#!/usr/bin/env bash
# Installs the build into a temporary prefix with a blank in its name and checks the launcher
# there: the full path of that prefix's program, no file types of its own, and a valid entry.
#   check-install.sh BUILD-DIR APP-ID
set -euo pipefail
build="$1"
id="$2"
prefix="$(mktemp -d)/a prefix"
trap 'rm -rf "$(dirname "$prefix")"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/$id.desktop"
[ -f "$entry" ] || { echo "no launcher at $entry" >&2; exit 1; }
grep -qx "Exec=\"$prefix/bin/vexlor\" %f" "$entry" || { echo "Exec is not the installed program:" >&2; grep '^Exec=' "$entry" >&2; exit 1; }
if grep -q '^MimeType=' "$entry"; then echo "the launcher declares file types" >&2; exit 1; fi
[ -x "$prefix/bin/vexlor" ] || { echo "the program is not installed" >&2; exit 1; }
if command -v desktop-file-validate >/dev/null; then
    out="$(desktop-file-validate "$entry" 2>&1 || true)"
    [ -z "$out" ] || { echo "$out" >&2; exit 1; }
fi
echo "launcher ok: $entry"
