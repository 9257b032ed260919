#!/usr/bin/env bash
# Runs inside the private D-Bus session of scripts/test: starts a Secret
# Service keyring whose files live in a throw-away folder, then CTest under Xvfb.
set -euo pipefail
build_dir="$1"
shift

keyring_home="$(mktemp -d)"
trap 'rm -rf "$keyring_home"' EXIT
# Unlocking with a password creates the login keyring, the default collection.
printf 'tarnel-test' | HOME="$keyring_home" XDG_DATA_HOME="$keyring_home/data" \
  gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null

xvfb-run -a -s "-screen 0 1400x1000x24" \
  ctest --test-dir "$build_dir" --output-on-failure -j2 "$@"
