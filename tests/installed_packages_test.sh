#!/usr/bin/env bash
# Installs the Debian packages in PACKAGES_DIR for real, with apt, as a user
# would, and checks what the desktop then gives: a screen is typed as ours
# and opens with scrkiv, a Windows screensaver is an executable, GdkPixbuf
# and programs of both Qts read the exact picture (of a plain screen and of
# a Timex hi-res one, 512 x 384) through the installed loader and plugins,
# and the programs find every library they need; a tape's type is ours, and
# the installed thumbnailer draws its loading screen, also of a tape whose
# screen only a running Spectrum shows (the tape loader, with the ROM apt
# brings for it), and of tapes that only Sinclair's ROMs or the 128K load,
# while those ROMs lie where Debian's spectrum-roms puts them (from the
# shared folder beside the project); and scrkiv-common and
# the Fuse emulator's fuse-emulator-common, which types the same formats,
# installed and removed in either order, leave each other's types whole.
# The KIO 5 plugin's package is for Plasma 5 and is not installed. CI
# runs it in a scratch Debian 13 root on the packages built on Debian 12,
# the release they are built for; it refuses to run anywhere else, as it
# changes the system.
# Usage: installed_packages_test.sh PACKAGES_DIR   (in a scratch root only)
source "$(dirname "$0")/support/checks.sh"
packages=$1 here=$(cd "$(dirname "$0")" && pwd)
[[ ${SCRKIV_SCRATCH_ROOT:-} == 1 ]] ||
  { echo "refused: this test installs packages; run it through scripts/debian-root"; exit 2; }

ours=()
for deb in "$packages"/*.deb; do [[ $deb == */scrkiv-kio5-thumbnailer_* ]] || ours+=("$deb"); done
echo "on Debian $(cat /etc/debian_version), installing:" "${ours[@]}"
export DEBIAN_FRONTEND=noninteractive
# The root this copy was made from ran the test suite, whose set-up installs
# the Fuse emulator (the reference for loading tapes), and with it Fuse's
# types and a desktop entry for tapes. A user's system starts without them:
# they go first, and Fuse's types come and go below as a case of their own.
mapfile -t fuse_installed < <(dpkg-query -W -f='${Package} ${Status}\n' 'fuse-emulator-*' 2>/dev/null |
  awk '/ installed$/ {print $1}')
if ((${#fuse_installed[@]})); then
  apt-get purge -y "${fuse_installed[@]}" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; echo "FAILED: the Fuse emulator left from the set-up is not removed"; exit 1; }
fi
apt-get install -y --no-install-recommends "${ours[@]}" >>"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; echo "FAILED: the packages install"; exit 1; }
echo "ok: the packages install"
# What the checks themselves use: GIO's and GdkPixbuf's Python bindings,
# PyQt for each Qt, xdg-utils.
apt-get install -y --no-install-recommends python3-gi gir1.2-gdkpixbuf-2.0 libglib2.0-bin \
  python3-pyqt5 python3-pyqt6 xdg-utils >>"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; echo "the checks' own tools do not install"; exit 1; }

for program in /usr/bin/scrkiv /usr/bin/scrkiv-thumbnailer /usr/libexec/scrkiv/scrkiv-tape-loader \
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

# GNOME's image viewer from Debian 13 on (Loupe) reads pictures through
# glycin, which finds loaders by their configuration under
# /usr/share/glycin-loaders and runs them in its sandbox: the installed one
# gives the same picture as the GdkPixbuf loader.
if apt-cache show gir1.2-gly-1 >/dev/null 2>&1; then
  apt-get install -y --no-install-recommends glycin-loaders gir1.2-gly-1 >>"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; echo "FAILED: glycin does not install"; exit 1; }
  mkdir -p "$work/glycin"
  for screen in screen hi-res; do
    answer=$(/usr/bin/python3 "$here/glycin_read.py" "$work/glycin" "$work/$screen.scr")
    rgb=$(sha256sum <"$work/glycin/$screen.scr.rgb" 2>/dev/null | cut -d' ' -f1)
    check "glycin reads the exact picture of $screen.scr through the installed loader" \
      test "$answer $rgb" = "${expected[$screen]}"
  done
else
  echo "glycin is not in this release's archive: its loader is not checked here"
fi

# Tapes, snapshots and disks, by their names and signatures, beside Fuse's
# types. Each line: a file, the type it must have with our package alone,
# with Fuse's alone, and with both ("" for one of neither: GIO's own).
printf 'ZXTape!\x1a\x01\x14\x10\xe8\x03\x13\x00\x00\x03screen    \x00\x1b\x00\x40\x00\x80\x5b' >"$work/game.tzx"
cp "$work/game.tzx" "$work/renamed-tape"
{ printf '\x13\x00\x00\x03'; head -c 6983 /dev/urandom; } >"$work/game.tap"
{ printf '\x1a\x00\x00game'; head -c 1300 /dev/urandom; } >"$work/ace.tap"  # a Jupiter Ace's
{ printf 'SINCLAIR\x01'; head -c 400 /dev/urandom; } >"$work/disk.scl"
printf '! scale.scl\n!\nTwelve equal tones\n 12\n!\n 100.0\n 2/1\n' >"$work/scale.scl"
{ printf 'Compressed Square Wave\x1a'; head -c 400 /dev/urandom; } >"$work/tape.csw"
types_table=$(cat <<TABLE
game.tap application/x-spectrum-tap application/x-spectrum-tap application/x-spectrum-tap
game.tzx application/x-spectrum-tzx application/x-spectrum-tzx application/x-spectrum-tzx
renamed-tape application/x-spectrum-tzx application/x-spectrum-tzx application/x-spectrum-tzx
disk.scl application/x-spectrum-scl application/x-spectrum-scl application/x-spectrum-scl
scale.scl text/plain application/x-spectrum-scl text/plain
ace.tap application/x-jupiter-ace-tape application/x-spectrum-tap application/x-jupiter-ace-tape
tape.csw "" audio/x-spectrum-csw audio/x-spectrum-csw
screen.scr image/x-zx-spectrum-screen "" image/x-zx-spectrum-screen
TABLE
)
expect_types() {  # expect_types COLUMN (1: ours alone, 2: Fuse's alone, 3: both) WHEN
  local name alone fuse both want
  while read -r name alone fuse both; do
    case $1 in 1) want=$alone ;; 2) want=$fuse ;; 3) want=$both ;; esac
    want=${want//\"/}
    if [[ -z $want ]]; then
      check "$2: $name is not typed as a Spectrum file" \
        bash -c "! grep -q -e x-spectrum -e zx-spectrum <<<'$(gio_type "$work/$name")'"
    else
      check "$2: $name is $want" test "$(gio_type "$work/$name")" = "$want"
    fi
  done <<<"$types_table"
}
expect_types 1 "ours alone"
# Two tapes: one as the ROM saves a screen (a header block, then the data
# block), which the installed thumbnailer reads by the rules; and one whose
# screen only a running Spectrum shows: a BASIC loader loads a picture in
# two halves at 32768, then code that copies it to the screen, which the
# installed tape loader, with the ROM apt brought for it, shows.
/usr/bin/python3 - "$work/screen.scr" "$work/screen.tap" "$work/picture.scr" "$work/halves.tap" \
  "$work/checks-the-rom.tap" "$work/needs-a-128k.tap" <<'PYTHON'
