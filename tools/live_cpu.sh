#!/usr/bin/env bash
# The live window's CPU on the APU panel (panels/apu), under Xvfb as the
# window tests run it: the panel_host process's CPU time over SECONDS idle
# (no scenario: the clock's hands move, nothing else), then over SECONDS
# while the APU runs up (a scenario that presses StartButton at its end and
# hands over to the window; the run-up takes about 21 s), and that run-up
# again at zoom 2x.
#   tools/live_cpu.sh [CROSS_TREE] [SECONDS]   (default build/cross, 15)
# Prints, besides words for people, one line a figure for tools/bench.sh:
#   live_cpu idle PERCENT
#   live_cpu runup PERCENT
#   live_cpu runup_zoom2 PERCENT   (the run-up again at zoom 2x)
# PERCENT is of one CPU (user and system time of the window's process);
# Xvfb's and the Wine server's time are given beside it in words.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
. "$checkout/tools/wine_path.sh"
tree=${1:-$checkout/build/cross}
seconds=${2:-15}
case $tree in /*) ;; *) tree=$PWD/$tree ;; esac
program=$tree/bin/panel_host.exe
[ -f "$program" ] || { echo "live_cpu: no $program: build the cross tree first" >&2; exit 2; }
out=$tree/live_cpu
rm -rf "$out"
mkdir -p "$out"
prefix=$tree/wineprefix-x11
( unset DISPLAY; "$checkout/tools/wine-prefix-init" "$prefix" x11 ) >/dev/null
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

fail() { echo "live_cpu: $*" >&2; [ -f "${log:-}" ] && cat "$log" >&2; exit 1; }
. "$checkout/host/panel_host/live/xvfb_display.sh"
start_xvfb "$out"
client_w=1160 client_h=720
run_panel=$checkout/panels/apu run_gauges=$tree/gauges window_seconds=$((seconds * 3 + 60))
. "$checkout/host/panel_host/live/live_helpers.sh"

ticks=$(getconf CLK_TCK)
# cpu_ticks PID: user and system time of the process, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# The Wine process of panel_host.exe among the descendants of the pid given.
window_process() {
  local pid children
  for pid in $(ps -o pid= --ppid "$1"); do
    if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q 'panel_host\.exe'; then
      case $(cat "/proc/$pid/comm") in wine*|timeout) ;; *) echo "$pid"; return 0 ;; esac
    fi
    children=$(window_process "$pid") && { echo "$children"; return 0; }
  done
  return 1
}
server_ticks() {
  local pid=$(pgrep -u "$(id -u)" -x wineserver -n 2>/dev/null || true)
  [ -n "$pid" ] && cpu_ticks "$pid" || echo 0
}

# measure NAME LOG KEYS ARGS...: the window opened (KEYS typed into it
# first, "" for none), SECONDS of its CPU, and the cycles it ran a second.
measure() {
  local name=$1 keys=$3
  log=$2
  shift 3
  local opened=$(date +%s.%N)
  open_window "$log" --out "$(wine_path "$out/$name")" "$@"
  local pid
  pid=$(poll 40 window_process "$program_pid") || fail "no panel_host process"
  [ -n "$keys" ] && xdotool type --delay 100 "$keys"
  # Past the window's first pictures, which decode every bitmap once.
  sleep 2
  local t0 x0 s0 t1 x1 s1 start end
  start=$(date +%s.%N)
  t0=$(cpu_ticks "$pid") x0=$(cpu_ticks "$xvfb_pid") s0=$(server_ticks)
  sleep "$seconds"
  t1=$(cpu_ticks "$pid") x1=$(cpu_ticks "$xvfb_pid") s1=$(server_ticks)
  end=$(date +%s.%N)
  kill -0 "$program_pid" 2>/dev/null || fail "the window ended during the measurement"
  awk -v n="$name" -v a="$t0" -v b="$t1" -v xa="$x0" -v xb="$x1" -v sa="$s0" -v sb="$s1" \
      -v t0="$start" -v t1="$end" -v hz="$ticks" 'BEGIN {
    wall = t1 - t0
    printf "%s: the window %.1f %% of a CPU over %.1f s (Xvfb %.1f %%, wineserver %.1f %%)\n", n,
      100 * (b - a) / hz / wall, wall, 100 * (xb - xa) / hz / wall, 100 * (sb - sa) / hz / wall
    printf "live_cpu %s %.1f\n", n, 100 * (b - a) / hz / wall
  }'
  close_window
  local closed=$(date +%s.%N) cycles
  cycles=$(tr -d '\r' <"$log" | sed -n 's/^\([0-9][0-9]*\) cycles,.*/\1/p' | tail -n1)
  [ -n "$cycles" ] && awk -v n="$name" -v c="$cycles" -v a="$opened" -v b="$closed" \
    'BEGIN { printf "%s: %d cycles in the %.1f s the window was open (about %.1f a second)\n", n, c, b - a, c / (b - a) }'
}

mkdir -p "$out/idle" "$out/runup" "$out/runup_zoom2"
measure idle "$out/idle.log" ""
# The start of scenarios/apu_start_no_server.txt, the window then runs it up.
cat >"$out/runup.txt" <<'EOF'
set 769 1
cycles 1
click MainSwitch 5 5
click FuelSwitch 8 19
click RezhimSwitch 5 5
click StartButton 10 10
EOF
measure runup "$out/runup.log" "" --scenario "$(wine_path "$out/runup.txt")"
# The same run-up at zoom 2x (Z once), where every frame is scaled.
measure runup_zoom2 "$out/runup_zoom2.log" z --scenario "$(wine_path "$out/runup.txt")"
