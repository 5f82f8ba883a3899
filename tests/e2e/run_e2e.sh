#!/usr/bin/env bash
# End-to-end test of the real program on a private X server.
#
#   run_e2e.sh VERBALIS_BINARY FIXTURES_FOLDER VERSION
#
# VERSION is the project's version, which the main window's caption carries.
#
# Copies the program with a small document (FIXTURES_FOLDER/e2e) into a temporary folder,
# opens German.kvl through the toolbar and the file dialog, types one translation into a
# clicked Destination Language cell and another into the row that Find lands on, saves with
# the toolbar button, then goes to the next untranslated row with Ctrl+J, types, undoes and
# redoes the edit and saves again, replaces a word in two lines with Ctrl+H and Replace All
# (checking that the preview marks the changes), saves, undoes it with Ctrl+Z and saves again,
# leaves through File > Exit, and then checks the saved file
# byte for byte and the settings file key by key. Then it starts the program with German.kvl on
# the command line, types one more translation, ends the run with SIGTERM once the recovery file
# holds it, and starts again to answer Yes to restoring it and save.
#
# The window has no window manager around it, so its client area starts at the window's
# position. Grid rows are located from a screenshot (the first light red row); the toolbar
# buttons have fixed places because the style is forced to Fusion and the icons are 16x16.
set -u

