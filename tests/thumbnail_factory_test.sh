#!/usr/bin/env bash
# GNOME's thumbnail factory, the one GNOME Files uses, makes thumbnails of
# screens (a plain one, one with a ULAplus palette, a Timex hi-res one)
# through the installed thumbnailer, in its own bubblewrap sandbox
# that sees only /usr; a Windows screensaver gets none. The package's files
# are laid over the system's in a private mount namespace: nothing is
# installed on the machine.
# Usage: thumbnail_factory_test.sh BUILD_DIR   (needs root; status 77: skipped)
source "$(dirname "$0")/support/checks.sh"
build=$1
[[ $(id -u) -eq 0 ]] || { echo "skipped: needs root for a private mount namespace"; exit 77; }

stage_install "$build"
screens=(plain ulaplus hi-res) lengths=(6912 6976 12289) saver=$work/screensaver.scr
for i in "${!screens[@]}"; do head -c "${lengths[i]}" /dev/urandom >"$work/${screens[i]}.scr"; done
head -c 200000 /dev/urandom >"$saver"
# What the thumbnailer itself writes for each screen at the factory's size.
pngs=()
for screen in "${screens[@]}"; do
  "$build/scrkiv-thumbnailer" -s 128 "$work/$screen.scr" "$work/$screen.png"
  pngs+=("$work/$screen.png")
done
expected=$(/usr/bin/python3 "$(dirname "$0")/pixbuf_rgb.py" "${pngs[@]}")

answers=$(HOME=$work/home XDG_CACHE_HOME=$work/cache XDG_DATA_DIRS=$work/stage/usr/share:/usr/share \
  unshare --mount bash -c "
    mount -t overlay overlay -o lowerdir=$work/stage/usr/bin:/usr/bin /usr/bin &&
    /usr/bin/python3 '$(dirname "$0")/pixbuf_rgb.py' --factory $(printf "'$work/%s.scr' " "${screens[@]}") '$saver'" 2>&1)
echo "$answers"
for i in "${!screens[@]}"; do
  check "the factory's thumbnail of the ${screens[i]} screen is the thumbnailer's, 128 x 96" \
    test "$(sed -n "$((i + 1))p" <<<"$answers")" = "$(sed -n "$((i + 1))p" <<<"$expected")"
done
check "a Windows screensaver gets no thumbnail" test "$(sed -n 4p <<<"$answers")" = none
check "nothing was installed on the machine" test ! -e /usr/bin/scrkiv-thumbnailer

finish
