#!/usr/bin/env bash
# The readings that scripts/measure takes of a sound server's monitor (dropouts, a note's lost
# attack, the note after a rest, a server's missed cycles) give the known answers on made-up
# recordings, so a figure they report is the recording's and not the reader's.
# Usage: sound_check_e2e.sh PROGRAM_DIR BUILD_DIR (neither is used)
set -u
source "$(dirname "$0")/support/roads.sh"
"$ROADS_PYTHON" "$ROADS_SUPPORT_DIR/sound_check.py" selftest || { echo "FAIL: a reading of sound_check.py is wrong" >&2; exit 1; }
echo "PASS: the sound readings of scripts/measure"
