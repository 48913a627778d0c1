#!/usr/bin/env bash
# The Xfce thumbnail service (tumbler, as Thunar uses it), in a private D-Bus
# session, with a staged install on XDG_DATA_DIRS and a scratch cache: for
# every flavor it answers Ready for a screen and leaves the thumbnail, with
# the thumbnailer's own pixels, in thumbnails/<flavor>/<md5 of the URI>.png;
# a Windows screensaver named .scr gets Error and no thumbnail.
# Usage: tumbler_test.sh BUILD_DIR
source "$(dirname "$0")/support/checks.sh"
build=$1 here=$(dirname "$0")
tumblerd=$(dpkg -L tumbler | grep -m1 '/tumblerd$')

DESTDIR=$work/stage cmake --install "$build" --prefix /usr >/dev/null
screen=$work/screen.scr saver=$work/screensaver.scr
head -c 6912 /dev/urandom >"$screen"
{ printf 'MZ'; head -c 40958 /dev/urandom; } >"$saver"

answers=$(HOME=$work/home XDG_CACHE_HOME=$work/cache XDG_DATA_DIRS=$work/stage/usr/share:/usr/share \
  PATH=$work/stage/usr/bin:$PATH dbus-run-session -- /usr/bin/python3 "$here/tumbler_client.py" \
  "$tumblerd" image/x-zx-spectrum-screen normal,large,x-large,xx-large "$screen" "$saver" \
  2>/dev/null)
echo "$answers"
uri() { /usr/bin/python3 -c 'import sys; from gi.repository import Gio; print(Gio.File.new_for_path(sys.argv[1]).get_uri())' "$1"; }
md5() { printf '%s' "$(uri "$1")" | md5sum | cut -d' ' -f1; }

for flavor_size in normal:128 large:256 x-large:512 xx-large:1024; do
  flavor=${flavor_size%:*} size=${flavor_size#*:}
  "$build/scrkiv-thumbnailer" -s "$size" "$screen" "$work/expected-$flavor.png"
  thumbnail=$work/cache/thumbnails/$flavor/$(md5 "$screen").png
  check "$flavor: Ready for the screen" grep -qx "$flavor $(uri "$screen") ready" <<<"$answers"
  check "$flavor: the thumbnail holds the thumbnailer's picture at $size" test \
    "$(/usr/bin/python3 "$here/pixbuf_rgb.py" "$thumbnail")" = \
    "$(/usr/bin/python3 "$here/pixbuf_rgb.py" "$work/expected-$flavor.png")"
  check "$flavor: Error for the screensaver" grep -qx "$flavor $(uri "$saver") error" <<<"$answers"
  check "$flavor: no thumbnail of the screensaver" \
    test ! -e "$work/cache/thumbnails/$flavor/$(md5 "$saver").png"
done

finish
