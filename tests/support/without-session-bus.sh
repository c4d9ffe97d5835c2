#!/bin/sh
# Runs a command as on a desktop without a session bus (so without a keyring): a display, no bus
# address, and a runtime folder whose "bus" is a file left behind, no socket (D-Bus clients that
# look there by themselves then turn to autolaunch). Fails when a bus was started for the command
# and left running, as D-Bus clients do through X11 autolaunch (dbus-launch notes it under ~/.dbus).
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
: > "$scratch/runtime/bus"
export HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime" MINTORA_NO_SESSION_BUS=1
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
status=0
xvfb-run -a "$@" || status=$?
for note in "$scratch"/.dbus/session-bus/*; do
  [ -e "$note" ] || continue
  pid=$(sed -n 's/^DBUS_SESSION_BUS_PID=//p' "$note")
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  echo "without-session-bus: a session bus was started and left running" >&2
  status=1
done
exit "$status"
