#!/bin/sh
# make with its first set-up: on a system without make (a minimal Debian
# has none) it installs make, then runs it. Each target of the Makefile
# then installs what its own work needs, so "./make run" and "./make test"
# set up a fresh machine from nothing but the clone.
cd "$(dirname "$0")" || exit
command -v make >/dev/null 2>&1 || scripts/bootstrap make || exit
exec make "$@"
