#!/usr/bin/env bash
# End-to-end check of the window's placement under a window manager that frames it (openbox on
# a private 1280x1024 X server): stored settings that fill the whole screen (client area
# 1280x1024 at y = 20) must give a window whose frame lies within the screen, and what the
# program writes back when it ends must be the place it used.
#
#   placement_wm.sh VERBALIS_BINARY
set -u

if [ $# -ne 1 ]; then
    echo "usage: $0 VERBALIS_BINARY" >&2
    exit 2
fi
BIN=$(readlink -f "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
SOURCE=$(cd "$HERE/../.." && pwd)

for tool in Xvfb openbox xdotool xdpyinfo xwininfo; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAIL e2e placement: $tool is not installed"
        exit 1
    fi
done

XS_TMP=$(mktemp -d "${TMPDIR:-/tmp}/verbalis-e2e-placement.XXXXXX")
# shellcheck source=xsession.sh
. "$HERE/xsession.sh"
WM_PID=""
cleanup() {
    if [ -n "$WM_PID" ]; then
        kill "$WM_PID" 2>/dev/null
        wait "$WM_PID" 2>/dev/null
    fi
    xs_cleanup
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "FAIL e2e placement: $*"
    [ -s "$XS_TMP/app.err" ] && sed 's/^/  program: /' "$XS_TMP/app.err"
    exit 1
}

SCREEN_W=1280 SCREEN_H=1024
APP=$XS_TMP/app
mkdir -p "$APP"
cp "$BIN" "$APP/Verbalis"
cp "$SOURCE/resources/samples/English.kvl" "$SOURCE/resources/samples/English.comment" "$APP/"
printf '[Form]\nLeft=0\nTop=20\nWidth=%d\nHeight=%d\n' "$SCREEN_W" "$SCREEN_H" >"$APP/Verbalis.ini"

xs_start_xvfb "${SCREEN_W}x${SCREEN_H}x24" || fail "no X server"
HOME="$XS_TMP" openbox --sm-disable >"$XS_TMP/openbox.log" 2>&1 &
WM_PID=$!
deadline=$((SECONDS + 15))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    [ "$SECONDS" -le "$deadline" ] || fail "openbox did not start"
    sleep 0.1
done

xs_start_app "$APP"
# The main window's caption starts with the maker's and the program's name (the splash screen's
# does not).
id=""
deadline=$((SECONDS + 30))
while [ -z "$id" ]; do
    [ "$SECONDS" -le "$deadline" ] || fail "no main window"
    kill -0 "$XS_APP_PID" 2>/dev/null || fail "the program ended"
    id=$(xdotool search --onlyvisible --name '^Kestrova Verbalis' 2>/dev/null | head -n1)
    [ -n "$id" ] || sleep 0.2
done

# The frame is the client window's ancestor below the root; the placement settles once the
# window manager has told its frame.
frame_of() {
    local window=$1 parent root
    root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
    while :; do
        parent=$(xwininfo -tree -id "$window" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
        if [ -z "$parent" ] || [ "$((parent))" -eq "$((root))" ]; then
            printf '%s\n' "$window"
            return
        fi
        window=$parent
    done
}
frame=$(frame_of "$id")
deadline=$((SECONDS + 10))
while :; do
    xs_geometry "$frame"
    FX=$WX FY=$WY FW=$WW FH=$WH
    if [ "$FX" -ge 0 ] && [ "$FY" -ge 0 ] && [ $((FX + FW)) -le "$SCREEN_W" ] &&
        [ $((FY + FH)) -le "$SCREEN_H" ]; then
        break
    fi
    [ "$SECONDS" -le "$deadline" ] ||
        fail "the frame ${FW}x${FH}+${FX}+${FY} overhangs the ${SCREEN_W}x${SCREEN_H} screen"
    sleep 0.2
done
[ "$FH" -gt 0 ] || fail "no frame"
xs_geometry "$id"
CW=$WW CH=$WH
[ "$CH" -lt "$SCREEN_H" ] || fail "the client area (${CW}x${CH}) leaves no room for the frame"

# What the program ends with is written back: the frame's place and the client area's size.
kill -TERM "$XS_APP_PID"
wait "$XS_APP_PID" 2>/dev/null
XS_APP_PID=""
for key in "Left=$FX" "Top=$FY" "Width=$CW" "Height=$CH"; do
    grep -qx "$key" "$APP/Verbalis.ini" ||
        fail "Verbalis.ini has no $key: $(grep -E '^(Left|Top|Width|Height)=' "$APP/Verbalis.ini" | tr '\n' ' ')"
done
echo "PASS e2e placement: frame ${FW}x${FH}+${FX}+${FY}, client area ${CW}x${CH}"
