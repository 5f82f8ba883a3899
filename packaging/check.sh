#!/usr/bin/env bash
# Checks of the packaging files, one per ctest test:
#
#   check.sh desktop FILE.desktop           desktop-file-validate accepts the menu entry
#   check.sh metainfo FILE.metainfo.xml     appstreamcli accepts the AppStream description
#   check.sh mime FILE.xml SAMPLES          the file type is found by name and by content
#   check.sh manual KVL PAGE                the manual page covers kvl --help and renders cleanly
#   check.sh versions VERSION FOLDER        changelog, metainfo and manual pages name VERSION
#   check.sh lintian CPackConfig.cmake DIR  the Debian package built into DIR has no lintian error
#
# A check whose tool is not installed exits with 77, which ctest reports as skipped;
# scripts/package.sh installs them all.
set -euo pipefail

skip() {
    echo "skipped: $1 is not installed (bash scripts/package.sh installs it)"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || skip "$tool"
    done
}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/verbalis-check.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

command=${1:-}
shift || true
case "$command" in
desktop)
    need desktop-file-validate
    # It prints hints as well as errors and warnings; only the latter two make it fail.
    out=$(desktop-file-validate "$1" 2>&1) || fail "desktop-file-validate: $out"
    if grep -E 'error:|warning:' <<<"$out"; then fail "desktop-file-validate complains"; fi
    echo "$out"
    ;;

metainfo)
    need appstreamcli
    appstreamcli validate --no-net --explain "$1" || fail "appstreamcli rejects $1"
    ;;

mime)
    need update-mime-database gio
    definition=$1 samples=$2
    type=application/x-verbalis-kvl
    mkdir -p "$tmp/data/mime/packages" "$tmp/home"
    cp /usr/share/mime/packages/freedesktop.org.xml "$tmp/data/mime/packages/"
    cp "$definition" "$tmp/data/mime/packages/"
    export XDG_DATA_HOME="$tmp/home" XDG_DATA_DIRS="$tmp/data"
    out=$(update-mime-database "$tmp/data/mime" 2>&1) || fail "update-mime-database: $out"
    [ -z "$out" ] || fail "update-mime-database: $out"

    typeOf() {
        gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
    }
    # A few files, and whether each one should be taken for a language file.
    mkdir -p "$tmp/files"
    cp "$samples/German.kvl" "$tmp/files/German.kvl"
    cp "$samples/German.kvl" "$tmp/files/saved-without-extension"
    printf 'ASome text\r\nAMore\r\n' >"$tmp/files/Ansi.kvl"
    printf '\xfe\xff\x00A\x00b\x20\x28\x00A\x00c' >"$tmp/files/big-endian"
    printf '\xff\xfeA\x00b\x00\r\x00\n\x00c\x00' >"$tmp/files/other-utf16-text"
    printf 'plain text\n' >"$tmp/files/notes"
    status=0
    for row in German.kvl:yes saved-without-extension:yes Ansi.kvl:yes big-endian:yes \
        other-utf16-text:no notes:no; do
        name=${row%%:*} expected=${row#*:}
        found=$(typeOf "$tmp/files/$name")
        if { [ "$expected" = yes ] && [ "$found" != "$type" ]; } ||
            { [ "$expected" = no ] && [ "$found" = "$type" ]; }; then
            echo "FAIL: $name is $found" >&2
            status=1
        else
            echo "ok: $name is $found"
        fi
    done
    exit $status
    ;;

manual)
    need man
    kvl=$1 page=$2
    help=$("$kvl" --help)
    # Every command and option that the usage text lists is described in the page.
    words=$(grep -oE '^  kvl [a-z]+|--[a-z-]+' <<<"$help" | sed 's/^  kvl //' | sort -u)
    [ -n "$words" ] || fail "no commands found in kvl --help"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=100 man -E UTF-8 -l "$page" 2>/dev/null)
    for word in $words; do
        grep -qF -- "$word" <<<"$text" || fail "$page does not mention $word from kvl --help"
    done
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
    echo "ok: $page covers" "$(tr "\n" " " <<<"$words")"
    ;;

versions)
    version=$1 folder=$2
    head -n1 "$folder/changelog" | grep -qF "($version)" ||
        fail "changelog does not begin with version $version"
    grep -m1 '<release ' "$folder"/*.metainfo.xml | grep -qF "version=\"$version\"" ||
        fail "the metainfo's newest release is not $version"
    for page in "$folder"/*.1; do
        head -n1 "$page" | grep -qF "\"Verbalis $version\"" || fail "$page is not for $version"
    done
    echo "ok: $version everywhere"
    ;;

lintian)
    need lintian dpkg-shlibdeps
    config=$1 out=$2
    rm -rf "$out"
    cpack --config "$config" -B "$out" >"$tmp/cpack.log" 2>&1 || {
        cat "$tmp/cpack.log"
        fail "cpack failed"
    }
    deb=$(find "$out" -maxdepth 1 -name '*.deb' | head -n1)
    [ -n "$deb" ] || fail "cpack wrote no package"
    lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"
    echo "ok: lintian accepts $(basename "$deb")"
    ;;

*)
    echo "usage: $0 desktop|metainfo|mime|manual|versions|lintian ARGS" >&2
    exit 2
    ;;
esac
