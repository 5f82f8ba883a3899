#!/usr/bin/env bash
# Installs a built package on this machine, tries the installed program as a user would, and
# removes the package again. Needs root and Xvfb; not part of the test run, since it changes
# the machine.
#
#   packaging/try_installed.sh dist/verbalis_<version>_<arch>.deb
#
# As the unprivileged user "nobody", with an empty home folder, on a private X server:
#  1. the menu entry's command (without a file) asks for the source language file, which is
#     answered with the installed sample English.kvl; the main window opens, and closing it
#     writes the settings to ~/.config/Verbalis/Verbalis.ini and nothing beside the program;
#  2. the menu entry's command with a copy of the sample German.kvl (a double click in the file
#     manager) opens the main window at once, with the remembered source and German.kvl's
#     translated rows shown.
# Also checks that the system knows the file type, its default application and the manual
# page. The package is removed at the end whatever happened.
# shellcheck disable=SC2317 # functions called through check and trap
set -u

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "usage: $0 PACKAGE.deb" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "$0: run as root (it installs and removes the package)" >&2
    exit 2
fi
DEB=$(readlink -f "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
# The caption carries the program's version: the package's, without a Debian revision.
VERSION=$(dpkg-deb --field "$DEB" Version) || exit 1
MAIN_TITLE="Kestrova Verbalis ${VERSION%%-*}"
SOURCE_DIALOG="Select source language file"
SAMPLES=/usr/share/verbalis/samples
DESKTOP=/usr/share/applications/com.kestrova.Verbalis.desktop
TRANSLATED=8080C0 # translated rows
HEADER=FF8080     # rows of the first ten lines

XS_TMP=$(mktemp -d "${TMPDIR:-/tmp}/verbalis-installed.XXXXXX")
chmod 755 "$XS_TMP"
# shellcheck source-path=SCRIPTDIR source=../tests/e2e/xsession.sh
. "$HERE/../tests/e2e/xsession.sh"

failures=0
check() { # check DESCRIPTION COMMAND...: runs the command, reports ok or FAIL
    local what=$1
    shift
    if "$@" >/dev/null 2>&1; then
        echo "ok:   $what"
    else
        echo "FAIL: $what"
        failures=$((failures + 1))
    fi
}

cleanup() {
    xs_cleanup
    if dpkg-query -W -f='${Status}' verbalis 2>/dev/null | grep -q "install ok installed"; then
        dpkg -r verbalis >/dev/null && echo "removed the package"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "== installing $DEB"
dpkg -i "$DEB" || DEBIAN_FRONTEND=noninteractive apt-get install -f -y -qq || exit 1
check "the package is installed" dpkg-query -W verbalis
for file in /usr/bin/Verbalis /usr/bin/kvl "$DESKTOP" "$SAMPLES/English.kvl" \
    "$SAMPLES/English.comment" "$SAMPLES/German.kvl"; do
    check "$file is there" test -e "$file"
done
check "man kvl finds the page" man -w kvl
check "kvl runs on the samples" kvl stats "$SAMPLES/English.kvl" "$SAMPLES/German.kvl"
check "the system takes German.kvl for a Verbalis language file" \
    sh -c "gio info -a standard::content-type '$SAMPLES/German.kvl' |
           grep -q 'standard::content-type: application/x-verbalis-kvl'"
check "the menu entry is the default application of the type" \
    sh -c "gio mime application/x-verbalis-kvl | grep -q 'com.kestrova.Verbalis.desktop'"

# The menu entry's command, with %f replaced by the given file or by nothing.
read -ra EXEC <<<"$(sed -n 's/^Exec=//p' "$DESKTOP")"
commandFor() {
    local word
    COMMAND=()
    for word in "${EXEC[@]}"; do
        if [ "$word" = "%f" ]; then
            [ $# -gt 0 ] && COMMAND+=("$1")
        else
            COMMAND+=("$word")
        fi
    done
}

HOME_DIR=$XS_TMP/home
mkdir -p "$HOME_DIR" "$XS_TMP/runtime"
chown nobody:nogroup "$HOME_DIR" "$XS_TMP/runtime"
chmod 700 "$XS_TMP/runtime"

startAsUser() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -i PATH=/usr/bin:/bin HOME="$HOME_DIR" DISPLAY="$DISPLAY" \
        XDG_RUNTIME_DIR="$XS_TMP/runtime" LANG=C.UTF-8 QT_STYLE_OVERRIDE=Fusion \
        "${COMMAND[@]}" >"$XS_TMP/app.out" 2>"$XS_TMP/app.err" &
    # shellcheck disable=SC2034 # read by the xsession helpers
    XS_APP_PID=$!
}

# Asks window $1 to close, as a window manager's close button does.
closeWindow() {
    python3 - "$1" <<'EOF'
import ctypes, ctypes.util, sys
x = ctypes.CDLL(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]
display = x.XOpenDisplay(None)
window = int(sys.argv[1])
event = Event()
event.message.type = 33  # ClientMessage
event.message.window = window
event.message.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.message.format = 32
event.message.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x.XFlush(display)
EOF
}

closeAndWait() {
    closeWindow "$1"
    xs_wait_app_exit 20 && [ "${XS_APP_RC:-1}" = 0 ]
}

# Waits up to 10 s until window $1 shows colour $2 (RRGGBB) somewhere.
showsColour() {
    local deadline=$((SECONDS + 10))
    while [ "$SECONDS" -le "$deadline" ]; do
        import -window "$1" -depth 8 txt:- 2>/dev/null | grep -qi "#$2" && return 0
        sleep 0.3
    done
    return 1
}

# Says which windows are open when the program did not end, and ends it.
stopLeftover() {
    local id
    [ -n "${XS_APP_PID:-}" ] && kill -0 "$XS_APP_PID" 2>/dev/null || return 0
    echo "the program is still running; its windows:"
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        echo "  \"$(xdotool getwindowname "$id" 2>/dev/null)\""
    done
    kill "$XS_APP_PID" 2>/dev/null
    wait "$XS_APP_PID" 2>/dev/null
    XS_APP_PID=""
}

programErrors() {
    if [ -s "$XS_TMP/app.err" ]; then
        echo "--- the program's standard error ---"
        cat "$XS_TMP/app.err"
        echo "---"
    fi
}

echo "== starting from the menu entry as a normal user"
xs_start_xvfb 1280x800x24 || exit 1
settings=$HOME_DIR/.config/Verbalis/Verbalis.ini

commandFor
echo "command: ${COMMAND[*]}"
startAsUser
if dialog=$(xs_wait_window "$SOURCE_DIALOG" 60); then
    echo "ok:   the first start asks \"$SOURCE_DIALOG\""
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    xdotool type --delay 15 -- "$SAMPLES/English.kvl"
    xdotool key Return
else
    echo "FAIL: the first start did not ask for the source language file"
    failures=$((failures + 1))
fi
if main=$(xs_wait_window "$MAIN_TITLE" 30); then
    echo "ok:   the main window opened"
    check "the grid shows the header rows" showsColour "$main" "$HEADER"
    check "a new translation has no translated rows" sh -c \
        "! import -window '$main' -depth 8 txt:- | grep -qi '#$TRANSLATED'"
    check "closing the window ends the program" closeAndWait "$main"
    check "the settings are in ~/.config/Verbalis/Verbalis.ini" test -f "$settings"
    check "they remember the source language file" \
        grep -qi "^SourceLanguageFile=$SAMPLES/English.kvl" "$settings"
    check "nothing is written beside the program" test ! -e /usr/bin/Verbalis.ini
else
    echo "FAIL: the main window did not open"
    failures=$((failures + 1))
fi
stopLeftover
programErrors

echo "== opening a file given to the menu entry's command"
cp "$SAMPLES/German.kvl" "$HOME_DIR/German.kvl"
chown nobody:nogroup "$HOME_DIR/German.kvl"
commandFor "$HOME_DIR/German.kvl"
echo "command: ${COMMAND[*]}"
startAsUser
if main=$(xs_wait_window "$MAIN_TITLE" 60); then
    echo "ok:   the main window opened without asking for the source"
    check "it shows German.kvl's translated rows" showsColour "$main" "$TRANSLATED"
    check "closing the window ends the program" closeAndWait "$main"
else
    echo "FAIL: the main window did not open"
    failures=$((failures + 1))
fi
stopLeftover
programErrors
[ -f "$settings" ] && { echo "--- $settings ---"; cat "$settings"; echo "---"; }

if [ "$failures" -eq 0 ]; then
    echo "all checks passed"
    exit 0
fi
echo "$failures checks failed"
exit 1
