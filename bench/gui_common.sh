# Shared by bench/startup.sh and bench/memory.sh: a private copy of the
# program with its own settings file, the demo server on a free port, and a
# virtual X display. Source it, then call gui_setup BUILD_DIR.
set -euo pipefail

gui_setup() {
  local build=$1
  work=$(mktemp -d /tmp/pelorin-bench.XXXXXX)
  trap gui_cleanup EXIT
  for f in pelorin pelorin-demo-server pelorin-favdb; do
    [ -x "$build/bin/$f" ] || { echo "missing $build/bin/$f: build first" >&2; exit 1; }
  done
  mkdir -p "$work/bin"
  # A copy, so that the settings file beside it is ours and not the user's.
  cp "$build/bin/pelorin" "$work/bin/pelorin"
  cp "$(dirname "$0")/../app/data/Bos.htm" "$work/bin/"
  # The favourites file the program opens at start-up; without it an error box
  # would hold the window back.
  "$build/bin/pelorin-favdb" "$(dirname "$0")/../library/schema/favorites.sql" \
    "$work/bin/Tarvesk.sys" >/dev/null

  "$build/bin/pelorin-demo-server" --port 0 >"$work/demo.out" 2>/dev/null &
  demo_pid=$!
  for _ in $(seq 100); do grep -q listening "$work/demo.out" 2>/dev/null && break; sleep 0.05; done
  local host
  host=$(sed -n 's/^listening on //p' "$work/demo.out")
  [ -n "$host" ] || { echo "demo server did not start" >&2; exit 1; }
  sed "s/127\.0\.0\.1:8461/$host/" "$(dirname "$0")/../app/data/pelorin.Ini" >"$work/bin/pelorin.Ini"

  # A display of our own, even when one is set: the figures must not depend
  # on the user's desktop.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  local number=""
  for _ in $(seq 100); do
    number=$(head -n1 "$work/display" 2>/dev/null || true)
    [ -n "$number" ] && break
    sleep 0.05
  done
  [ -n "$number" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$number"
  unset WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb
  export QT_LOGGING_RULES="qt.webenginecontext.info=false"
  export XDG_RUNTIME_DIR="$work/xdg"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  # The engine refuses to run as root inside its sandbox.
  if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
}

# Starts the program; sets app_pid and start_ns. Its stderr goes to $work/app.err.
gui_launch() {
  : >"$work/app.err"  # emptied here: the program's own redirection comes late
  start_ns=$(date +%s%N)
  PELORIN_PRINT_STARTUP=1 "$work/bin/pelorin" 2>>"$work/app.err" &
  app_pid=$!
}

# Waits for the program's start-up line; sets shown_ms, the time from launch
# to the window shown, and main_ms, the part of it spent inside main(). (No command substitution: the exits must end the script.)
gui_wait_shown() {
  local line=""
  for _ in $(seq 600); do
    line=$(grep -m1 '^pelorin-startup:' "$work/app.err" 2>/dev/null || true)
    [ -n "$line" ] && break
    kill -0 "$app_pid" 2>/dev/null || { cat "$work/app.err" >&2; echo "program ended" >&2; exit 1; }
    sleep 0.02
  done
  [ -n "$line" ] || { echo "no start-up line within 12 s" >&2; exit 1; }
  local shown_epoch=${line#*shown-epoch-ms=}
  shown_epoch=${shown_epoch%% *}
  main_ms=${line#*since-main-ms=}
  shown_ms=$((shown_epoch - start_ns / 1000000))
}

gui_stop() {
  if [ -n "${app_pid:-}" ]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
  fi
}

gui_cleanup() {
  gui_stop
  [ -n "${demo_pid:-}" ] && kill "$demo_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
