#!/usr/bin/env bash
# File managers showing a folder of screens, tapes, snapshots and disk
# images, as Plasma, LXQt and LXDE users see them: each in its own X server
# and D-Bus session, with the staged install's MIME types, the staged
# plugins for the Qt the program links, and a home of its own with an empty
# thumbnail cache, as a user's has (KIO takes any cached PNG whose URI and
# time match, whoever wrote it, and writes none where the cache folder is
# missing).
# The folder holds three screens: a plain one, one with a ULAplus palette
# and a Timex hi-res one (512 x 384); a tape, snapshot or disk image of each
# format (tests/make_containers.cpp), whose thumbnail in every file manager
# is scrkiv-thumbnailer's own at the flavor's size; and files without a
# screen or of another system that share the names, which get none; and,
# with Sinclair's ROMs in the user's folder (from the shared folder beside
# the project), two tapes that only those ROMs load.
# - Dolphin, previews at 256: each screen's thumbnail in
#   thumbnails/large/<md5 of the URI>.png is the one scrkiv-thumbnailer
#   makes at 256: the exact picture, and for hi-res its 2 x 2 means (within
#   a level: KIO 5 reads the 512 x 384 picture and halves it with Qt's
#   smooth scaling, KIO 6 runs the thumbnailer); a 40 KiB file
#   named .scr that is no screen (and no executable, so that it is typed as
#   ours and asked about) gets none, seen once the thumbnails of the
#   screens, which sort after it, are there. KIO 5 (Debian 12) makes it through its image thumbnailer,
#   which takes every image/* type Qt reads, and so through our Qt plugin;
#   KIO 6 (Debian 13) lists the image types it takes one by one, and makes
#   it through the thumbnailer entry instead, running scrkiv-thumbnailer
#   from the PATH, where the package installs it. Tapes, snapshots and
#   disks: KIO 6 runs the thumbnailer entry; KIO 5 runs no entries, and
#   makes them through our KIO thumbnail plugin, which runs the thumbnailer.
# - PCManFM-Qt: each screen's thumbnail in thumbnails/normal is the picture
#   at 128 x 96, scaled by Qt (within a level of scrkiv-thumbnailer's);
#   tapes, snapshots and disks through the thumbnailer entry (libfm).
# - PCManFM (GTK): tapes, snapshots and disks through the thumbnailer entry.
# - The art scene's formats, one file of each (make_containers --art):
#   Dolphin's thumbnails are the thumbnailer's at 256, exactly (KIO 5
#   through our KIO plugin, KIO 6 through the entry); PCManFM-Qt's at 128,
#   exactly for the formats without a signature (which our Qt plugin does
#   not offer to read nameless, so that libfm-qt runs the entry) and within
#   a level for MultiArtist, .bsp and CHR$ (read nameless through the
#   plugin, scaled by Qt). PCManFM draws every image/* type through
#   GdkPixbuf and keeps those thumbnails in memory: e2e_viewers_test.cpp
#   finds them in its window.
# A file manager that is not installed is skipped; with none, the test is
# skipped (77).
# Usage: file_managers_test.sh BUILD_DIR
source "$(dirname "$0")/support/checks.sh"
build=$1 here=$(dirname "$0")
command -v dolphin >/dev/null || command -v pcmanfm-qt >/dev/null || command -v pcmanfm >/dev/null ||
  { echo "no dolphin, pcmanfm-qt or pcmanfm"; exit 77; }

stage_install "$build"
folder=$work/pictures
mkdir -p "$folder"
declare -A lengths=([screen]=6912 [screen-ulaplus]=6976 [screen-hi-res]=12289)
# Random screens whose top line is blank, as a real screen's usually is.
# PCManFM-Qt reads a file's bytes without its name, and our plugin leaves
# nameless bytes that start like another format to that format: wholly
# random bytes do so about once in a hundred files (a cpio archive's or a
# MATLAB script's start), and that screen would get no thumbnail.
for screen in "${!lengths[@]}"; do
  { head -c 32 /dev/zero; head -c $((lengths[$screen] - 32)) /dev/urandom; } >"$folder/$screen.scr"
  for size in 128 256; do
    "$build/scrkiv-thumbnailer" -s $size "$folder/$screen.scr" "$work/$screen-$size.png"
  done
