#!/usr/bin/env bash
# Takes the documentation's picture of the main window.
#
#   tools/screenshot.sh VERBALIS_BINARY OUT.png
#
# Runs the program on a private X server with the sample document that the build places
# beside it (English.kvl, English.comment, German.kvl), opens German.kvl through the
# toolbar's Open button and the file dialog, scrolls to a partly translated stretch, types a
# translation that drops a printf conversion (the row shows the problem sign and the status
# bar counts it), selects a cell and writes the window's picture.
set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 VERBALIS_BINARY OUT.png" >&2
    exit 2
fi
BIN=$(readlink -f "$1")
OUT=$(readlink -f "$2")
SAMPLES=$(dirname "$BIN")
HERE=$(cd "$(dirname "$0")" && pwd)

XS_TMP=$(mktemp -d "${TMPDIR:-/tmp}/verbalis-shot.XXXXXX")
# shellcheck source=../tests/e2e/xsession.sh
. "$HERE/../tests/e2e/xsession.sh"
trap xs_cleanup EXIT
trap 'exit 130' INT TERM

die() {
    echo "screenshot: $*" >&2
    [ -s "$XS_TMP/app.err" ] && cat "$XS_TMP/app.err" >&2
    exit 1
}

# The main window's caption carries the project's version.
VERSION=$(sed -n 's/^project(Verbalis VERSION \([0-9.]*\).*/\1/p' "$HERE/../CMakeLists.txt")
[ -n "$VERSION" ] || die "no project version in $HERE/../CMakeLists.txt"

APP=$XS_TMP/app
mkdir -p "$APP"
cp "$BIN" "$APP/Verbalis" || die "cannot copy $BIN"
for file in English.kvl English.comment German.kvl; do
    cp "$SAMPLES/$file" "$APP/$file" || die "no $file beside $BIN"
done
# Column widths chosen so that the four columns fill the window beside the scroll bar.
cat >"$APP/Verbalis.ini" <<EOF
[Form]
Left=0
Top=0
Width=1000
Height=640
comment=210
source=352
dest=352
EOF

xs_start_xvfb 1280x800x24 || die "Xvfb did not start"
xs_start_app "$APP"
MAIN=$(xs_wait_window "Kestrova Verbalis $VERSION" 60) || die "the main window did not appear"

# The toolbar sits below the menu bar; find the top of grid row 0 (light red) to place it.
ROW0_TOP=""
deadline=$((SECONDS + 15))
while [ -z "$ROW0_TOP" ] && [ "$SECONDS" -lt "$deadline" ]; do
    ROW0_TOP=$(import -window "$MAIN" -crop 1x640+58+0 +repage -depth 8 txt:- 2>/dev/null |
        awk 'NR > 1 && index(toupper($0), "#FF8080") { split($1, p, "[,:]"); print p[2]; exit }')
    [ -n "$ROW0_TOP" ] || sleep 0.2
done
[ -n "$ROW0_TOP" ] || die "the grid shows no rows"
TOOLBAR_Y=$((ROW0_TOP - 36))

xs_click "$MAIN" 48 "$TOOLBAR_Y" || die "click on Open failed"
DIALOG=$(xs_wait_window "Select destination source file" 20) || die "no file dialog"
xdotool windowfocus --sync "$DIALOG" 2>/dev/null
xdotool type --delay 15 -- "$APP/German.kvl"
xdotool key Return
xs_wait_window_gone "Select destination source file" 20 || die "the file dialog stayed open"

# Scroll to where translated and untranslated rows alternate (three rows per wheel step),
# translate "Line %d, column %d" without its second conversion, so that the row shows the
# problem sign, and select an untranslated Destination Language cell below it.
xs_click "$MAIN" 400 $((ROW0_TOP + 9)) || die "click on a cell failed"
xdotool click --repeat 33 --delay 20 5
sleep 0.5
xs_click "$MAIN" 800 $((ROW0_TOP + 9 + 20 * 11)) || die "click on a cell failed"
xdotool type --delay 15 -- "Zeile %d"
xdotool key Return
sleep 0.3
xs_click "$MAIN" 800 $((ROW0_TOP + 9 + 20 * 12)) || die "click on a cell failed"
xdotool mousemove --sync 990 630
sleep 1
import -window "$MAIN" "$OUT" || die "import failed"
echo "wrote $OUT"
