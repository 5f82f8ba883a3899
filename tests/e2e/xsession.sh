# shellcheck shell=bash
# Helpers for driving the program on a private X server. Sourced by run_e2e.sh and
# tools/screenshot.sh; expects bash with `set -u`.

XS_XVFB_PID=""
XS_APP_PID=""
XS_TMP=${XS_TMP:-}

xs_log() { printf '%s\n' "$*" >&2; }

# Starts Xvfb on the first free display from :91 on and exports DISPLAY.
xs_start_xvfb() {
    local size=${1:-1280x800x24} n deadline
    for n in $(seq 91 119); do
        [ -e "/tmp/.X$n-lock" ] && continue
        [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 "$size" -nolisten tcp -noreset >"$XS_TMP/xvfb.log" 2>&1 &
        XS_XVFB_PID=$!
        deadline=$((SECONDS + 15))
        while [ "$SECONDS" -le "$deadline" ]; do
            if ! kill -0 "$XS_XVFB_PID" 2>/dev/null; then
                break # lost the race for this display: try the next one
            fi
            # The lock file names the server that owns the display: it must be ours.
            if [ "$(cat "/tmp/.X$n-lock" 2>/dev/null | tr -d ' \n')" = "$XS_XVFB_PID" ] &&
                DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
                export DISPLAY=":$n"
                return 0
            fi
            sleep 0.1
        done
        kill "$XS_XVFB_PID" 2>/dev/null
        wait "$XS_XVFB_PID" 2>/dev/null
        XS_XVFB_PID=""
    done
    xs_log "no free X display between :91 and :119"
    return 1
}

xs_cleanup() {
    if [ -n "$XS_APP_PID" ] && kill -0 "$XS_APP_PID" 2>/dev/null; then
        kill "$XS_APP_PID" 2>/dev/null
        wait "$XS_APP_PID" 2>/dev/null
    fi
    if [ -n "$XS_XVFB_PID" ]; then
        kill "$XS_XVFB_PID" 2>/dev/null
        wait "$XS_XVFB_PID" 2>/dev/null
    fi
    if [ -n "$XS_TMP" ] && [ -z "${XS_KEEP_TMP:-}" ]; then
        rm -rf "$XS_TMP"
    fi
}

# Starts the program from folder $1 (its copy of the binary is $1/Verbalis); further arguments
# go to the program.
xs_start_app() {
    local folder=$1
    shift
    mkdir -p "$XS_TMP/runtime" && chmod 700 "$XS_TMP/runtime"
    XDG_RUNTIME_DIR="$XS_TMP/runtime" HOME="$XS_TMP" \
        QT_QPA_PLATFORM=xcb QT_STYLE_OVERRIDE=Fusion QT_QPA_PLATFORMTHEME='' \
        QT_AUTO_SCREEN_SCALE_FACTOR=0 QT_SCALE_FACTOR=1 QT_ENABLE_HIGHDPI_SCALING=0 \
        QT_ACCESSIBILITY=0 LC_ALL=C.UTF-8 \
        "$folder/Verbalis" "$@" >"$XS_TMP/app.out" 2>"$XS_TMP/app.err" &
    XS_APP_PID=$!
}

# Prints the id of the first visible window whose title matches $1 exactly, waiting up to
# $2 seconds (default 20).
xs_wait_window() {
    local title=$1 limit=${2:-20} id deadline=$((SECONDS + ${2:-20}))
    while [ "$SECONDS" -le "$deadline" ]; do
        id=$(xdotool search --onlyvisible --name "^$(xs_regex "$title")\$" 2>/dev/null | head -n1)
        if [ -n "$id" ]; then
            printf '%s\n' "$id"
            return 0
        fi
        if [ -n "$XS_APP_PID" ] && ! kill -0 "$XS_APP_PID" 2>/dev/null; then
            xs_log "the program ended while waiting for \"$title\""
            return 1
        fi
        sleep 0.1
    done
    xs_log "no window \"$title\" after ${limit}s"
    return 1
}

# Waits up to $2 seconds until no visible window is titled $1.
xs_wait_window_gone() {
    local title=$1 limit=${2:-10} deadline=$((SECONDS + ${2:-10}))
    while [ "$SECONDS" -le "$deadline" ]; do
        if [ -z "$(xdotool search --onlyvisible --name "^$(xs_regex "$title")\$" 2>/dev/null)" ]; then
            return 0
        fi
        sleep 0.1
    done
    xs_log "window \"$title\" still there after ${limit}s"
    return 1
}

xs_regex() { printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g'; }

# Waits up to $1 seconds for the program to end; fails when it does not.
xs_wait_app_exit() {
    local limit=${1:-10} deadline=$((SECONDS + ${1:-10}))
    while [ "$SECONDS" -le "$deadline" ]; do
        if ! kill -0 "$XS_APP_PID" 2>/dev/null; then
            wait "$XS_APP_PID" 2>/dev/null
            XS_APP_RC=$?
            XS_APP_PID=""
            return 0
        fi
        sleep 0.1
    done
    xs_log "the program is still running after ${limit}s"
    return 1
}

# Geometry of window $1 as shell assignments WX WY WW WH (root coordinates).
xs_geometry() {
    local info
    info=$(xwininfo -id "$1") || return 1
    WX=$(printf '%s\n' "$info" | sed -n 's/^ *Absolute upper-left X: *//p')
    WY=$(printf '%s\n' "$info" | sed -n 's/^ *Absolute upper-left Y: *//p')
    WW=$(printf '%s\n' "$info" | sed -n 's/^ *Width: *//p')
    WH=$(printf '%s\n' "$info" | sed -n 's/^ *Height: *//p')
}

# Clicks at ($2,$3) relative to window $1's upper-left corner.
xs_click() {
    local WX WY WW WH
    xs_geometry "$1" || return 1
    xdotool mousemove --sync $((WX + $2)) $((WY + $3)) click 1
}
