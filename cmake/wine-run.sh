#!/usr/bin/env bash
# CTest's emulator for the cross tree: runs a Windows binary under Wine quietly.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPREFIX=${WINEPREFIX:-${HOME}/.wine-zt}
exec wine "$@"
