# Sourced by the Windows tests: a private wine prefix shown on a private X server (a screen of
# WINE_SCREEN pixels, 1280x800 unless set), set up as the tests need it, and the waits a test
# drives the programs with (each gives up after a minute or half a minute: a busy machine starts
# wine slowly). Expects WINE (the wine command)
# and `fail`; leaves WINEPREFIX, DISPLAY and HOME (whose Desktop is the prefix's desktop) set,
# and stops everything it started when the test exits.
work=$(mktemp -d)
xvfb=
cleanup() {
    WINEPREFIX=$work/prefix wineserver -k 2> /dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display number of Xvfb's own choosing, so that parallel runs never collide.
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 "${WINE_SCREEN:-1280x800}x24" -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 400); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

# No debug chatter, no offer to install .NET or a browser engine, no menu entries written for
# the host's desktop.
export WINEPREFIX=$work/prefix WINEDEBUG=-all HOME=$work/home
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
mkdir -p "$HOME/Desktop"
"$WINE" wineboot --init > "$work/wineboot.log" 2>&1 || fail "no prefix: $(cat "$work/wineboot.log")"

# Wine manages its windows itself (there is no window manager to give focus or close dialogs),
# and the Kai face, by both its names, is the free one; the captions' font falls back to it for
# Chinese. regedit takes UTF-16 for names outside ASCII.
settings() {
    cat << 'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"KaiTi"="AR PL UKai CN"
"楷体"="AR PL UKai CN"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]
"Tahoma"=hex(7):75,00,6b,00,61,00,69,00,2e,00,74,00,74,00,63,00,2c,00,41,00,52,00,20,00,50,00,4c,00,20,00,55,00,4b,00,61,00,69,00,20,00,43,00,4e,00,00,00,00,00
REG
}
{ printf '\xff\xfe'; settings | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE; } > "$work/settings.reg"
"$WINE" regedit "$work/settings.reg" || fail "regedit failed"

# Waits until X window $1 has the keyboard focus, so that the next key reaches it: a window is
# shown a moment before wine gives it the focus.
await_focus() {
    for _ in $(seq 300); do
        [ "$(xdotool getwindowfocus 2> /dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "window $1 did not get the focus"
}
# Waits for a window of class $1 to be shown and focused; prints its X id.
await_class() {
    local id
    id=$(timeout 60 xdotool search --sync --onlyvisible --class "$1" | head -n1) ||
        fail "no window of class $1"
    await_focus "$id"
    echo "$id"
}
# Waits for a window titled exactly $1 to be shown and focused; prints its X id.
await_window() {
    local id
    id=$(timeout 60 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1) ||
        fail "no window titled $1"
    await_focus "$id"
    echo "$id"
}
# Waits until no window titled $1 is shown.
await_closed() {
    for _ in $(seq 300); do
        xdotool search --onlyvisible --name "^$1\$" > /dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the window titled $1 stayed open"
}
# A screenshot of the whole screen into $1.
shoot() {
    import -window root "$1"
    [ -s "$1" ] || fail "no screenshot $1"
}