done
{ printf 'XX'; head -c 40958 /dev/urandom; } >"$folder/not-a-screen.scr"
# Tapes, snapshots and disks, made and real, and what the thumbnailer makes
# of each; those it makes nothing of (without a screen, another system's)
# sort before the screens, whose thumbnails a file manager is waited for.
"$build/tests/make_containers" "$folder"
copy_real_containers "$folder"
# Sinclair's ROMs, where the shared folder beside the project has them, in
# each file manager's home (~/.local/share/scrkiv/roms), as a user without
# root keeps them; and two tapes that only they load: one checks for the
# 48K ROM, one refuses a 48K.
sinclair=$here/../../shared/roms
roms_home=
if [[ -f $sinclair/48.rom && -f $sinclair/128-0.rom && -f $sinclair/128-1.rom ]]; then
  roms_home=$work/roms-home
  mkdir -p "$roms_home/.local/share/scrkiv/roms" "$work/rom-tapes"
  cp "$sinclair/48.rom" "$sinclair/128-0.rom" "$sinclair/128-1.rom" "$roms_home/.local/share/scrkiv/roms/"
  "$build/tests/make_containers" --rom-tapes "$work/rom-tapes"
  cp "$work/rom-tapes/checks-the-rom.tap" "$work/rom-tapes/refuses-a-48k.tzx" "$folder/"
  for tape in checks-the-rom.tap refuses-a-48k.tzx; do
    check "$tape shows no screen without Sinclair's ROMs" bash -c \
      "! HOME='$work' '$build/scrkiv-thumbnailer' '$folder/$tape' '$work/none.png' 2>/dev/null"
  done
else
  echo "no Sinclair ROMs in $sinclair: the file managers are not shown tapes loaded on them"
