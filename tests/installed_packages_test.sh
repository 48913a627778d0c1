#!/usr/bin/env bash
# Installs the Debian packages in PACKAGES_DIR for real, with apt, as a user
# would, and checks what the desktop then gives: a screen is typed as ours
# and opens with scrkiv, a Windows screensaver is an executable, GdkPixbuf
# and programs of both Qts read the exact picture (of a plain screen and of
# a Timex hi-res one, 512 x 384) through the installed loader and plugins,
# and the programs find every library they need. CI
# runs it in a scratch Debian 13 root on the packages built on Debian 12,
# the release they are built for; it refuses to run anywhere else, as it
# changes the system.
# Usage: installed_packages_test.sh PACKAGES_DIR   (in a scratch root only)
source "$(dirname "$0")/support/checks.sh"
packages=$1 here=$(cd "$(dirname "$0")" && pwd)
[[ ${SCRKIV_SCRATCH_ROOT:-} == 1 ]] ||
  { echo "refused: this test installs packages; run it through scripts/debian-root"; exit 2; }

echo "on Debian $(cat /etc/debian_version), installing:" "$packages"/*.deb
export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends "$packages"/*.deb >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; echo "FAILED: the packages install"; exit 1; }
echo "ok: the packages install"
# What the checks themselves use: GIO's and GdkPixbuf's Python bindings,
# PyQt for each Qt, xdg-utils.
apt-get install -y --no-install-recommends python3-gi gir1.2-gdkpixbuf-2.0 libglib2.0-bin \
  python3-pyqt5 python3-pyqt6 xdg-utils >>"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; echo "the checks' own tools do not install"; exit 1; }

for program in /usr/bin/scrkiv /usr/bin/scrkiv-thumbnailer \
  "$(find /usr/lib -name libpixbufloader-scr.so)" $(find /usr/lib -name libscrkiv_scr.so); do
  check "$program finds every library it needs" bash -c "! ldd '$program' | grep -q 'not found'"
done

head -c 6912 /dev/urandom >"$work/screen.scr"
head -c 12353 /dev/urandom >"$work/hi-res.scr"  # Timex hi-res with a palette
{ printf 'MZ'; head -c 40958 /dev/urandom; } >"$work/screensaver.scr"
cp "$work/screensaver.scr" "$work/setup.exe"
check "GIO types a screen as ours" test "$(gio_type "$work/screen.scr")" = image/x-zx-spectrum-screen
check "GIO types a screensaver as an .exe of its bytes" \
  test "$(gio_type "$work/screensaver.scr")" = "$(gio_type "$work/setup.exe")"
check "a screen opens with scrkiv" \
  test "$(xdg-mime query default image/x-zx-spectrum-screen)" = scrkiv.desktop

# The exact pictures, as the installed thumbnailer writes them at their own
# size: 256 x 192, and 512 x 384 for hi-res.
declare -A expected
for screen in screen:256 hi-res:512; do
  scrkiv-thumbnailer -s "${screen#*:}" "$work/${screen%:*}.scr" "$work/${screen%:*}.png"
  expected[${screen%:*}]=$(/usr/bin/python3 "$here/pixbuf_rgb.py" "$work/${screen%:*}.png")
done
for screen in screen hi-res; do
  check "GdkPixbuf reads the exact picture of $screen.scr through the installed loader" \
    test "$(/usr/bin/python3 "$here/pixbuf_rgb.py" "$work/$screen.scr")" = "${expected[$screen]}"
done

# The picture as a Qt program reads it by the file's name, as "WIDTHxHEIGHT
# SHA256-OF-RGB", like pixbuf_rgb.py's.
qt_read() {  # qt_read PyQt5|PyQt6 FILE
  QT_QPA_PLATFORM=offscreen /usr/bin/python3 - "$1" "$2" <<'PYTHON'
import hashlib, importlib, sys
gui = importlib.import_module(sys.argv[1] + ".QtGui")
image = gui.QImageReader(sys.argv[2]).read()
if image.isNull():
    print("none")
else:
    image = image.convertToFormat(gui.QImage.Format.Format_RGB888)
    rgb = b"".join(bytes(image.constScanLine(y).asstring(image.width() * 3))
                   for y in range(image.height()))
    print(f"{image.width()}x{image.height()} {hashlib.sha256(rgb).hexdigest()}")
PYTHON
}
for qt in PyQt5 PyQt6; do
  for screen in screen hi-res; do
    check "a $qt program reads the exact picture of $screen.scr through the installed plugin" \
      test "$(qt_read $qt "$work/$screen.scr")" = "${expected[$screen]}"
  done
done

finish
