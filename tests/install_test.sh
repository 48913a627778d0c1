#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks it as a desktop and a
# software centre would: the desktop entry validates, the MIME package is
# accepted, a .scr file gets our type, our icon and our viewer, the icons are
# PNGs of their sizes, the AppStream metadata validates, the manual page reads
# without a warning and shows the texts with every blank, the licence and
# changelog are there, every file that names the version names VERSION, and
# DESTDIR is honoured.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION
source "$(dirname "$0")/support/checks.sh"
build=$1 source=$2 version=$3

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

merge_system_types "$share/mime"
head -c 6912 /dev/zero >"$work/some.scr"
{ printf 'MZ'; head -c 40958 /dev/urandom; } >"$work/screensaver.scr"
cp "$work/screensaver.scr" "$work/setup.exe"
check "a .scr file is $type" test "$(xdg-mime query filetype "$work/some.scr")" = "$type"
# GIO looks at the bytes where several types claim a name; xdg-mime on a
# desktop without a tool of its own asks File::MimeInfo, which goes by the
# name's strongest claim alone (the README says so).
check "GIO types a .scr file as $type" test "$(gio_type "$work/some.scr")" = "$type"
check "GIO types a Windows screensaver as an .exe of its bytes" \
  test "$(gio_type "$work/screensaver.scr")" = "$(gio_type "$work/setup.exe")"
check "$type opens with scrkiv.desktop" \
  test "$(xdg-mime query default "$type")" = scrkiv.desktop

check "$type has our icon" grep -qxF "$type:image-x-zx-spectrum-screen" "$share/mime/icons"

for size in 16 32 48 64 128 256; do
  for icon in apps/scrkiv mimetypes/image-x-zx-spectrum-screen; do
    check "the ${size}px $icon icon is a ${size} x ${size} PNG" bash -c \
      "file -b '$share/icons/hicolor/${size}x${size}/$icon.png' | grep -q '^PNG image data, $size x $size,'"
  done
done

metainfo=$share/metainfo/io.github.scrkiv.scrkiv.metainfo.xml
validation=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) || true
echo "$validation"
# AppStream before 1.0 (Debian 12) does not know the <developer> tag that 1.0
# asks for, and says so as information; nothing else may be said.
if dpkg --compare-versions "$(appstreamcli --version | grep -oP 'version: \K\S+')" lt 1.0; then
  validation=$(grep -vxF "I: io.github.scrkiv.scrkiv:10: unknown-tag developer" <<<"$validation" |
    sed 's/^✔ Validation was successful: infos: 1$/✔ Validation was successful./')
fi
check "appstreamcli validate passes with nothing to say" \
  test "$(grep -v '^$' <<<"$validation")" = "✔ Validation was successful."
check "the metainfo gives MIT as the licence of the project and of itself" bash -c \
  "grep -qx '  <project_license>MIT</project_license>' '$metainfo' &&
   grep -qx '  <metadata_license>MIT</metadata_license>' '$metainfo'"

manual=$(zcat "$share/man/man1/scrkiv.1.gz" | groff -man -Tutf8 -P-cbou -ww 2>&1)
for page in scrkiv scrkiv-thumbnailer; do
  check "the manual page $page(1) reads without a warning" \
    test -z "$(zcat "$share/man/man1/$page.1.gz" | groff -man -ww -z 2>&1)"
done
check "the thumbnailer is installed beside the viewer" test -x "$prefix/bin/scrkiv-thumbnailer"
# The thumbnailer entry is written from the formats' rows at build time: the
# installed one is that file, and runs the thumbnailer for every type the
# glycin loader reads (the screen's and the art formats'), every tape,
# snapshot and disk type, and the disk-image types a gigascreen named .img
# is given.
entry=$share/thumbnailers/scrkiv.thumbnailer
check "the installed thumbnailer entry is the one the build wrote" \
  cmp -s "$entry" "$build/lists/scrkiv.thumbnailer"
check "the thumbnailer entry runs the thumbnailer" \
  grep -qx "Exec=scrkiv-thumbnailer -s %s %i %o" "$entry"
entry_types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n' | grep -v '^$' | sort)
wanted_types=$({ "$build/scrkiv-glycin-loader" --configuration x | sed -n 's/^\[loader:\(.*\)\]$/\1/p'
  printf 'application/x-spectrum-%s\n' tap tzx pzx sna z80 szx trd scl dsk
  printf '%s\n' application/x-raw-disk-image application/vnd.efi.img image/x-img; } | sort)
