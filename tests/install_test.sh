#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks it as a desktop would:
# the desktop entry validates, the MIME package is accepted, a .scr file gets
# our type and our viewer, the icons are PNGs of their sizes, the manual page
# reads without a warning, and DESTDIR is honoured.
# Usage: install_test.sh BUILD_DIR
source "$(dirname "$0")/support/checks.sh"
build=$1

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
type=image/x-zx-spectrum-screen

# A desktop of our own: nothing from the machine's or the user's settings.
export XDG_DATA_DIRS=$share XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config \
  XDG_CONFIG_DIRS=$work/xdg HOME=$work/home
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID

check "the program is installed" test -x "$prefix/bin/scrkiv"
check "desktop-file-validate has nothing to say" \
  test -z "$(desktop-file-validate "$share/applications/scrkiv.desktop" 2>&1)"
check "update-mime-database accepts the package" update-mime-database "$share/mime"
check "update-desktop-database accepts the entry" update-desktop-database "$share/applications"

head -c 6912 /dev/zero >"$work/some.scr"
check "a .scr file is $type" test "$(xdg-mime query filetype "$work/some.scr")" = "$type"
check "$type opens with scrkiv.desktop" \
  test "$(xdg-mime query default "$type")" = scrkiv.desktop

for size in 16 32 48 64 128 256; do
  check "the ${size}px icon is a ${size} x ${size} PNG" bash -c \
    "file -b '$share/icons/hicolor/${size}x${size}/apps/scrkiv.png' | grep -q '^PNG image data, $size x $size,'"
done
check "the manual page reads without a warning" \
  test -z "$(zcat "$share/man/man1/scrkiv.1.gz" | groff -man -ww -z 2>&1)"

DESTDIR=$work/staged cmake --install "$build" --prefix /usr >/dev/null
check "DESTDIR is honoured" test -x "$work/staged/usr/bin/scrkiv"

finish
