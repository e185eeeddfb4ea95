#!/bin/sh
# Runs a command on a virtual X display of its own (Xvfb), which picks a
# free display number itself, so tests run side by side never race for one.
#   tests/on_x_display.sh WIDTHxHEIGHT COMMAND [ARG]...
set -u
screen=$1
shift
number=$(mktemp)
trap 'rm -f "$number"' EXIT
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$number" 2>/dev/null &
server=$!
# The server writes its display number once it takes connections.
tries=0
while ! grep -q '^[0-9]' "$number"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$server" 2>/dev/null; then
        echo "on_x_display: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.05
done
DISPLAY=":$(head -n 1 "$number")" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
