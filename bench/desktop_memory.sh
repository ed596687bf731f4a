#!/usr/bin/env bash
# Resident memory of troka-desktop once its window shows the welcome screen, under a virtual X
# server started for the measurement. Prints the shell process's VmRSS and the total with the web
# view's helper processes (WebKit renders and loads in processes of its own).
#   bench/desktop_memory.sh [path/to/troka-desktop]   (default: build/shell/troka-desktop)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build/shell/troka-desktop}"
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

DISPLAY="$display" XDG_DATA_HOME="$work/data" "$binary" 2>"$work/shell.log" &
app_pid=$!
for _ in $(seq 600); do
  grep -q "écran d'accueil affiché" "$work/shell.log" && break
  sleep 0.1
done
grep -q "écran d'accueil affiché" "$work/shell.log" || { cat "$work/shell.log"; exit 1; }
sleep 3  # let the view finish painting and the first timers run

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
shell_kb=$(rss_kb "$app_pid")
total_kb=$shell_kb
for child in $(pgrep -P "$app_pid" || true); do
  total_kb=$((total_kb + $(rss_kb "$child")))
done
printf 'troka-desktop VmRSS: %d MB\n' $((shell_kb / 1024))
printf 'with its web processes: %d MB\n' $((total_kb / 1024))
printf 'target: under 150 MB resident\n'
