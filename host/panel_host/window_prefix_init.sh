#!/bin/sh
# Creates the Wine prefix of the window tests once: like the tests' own
# prefix, but with Wine's X11 graphics driver, so that windows really show
# (on the Xvfb display the window test starts).
set -eu
prefix=$1
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -f "$prefix/.initialised" ]; then exit 0; fi
mkdir -p "$prefix"
unset DISPLAY
wineboot --init
wineserver -w
touch "$prefix/.initialised"
echo "wine prefix with X11 driver ready: $prefix"
