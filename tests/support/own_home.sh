#!/usr/bin/env bash
# Runs a test program with a home of its own: HOME and the XDG folders point into a fresh
# folder, removed afterwards, so that no test reads or writes the user's real settings
# (Qt's file dialogs keep their history in ~/.config/QtProject.conf, the editor its memory
# and its unsaved text under XDG_CONFIG_HOME and XDG_STATE_HOME).
home=$(mktemp -d "${TMPDIR:-/tmp}/kivo-test-home.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
export HOME=$home
export XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
export XDG_STATE_HOME=$home/.local/state XDG_CACHE_HOME=$home/.cache
export XDG_RUNTIME_DIR=$home/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$@"
