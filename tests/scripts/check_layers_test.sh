#!/bin/sh
# scripts/check-layers on a small tree: each row is a file, one #include
# line in it, and the rule the check must name for it (empty: no finding).
set -u
check="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform"
printf 'platform/dos/dos.h\nplatform/machine/pc.h\n' > "$tree/platform/machine_calls.txt"

fail=0
while IFS='|' read -r file include rule; do
    [ -z "$file" ] && continue
    rm -rf "$tree/app" "$tree/toolkit" "$tree/spark" "$tree/demo" "$tree/platform/dos" \
        "$tree/platform/machine" "$tree/tests" "$tree/tools"
    mkdir -p "$tree/$(dirname "$file")"
    printf '%s\n' "$include" > "$tree/$file"
    out=$("$check" "$tree")
    status=$?
    if [ -z "$rule" ]; then
        [ "$status" -eq 0 ] && [ -z "$out" ] && continue
    else
        case "$out" in "$file:1: includes "*": $rule"*) [ "$status" -eq 1 ] && continue ;; esac
    fi
    echo "FAIL: $file with $include: want '${rule:-no finding}', got status $status: $out"
    fail=1
done <<'ROWS'
app/a.cpp|#include "platform/machine/pc.h"|
app/a.cpp|#include "toolkit/win/win.h"|
app/a.cpp|#include <vector>|
toolkit/win/w.cpp|#include "platform/dos/dos.h"|
spark/s.cpp|#include "spark/program.h"|
app/a.cpp|#include "platform/machine/image.h"|app/ reaches the machine only through
toolkit/win/w.cpp|  #  include "platform/dos/host.h" // a comment|toolkit/ reaches the machine only through
spark/s.h|#include "platform/front/window.h"|spark/ reaches the machine only through
toolkit/mnu/m.h|#include "app/entries.h"|the toolkit knows nothing of the launcher or spark
spark/s.cpp|#include "toolkit/win/win.h"|spark includes only spark/ and the narrow-call headers
app/a.cpp|#include "spark/program.h"|the launcher includes only app/, toolkit/ and the narrow-call headers
app/a.cpp|#include <unistd.h>|only platform/ and tools/ include host headers
toolkit/win/w.cpp|#include <SDL2/SDL.h>|only platform/ and tools/ include host headers
demo/programs/p.cpp|#include <sys/mman.h>|only platform/ and tools/ include host headers
demo/programs/p.cpp|#include "platform/machine/image.h"|
app/a.cpp|#include "../platform/machine/image.h"|headers are named from the top of the tree
platform/machine/pc.h|#include <pthread.h>|only platform/ and tools/ include host headers
platform/machine/pc.h|#include "platform/machine/image.h"|the narrow-call headers include only one another
platform/machine/pc.h|#include "platform/dos/dos.h"|
tests/app/a_test.cpp|#include "app/items.cpp"|a .cpp file is compiled once, in its library, never included
tests/app/a_test.cpp|#include <unistd.h>|
tools/palmtop/main.cpp|#include "platform/machine/image.h"|
ROWS
exit $fail