if [ $# -ne 3 ]; then
    echo "usage: $0 VERBALIS_BINARY FIXTURES_FOLDER VERSION" >&2
    exit 2
fi
BIN=$(readlink -f "$1")
FIXTURES=$(readlink -f "$2")/e2e
HERE=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb xdotool xdpyinfo xwininfo xprop setxkbmap import python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAIL e2e: $tool is not installed"
        exit 1
    fi
done
if [ ! -x "$BIN" ]; then
    echo "FAIL e2e: no program at $1"
    exit 1
fi

XS_TMP=$(mktemp -d "${TMPDIR:-/tmp}/verbalis-e2e.XXXXXX")
# shellcheck source=xsession.sh
. "$HERE/xsession.sh"
trap xs_cleanup EXIT
trap 'exit 130' INT TERM

APP=$XS_TMP/app
STEP="setting up"
MAIN_TITLE="Kestrova Verbalis $3"

# Window placement given to the program; the checks below expect it back.
LEFT=12 TOP=8 WIDTH=900 HEIGHT=600
COMMENT_W=120 SOURCE_W=300 DEST_W=300
INDICATOR_W=16 INDEX_W=50

# What is typed, and into which lines. Grid row 12 shows line 13 because source line 10
# has no text and gets no row. The keyboard layout is German, so that xdotool finds every
# letter typed here on a key of its own: characters missing from the layout it types through
# a key mapping changed on the fly, which races with the program's reading of the keyboard
# map and now and then loses the character or its case.
EDIT_ROW=12 EDIT_LINE=13 EDIT_TEXT='&Speichern Über Maß'
FIND_PATTERN=quokka FIND_ROW=17 FIND_LINE=18 FIND_TEXT='Info für Quokka Ä'
# Ctrl+J from row 15 lands on the next untranslated line, 17 (row 16); the text keeps the
# source's accelerator, so that no problem marker covers the Index cell. Line 15 stays
# untranslated for the recovery run below.
NEXT_FROM_ROW=15 NEXT_ROW=16 NEXT_LINE=17 NEXT_TEXT='&Weitersuchen'

# Replace All of a word in lines 13 and 14: the dialog's Replace All button, and the colours
# the preview marks matches and replacements with.
REPLACE_FIND=Speichern REPLACE_WITH=Sichern
REPLACE_ALL_X=365 REPLACE_ALL_Y=92
MATCH_MARK=FFC0C0 REPLACED_MARK=B8ECB8

LIGHT_RED=FF8080  # rows of lines 0 to 9
TRANSLATED=8080C0 # translated rows

fail() {
    local shot
    echo "step: $STEP" >&2
    echo "$*" >&2
    if [ -n "${DISPLAY:-}" ]; then
        shot=${TMPDIR:-/tmp}/verbalis-e2e-failure-$$.png
        if import -window root "$shot" 2>/dev/null; then
            echo "screenshot of the screen: $shot" >&2
        fi
    fi
    if [ -s "$XS_TMP/app.err" ]; then
        echo "--- program stderr ---" >&2
        cat "$XS_TMP/app.err" >&2
        echo "--- end of program stderr ---" >&2
    fi
    if [ -d "$APP" ]; then
        echo "--- files of the program's folder ---" >&2
        ls -l "$APP" >&2
        [ -f "$APP/Verbalis.ini" ] && { echo "--- Verbalis.ini ---"; cat "$APP/Verbalis.ini"; echo; } >&2
    fi
    echo "FAIL e2e: $STEP: $*"
    exit 1
}

# Prints the colour (RRGGBB) of pixel ($2,$3) of window $1.
pixel() {
    import -window "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- 2>/dev/null |
        sed -n '2s/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr a-f A-F
}

# Waits up to $5 seconds until pixel ($2,$3) of window $1 has colour $4.
wait_pixel() {
    local got="" deadline=$((SECONDS + $5))
    while :; do
        got=$(pixel "$1" "$2" "$3")
        [ "$got" = "$4" ] && return 0
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.2
    done
    echo "pixel ($2,$3) is #$got, not #$4" >&2
    return 1
}

# Prints the y of the first light red pixel in column $2 of window $1: the top of grid row 0.
first_row_top() {
    import -window "$1" -crop "1x$HEIGHT+$2+0" +repage -depth 8 txt:- 2>/dev/null |
        awk -v want="#$LIGHT_RED" 'NR > 1 && index(toupper($0), want) { split($1, p, "[,:]"); print p[2]; exit }'
}

# Visible popup menu as PX PY PH (left, top, height), or failure when none is open.
popup_geometry() {
    local w
    for w in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q POPUP_MENU || continue
        xwininfo -id "$w" | grep -q 'Map State: IsViewable' || continue
        xs_geometry "$w" || continue
        PX=$WX PY=$WY PH=$WH
        return 0
    done
    return 1
}

wait_popup() {
    local deadline=$((SECONDS + 5))
    while [ "$SECONDS" -le "$deadline" ]; do
        popup_geometry && return 0
        sleep 0.1
    done
    return 1
}

# Types text into whatever has the keyboard focus.
type_text() { xdotool type --delay 15 -- "$1"; }

# Writes TARGET (which may be SOURCE) as the UTF-16 line file SOURCE with the lines at the
# given indexes replaced: with_lines SOURCE TARGET INDEX TEXT [INDEX TEXT ...]
with_lines() {
    python3 - "$@" <<'EOF' || fail "python3 failed"
import sys
source, target = sys.argv[1], sys.argv[2]
data = open(source, "rb").read()
assert data[:2] == b"\xff\xfe"
lines = data[2:].decode("utf-16-le").split("\u2028")
for i in range(3, len(sys.argv), 2):
    lines[int(sys.argv[i])] = sys.argv[i + 1]
open(target, "wb").write(b"\xff\xfe" + "\u2028".join(lines).encode("utf-16-le"))
EOF
}

# Clicks Save on the toolbar and waits up to 10 s for German.kvl to hold the bytes of
# expected.kvl; fails with the message and both files' bytes otherwise.
save_and_expect() {
    xs_click "$MAIN" "$SAVE_X" "$TOOLBAR_Y" || fail "click failed"
    local deadline=$((SECONDS + 10))
    while [ "$SECONDS" -le "$deadline" ]; do
        cmp -s "$XS_TMP/expected.kvl" "$APP/German.kvl" && return 0
        sleep 0.1
    done
    echo "expected:" >&2
    od -An -tx1 "$XS_TMP/expected.kvl" >&2
    echo "saved:" >&2
    od -An -tx1 "$APP/German.kvl" >&2
    fail "$1"
}

# ---------------------------------------------------------------------------------------
STEP="preparing the program's folder"
mkdir -p "$APP" || fail "cannot create $APP"
cp "$BIN" "$APP/Verbalis" || fail "cannot copy $BIN"
for file in English.kvl English.comment German.kvl; do
    cp "$FIXTURES/$file" "$APP/$file" || fail "missing fixture $FIXTURES/$file"
done
cat >"$APP/Verbalis.ini" <<EOF
[Form]
Left=$LEFT
Top=$TOP
Width=$WIDTH
Height=$HEIGHT
comment=$COMMENT_W
source=$SOURCE_W
dest=$DEST_W

[Kept]
Note=left alone by the program
EOF

STEP="starting Xvfb"
xs_start_xvfb 1280x800x24 || fail "Xvfb did not start"

setxkbmap -layout de || fail "cannot switch the keyboard layout to German"

STEP="starting the program"
xs_start_app "$APP"
MAIN=$(xs_wait_window "$MAIN_TITLE" 60) || fail "the main window did not appear"
xs_geometry "$MAIN" || fail "no geometry for window $MAIN"
[ "$WX,$WY,$WW,$WH" = "$LEFT,$TOP,$WIDTH,$HEIGHT" ] ||
    fail "window at $WX,$WY size ${WW}x$WH; Verbalis.ini asked for $LEFT,$TOP ${WIDTH}x$HEIGHT"

# Column x positions inside the window (the grid starts at the window's left edge).
INDEX_X=$((INDICATOR_W + INDEX_W - 8))
DEST_X=$((INDICATOR_W + INDEX_W + COMMENT_W + SOURCE_W + 40))

STEP="locating the grid"
ROW0_TOP=""
deadline=$((SECONDS + 15))
while [ -z "$ROW0_TOP" ] && [ "$SECONDS" -lt "$deadline" ]; do
    ROW0_TOP=$(first_row_top "$MAIN" "$INDEX_X")
    [ -n "$ROW0_TOP" ] || sleep 0.2
done
[ -n "$ROW0_TOP" ] || fail "no light red row in the Index column at x=$INDEX_X"
row_y() { echo $((ROW0_TOP + 9 + 20 * $1)); }
# Above row 0: the 20 px header, then the 29 px toolbar, then the menu bar.
TOOLBAR_Y=$((ROW0_TOP - 21 - 15))
MENU_Y=$(((ROW0_TOP - 21 - 29) / 2))
[ "$MENU_Y" -ge 5 ] || fail "row 0 starts at y=$ROW0_TOP: no room for the menu bar and toolbar"
OPEN_X=48
SAVE_X=73

STEP="File > Open through the toolbar"
xs_click "$MAIN" "$OPEN_X" "$TOOLBAR_Y" || fail "click failed"
DIALOG=$(xs_wait_window "Select destination source file" 20) || fail "no file dialog"
xdotool windowfocus --sync "$DIALOG" 2>/dev/null
type_text "$APP/German.kvl"
xdotool key Return
xs_wait_window_gone "Select destination source file" 20 || fail "the file dialog stayed open"
# Row 10 shows line 11, which German.kvl translates.
wait_pixel "$MAIN" "$INDEX_X" "$(row_y 10)" "$TRANSLATED" 10 ||
    fail "row 10 is not coloured as translated after opening German.kvl"
wait_pixel "$MAIN" "$INDEX_X" "$(row_y "$EDIT_ROW")" FFFFFF 5 ||
    fail "row $EDIT_ROW should be white (untranslated) before the edit"

STEP="typing into a Destination Language cell"
xs_click "$MAIN" "$DEST_X" "$(row_y "$EDIT_ROW")" || fail "click failed"
xdotool windowfocus --sync "$MAIN" 2>/dev/null
type_text "$EDIT_TEXT"
xdotool key Return
wait_pixel "$MAIN" "$INDEX_X" "$(row_y "$EDIT_ROW")" "$TRANSLATED" 5 ||
    fail "row $EDIT_ROW did not turn translated after Enter"

STEP="Find"
xdotool key ctrl+f
FIND=$(xs_wait_window FindForm 10) || fail "Ctrl+F did not open the Find dialog"
xdotool windowfocus --sync "$FIND" 2>/dev/null
type_text "$FIND_PATTERN"
xdotool key Return
xs_wait_window_gone FindForm 10 || fail "the Find dialog stayed open"
xdotool windowfocus --sync "$MAIN" 2>/dev/null
# The current cell moved to the found row and kept its column, Destination Language.
type_text "$FIND_TEXT"
xdotool key Return
wait_pixel "$MAIN" "$INDEX_X" "$(row_y "$FIND_ROW")" "$TRANSLATED" 5 ||
    fail "row $FIND_ROW (found by \"$FIND_PATTERN\") did not turn translated after typing"

STEP="building the expected file"
with_lines "$FIXTURES/German.kvl" "$XS_TMP/expected.kvl" \
    "$EDIT_LINE" "A$EDIT_TEXT" "$FIND_LINE" "A$FIND_TEXT"

STEP="Save through the toolbar"
save_and_expect "German.kvl does not hold the expected bytes"

STEP="Next Untranslated, type, Undo, Redo"
xs_click "$MAIN" "$INDEX_X" "$(row_y "$NEXT_FROM_ROW")" || fail "click failed"
xdotool windowfocus --sync "$MAIN" 2>/dev/null
xdotool key ctrl+j
type_text "$NEXT_TEXT"
xdotool key Return
wait_pixel "$MAIN" "$INDEX_X" "$(row_y "$NEXT_ROW")" "$TRANSLATED" 5 ||
    fail "row $NEXT_ROW did not turn translated: Ctrl+J did not land there or the typing was lost"
xdotool key ctrl+z
wait_pixel "$MAIN" "$INDEX_X" "$(row_y "$NEXT_ROW")" FFFFFF 5 ||
    fail "Ctrl+Z did not take the edit of row $NEXT_ROW back"
xdotool key ctrl+y
wait_pixel "$MAIN" "$INDEX_X" "$(row_y "$NEXT_ROW")" "$TRANSLATED" 5 ||
    fail "Ctrl+Y did not apply the edit of row $NEXT_ROW again"

STEP="building the expected file after Redo"
with_lines "$XS_TMP/expected.kvl" "$XS_TMP/expected.kvl" "$NEXT_LINE" "A$NEXT_TEXT"

STEP="Save after Redo"
save_and_expect "German.kvl does not hold the redone edit"

STEP="Replace All through Ctrl+H"
# Lines 13 (typed above) and 14 hold the word; the preview lists both, their matches marked.
cp "$XS_TMP/expected.kvl" "$XS_TMP/before-replace.kvl"
xdotool windowfocus --sync "$MAIN" 2>/dev/null
xdotool key ctrl+h
REPLACE=$(xs_wait_window Replace 10) || fail "Ctrl+H did not open the Replace dialog"
xdotool windowfocus --sync "$REPLACE" 2>/dev/null
type_text "$REPLACE_FIND"
xdotool key Tab
type_text "$REPLACE_WITH"
# Replace All is the third button of the column on the right.
xs_click "$REPLACE" "$REPLACE_ALL_X" "$REPLACE_ALL_Y" || fail "click failed"
PREVIEW=$(xs_wait_window "Replace All" 10) || fail "Replace All showed no preview"
preview_marks() {
    import -window "$PREVIEW" -depth 8 txt:- 2>/dev/null | grep -ciE "#$1( |\))" || true
}
deadline=$((SECONDS + 5))
while { [ "$(preview_marks "$MATCH_MARK")" -lt 20 ] || [ "$(preview_marks "$REPLACED_MARK")" -lt 20 ]; } &&
    [ "$SECONDS" -le "$deadline" ]; do
    sleep 0.2
done
[ "$(preview_marks "$MATCH_MARK")" -ge 20 ] || fail "the preview marks no match in the Before column"
[ "$(preview_marks "$REPLACED_MARK")" -ge 20 ] || fail "the preview marks no replacement in the After column"
xdotool windowfocus --sync "$PREVIEW" 2>/dev/null
xdotool key Return # Yes
xs_wait_window_gone "Replace All" 10 || fail "the preview stayed open after Yes"
xdotool windowfocus --sync "$REPLACE" 2>/dev/null
xdotool key Escape
xs_wait_window_gone Replace 10 || fail "Escape did not close the Replace dialog"
with_lines "$XS_TMP/before-replace.kvl" "$XS_TMP/expected.kvl" \
    "$EDIT_LINE" "A${EDIT_TEXT//$REPLACE_FIND/$REPLACE_WITH}" 14 "A${REPLACE_WITH} &unter..."
save_and_expect "German.kvl does not hold the replaced lines"

STEP="Ctrl+Z takes Replace All back"
xdotool windowfocus --sync "$MAIN" 2>/dev/null
xdotool key ctrl+z
cp "$XS_TMP/before-replace.kvl" "$XS_TMP/expected.kvl"
save_and_expect "German.kvl does not hold the lines from before Replace All after Ctrl+Z"

STEP="File > Exit"
xs_click "$MAIN" 20 "$MENU_Y" || fail "click failed"
wait_popup || fail "the File menu did not open"
# Exit is the menu's last item.
xdotool mousemove --sync $((PX + 20)) $((PY + PH - 12)) click 1
if ! xs_wait_app_exit 20; then
    if xdotool search --onlyvisible --name '^Kestrova Verbalis$' >/dev/null 2>&1; then
        fail "closing asked a question although everything was saved"
    fi
    fail "the program did not end after File > Exit"
fi
[ "$XS_APP_RC" = 0 ] || fail "the program ended with exit code $XS_APP_RC"

STEP="checking the files after the run"
cmp -s "$XS_TMP/expected.kvl" "$APP/German.kvl" || fail "German.kvl changed after the save"
cmp -s "$FIXTURES/English.kvl" "$APP/English.kvl" || fail "English.kvl was changed"
cmp -s "$FIXTURES/English.comment" "$APP/English.comment" || fail "English.comment was changed"

python3 - "$APP/Verbalis.ini" "$APP/English.kvl" "$LEFT" "$TOP" "$WIDTH" "$HEIGHT" \
    "$COMMENT_W" "$SOURCE_W" "$DEST_W" <<'EOF' || fail "Verbalis.ini is not as expected"
import re
import sys

path, source = sys.argv[1], sys.argv[2]
left, top, width, height, comment, src, dest = sys.argv[3:10]
sections, current = {}, None
for raw in open(path, "rb").read().decode("latin-1").splitlines():
    line = raw.strip()
    if not line:
        continue
    m = re.fullmatch(r"\[(.*)\]", line)
    if m:
        current = sections.setdefault(m.group(1), {})
        continue
    key, sep, value = line.partition("=")
    if current is None or not sep:
        sys.exit(f"stray line {raw!r}")
    current[key] = value

problems = []
def expect(section, key, check, what):
    value = sections.get(section, {}).get(key)
    if value is None:
        problems.append(f"[{section}] {key} is missing")
    elif not check(value):
        problems.append(f"[{section}] {key}={value!r}, expected {what}")

def integer(v):
    return re.fullmatch(r"-?[0-9]+", v) is not None

for key, want in (("Left", left), ("Top", top), ("Width", width), ("Height", height),
                  ("comment", comment), ("source", src), ("dest", dest)):
    expect("Form", key, lambda v, w=want: v == w, want)
expect("Form", "FontName", lambda v: v.strip() != "", "a face name")
expect("Form", "FontSize", lambda v: integer(v) and 1 <= int(v) <= 72, "a size in points")
expect("General", "SourceLanguageFile", lambda v: v == source, source)
expect("Kept", "Note", lambda v: v == "left alone by the program", "the value it had")
for problem in problems:
    print(problem, file=sys.stderr)
sys.exit(1 if problems else 0)
EOF

# ---------------------------------------------------------------------------------------
# Second and third runs: the file named on the command line, an edit that a SIGTERM must not
# lose, and the question that brings it back at the next start. Row 14 shows line 15, which
# German.kvl leaves untranslated.
RECOVERY_ROW=14 RECOVERY_LINE=15 RECOVERY_TEXT=Beenden
RECOVERY_DIR=$XS_TMP/.local/share/Verbalis/recovery # HOME is $XS_TMP

STEP="starting with German.kvl on the command line"
cp "$APP/German.kvl" "$XS_TMP/before-recovery.kvl"
xs_start_app "$APP" "$APP/German.kvl"
MAIN=$(xs_wait_window "$MAIN_TITLE" 60) || fail "the main window did not appear"
wait_pixel "$MAIN" "$INDEX_X" "$(row_y "$EDIT_ROW")" "$TRANSLATED" 10 ||
    fail "row $EDIT_ROW is not translated: German.kvl from the command line was not opened"
wait_pixel "$MAIN" "$INDEX_X" "$(row_y "$RECOVERY_ROW")" FFFFFF 5 ||
    fail "row $RECOVERY_ROW should be white (untranslated) before the edit"

STEP="an edit reaches the recovery file"
xs_click "$MAIN" "$DEST_X" "$(row_y "$RECOVERY_ROW")" || fail "click failed"
xdotool windowfocus --sync "$MAIN" 2>/dev/null
type_text "$RECOVERY_TEXT"
xdotool key Return
wait_pixel "$MAIN" "$INDEX_X" "$(row_y "$RECOVERY_ROW")" "$TRANSLATED" 5 ||
    fail "row $RECOVERY_ROW did not turn translated after Enter"
recovery=""
deadline=$((SECONDS + 20))
while [ -z "$recovery" ] && [ "$SECONDS" -le "$deadline" ]; do
    recovery=$(find "$RECOVERY_DIR" -name 'German.kvl-*.recovery' 2>/dev/null | head -n1)
    [ -n "$recovery" ] || sleep 0.2
done
[ -n "$recovery" ] || fail "no recovery file in $RECOVERY_DIR after the edit"
grep -qxF "$(printf '%s\tA%s' "$RECOVERY_LINE" "$RECOVERY_TEXT")" "$recovery" ||
    fail "the recovery file does not hold line $RECOVERY_LINE: $(cat "$recovery")"

STEP="SIGTERM"
rm -f "$APP/Verbalis.ini"
kill -TERM "$XS_APP_PID"
xs_wait_app_exit 20 || fail "the program did not end after SIGTERM"
[ "$XS_APP_RC" = 0 ] || fail "the program ended with exit code $XS_APP_RC after SIGTERM"
[ -f "$APP/Verbalis.ini" ] || fail "SIGTERM did not write the settings"
[ -f "$recovery" ] || fail "the recovery file is gone after SIGTERM"
cmp -s "$XS_TMP/before-recovery.kvl" "$APP/German.kvl" || fail "SIGTERM changed German.kvl"

STEP="the next start offers the change back"
xs_start_app "$APP" "$APP/German.kvl"
QUESTION=$(xs_wait_window "Kestrova Verbalis" 60) || fail "no question about the recovery file"
xdotool windowfocus --sync "$QUESTION" 2>/dev/null
xdotool key Return # Yes
xs_wait_window_gone "Kestrova Verbalis" 10 || fail "the question stayed open"
MAIN=$(xs_wait_window "$MAIN_TITLE" 60) || fail "the main window did not appear"
wait_pixel "$MAIN" "$INDEX_X" "$(row_y "$RECOVERY_ROW")" "$TRANSLATED" 10 ||
    fail "row $RECOVERY_ROW was not restored"
xs_click "$MAIN" "$SAVE_X" "$TOOLBAR_Y" || fail "click failed"
deadline=$((SECONDS + 10))
while [ -f "$recovery" ] && [ "$SECONDS" -le "$deadline" ]; do sleep 0.1; done
[ ! -f "$recovery" ] || fail "Save did not remove the recovery file"
python3 - "$APP/German.kvl" "$RECOVERY_LINE" "A$RECOVERY_TEXT" <<'EOF' ||
import sys
data = open(sys.argv[1], "rb").read()
lines = data[2:].decode("utf-16-le").split("\u2028")
sys.exit(0 if lines[int(sys.argv[2])] == sys.argv[3] else 1)
EOF
    fail "German.kvl lacks the restored line"
kill -TERM "$XS_APP_PID"
xs_wait_app_exit 20 || fail "the program did not end after SIGTERM"
[ "$XS_APP_RC" = 0 ] || fail "the program ended with exit code $XS_APP_RC after SIGTERM"

echo "PASS e2e: opened, edited by click, by Find and after Next Untranslated, undone, redone, saved, replaced in two lines and undone, exited; German.kvl and Verbalis.ini as expected; a file from the command line, its edit kept through SIGTERM and restored at the next start"
exit 0
