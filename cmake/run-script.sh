#!/usr/bin/env bash
# Acts out one script of scripts/ as a new user would, for CTest (cmake/ScriptTests.cmake):
#   run-script.sh <zentrix executable> <script> <folder>
# The folder is emptied and becomes the script's own: its application home, photo library and user home, and
# the working folder its relative screenshot paths are written under, so that scripts running side by side never
# meet and none writes into the source tree (docs/). A script that needs a phone names it in its `# Run:` comment
# line (`--device iPhone16,1`); any other condition it sets up itself (`filesizelimit`). A failure prints the
# script's name and the line that stopped, as the application reports it.
# Every `waitfor` waits at least ten minutes here (ZENTRIX_WAIT_LIMIT): a wait's limit guards against a hang, and
# on a busy machine a state may take minutes to come; a hang still fails the script within CTest's 15 minutes,
# naming the line and what was seen.
set -euo pipefail
zentrix=$1 script=$2 folder=$3

rm -rf "$folder"
mkdir -p "$folder/home" "$folder/library" "$folder/user"
device=$(sed -n 's/^# Run:.*--device[ =]\([^ ]*\).*$/\1/p' "$script" | head -n 1)
cd "$folder"
arguments=(--home "$folder/home" --script "$script")
if [ -n "$device" ]; then
    arguments=(--device "$device" "${arguments[@]}")
fi
HOME="$folder/user" ZENTRIX_HOME="$folder/home" ZENTRIX_PHOTO_LIBRARY="$folder/library" ZENTRIX_WAIT_LIMIT=600 \
    exec "$zentrix" "${arguments[@]}"
