#!/bin/sh
# Installs the build into a new prefix and runs the installed palmtop on its
# demo drive: every program file of the drive is a relative link to an
# installed program, none into the build tree, and a program started from
# the drive runs.
# Usage: installed_test.sh BUILD_DIR
set -eu
prefix=$(mktemp -d /tmp/installed_test.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
demo="$prefix/share/palmtop/demo"
links=$(find "$demo" -type l)
[ -n "$links" ] || { echo "no program files on the demo drive"; exit 1; }
for link in $links; do
    case "$(readlink "$link")" in
    /*) echo "$link is no relative link"; exit 1 ;;
    esac
    target=$(readlink -f "$link")
    case "$target" in
    "$prefix"/*) ;;
    *) echo "$link leads to $target, outside the installation"; exit 1 ;;
    esac
    [ -x "$target" ] || { echo "$link leads to $target, which is no program"; exit 1; }
done
"$prefix/bin/palmtop" --headless --root "$prefix/root" -- MEMO C:\\DOC\\MEMO.TXT installed >/dev/null
grep -q "installed" "$prefix/root/C/doc/memo.txt" || { echo "MEMO wrote nothing"; exit 1; }
