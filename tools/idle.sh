#!/usr/bin/env bash
# Idle cost of OXFONTS waiting at its command prompt, beside `less` waiting for a key, both in
# the same private tmux server: wake-ups (context switches) a second and CPU time over a spell.
# Usage: tools/idle.sh [seconds]   (builds oxfonts in build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
cmake -S . -B build-bench -DOX_BENCHMARKS=ON -DOX_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j3 --target oxfonts >/dev/null
oxfonts=$PWD/build-bench/bin/oxfonts
work=$(mktemp -d)
socket=idle-$$
cleanup() { tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

# The process a tmux pane runs.
pane_pid() { tmux -L "$socket" display-message -p -t "$1" '#{pane_pid}'; }
# Voluntary plus involuntary context switches of all of a process's threads, and its user plus
# system CPU ticks.
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { n += $2 } END { print n }'; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

tmux -L "$socket" -f /dev/null new-session -d -s idle -x 80 -y 25 -c "$work" "$oxfonts"
tmux -L "$socket" new-window -d -t idle:1 "less /etc/os-release"
sleep 1
tmux -L "$socket" send-keys -t idle:0 y  # create the library: the main screen's prompt waits
sleep 1
tmux -L "$socket" capture-pane -p -t idle:0 | grep -q '^Command:' || { echo "oxfonts is not at its prompt" >&2; exit 1; }
ox=$(pane_pid idle:0)
less_pid=$(pane_pid idle:1)
ox0=$(switches "$ox") oxc0=$(cpu_ticks "$ox") ls0=$(switches "$less_pid") lsc0=$(cpu_ticks "$less_pid")
sleep "$seconds"
ox1=$(switches "$ox") oxc1=$(cpu_ticks "$ox") ls1=$(switches "$less_pid") lsc1=$(cpu_ticks "$less_pid")
hz=$(getconf CLK_TCK)
awk -v s="$seconds" -v hz="$hz" -v ow=$((ox1 - ox0)) -v oc=$((oxc1 - oxc0)) \
    -v lw=$((ls1 - ls0)) -v lc=$((lsc1 - lsc0)) 'BEGIN {
  printf "idle over %d s         wake-ups/s   CPU ms/s\n", s
  printf "oxfonts at its prompt  %10.2f %10.2f\n", ow / s, oc * 1000 / hz / s
  printf "less (baseline)        %10.2f %10.2f\n", lw / s, lc * 1000 / hz / s
}'
