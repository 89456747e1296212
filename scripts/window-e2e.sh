#!/usr/bin/env bash
# The end-to-end test of a real window: starts a throwaway X server (Xvfb), shows the demo's
# customer browser in it (a data grid over the sample table, its title sort and its search
# box), sends real X mouse clicks and key presses to it with xdotool, and checks, from the
# state the demo writes to a file and from the database file, that a value typed into a
# grid cell was stored, that an edit dropped with Escape stored nothing, that the table was
# sorted by the clicked titles and moved to the typed name. The demo works on a copy of the
# database. Always stops the demo and the X server, also on failure. Given the designer too,
# it also designs a form in it (window-e2e-designer.sh).
#
#   scripts/window-e2e.sh VARN_DEMO FORMFILE DATABASE [VARN_DESIGNER PACKAGE_DIR]
set -euo pipefail
[ $# -eq 3 ] || [ $# -eq 5 ] ||
    { echo "usage: window-e2e.sh VARN_DEMO FORMFILE DATABASE [VARN_DESIGNER PACKAGE_DIR]" >&2; exit 2; }
demo=$1
form=$2
designer=${4:-}
package_dir=${5:-}
designer_pid=
for tool in Xvfb xdotool sqlite3; do
    command -v "$tool" >/dev/null ||
        { echo "window-e2e.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

dir=$(mktemp -d /tmp/varn-e2e.XXXXXX)
xvfb_pid=
demo_pid=
cleanup() {
    for pid in $demo_pid $designer_pid $xvfb_pid; do
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
cp "$3" "$dir/demo.db"

fail() {
    echo "window-e2e.sh: $*" >&2
    echo "--- the demo's state:" >&2; cat "$dir/state" >&2 2>/dev/null || true
    echo "--- the demo's output:" >&2; cat "$dir/demo.log" >&2 2>/dev/null || true
    exit 1
}

# A display number nobody uses; Xvfb tells which one it took on the descriptor given.
exec 3>"$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$dir/xvfb.log" >&2; fail "Xvfb did not start"; }
    sleep 0.1
done
[ -s "$dir/display" ] || fail "Xvfb gave no display number"
export DISPLAY=":$(head -n 1 "$dir/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$dir"

"$demo" --window --state "$dir/state" "$form" "$dir/demo.db" >"$dir/demo.log" 2>&1 &
demo_pid=$!

# Waits until a program's state file has a line, or fails after a few seconds:
#   wait_for_state NAME STATE_FILE PID FAIL_FUNCTION LINE
wait_for_state() {
    for _ in $(seq 150); do
        grep -qxF -- "$5" "$2" 2>/dev/null && return 0
        kill -0 "$3" 2>/dev/null || "$4" "the $1 ended early"
        sleep 0.1
    done
    "$4" "the $1's state never showed: $5"
}
# Waits until the demo's state has Line.
wait_for() { wait_for_state demo "$dir/state" "$demo_pid" fail "$1"; }
# The point of something in the window, as the demo wrote it: "NAME: X Y".
point() { sed -n "s/^$1: //p" "$dir/state"; }

wait_for "order: CustNo"
window=$(timeout 15 xdotool search --sync --onlyvisible --name '^Customers$' | head -n 1)
[ -n "$window" ] || fail "no window named Customers"
xdotool windowfocus --sync "$window" || true

click() {  # click X Y [modifier]
    if [ -n "${3:-}" ]; then xdotool keydown "$3"; fi
    xdotool mousemove --window "$window" "$1" "$2" click 1
    if [ -n "${3:-}" ]; then xdotool keyup "$3"; fi
}

# The stored phone number of a customer.
phone_of() { sqlite3 "$dir/demo.db" "SELECT \"Phone\" FROM customer WHERE \"CustNo\" = $1"; }
expect_phone() {  # CUSTNO PHONE
    local stored
    stored=$(phone_of "$1")
    [ "$stored" = "$2" ] || fail "customer $1's phone is '$stored', not '$2'"
}

# Typing into a cell of the grid edits the record; Return writes the cell, Down leaves the
# record, which stores it.
untouched=$(phone_of 1002)
click $(point "first row Phone")
xdotool type --delay 60 "0999 123"
wait_for "state: Editing"
xdotool key Return Down
wait_for "state: Browsing"
expect_phone 1001 "0999 123"

# An edit of the next record, dropped with Escape (the typing) and Escape (the record's
# change), stores nothing.
xdotool type --delay 60 "5555"
wait_for "state: Editing"
xdotool key Escape Escape
wait_for "state: Browsing"
expect_phone 1002 "$untouched"
echo "window-e2e.sh: a value typed into the grid was stored, an edit dropped with Escape was not"

# A click on a title sorts by it; Ctrl+click adds a second field; a plain click again
# sorts by that title alone.
click $(point "title City")
wait_for "order: City"
click $(point "title Name") ctrl
wait_for "order: City;Name"
click $(point "title Name")
wait_for "order: Name"

# Typing into the search box moves the table to the first name that starts so, key by key.
click $(point "search box")
xdotool type --delay 60 "Pat"
wait_for "search: Pat"
wait_for "current: Patel Brothers Garden Supply"
xdotool key BackSpace BackSpace BackSpace
wait_for "search: "
xdotool type --delay 60 "Smi"
wait_for "current: Smith"  # the first by Name, whose order ignores letter case
echo "window-e2e.sh: sorted by the clicked titles and moved to the typed names"
[ -z "$designer" ] || . "$(dirname "$0")/window-e2e-designer.sh"