check "the thumbnailer entry is run for $type, tapes, snapshots, disks and the art formats" \
  test "$entry_types" = "$wanted_types"
check "the desktop entry opens screens only, no tape, snapshot or disk" \
  grep -qx "MimeType=$type;" "$share/applications/scrkiv.desktop"
# The art formats' entries: one for each image viewer that reads them
# through our loaders and plugins, hidden from menus and there only where
# the viewer is. Eye of GNOME's and Loupe's list every art type the glycin
# loader reads; Gwenview's and LXImage's the three formats with a header
# (MultiArtist's four types, CHR$'s and .bsp's), all that Qt offers them.
art_types=$("$build/scrkiv-glycin-loader" --configuration x | sed -n 's/^\[loader:\(.*\)\]$/\1/p' |
  grep -vxF "$type" | sort)
signed_types=$(printf '%s\n' image/x-mg1 image/x-mg2 image/x-mg4 image/x-mg8 'image/x-ch$' image/x-bsp |
  sort)
for viewer in eog:all loupe:all gwenview:signed lximage-qt:signed; do
  reads=${viewer#*:} viewer=${viewer%:*}
  entry=$share/applications/scrkiv-art-$viewer.desktop
  check "the art formats' entry for $viewer is valid" test -z "$(desktop-file-validate "$entry" 2>&1)"
  check "the art formats' entry runs $viewer where it is installed, hidden from menus" \
    bash -c 'grep -qx "TryExec=$1" "$2" && grep -qx "NoDisplay=true" "$2"' - "$viewer" "$entry"
  want=$art_types
  [[ $reads == all ]] || want=$signed_types
  check "the art formats' entry for $viewer lists the art types it shows ($reads)" \
    test "$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n' | grep . | sort)" = "$want"
done
# A double-click on an art file opens the image viewer the desktop picks
# for the type: here, Eye of GNOME, which the tests' set-up installs.
check "an art file opens in Eye of GNOME, a screen in scrkiv" bash -c '
  PATH=$2/bin:$PATH XDG_DATA_DIRS=$1:/usr/share /usr/bin/python3 -c "
from gi.repository import Gio
print(Gio.AppInfo.get_default_for_type(\"image/x-mlt\", False).get_id(),
      Gio.AppInfo.get_default_for_type(\"image/x-zx-spectrum-screen\", False).get_id())" |
  grep -qx "scrkiv-art-eog.desktop scrkiv.desktop"' - "$share" "$prefix"
check "the manual page shows the usage line with its blanks" \
  grep -qF '" Sintaxi: KivSCR <nomarxiu.scr> "' <<<"$manual"
check "the manual page shows the error line with its blanks" \
  grep -qF '"  Arxiu no trobat o amb error.  "' <<<"$manual"

doc=$share/doc/scrkiv
check "the copyright file is machine-readable, MIT (Expat)" bash -c \
  "grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' '$doc/copyright' &&
   grep -qx 'License: Expat' '$doc/copyright'"
check "the copyright file carries the licence's text as LICENSE has it" \
  test "$(awk '/^License: Expat$/ { n++; next } n == 2' "$doc/copyright" | sed 's/^ //; s/^\.$//')" \
  = "$(sed -n '/^Permission/,$p' "$source/LICENSE")"

# The version is written once, in CMake's project(); everything else follows.
check "CHANGELOG.md's newest entry is $version" \
  test "$(grep -m1 -oP '^## \K[0-9][^ ]*' "$source/CHANGELOG.md")" = "$version"
zcat "$doc/changelog.gz" >"$work/changelog"
check "the changelog's newest entry is $version" \
  test "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version"
check "the changelog has an entry for every release of CHANGELOG.md" \
  test "$(zcat "$doc/changelog.gz" | grep -c '^scrkiv (')" = "$(grep -c '^## [0-9]' "$source/CHANGELOG.md")"
check "the metainfo's newest release is $version" \
  test "$(grep -m1 -oP '<release version="\K[^"]+' "$metainfo")" = "$version"
check "the metainfo has a release for every release of CHANGELOG.md" \
  test "$(grep -oP '<release version="\K[^"]+' "$metainfo" | tr '\n' ' ')" \
  = "$(grep -oP '^## \K[0-9][^ ]*' "$source/CHANGELOG.md" | tr '\n' ' ')"
check "the manual page is of scrkiv $version" \
  grep -qF "scrkiv $version" <<<"$manual"

DESTDIR=$work/staged cmake --install "$build" --prefix /usr >/dev/null
check "DESTDIR is honoured" test -x "$work/staged/usr/bin/scrkiv"

finish
