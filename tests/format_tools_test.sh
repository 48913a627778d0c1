#!/usr/bin/env bash
# Other people's writers of the formats, from Debian: the Fuse emulator's
# utilities (snapconv between SNA, Z80 and SZX; tapeconv between TAP and
# TZX; scl2trd), and cpmtools with libdsk's tools, which make a real +3
# disk (dskform's PCW/+3 180K format, cpmcp, dsktrans to an extended
# image). Every file they make from ours must give the same thumbnail as
# the file it was made from. The project links none of them.
# Usage: format_tools_test.sh BUILD_DIR
source "$(dirname "$0")/support/checks.sh"
build=$1
thumbnailer=$build/scrkiv-thumbnailer

"$build/tests/make_containers" "$work"
# The same thumbnail as the file FROM gives, at 512 (the picture's own size
# or larger: every pixel is compared).
same_thumbnail() {  # same_thumbnail FILE FROM
  "$thumbnailer" -s 512 "$1" "$work/made.png" && "$thumbnailer" -s 512 "$2" "$work/from.png" &&
    cmp -s "$work/made.png" "$work/from.png"
}
convert() {  # convert DESCRIPTION FROM TO COMMAND...: runs it, then compares
  local what=$1 from=$2 to=$3; shift 3
  "$@" >"$work/tool.log" 2>&1 || { echo "$what failed:"; cat "$work/tool.log"; }
  check "$what gives the thumbnail $(basename "$from") gives" same_thumbnail "$work/$to" "$work/$from"
}

convert "snapconv, 128K SNA to Z80" game.sna from-sna.z80 snapconv "$work/game.sna" "$work/from-sna.z80"
convert "snapconv, 128K SNA to SZX" game.sna from-sna.szx snapconv "$work/game.sna" "$work/from-sna.szx"
convert "snapconv, SZX to SNA" game.szx from-szx.sna snapconv "$work/game.szx" "$work/from-szx.sna"
convert "snapconv, SZX to Z80" game.szx from-szx.z80 snapconv "$work/game.szx" "$work/from-szx.z80"
convert "snapconv, a Timex hi-res Z80 to SZX" hi-res.z80 from-z80.szx \
  snapconv "$work/hi-res.z80" "$work/from-z80.szx"
convert "tapeconv, TAP to TZX" game.tap from-tap.tzx tapeconv "$work/game.tap" "$work/from-tap.tzx"
convert "tapeconv, turbo TZX to TAP" game.tzx from-tzx.tap tapeconv "$work/game.tzx" "$work/from-tzx.tap"
convert "scl2trd" game.scl from-scl.trd scl2trd "$work/game.scl" "$work/from-scl.trd"

# A +3 disk: formatted by libdsk, the screen saved on it with its +3DOS
# header by cpmtools, then the image made extended.
"$build/tests/make_containers" --plus3dos "$work/screen.p3d"
dskform -format pcw180 "$work/plus3.dsk" >/dev/null 2>&1
cpmcp -f pcw -T dsk "$work/plus3.dsk" "$work/screen.p3d" 0:SCREEN
convert "dskform and cpmcp" game.tap plus3.dsk true
convert "dsktrans to an extended image" game.tap plus3-extended.dsk \
  dsktrans -otype edsk "$work/plus3.dsk" "$work/plus3-extended.dsk"

finish
