#!/bin/sh
# A root folder made by one copy of the product, that copy moved away, and
# another copy's palmtop on the root: drive C leads to the programs of the
# copy that runs, and the launcher starts. A user's own links stay.
# Usage: moved_build_test.sh BUILD_DIR
set -eu
base=$(mktemp -d /tmp/moved_build_test.XXXXXX)
trap 'rm -rf "$base"' EXIT
fail() { echo "$*"; exit 1; }
cmake --install "$1" --prefix "$base/first" >/dev/null
root="$base/root"
"$base/first/bin/palmtop" --headless --root "$root" -- SPARK BA >/dev/null
[ "$(readlink "$root/C/bin/spark.com")" = "$base/first/bin/spark" ] ||
    fail "drive C does not lead to the first copy: $(readlink "$root/C/bin/spark.com")"
ln -s /bin/true "$root/C/bin/mine.exe"
ln -sf /bin/cat "$root/C/bin/view.exe"
mv "$base/first" "$base/gone"

# The build's runner: the launcher waits for a key on its first screen.
status=0
"$1/bin/palmtop" --headless --root "$root" >"$base/out" 2>&1 || status=$?
[ "$status" = 124 ] || fail "the launcher did not start (status $status): $(cat "$base/out")"
! grep -q "Bad command" "$base/out" || fail "$(cat "$base/out")"
[ "$(readlink "$root/C/kestrel/kestrel.exe")" = "$(readlink -f "$1/bin/kestrel")" ] ||
    fail "KESTREL.EXE leads to $(readlink "$root/C/kestrel/kestrel.exe")"
[ "$(readlink "$root/C/bin/mine.exe")" = /bin/true ] || fail "a user's new link was changed"
[ "$(readlink "$root/C/bin/view.exe")" = /bin/cat ] || fail "a user's changed link was changed"

# An installed copy on the same root.
cmake --install "$1" --prefix "$base/second" >/dev/null
"$base/second/bin/palmtop" --headless --root "$root" -- SPARK BA >"$base/out" 2>&1 ||
    fail "$(cat "$base/out")"
grep -q "BA" "$base/out" || fail "SPARK did not run: $(cat "$base/out")"
[ "$(readlink "$root/C/bin/spark.com")" = "$base/second/bin/spark" ] ||
    fail "SPARK.COM leads to $(readlink "$root/C/bin/spark.com")"
