#!/usr/bin/env bash
# The thumbnail factories of GNOME Files, Nemo (Cinnamon's fork) and Caja
# (MATE's) make thumbnails of screens (a plain one, one with a ULAplus
# palette, a Timex hi-res one) and of tapes, snapshots and disk images of
# every format, and of one file of each art format, through the installed
# thumbnailer, for the type GIO gives each file, as the file managers ask:
# each is the thumbnailer's own at 128. A gigascreen named .img is typed
# as a disk image, and drawn; a disk image of 1 MiB is not.
# A Windows screensaver, a tape or disk without a screen and another
# system's files that share the names get none. GNOME's runs the
# thumbnailer in its own bubblewrap sandbox that sees only /usr, where the
# thumbnailer finds the tape loader (in /usr/libexec) too. The
# package's files are laid over the system's in a private mount namespace:
# nothing is installed on the machine.
# Usage: thumbnail_factory_test.sh BUILD_DIR   (needs root; status 77: skipped)
source "$(dirname "$0")/support/checks.sh"
build=$1
[[ $(id -u) -eq 0 ]] || { echo "skipped: needs root for a private mount namespace"; exit 77; }

stage_install "$build"
mkdir "$work/files"
declare -A lengths=([plain]=6912 [ulaplus]=6976 [hi-res]=12289)
for screen in "${!lengths[@]}"; do head -c "${lengths[$screen]}" /dev/urandom >"$work/files/$screen.scr"; done
head -c 200000 /dev/urandom >"$work/files/screensaver.scr"
"$build/tests/make_containers" "$work/files"
copy_real_containers "$work/files"
# One file of each art format; a gigascreen named .img (typed as a disk
# image) and a disk image of 1 MiB, which gets none.
"$build/tests/make_containers" --art "$work/files"
cp "$work/files/picture.gsc" "$work/files/gigascreen.img"
head -c 1048576 /dev/zero >"$work/files/disk.img"
files=("$work"/files/*)
# What the thumbnailer itself writes for each file at the factories' size.
for file in "${files[@]}"; do
  "$build/scrkiv-thumbnailer" -s 128 "$file" "$file.png" 2>/dev/null || true
done
expected=$(for file in "${files[@]}"; do
  if [[ -e $file.png ]]; then /usr/bin/python3 "$(dirname "$0")/pixbuf_rgb.py" "$file.png"; else echo none; fi
done)

for factory in Gnome Cinnamon Mate; do
  answers=$(HOME=$work/home-$factory XDG_CACHE_HOME=$work/cache-$factory \
    XDG_DATA_DIRS=$work/stage/usr/share:/usr/share unshare --mount bash -c "
      mount -t overlay overlay -o lowerdir=$work/stage/usr/bin:/usr/bin /usr/bin &&
      mount -t overlay overlay -o lowerdir=$work/stage/usr/libexec:/usr/libexec /usr/libexec &&
      /usr/bin/python3 '$(dirname "$0")/pixbuf_rgb.py' --factory=$factory $(printf "'%s' " "${files[@]}")" \
    2>"$work/$factory.log")
  for i in "${!files[@]}"; do
    name=$(basename "${files[i]}") want=$(sed -n "$((i + 1))p" <<<"$expected")
    got=$(sed -n "$((i + 1))p" <<<"$answers")
    if [[ $want == none ]]; then
      check "$factory's factory: $name gets no thumbnail" test "$got" = none
    else
      check "$factory's factory: $name's thumbnail is the thumbnailer's at 128" test "$got" = "$want"
    fi
  done
  [[ $failures == 0 ]] || { echo "--- $factory's messages:"; tail -n 20 "$work/$factory.log"; }
done
check "nothing was installed on the machine" test ! -e /usr/bin/scrkiv-thumbnailer

finish
