#!/bin/bash
# A real DOS program started in the window runs as it does headless: the
# window's interpreter is in libexec/palmtop, the emulator in bin.
#   tests/platform/emu/window_test.sh BUILD
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/emu-window.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root/C"
printf '\xb8\x05\x4c\xcd\x21' >"$work/root/C/END.COM" # mov ax,4C05h; int 21h
printf '"EXIT" Enter\n' >"$work/keys"                 # then the palmtop switched off
"$(dirname "$0")/../../on_x_display.sh" 1024x768 timeout 60 "$build/bin/palmtop" --root "$work/root" \
    --scale 1 --keys "$work/keys" --trace-dos "$work/trace" -- END >/dev/null
if ! grep -q 'C:\\END.COM int 21h AX=4C05' "$work/trace"; then
    echo "the DOS program did not run in the window; its trace:" >&2
    cat "$work/trace" >&2
    exit 1
fi
