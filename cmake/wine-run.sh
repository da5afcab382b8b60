#!/usr/bin/env bash
# CTest's emulator for the cross tree: runs a Windows binary under Wine quietly.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPREFIX=${WINEPREFIX:-${HOME}/.wine-zt}
# The loopback guard in the wineserver logs what it refused instead of ending the server
# every running test shares; a run during which the log grew fails.
log=${ZT_LOOPBACK_GUARD_LOG:-}
if [ -z "$log" ]; then
  exec wine "$@"
fi
before=0
[ -f "$log" ] && before=$(wc -l < "$log")
wine "$@"
status=$?
if [ -f "$log" ] && [ "$(wc -l < "$log")" -gt "$before" ]; then
  tail -n "+$((before + 1))" "$log" >&2
  exit 97
fi
exit $status
