#!/usr/bin/env bash
# Resident memory of troka-desktop once its window shows the welcome screen, under a virtual X
# server started for the measurement. WebKit renders and loads in processes of its own, so every
# process of the shell's tree counts: the shell (interface and core), the web process and the
# network process, and any process WebKit puts between them (a sandbox).
#   bench/desktop_memory.sh [path/to/troka-desktop] [runs]   (default: build/shell/troka-desktop, 3)
#
# Two totals are printed per run and their medians at the end:
#  - RSS sum: each process's VmRSS added up. Pages of the shared libraries (WebKit alone is
#    ~60 MB of mapped code) are counted once per process that maps them, so this overstates
#    what the tree holds.
#  - PSS sum: each process's proportional set size added up; a page shared by n processes counts
#    1/n in each, so the sum counts every resident page of the tree once. This is the total the
#    target is checked against.
#
# Measured 2026-12-16 (Debian 12, WebKitGTK 2.50.6, Mesa 22.3 without a GPU, Xvfb, 2 busy
# cores; medians of 5 runs):
#                          shell RSS/PSS   web RSS/PSS   network RSS/PSS   RSS sum   PSS sum
#   GL in both processes      155 / 89      170 / 104        60 / 28        387 MB    222 MB
#   no GL in the shell        108 / 61      174 / 113        60 / 27        341 MB    202 MB
# Not yet under the target. What is left is mostly WebKit's own: the web process cannot start
# without an EGL display, and Mesa's software driver brings LLVM with it (44 MB resident in that
# process, swrast 4 MB more); the WebKit library's code pages (~63 MB over the three processes);
# the network process WebKit always runs (27 MB).
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build/shell/troka-desktop}"
runs="${2:-3}"
work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$work/display")"

tree() {
  echo "$1"
  local child
  for child in $(pgrep -P "$1" || true); do tree "$child"; done
}
field_kb() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/$3" 2>/dev/null || echo 0; }
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

for run in $(seq "$runs"); do
  rm -rf "$work/data"
  DISPLAY="$display" XDG_DATA_HOME="$work/data" "$binary" 2>"$work/shell.log" &
  app_pid=$!
  for _ in $(seq 900); do
    grep -q "écran d'accueil affiché" "$work/shell.log" && break
    sleep 0.1
  done
  grep -q "écran d'accueil affiché" "$work/shell.log" || { cat "$work/shell.log"; exit 1; }
  sleep 3  # let the view finish painting and the first timers run

  rss_total=0
  pss_total=0
  for pid in $(tree "$app_pid"); do
    rss=$(field_kb "$pid" VmRSS status)
    pss=$(field_kb "$pid" Pss smaps_rollup)
    rss_total=$((rss_total + ${rss:-0}))
    pss_total=$((pss_total + ${pss:-0}))
    printf 'run %d  %-16s RSS %4d MB  PSS %4d MB\n' "$run" "$(cat "/proc/$pid/comm" 2>/dev/null)" \
      $((${rss:-0} / 1024)) $((${pss:-0} / 1024))
  done
  printf 'run %d  total            RSS %4d MB  PSS %4d MB\n' "$run" $((rss_total / 1024)) \
    $((pss_total / 1024))
  echo "$rss_total" >>"$work/rss"
  echo "$pss_total" >>"$work/pss"

  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  sleep 1  # the web and network processes leave with their parent
done

printf 'median of %d runs: RSS sum %d MB, PSS sum %d MB\n' "$runs" \
  $(($(median <"$work/rss") / 1024)) $(($(median <"$work/pss") / 1024))
printf 'target: PSS sum under 150 MB\n'
