# Sourced by the window tests: a display of their own under Xvfb, and the
# clean-up of it, the program under test (program_pid) and its Wine server.
# The sourcing script defines fail() first and sets WINEPREFIX.
xvfb_pid= program_pid=
cleanup() {
  # The program (through its timeout), then this prefix's server ends by itself.
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  timeout 20 wineserver -w 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# start_xvfb OUT_DIR: Xvfb picks a free display itself and writes its number
# to fd 3; DISPLAY is exported.
start_xvfb() {
  local display_file="$1/display"
  rm -f "$display_file"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>"$1/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
  [ -s "$display_file" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$display_file")"
}
