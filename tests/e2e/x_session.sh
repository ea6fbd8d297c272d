# A real X server (Xvfb) under a real window manager (openbox) for an end-to-end test, and what
# the tests do with windows in it: focus, frames, screenshots, dialogs. Sourced by a test after
# it has set `work` (a fresh folder it removes), `artifacts` and `screen` (WIDTHxHEIGHT); the
# test sets `window` to its main window before it waits for dialogs to close. Starts both
# servers (their ids in `xvfb` and `wm`, to be killed by the test's EXIT trap), points HOME and
# the XDG folders into `work` and sets `screen_width` and `screen_height`.
fail() { echo "FAIL: $*" >&2; exit 1; }

# A display number of Xvfb's own choosing, so that parallel runs never collide; no reset when
# the last client leaves, which would turn away the window manager connecting meanwhile.
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 400); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME/Desktop" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# The window manager draws the frames and publishes their extents; it is ready once it has
# announced itself on the root window.
openbox > "$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 400); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break
    sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
    fail "openbox did not start: $(cat "$work/openbox.log")"

# Activates window $1 and waits until it has the keyboard focus, so that the keys typed next
# reach it.
focus() {
    xdotool windowactivate --sync "$1"
    for _ in $(seq 100); do
        [ "$(xdotool getwindowfocus -f 2> /dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "window $1 never got the keyboard focus"
}
read -r screen_width screen_height < <(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2}
                                                           END {print w, h}')

# Prints the outer frame of window $1 as the window manager draws it: left top width height;
# nothing while the window manager has not published the frame's extents.
frame() {
    local extents left right top bottom
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
    [ -n "$extents" ] || return 0
    read -r left right top bottom <<< "$extents"
    xwininfo -id "$1" | awk -v l="$left" -v r="$right" -v t="$top" -v b="$bottom" '
        /Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2}
        END {print x - l, y - t, w + l + r, h + t + b}'
}

# Checks, for up to two seconds, that the frame of window $1 (named $2) is centred on the
# screen within a pixel: left = (screen width - frame width) / 2, the same for the top.
centred() {
    local left= top= width= height=
    for _ in $(seq 20); do
        if read -r left top width height < <(frame "$1") &&
            (( (left - (screen_width - width) / 2) ** 2 <= 1 &&
               (top - (screen_height - height) / 2) ** 2 <= 1 )); then
            return 0
        fi
        sleep 0.1
    done
    [ -n "$width" ] || fail "$2: the window manager gave no frame extents"
    fail "$2: frame ${width}x$height at $left,$top is not centred on" \
        "${screen_width}x$screen_height"
}


# A screenshot of window $1 as the window manager frames it, title bar included, into file $2.
shoot() {
    local left top width height
    read -r left top width height < <(frame "$1") || fail "no frame around window $1"
    import -window root -crop "${width}x$height+$left+$top" +repage "$2"
    [ -s "$2" ] || fail "no screenshot $2"
}

# How many pixels of pictures $1 and $2 differ.
differ() { compare -metric AE "$1" "$2" null: 2>&1 | awk '{printf "%d", $1}'; }

# Waits, for up to ten seconds, until window $1 has stopped changing and, given a picture $2,
# shows more than a caret's blink of change from it: the state a screenshot is meant to keep.
settled() {
    local previous=$work/settling-previous.png now=$work/settling-now.png
    shoot "$1" "$previous"
    for _ in $(seq 100); do
        sleep 0.1
        shoot "$1" "$now"
        if (( $(differ "$now" "$previous") < 100 )) &&
            { [ $# -lt 2 ] || (( $(differ "$now" "$2") > 1000 )); }; then
            return 0
        fi
        mv "$now" "$previous"
    done
    fail "window $1 did not settle on a new picture"
}

# Waits for a window titled exactly $1 and gives it the focus.
dialog() {
    local id
    id=$(timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1) ||
        fail "no window titled $1"
    focus "$id"
}
# Waits until no window titled $1 is shown, then gives the main window the focus back.
closed() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^$1\$" > /dev/null 2>&1 || break
        sleep 0.1
    done
    focus "$window"
}

