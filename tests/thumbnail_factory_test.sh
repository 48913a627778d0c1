#!/usr/bin/env bash
# GNOME's thumbnail factory, the one GNOME Files uses, makes thumbnails of
# screens through the installed thumbnailer, in its own bubblewrap sandbox
# that sees only /usr; a Windows screensaver gets none. The package's files
# are laid over the system's in a private mount namespace: nothing is
# installed on the machine.
# Usage: thumbnail_factory_test.sh BUILD_DIR   (needs root; status 77: skipped)
source "$(dirname "$0")/support/checks.sh"
build=$1
[[ $(id -u) -eq 0 ]] || { echo "skipped: needs root for a private mount namespace"; exit 77; }

stage_install "$build"
screen=$work/screen.scr saver=$work/screensaver.scr
head -c 6912 /dev/urandom >"$screen"
head -c 200000 /dev/urandom >"$saver"
# What the thumbnailer itself writes for the screen at the factory's size.
"$build/scrkiv-thumbnailer" -s 128 "$screen" "$work/expected.png"
expected=$(/usr/bin/python3 "$(dirname "$0")/pixbuf_rgb.py" "$work/expected.png")

answers=$(HOME=$work/home XDG_CACHE_HOME=$work/cache XDG_DATA_DIRS=$work/stage/usr/share:/usr/share \
  unshare --mount bash -c "
    mount -t overlay overlay -o lowerdir=$work/stage/usr/bin:/usr/bin /usr/bin &&
    /usr/bin/python3 '$(dirname "$0")/pixbuf_rgb.py' --factory '$screen' '$saver'" 2>&1)
echo "$answers"
check "the factory's thumbnail of a screen is the thumbnailer's, 128 x 96" \
  test "$(sed -n 1p <<<"$answers")" = "$expected"
check "a Windows screensaver gets no thumbnail" test "$(sed -n 2p <<<"$answers")" = none
check "nothing was installed on the machine" test ! -e /usr/bin/scrkiv-thumbnailer

finish
