#!/usr/bin/env bash
# Runs DOS commands in DOSBox with no window and no sound, then exits.
#
#   run-dos.sh [-t SECONDS] FOLDER COMMAND...
#
# FOLDER is mounted as drive C: and made current; each COMMAND is one line for the DOS
# prompt, run in order (use DOS redirection, e.g. "EDITOR.EXE > OUT.TXT", to keep output:
# DOSBox shows program output only on its own screen). DOSBox exits after the last command.
# The run is killed after SECONDS (default 60); the exit status is then 124, otherwise DOSBox's.
# Needs the dosbox package (tools/install-deps.sh installs it). Keep DOS names to 8.3.
set -euo pipefail

limit=60
if [ "${1:-}" = "-t" ]; then
  limit="$2"
  shift 2
fi
if [ $# -lt 2 ]; then
  echo "Usage: run-dos.sh [-t SECONDS] FOLDER COMMAND..." >&2
  echo "Runs each COMMAND at the DOS prompt of DOSBox (no window, no sound) in FOLDER as C:." >&2
  exit 2
fi
folder="$(cd "$1" && pwd)"
shift

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
conf="$work/dosbox.conf"
{
  echo "[sdl]"
  echo "fullscreen=false"
  echo "output=surface"
  echo "[dosbox]"
  echo "machine=svga_s3"
  echo "memsize=16"
  echo "[cpu]"
  echo "core=normal"
  echo "cycles=max"
  echo "[mixer]"
  echo "nosound=true"
  echo "[speaker]"
  echo "pcspeaker=false"
  echo "tandy=off"
  echo "[sblaster]"
  echo "sbtype=none"
  echo "[gus]"
  echo "gus=false"
  echo "[midi]"
  echo "mpu401=none"
  echo "mididevice=none"
  echo "[serial]"
  echo "serial1=disabled"
  echo "serial2=disabled"
  echo "[autoexec]"
  echo "mount c \"$folder\""
  echo "c:"
  for command in "$@"; do echo "$command"; done
  echo "exit"
} > "$conf"

# DOSBox writes its own settings file under HOME; keep that out of the caller's home.
export HOME="$work"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
status=0
timeout --kill-after=5 "$limit" dosbox -conf "$conf" -exit > "$work/dosbox.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$work/dosbox.log" >&2
fi
exit "$status"