import struct, sys
def block(flag, data):
    checksum = flag
    for byte in data:
        checksum ^= byte
    body = bytes([flag]) + data + bytes([checksum])
    return struct.pack("<H", len(body)) + body
def file(kind, data, first, second):
    header = bytes([kind]) + b"tape      " + struct.pack("<HHH", len(data), first, second)
    return block(0, header) + block(0xFF, data)
def number(value):
    return str(value).encode() + bytes([0x0E, 0, 0, value & 0xFF, value >> 8, 0])
picture = bytearray(6912)
for y in range(192):
    for x in range(256):
        ring = 40 * 40 < (x - 128) ** 2 + (y - 96) ** 2 < 70 * 70
        if ((y // 6 + x // 64) % 2 == 0) != ring:
            picture[(y & 0xC0) << 5 | (y & 7) << 8 | (y & 0x38) << 2 | x // 8] |= 0x80 >> (x % 8)
for cell in range(768):
    ink = cell % 32 // 4 % 8
    picture[6144 + cell] = (7 - ink) << 3 | ink
open(sys.argv[3], "wb").write(picture)
load_code = bytes([0xEF, 0x22, 0x22, 0xAF])  # LOAD "" CODE
line = b":".join([load_code] * 3 + [bytes([0xF9, 0xC0]) + number(49152)]) + b"\r"
program = bytes([0, 10]) + struct.pack("<H", len(line)) + line
copy = bytes([0x21, 0x00, 0x80, 0x11, 0x00, 0x40, 0x01, 0x00, 0x1B, 0xED, 0xB0, 0x18, 0xFE])
tape = (file(0, program, 10, len(program)) + file(3, bytes(picture[:3456]), 32768, 32768) +
        file(3, bytes(picture[3456:]), 36224, 32768) + file(3, copy, 49152, 32768))
open(sys.argv[4], "wb").write(tape)
# The same, but for code at 40000 that first looks for Sinclair's copyright
# line in the ROM ("1982" at 0x153B), and resets the machine without it;
# and code there that resets a 48K, whose banks 0 and 1 at 0xC000 are one.
def run_at_40000(check):
    line = b":".join([load_code] * 3 + [bytes([0xF9, 0xC0]) + number(40000)]) + b"\r"
    program = bytes([0, 10]) + struct.pack("<H", len(line)) + line
    return (file(0, program, 10, len(program)) + file(3, bytes(picture[:3456]), 32768, 32768) +
            file(3, bytes(picture[3456:]), 36224, 32768) + file(3, check + copy, 40000, 32768))
def page(value):
    return bytes([0x01, 0xFD, 0x7F, 0x3E, value, 0xED, 0x79])  # OUT (0x7FFD),value
checks_the_rom = bytes([0x3A, 0x3B, 0x15, 0xFE, 0x31, 0xC2, 0x00, 0x00])
refuses_a_48k = (page(0x10) + bytes([0x3E, 0xAA, 0x32, 0x00, 0xC0]) + page(0x11) +
                 bytes([0x3E, 0x55, 0x32, 0x00, 0xC0]) + page(0x10) +
                 bytes([0x3A, 0x00, 0xC0, 0xFE, 0x55, 0xCA, 0x00, 0x00]))
open(sys.argv[5], "wb").write(run_at_40000(checks_the_rom))
open(sys.argv[6], "wb").write(run_at_40000(refuses_a_48k))
screen = open(sys.argv[1], "rb").read()
open(sys.argv[2], "wb").write(file(3, screen, 16384, 32768))
PYTHON
scrkiv-thumbnailer -s 256 "$work/screen.tap" "$work/screen-tap.png"
check "the installed thumbnailer draws a tape's loading screen" \
  test "$(/usr/bin/python3 "$here/pixbuf_rgb.py" "$work/screen-tap.png")" = "${expected[screen]}"
scrkiv-thumbnailer -s 256 "$work/picture.scr" "$work/picture.png"
scrkiv-thumbnailer -s 256 "$work/halves.tap" "$work/halves.png" || true
check "the installed thumbnailer loads a tape on the emulated Spectrum for its screen" \
  test "$(/usr/bin/python3 "$here/pixbuf_rgb.py" "$work/halves.png")" = \
  "$(/usr/bin/python3 "$here/pixbuf_rgb.py" "$work/picture.png")"
check "the tape loader's ROM came with it" test -s /usr/share/spectrum-roms/opense.rom

# Sinclair's ROMs, put where Debian's spectrum-roms puts them (the shared
# folder beside the project has them; no package of ours does): a tape that
# checks for the 48K ROM, and one that refuses a 48K, show their screens;
# taken away again, neither does, and the other tapes show what they did.
sinclair=$here/../../shared/roms
thumbnail_of() {  # thumbnail_of TAPE: its thumbnail's pixels, or nothing
  rm -f "$work/rom-tape.png"
  scrkiv-thumbnailer -s 256 "$1" "$work/rom-tape.png" 2>/dev/null &&
    /usr/bin/python3 "$here/pixbuf_rgb.py" "$work/rom-tape.png"
}
picture_pixels=$(/usr/bin/python3 "$here/pixbuf_rgb.py" "$work/picture.png")
if [[ -f $sinclair/48.rom && -f $sinclair/128-0.rom && -f $sinclair/128-1.rom ]]; then
  [[ -e /usr/share/spectrum-roms/48.rom ]] && { echo "FAILED: 48.rom is there already"; exit 1; }
  check "without Sinclair's ROM, a tape that checks for it shows no screen" \
    test -z "$(thumbnail_of "$work/checks-the-rom.tap")"
  check "without the 128K's ROMs, a tape that refuses a 48K shows no screen" \
    test -z "$(thumbnail_of "$work/needs-a-128k.tap")"
  cp "$sinclair/48.rom" "$sinclair/128-0.rom" "$sinclair/128-1.rom" /usr/share/spectrum-roms/
  check "with Sinclair's ROM installed, the tape that checks for it shows its screen" \
    test "$(thumbnail_of "$work/checks-the-rom.tap")" = "$picture_pixels"
  check "with the 128K's ROMs installed, the tape that refuses a 48K shows its screen" \
    test "$(thumbnail_of "$work/needs-a-128k.tap")" = "$picture_pixels"
  check "with Sinclair's ROMs installed, the plain loading tape shows its screen" \
    test "$(thumbnail_of "$work/halves.tap")" = "$picture_pixels"
  rm /usr/share/spectrum-roms/48.rom /usr/share/spectrum-roms/128-0.rom \
    /usr/share/spectrum-roms/128-1.rom
  check "Sinclair's ROMs taken away, the tape that checks for one shows no screen again" \
    test -z "$(thumbnail_of "$work/checks-the-rom.tap")"
  check "Sinclair's ROMs taken away, the plain loading tape still shows its screen" \
    test "$(thumbnail_of "$work/halves.tap")" = "$picture_pixels"
else
  echo "no Sinclair ROMs in $sinclair: tapes are not loaded on them"
fi
check "no desktop entry opens a tape" test -z "$(xdg-mime query default application/x-spectrum-tap)"

fuse() {  # fuse install|remove
  apt-get "$1" -y --no-install-recommends fuse-emulator-common >>"$work/apt.log" 2>&1 ||
    { tail -n 20 "$work/apt.log"; echo "FAILED: fuse-emulator-common does not $1"; exit 1; }
}
fuse install
expect_types 3 "ours, then Fuse's"
apt-get remove -y scrkiv-common >>"$work/apt.log" 2>&1
expect_types 2 "Fuse's, ours removed"
apt-get install -y --no-install-recommends "${ours[@]}" >>"$work/apt.log" 2>&1
expect_types 3 "Fuse's, then ours"
fuse remove
expect_types 1 "ours, Fuse's removed"

finish