fi
containers=() no_thumbnail=()
shopt -s nocaseglob  # real files are named .TAP too
for file in "$folder"/*.{tap,tzx,pzx,sna,z80,szx,trd,scl,dsk}; do
  [[ -e $file ]] || continue
  name=$(basename "$file")
  if HOME=${roms_home:-$work} "$build/scrkiv-thumbnailer" -s 128 "$file" "$work/$name-128.png" 2>/dev/null; then
    HOME=${roms_home:-$work} "$build/scrkiv-thumbnailer" -s 256 "$file" "$work/$name-256.png"
    containers+=("$name")
  else
    no_thumbnail+=("$name")
  fi
done
shopt -u nocaseglob
# One file of each of the art scene's formats, and the thumbnailer's
# pictures of them.
"$build/tests/make_containers" --art "$folder"
art=()
for file in "$folder"/picture.*; do
  name=$(basename "$file")
  "$build/scrkiv-thumbnailer" -s 128 "$file" "$work/$name-128.png"
  "$build/scrkiv-thumbnailer" -s 256 "$file" "$work/$name-256.png"
  art+=("$name")
done

# GdkPixbuf's loaders with ours among them, as the package's trigger
# leaves them: PCManFM draws every image/* type through GdkPixbuf.
loaders=$work/loaders.cache
{ "$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)" \
    $(find "$work/stage" -name 'libpixbufloader-*.so')
  cat "$(pkg-config --variable=gdk_pixbuf_cache_file gdk-pixbuf-2.0)"; } >"$loaders"

# An X server of its own on a display number it picks itself: several
# tests start servers at once.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(<"$work/display")

uri() { /usr/bin/python3 -c 'import sys; from gi.repository import Gio; print(Gio.File.new_for_path(sys.argv[1]).get_uri())' "$1"; }
md5() { printf '%s' "$(uri "$1")" | md5sum | cut -d' ' -f1; }

# Runs the file manager on the folder with a home of its own until every
# screen's thumbnail of the flavor is there, and a moment more. The patience
# is long (90 s): a file manager's first start in a new session can wait on
# D-Bus services (the desktop portal) that a busy machine starts slowly, and
# the test is about the thumbnails, not the time; it says how long they took.
show_folder() {  # show_folder NAME FLAVOR COMMAND...
  local name=$1 flavor=$2; shift 2
  local home=$work/$name thumbnails=() screen file
  for screen in "${!lengths[@]}"; do
    [[ $name == pcmanfm ]] ||  # its screens come from the GdkPixbuf loader (e2e_viewers_test.cpp)
      thumbnails+=("$home/cache/thumbnails/$flavor/$(md5 "$folder/$screen.scr").png")
  done
  for file in "${containers[@]}"; do
    thumbnails+=("$home/cache/thumbnails/$flavor/$(md5 "$folder/$file").png")
  done
  if [[ $name != pcmanfm ]]; then  # it draws them through GdkPixbuf too
    for file in "${art[@]}"; do
      thumbnails+=("$home/cache/thumbnails/$flavor/$(md5 "$folder/$file").png")
    done
  fi
  mkdir -p "$home/config" "$home/cache/thumbnails"
  [[ -n $roms_home ]] && cp -r "$roms_home/.local" "$home/"
  [[ $name == dolphin ]] && printf '[IconsMode]\nPreviewSize=256\n' >"$home/config/dolphinrc"
  # PCManFM-Qt makes thumbnails of the files in view only: a window as
  # large as the screen shows the whole folder.
  if [[ $name == pcmanfm-qt ]]; then
    mkdir -p "$home/config/pcmanfm-qt/default"
    printf '[Window]\nLastWindowWidth=1280\nLastWindowHeight=1000\nRememberWindowSize=true\n' \
      >"$home/config/pcmanfm-qt/default/settings.conf"
  fi
  GDK_PIXBUF_MODULE_FILE=$loaders PATH=$work/stage/usr/bin:$PATH QT_PLUGIN_PATH=$(qt_plugins_for "$1") XDG_DATA_DIRS=$work/stage/usr/share:/usr/share HOME=$home \
    XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
    timeout 120 dbus-run-session -- "$@" "$folder" >"$home/log" 2>&1 &
  local running=$! started=$SECONDS status
  until all_there "${thumbnails[@]}"; do
    if ! kill -0 "$running" 2>/dev/null; then
      wait "$running" && status=0 || status=$?
      echo "$name ended (status $status) after $((SECONDS - started)) s, before its thumbnails were all there"
      return
    fi
    if ((SECONDS - started >= 90)); then
      echo "$name made not all thumbnails in 90 s"
      break
    fi
    sleep 0.1
  done
  all_there "${thumbnails[@]}" && echo "$name made the thumbnails in $((SECONDS - started)) s"
  sleep 2
  pkill -f "^$1 $folder" 2>/dev/null || true
  wait "$running" 2>/dev/null || true
}

# Whether a difference (as "WIDTHxHEIGHT LARGEST") is of the size and
# within the levels allowed.
close_to() {  # close_to DIMENSIONS LARGEST SIZE ALLOWED
  [[ $1 == "$3" && $2 =~ ^[0-9]+$ ]] && (($2 <= $4))
}

# The end of a file manager's output, for a failed check: the D-Bus services
# it started are left out, as they say much and rarely matter.
show_log() {  # show_log NAME
  echo "--- the end of $1's output:"
  grep -v -e '^dbus-daemon' -e 'xdg-desktop-portal' -e '^$' "$work/$1/log" | tail -n 40
}

all_there() {  # all_there FILE...: each is there and not empty
  local file
  for file; do [[ -s $file ]] || return 1; done
}

# The difference of a screen's cached thumbnail from the thumbnailer's at
# SIZE, as "WIDTHxHEIGHT LARGEST" (pixbuf_rgb.py).
difference() {  # difference NAME FLAVOR SCREEN SIZE
  /usr/bin/python3 "$here/pixbuf_rgb.py" --difference \
    "$work/$1/cache/thumbnails/$2/$(md5 "$folder/$3.scr").png" "$work/$3-$4.png"
}

# Each tape, snapshot and disk's cached thumbnail is the thumbnailer's at
# SIZE; a file it makes none of has none.
check_containers() {  # check_containers NAME LABEL FLAVOR SIZE
  local file dimensions largest
  for file in "${containers[@]}"; do
    read -r dimensions largest < <(/usr/bin/python3 "$here/pixbuf_rgb.py" --difference \
      "$work/$1/cache/thumbnails/$3/$(md5 "$folder/$file").png" "$work/$file-$4.png")
    check "$2: $file's thumbnail is the thumbnailer's at $4" \
      close_to "$dimensions" "$largest" "${4}x$(($4 * 3 / 4))" 0
  done
  for file in "${no_thumbnail[@]}"; do
    check "$2: $file gets no thumbnail" test ! -e "$work/$1/cache/thumbnails/$3/$(md5 "$folder/$file").png"
  done
}

# Each art file's cached thumbnail is the thumbnailer's at SIZE, within
# ALLOWED levels (a program that scales the picture itself with Qt's
# smooth scaling differs from the thumbnailer's area means).
check_art() {  # check_art NAME LABEL FLAVOR SIZE ALLOWED
  local file dimensions largest expected
  for file in "${art[@]}"; do
    expected=$(/usr/bin/python3 "$here/pixbuf_rgb.py" "$work/$file-$4.png" | cut -d' ' -f1)
    read -r dimensions largest < <(/usr/bin/python3 "$here/pixbuf_rgb.py" --difference \
      "$work/$1/cache/thumbnails/$3/$(md5 "$folder/$file").png" "$work/$file-$4.png")
    check "$2: $file's thumbnail is the thumbnailer's at $4, within $5 levels" \
      close_to "$dimensions" "$largest" "$expected" "$5"
  done
}

if command -v dolphin >/dev/null; then
  failed_before=$failures
  show_folder dolphin large dolphin
  for screen in "${!lengths[@]}"; do
    read -r dimensions largest < <(difference dolphin large "$screen" 256)
    allowed=0
    [[ $screen == screen-hi-res ]] && allowed=1
    check "Dolphin: $screen's thumbnail is the thumbnailer's at 256, within $allowed level" \
      close_to "$dimensions" "$largest" 256x192 $allowed
  done
  check "Dolphin: a .scr file that is no screen gets no thumbnail" \
    test ! -e "$work/dolphin/cache/thumbnails/large/$(md5 "$folder/not-a-screen.scr").png"
  check_containers dolphin Dolphin large 256
  check_art dolphin Dolphin large 256 0
  ((failures == failed_before)) || show_log dolphin
fi
if command -v pcmanfm-qt >/dev/null; then
  failed_before=$failures
  show_folder pcmanfm-qt normal pcmanfm-qt
  for screen in "${!lengths[@]}"; do
    read -r dimensions largest < <(difference pcmanfm-qt normal "$screen" 128)
    check "PCManFM-Qt: $screen's thumbnail is the picture at 128 x 96, within a level" \
      close_to "$dimensions" "$largest" 128x96 1
  done
  check_containers pcmanfm-qt PCManFM-Qt normal 128
  check_art pcmanfm-qt PCManFM-Qt normal 128 1
  ((failures == failed_before)) || show_log pcmanfm-qt
fi
if command -v pcmanfm >/dev/null; then
  failed_before=$failures
  show_folder pcmanfm normal pcmanfm
  check_containers pcmanfm PCManFM normal 128
  ((failures == failed_before)) || show_log pcmanfm
fi
finish
