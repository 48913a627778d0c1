#!/usr/bin/env bash
# Qt file managers showing a folder of screens, as Plasma and LXQt users see
# them: each in its own X server and D-Bus session, with the staged
# install's MIME type, the staged plugin for the Qt the program links, and a
# home of its own with an empty thumbnail cache, as a user's has (KIO takes
# any cached PNG whose URI and time match, whoever wrote it, and writes none
# where the cache folder is missing).
# - Dolphin, previews at 256: the screen's thumbnail in
#   thumbnails/large/<md5 of the URI>.png is the exact 256 x 192 picture, the
#   one scrkiv-thumbnailer makes at 256; a 40 KiB file named .scr that is
#   no screen (and no executable, so that it is typed as ours and asked
#   about) gets none, seen once the thumbnail of the screen, which sorts
#   after it, is there. KIO 5 (Debian 12) makes it through its image thumbnailer,
#   which takes every image/* type Qt reads, and so through our Qt plugin;
#   KIO 6 (Debian 13) lists the image types it takes one by one, and makes
#   it through the thumbnailer entry instead, running scrkiv-thumbnailer
#   from the PATH, where the package installs it.
# - PCManFM-Qt: the screen's thumbnail in thumbnails/normal is the picture
#   at 128 x 96, scaled by Qt (within a level of scrkiv-thumbnailer's).
# A file manager that is not installed is skipped; with neither, the test is
# skipped (77).
# Usage: qt_file_managers_test.sh BUILD_DIR
source "$(dirname "$0")/support/checks.sh"
build=$1 here=$(dirname "$0")
command -v dolphin >/dev/null || command -v pcmanfm-qt >/dev/null ||
  { echo "neither dolphin nor pcmanfm-qt"; exit 77; }

stage_install "$build"
folder=$work/pictures
mkdir -p "$folder"
head -c 6912 /dev/urandom >"$folder/screen.scr"
{ printf 'XX'; head -c 40958 /dev/urandom; } >"$folder/not-a-screen.scr"
"$build/scrkiv-thumbnailer" -s 128 "$folder/screen.scr" "$work/expected-128.png"
"$build/scrkiv-thumbnailer" -s 256 "$folder/screen.scr" "$work/expected-256.png"

# An X server of its own on a display number it picks itself: several
# tests start servers at once.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(<"$work/display")

uri() { /usr/bin/python3 -c 'import sys; from gi.repository import Gio; print(Gio.File.new_for_path(sys.argv[1]).get_uri())' "$1"; }
md5() { printf '%s' "$(uri "$1")" | md5sum | cut -d' ' -f1; }

# Runs the file manager on the folder with a home of its own until the
# screen's thumbnail of the flavor is there (30 s at most), and a moment more.
show_folder() {  # show_folder NAME FLAVOR COMMAND...
  local name=$1 flavor=$2; shift 2
  local home=$work/$name thumbnail
  thumbnail=$home/cache/thumbnails/$flavor/$(md5 "$folder/screen.scr").png
  mkdir -p "$home/config" "$home/cache/thumbnails"
  [[ $name == dolphin ]] && printf '[IconsMode]\nPreviewSize=256\n' >"$home/config/dolphinrc"
  PATH=$work/stage/usr/bin:$PATH QT_PLUGIN_PATH=$(qt_plugins_for "$1") XDG_DATA_DIRS=$work/stage/usr/share:/usr/share HOME=$home \
    XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
    timeout 60 dbus-run-session -- "$@" "$folder" >"$home/log" 2>&1 &
  local running=$!
  for _ in $(seq 300); do
    [[ -s $thumbnail ]] && break
    sleep 0.1
  done
  sleep 2
  pkill -f "^$1 $folder" 2>/dev/null || true
  wait "$running" 2>/dev/null || true
}

# The difference of a cached thumbnail from an expected picture, as
# "WIDTHxHEIGHT LARGEST" (pixbuf_rgb.py).
difference() {  # difference NAME FLAVOR EXPECTED
  /usr/bin/python3 "$here/pixbuf_rgb.py" --difference \
    "$work/$1/cache/thumbnails/$2/$(md5 "$folder/screen.scr").png" "$3"
}

if command -v dolphin >/dev/null; then
  show_folder dolphin large dolphin
  check "Dolphin: the screen's thumbnail at 256 is the exact picture" \
    test "$(difference dolphin large "$work/expected-256.png")" = "256x192 0"
  check "Dolphin: a .scr file that is no screen gets no thumbnail" \
    test ! -e "$work/dolphin/cache/thumbnails/large/$(md5 "$folder/not-a-screen.scr").png"
fi
if command -v pcmanfm-qt >/dev/null; then
  show_folder pcmanfm-qt normal pcmanfm-qt
  read -r dimensions largest < <(difference pcmanfm-qt normal "$work/expected-128.png")
  check "PCManFM-Qt: the screen's thumbnail is the picture at 128 x 96, within a level" \
    test "$dimensions" = 128x96 -a "$largest" -le 1
fi
((failures == 0)) || cat "$work"/*/log
finish
