#!/usr/bin/env bash
# The Xfce thumbnail service (tumbler, as Thunar uses it), in a private D-Bus
# session, with a staged install on XDG_DATA_DIRS, its GdkPixbuf loaders in
# the loader cache as the package's trigger puts it there, and a scratch
# cache. Tumbler ranks its own GdkPixbuf plug-in above thumbnailer entries,
# so the thumbnails come through our loader: for every flavor it answers
# Ready for a screen (a plain one, one with a ULAplus palette, a Timex
# hi-res one of 512 x 384) and leaves the thumbnail in
# thumbnails/<flavor>/<md5 of the URI>.png: below the picture's own width
# the picture scaled bilinearly (within a level of scrkiv-thumbnailer's area
# means), from its width up the exact picture, never enlarged; a Windows
# screensaver named .scr gets Error and no thumbnail.
# Tapes, snapshots and disk images of every format, asked for with the type
# GIO gives each, as Thunar asks: no GdkPixbuf loader takes those types, so
# tumbler runs the thumbnailer entry, and each thumbnail is the
# thumbnailer's own at the flavor's size; a file without a screen and
# another system's files that share the names get none.
# One file of each art format, with GIO's type too: our loaders take those
# types, so tumbler draws them through GdkPixbuf and scales them itself.
# Usage: tumbler_test.sh BUILD_DIR
source "$(dirname "$0")/support/checks.sh"
build=$1 here=$(dirname "$0")
# grep reads the whole list: one that stopped at the first match could end
# dpkg with SIGPIPE, and pipefail would end the test without a word.
tumblerd=$(dpkg -L tumbler | grep '/tumblerd$')
tumblerd=${tumblerd%%$'\n'*}

stage_install "$build"
loaders=$work/loaders.cache
{ "$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)" \
    $(find "$work/stage" -name 'libpixbufloader-*.so')
  cat "$(pkg-config --variable=gdk_pixbuf_cache_file gdk-pixbuf-2.0)"; } >"$loaders"
saver=$work/screensaver.scr
declare -A width=([plain]=256 [ulaplus]=256 [hi-res]=512) length=([plain]=6912 [ulaplus]=6976 [hi-res]=12289)
for screen in "${!width[@]}"; do head -c "${length[$screen]}" /dev/urandom >"$work/$screen.scr"; done
{ printf 'MZ'; head -c 40958 /dev/urandom; } >"$saver"

answers=$(GDK_PIXBUF_MODULE_FILE=$loaders HOME=$work/home XDG_CACHE_HOME=$work/cache XDG_DATA_DIRS=$work/stage/usr/share:/usr/share \
  PATH=$work/stage/usr/bin:$PATH dbus-run-session -- /usr/bin/python3 "$here/tumbler_client.py" \
  "$tumblerd" image/x-zx-spectrum-screen normal,large,x-large,xx-large "$work"/{plain,ulaplus,hi-res}.scr "$saver" \
  2>"$work/client.log") || { echo "the client failed:"; cat "$work/client.log"; }
echo "$answers"
uri() { /usr/bin/python3 -c 'import sys; from gi.repository import Gio; print(Gio.File.new_for_path(sys.argv[1]).get_uri())' "$1"; }
md5() { printf '%s' "$(uri "$1")" | md5sum | cut -d' ' -f1; }

for screen in "${!width[@]}"; do
  file=$work/$screen.scr
  for flavor_size in normal:128 large:256 x-large:512 xx-large:1024; do
    flavor=${flavor_size%:*} size=${flavor_size#*:}
    ((size <= width[$screen])) || size=${width[$screen]}  # never enlarged
    allowed=0
    ((size == width[$screen])) || allowed=1
    "$build/scrkiv-thumbnailer" -s "$size" "$file" "$work/expected.png"
    check "$screen, $flavor: Ready" grep -qx "$flavor $(uri "$file") ready" <<<"$answers"
    read -r dimensions difference < <(/usr/bin/python3 "$here/pixbuf_rgb.py" --difference \
      "$work/cache/thumbnails/$flavor/$(md5 "$file").png" "$work/expected.png")
    check "$screen, $flavor: the thumbnail is the picture at $size, within $allowed level a channel" \
      test "$dimensions" = "${size}x$((size * 3 / 4))" -a "$difference" -le "$allowed"
  done
done
for flavor in normal large x-large xx-large; do
  check "$flavor: Error for the screensaver" grep -qx "$flavor $(uri "$saver") error" <<<"$answers"
  check "$flavor: no thumbnail of the screensaver" \
    test ! -e "$work/cache/thumbnails/$flavor/$(md5 "$saver").png"
done

mkdir "$work/containers"
"$build/tests/make_containers" "$work/containers"
copy_real_containers "$work/containers"
# And one file of each art format, with the type GIO gives each too.
"$build/tests/make_containers" --art "$work/containers"
containers=("$work"/containers/*)
answers=$(GDK_PIXBUF_MODULE_FILE=$loaders HOME=$work/home XDG_CACHE_HOME=$work/cache XDG_DATA_DIRS=$work/stage/usr/share:/usr/share \
  PATH=$work/stage/usr/bin:$PATH dbus-run-session -- /usr/bin/python3 "$here/tumbler_client.py" \
  "$tumblerd" gio normal,large "${containers[@]}" 2>"$work/client.log") ||
  { echo "the client failed:"; cat "$work/client.log"; }
echo "$answers"
for file in "${containers[@]}"; do
  name=$(basename "$file")
  for flavor_size in normal:128 large:256; do
    flavor=${flavor_size%:*} size=${flavor_size#*:}
    thumbnail=$work/cache/thumbnails/$flavor/$(md5 "$file").png
    if "$build/scrkiv-thumbnailer" -s "$size" "$file" "$work/expected.png" 2>/dev/null; then
      check "$name, $flavor: Ready" grep -qx "$flavor $(uri "$file") ready" <<<"$answers"
      dimensions=$(/usr/bin/python3 "$here/pixbuf_rgb.py" "$work/expected.png" | cut -d' ' -f1)
      read -r got difference < <(/usr/bin/python3 "$here/pixbuf_rgb.py" --difference "$thumbnail" "$work/expected.png")
      # Tumbler draws the art formats through GdkPixbuf (our loaders) and
      # scales them itself: within a level of the thumbnailer's area means
      # where the picture halves or keeps its size, within 12 where a border
      # screen's 384 columns become 256 or 128 (bilinear against means).
      allowed=0
      [[ $name == picture.* ]] && allowed=1
      [[ $name == picture.b* ]] && allowed=12
      check "$name, $flavor: the thumbnailer's thumbnail at $size, within $allowed levels" \
        test "$got" = "$dimensions" -a "$difference" -le "$allowed"
    else
      check "$name, $flavor: no thumbnail" test ! -e "$thumbnail"
    fi
  done
done

finish
