# The designer's part of the end-to-end test, read by window-e2e.sh with its X server up:
# opens a copy of the shipped form in varn-designer, places a TDBLocateEdit from the palette
# with the mouse, types its DataSource into the inspector, saves with Ctrl+S and checks the
# file, which the designer's own check reads back.
#
# Uses from window-e2e.sh: $dir, fail, wait_for_state; sets designer_pid, which its cleanup stops.
# REQUIRES: $designer (the varn-designer program) and $package_dir.

form="$dir/designed.form"
cp "$(dirname "$0")/../examples/customers.form" "$form"
"$designer" --package-dir "$package_dir" edit --state "$dir/designer.state" "$form" \
    >"$dir/designer.log" 2>&1 &
designer_pid=$!

designer_fail() {
    echo "--- the designer's state:" >&2; cat "$dir/designer.state" >&2 2>/dev/null || true
    echo "--- the designer's output:" >&2; cat "$dir/designer.log" >&2 2>/dev/null || true
    fail "$@"
}
# Waits until the designer's state has Line.
designer_wait_for() {
    wait_for_state designer "$dir/designer.state" "$designer_pid" designer_fail "$1"
}
# The point of something in the designer's window: "NAME: X Y ...".
designer_point() { sed -n "s/^$1: \([0-9]*\) \([0-9]*\).*/\1 \2/p" "$dir/designer.state"; }

designer_wait_for "modified: no"
dwindow=$(timeout 15 xdotool search --sync --onlyvisible --name '^Varn Designer - designed.form$' | head -n 1)
[ -n "$dwindow" ] || designer_fail "no window named Varn Designer - designed.form"
xdotool windowfocus --sync "$dwindow" || true

# The palette entry, then a drag on the form from (480, 240) to (600, 261).
read -r px py <<<"$(designer_point "palette TDBLocateEdit")"
xdotool mousemove --window "$dwindow" "$px" "$py" click 1
read -r fx fy <<<"$(designer_point form)"
xdotool mousemove --window "$dwindow" $((fx + 480)) $((fy + 240)) mousedown 1 \
    mousemove --window "$dwindow" $((fx + 540)) $((fy + 250)) \
    mousemove --window "$dwindow" $((fx + 600)) $((fy + 261)) mouseup 1
designer_wait_for "selected: DBLocateEdit1"

# Its DataSource typed into the inspector's box, then Return.
read -r rx ry <<<"$(designer_point "row DataSource")"
xdotool mousemove --window "$dwindow" "$rx" "$ry" click 1
sleep 0.3
xdotool type --delay 40 "CustomerSource"
xdotool key Return
designer_wait_for "row DataSource: $rx $ry = CustomerSource"

xdotool key ctrl+s
designer_wait_for "modified: no"
grep -q "^  object DBLocateEdit1: TDBLocateEdit$" "$form" || designer_fail "the saved form lacks DBLocateEdit1"
sed -n '/object DBLocateEdit1/,/^  end/p' "$form" | grep -qx "    DataSource = CustomerSource" ||
    designer_fail "the saved DBLocateEdit1 has no DataSource = CustomerSource: $(cat "$form")"
sed -n '/object DBLocateEdit1/,/^  end/p' "$form" | grep -qx "    Left = 480" ||
    designer_fail "the saved DBLocateEdit1 is not at Left 480: $(cat "$form")"
checked=$("$designer" --package-dir "$package_dir" check "$form" 2>&1) ||
    designer_fail "varn-designer check of the saved form failed: $checked"
grep -q "^DBLocateEdit1: TDBLocateEdit$" <<<"$checked" || designer_fail "check: $checked"
echo "window-e2e.sh: placed, configured and saved a TDBLocateEdit in the designer"
