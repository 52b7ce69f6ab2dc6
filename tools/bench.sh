#!/usr/bin/env bash
# Runs every benchmark in a Release build (build-bench) and prints each result beside its
# baseline from the same run, as the rows of the README's Performance table: medians of RUNS
# repetitions (OX_BENCH_RUNS, 9 by default), interleaved with their baselines, each repetition
# the mean of its iterations. tmux's bytes for OXFONTS' main screen are measured through a real
# tmux (tools/tmux_bytes.py) on the library the benchmark uses. The load average at the start
# and the end is printed with the table.
# Usage: tools/bench.sh [--no-idle]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${OX_BENCH_RUNS:-9}
cmake -S . -B build-bench -DOX_BENCHMARKS=ON -DOX_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
source tools/jobs.sh
cmake --build build-bench -j"$jobs" --target fonts_benchmarks banner_benchmarks \
  terminal_benchmarks capture_benchmarks oxcatch_run_benchmarks oxcatch-run oxfonts oxbanner >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for b in fonts_benchmarks banner_benchmarks terminal_benchmarks capture_benchmarks; do
  OX_MAIN_SCREEN_LIBRARY="$out/main_screen.oxf" build-bench/bin/$b \
    --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=json \
    --benchmark_out="$out/$b.json" --benchmark_out_format=json >/dev/null 2>&1
done
tools/tmux_bytes.py build-bench/bin/oxfonts "$out/main_screen.oxf" "$runs" >"$out/tmux.txt"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
echo "Medians of $runs runs on $(nproc) cores; load average $load_before at the start, $load_after at the end"
echo
python3 - "$out" <<'PY'
import json, sys, os
runs = {}
tmux = json.load(open(os.path.join(sys.argv[1], "tmux.txt")))
for f in os.listdir(sys.argv[1]):
    if not f.endswith(".json"): continue
    for b in json.load(open(os.path.join(sys.argv[1], f)))["benchmarks"]:
        # Of repeated runs only the median counts, under the run's own name.
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") != "median": continue
            b["name"] = b["run_name"]
        runs[b["name"].split("/")[0] + ("/" + b["name"].split("/")[1] if b["name"].split("/")[1:2] and b["name"].split("/")[1].isdigit() else "")] = b
def ms(name): return runs[name]["real_time"] * {"ms": 1, "us": 1e-3, "ns": 1e-6}[runs[name]["time_unit"]]
def row(what, result, baseline, ratio, target):
    print(f"| {what} | {result} | {baseline} | {ratio} ({target}) |")
print("| What | Result | Baseline in the same run | Ratio (target) |")
print("|---|---|---|---|")
scan, grep, memchr = ms("HeaderKeyScan"), ms("GrepBaseline"), ms("MemchrLimit")
row("OXFONTS header-key scan of a 256 MiB damaged file (net of start-up)", f"{scan:.1f} ms",
    f"`grep -c -a`: {grep:.0f} ms", f"{scan/grep:.2f}x", "at most 0.5x")
row("the same scan against the memory limit", f"{scan:.1f} ms",
    f"`memchr` over as many bytes: {memchr:.1f} ms", f"{scan/memchr:.2f}x", "within 2.5x")
rw, cp = ms("LibraryRewrite"), ms("CopyBaseline")
row("OXFONTS rewrite of 34 fonts of the maximum size", f"{rw:.1f} ms",
    f"copy with the same flushes: {cp:.1f} ms", f"{rw/cp:.2f}x", "2x")
t = tmux["median"]
for n in ("3", "18"):
    b = runs["BM_OxfontsMainScreenBytes/" + n]
    row(f"Terminal: first frame of OXFONTS' main screen, {n} fonts",
        f"{b['first_frame_bytes']:.0f} B, REP proven (without REP: {b['first_frame_bytes_without_repeat']:.0f} B; C locale, line-drawing set: {b['first_frame_bytes_plain']:.0f} B)",
        f"{tmux['tmux']}, the same frame drawn anew: {t['first_frame']:,.0f} B (on attaching, set-up included: {t['attach']:,.0f} B)" if n == "3" else "",
        f"{b['first_frame_bytes'] / t['first_frame']:.2f}x" if n == "3" else "", "under 1,000 B")
b = runs["BM_OxfontsMainScreenBytes/3"]
row("Terminal: a character typed / Backspace", f"{b['typed_char_bytes']:.0f} B / {b['backspace_bytes']:.0f} B",
    f"{tmux['tmux']}: {t['typed_char']:.0f} B / {t['backspace']:.0f} B",
    f"{b['typed_char_bytes'] / t['typed_char']:.2f}x / {b['backspace_bytes'] / t['backspace']:.2f}x", "at most tmux")
b = runs["BM_FullRedrawMixedColours"]
row("Terminal frame, 2000 cells of mixed colours", f"{b['bytes_per_frame']:.0f} B",
    "shortest output that draws it", f"{b['ratio_to_shortest']:.3f}x", "1.5x")
if "BM_OxbannerColourFont/10000" in runs and "BM_FigletStandardFont/10000" in runs:
    ox, fig = ms("BM_OxbannerColourFont/10000"), ms("BM_FigletStandardFont/10000")
    row("oxbanner: 10,000 characters in a full colour font, wrapped at 80, with SGR",
        f"{ox:.1f} ms", f"`figlet -w 80 -f standard` on the same text, its start included: {fig:.0f} ms",
        f"{ox/fig:.2f}x", "linear")
if "BM_OxbannerFigletDrawing/10000" in runs and "BM_FigletStartUp" in runs:
    draw, prog = ms("BM_OxbannerFigletDrawing/10000"), ms("BM_OxbannerFigletProgram/10000")
    fig, start = ms("BM_FigletStandardFont/10000"), ms("BM_FigletStartUp")
    row("oxbanner: 10,000 characters with figlet's standard.flf, wrapped at 80, start-up included",
        f"{prog:.1f} ms", f"`figlet -w 80 -f standard`, start-up included: {fig:.1f} ms",
        f"{prog/fig:.2f}x", "at most 0.5x")
    row("the same, start-up excluded (figlet's: its time on one character)", f"{draw:.1f} ms",
        f"figlet: {fig - start:.1f} ms", f"{draw/max(fig - start, 1e-3):.2f}x", "at most 0.5x")
caps = [k for k in sorted(runs) if k.startswith("BM_CaptureOf80x50Screen/")]
if caps and "BM_RawWriteOf8000Bytes" in runs:
    raw = ms("BM_RawWriteOf8000Bytes")
    row("OXCATCH capture of an 80x50 screen, hot key to closed file (.OX / .ANS / .ASC / .COM)",
        " / ".join(f"{ms(k)*1000:.0f} µs" for k in caps),
        f"create + write 8,000 B + close through the same DOS calls: {raw*1000:.0f} µs",
        " / ".join(f"{ms(k)/raw:.2f}x" for k in caps), "at most 1.5x")
PY
# The relay against the same command straight into a pseudo-terminal and through `script -q`,
# measured by one harness in interleaved rounds: a flood's time, a typed key's round trip and
# the wake-ups while idle; its last three lines are the table's rows.
build-bench/bin/oxcatch_run_benchmarks | tail -n 3
[ "${1:-}" = --no-idle ] || tools/idle.sh 5
