#!/usr/bin/env bash
# Builds the Debian packages and checks their control data and contents,
# lintian's verdict on each, that they would install together, that each Qt
# plugin package's plugin is read by its Qt from where the package puts it,
# that the tape loader's package says it is GPL and brings its ROM, and that
# a software centre finds the viewer once installed.
# Usage: package_test.sh BUILD_DIR VERSION
source "$(dirname "$0")/support/checks.sh"
build=$1 version=$2

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
package=$(ls "$work"/scrkiv_*_*.deb)
common=$(ls "$work"/scrkiv-common_*_all.deb)
shopt -s nullglob  # no Qt plugin package is none, not the pattern itself
plugins=("$work"/scrkiv-qt*-plugin_*.deb)
shopt -u nullglob
echo "packages:" "$work"/*.deb
info=$(dpkg-deb --info "$package")
contents=$(dpkg-deb --contents "$package")
# Where gdk-pixbuf looks for loaders, whose cache dpkg's trigger refreshes.
loader=$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)/libpixbufloader-scr.so
echo "$info" | grep -E '^ (Package|Version|Architecture|Depends|Recommends):'

check "the name is scrkiv_${version}_<arch>.deb" \
  grep -qE "^scrkiv_${version//./\\.}_[a-z0-9]+\.deb\$" <<<"$(basename "$package")"
check "shlibdeps found GTK 2" grep -qE '^ Depends:.*libgtk2\.0-0' <<<"$info"
check "shlibdeps found the C library" grep -qE '^ Depends:.*libc6' <<<"$info"
check "the viewer needs the file type's package of its own version" \
  grep -qE "^ Depends:.*scrkiv-common \(= ${version//./\\.}\)" <<<"$info"
check "the viewer needs no Qt" bash -c "! grep -q libqt <<<'$(grep '^ Depends:' <<<"$info")'"
for file in usr/bin/scrkiv usr/bin/scrkiv-thumbnailer usr/share/thumbnailers/scrkiv.thumbnailer \
  usr/share/man/man1/scrkiv-thumbnailer.1.gz usr/share/applications/scrkiv.desktop \
  usr/share/man/man1/scrkiv.1.gz \
  usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/scrkiv.png \
  usr/share/metainfo/io.github.scrkiv.scrkiv.metainfo.xml \
  usr/share/doc/scrkiv/copyright usr/share/doc/scrkiv/changelog.gz \
  usr/libexec/scrkiv/scrkiv-glycin-loader usr/share/glycin-loaders/1+/conf.d/scrkiv.conf \
  "${loader#/}"; do
  check "the viewer's package holds /$file" grep -qE " \./${file//+/\\+}\$" <<<"$contents"
done
# glycin runs the loader its configuration names, for each type: the
# installed program's path, for the screen's type and the art formats'.
glycin_conf=$(dpkg-deb --fsys-tarfile "$package" | tar -xO ./usr/share/glycin-loaders/1+/conf.d/scrkiv.conf)
names_loader() {  # names_loader TYPE
  [[ $glycin_conf == *"[loader:$1]"$'\n'"Exec = /usr/libexec/scrkiv/scrkiv-glycin-loader"$'\n'* ]]
}
for type in image/x-zx-spectrum-screen image/x-mg2 image/x-sl2; do
  check "glycin's configuration names the installed loader for $type" names_loader "$type"
done

common_contents=$(dpkg-deb --contents "$common")
for file in usr/share/mime/packages/scrkiv.xml \
  usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/mimetypes/image-x-zx-spectrum-screen.png \
  usr/share/doc/scrkiv-common/copyright usr/share/doc/scrkiv-common/changelog.gz; do
  check "the file type's package holds /$file" grep -qE " \./$file\$" <<<"$common_contents"
done
check "the file type's package is for every architecture and needs nothing" bash -c \
  "dpkg-deb --info '$common' | grep -qx ' Architecture: all' &&
   ! dpkg-deb --info '$common' | grep -q '^ Depends:'"

check "there is a Qt plugin package for each Qt built for" \
  test "${#plugins[@]}" = "$(ls -d "$build"/qt[56] 2>/dev/null | wc -l)"
for plugin in "${plugins[@]}"; do
  name=$(dpkg-deb --field "$plugin" Package) major=${name//[^56]/}
  plugin_info=$(dpkg-deb --info "$plugin")
  echo "$plugin_info" | grep -E '^ (Package|Architecture|Depends):'
  depends=$(grep '^ Depends:' <<<"$plugin_info")
  check "$name needs Qt $major" grep -q "libqt${major}gui" <<<"$depends"
  check "$name needs the file type's package of its own version" \
    grep -qF "scrkiv-common (= $version)" <<<"$depends"
  check "$name needs no GTK" bash -c "! grep -qE 'gtk|gdk-pixbuf' <<<'$depends'"
  root=$work/$name
  dpkg-deb -x "$plugin" "$root"
  folder=$(dirname "$(find "$root" -name libscrkiv_scr.so)")
  check "$name puts the plugin in Qt $major's imageformats folder" test \
    "${folder#"$root"}" = "$("$build/tests/qt$major/qt${major}_read" --plugins)/imageformats"
  head -c 6912 /dev/zero >"$work/blank.scr"
  check "$name's plugin, where the package puts it, reads a screen" test \
    "$(QT_PLUGIN_PATH=$(dirname "$folder") "$build/tests/qt$major/qt${major}_read" data \
       "$work/blank.scr" "$work/blank.rgb")" = "? 256x192"
done
# The KIO 5 thumbnail plugin, where KIO 5 is there to build it.
kio=("$work"/scrkiv-kio5-thumbnailer_*.deb)
if [[ -e ${kio[0]} ]]; then
  kio_depends=$(dpkg-deb --field "${kio[0]}" Depends)
  echo "scrkiv-kio5-thumbnailer: Depends: $kio_depends"
  check "the KIO plugin needs KIO 5 and the thumbnailer's package of its own version" \
    bash -c "grep -q libkf5kiogui5 <<<'$kio_depends' && grep -qF 'scrkiv (= $version)' <<<'$kio_depends'"
  check "the KIO plugin is where KIO 5 looks for thumbnail plugins" grep -qE \
    " \./$("$build/tests/qt5/qt5_read" --plugins | sed 's|^/||')/kf5/thumbcreator/scrkivthumbnail\.so\$" \
    <<<"$(dpkg-deb --contents "${kio[0]}")"
fi
# The tape loader: GPL, as libz80ex is; the ROM it runs comes with it; the
# viewer's package, whose thumbnailer runs it, recommends it.
tape_loader=("$work"/scrkiv-tape-loader_*.deb)
tape_loader_depends=$(dpkg-deb --field "${tape_loader[0]}" Depends)
echo "scrkiv-tape-loader: Depends: $tape_loader_depends"
check "the tape loader needs libz80ex and the OpenSE BASIC ROM" \
  bash -c "grep -q libz80ex <<<'$tape_loader_depends' && grep -q opense-basic <<<'$tape_loader_depends'"
check "the tape loader suggests Sinclair's ROMs" \
  test "$(dpkg-deb --field "${tape_loader[0]}" Suggests)" = spectrum-roms
for deb in "$work"/*.deb; do
  check "$(basename "$deb") holds no ROM" bash -c "! dpkg-deb --contents '$deb' | grep -qi '\\.rom\$'"
done
check "the tape loader is in libexec, where the thumbnailer looks for it" grep -qE \
  " \./usr/libexec/scrkiv/scrkiv-tape-loader\$" <<<"$(dpkg-deb --contents "${tape_loader[0]}")"
check "the viewer's package recommends the tape loader of its own version" \
  grep -qF "scrkiv-tape-loader (= $version)" <<<"$(dpkg-deb --field "$package" Recommends)"
dpkg-deb -x "${tape_loader[0]}" "$work/tape-loader"
check "the tape loader's copyright says it is distributed under the GPL" bash -c \
  "grep -qx 'License: GPL-2+' '$work/tape-loader/usr/share/doc/scrkiv-tape-loader/copyright' &&
   grep -q 'libz80ex' '$work/tape-loader/usr/share/doc/scrkiv-tape-loader/copyright'"
check "the packages would install together, and no package is missing" \
  apt-get install --simulate --no-download "$work"/*.deb
check "the description reads as written" \
  grep -qxF "  memory) 1:1 in the Spectrum's sixteen colours, in a small GTK window." <<<"$info"
check "no maintainer scripts: the caches are refreshed by triggers" \
  bash -c "! dpkg-deb --ctrl-tarfile '$package' | tar -t | grep -qE 'postinst|postrm|preinst|prerm'"

dpkg-deb -x "$package" "$work/root"
listed=$("$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)" "$work/root$loader")
check "gdk-pixbuf-query-loaders lists the loader for our type and extension" bash -c \
  "grep -qx '\"zx-spectrum-screen\" 4 \"gdk-pixbuf\" \"ZX Spectrum screen\" \"MIT\"' <<<'$listed' &&
   grep -qx '\"image/x-zx-spectrum-screen\" \"\"' <<<'$listed' && grep -qx '\"scr\" \"\"' <<<'$listed'"
art_loaders=("$work/root${loader%/*}"/libpixbufloader-zx-*.so)
art_listed=$("$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)" "${art_loaders[@]}")
# One module for each art format's row, as the build made them.
built_loaders=("$build"/libpixbufloader-zx-*.so)
art_count=${#built_loaders[@]}
check "the package holds the loader of each of the $art_count art formats" bash -c \
  'test "$1" -gt 0 && diff <(printf "%s\n" "${@:2:$1}" | xargs -n1 basename) \
     <(printf "%s\n" "${@:$(($1 + 2))}" | xargs -n1 basename)' \
  - "$art_count" "${built_loaders[@]}" "${art_loaders[@]}"
check "gdk-pixbuf-query-loaders lists them for their types, and none for disk images" bash -c \
  "grep -qx '\"zx-spectrum-mg\" 4 \"gdk-pixbuf\" \"ZX Spectrum MultiArtist picture\" \"MIT\"' <<<\"\$1\" &&
   grep -qx '\"image/x-mg1\" \"image/x-mg2\" \"image/x-mg4\" \"image/x-mg8\" \"\"' <<<\"\$1\" &&
   test \$(grep -c '^\"zx-spectrum-' <<<\"\$1\") -eq $art_count &&
   ! grep -q -e x-raw-disk-image -e '\"img\"' <<<\"\$1\"" - "$art_listed"
check "no maintainer scripts for the loader either: gdk-pixbuf's trigger covers it" \
  bash -c "! dpkg-deb --ctrl-tarfile '$package' | tar -t | grep -q triggers"

# Informational tags are printed; errors, warnings and pedantic tags fail.
only_informational() { ! grep -qE '^[EWP]: ' <<<"$1"; }
for deb in "$work"/*.deb; do
  verdict=$(lintian --pedantic --info --tag-display-limit 0 "$deb" 2>&1 |
    grep -v 'running with root privileges' || true)
  echo "lintian, $(basename "$deb"): ${verdict:-nothing to say}"
  check "lintian --pedantic finds no error, warning or pedantic tag in $(basename "$deb")" \
    only_informational "$verdict"
done

# As a software centre sees it after an install: the package's files over
# the system's, in a private mount namespace, with a private cache.
found=$(unshare --map-root-user --mount bash -c "
  mount -t tmpfs none /var/cache/swcatalog 2>/dev/null || true
  mount --bind '$work/root/usr/share/metainfo' /usr/share/metainfo &&
  XDG_CACHE_HOME='$work/cache' appstreamcli get --no-cache io.github.scrkiv.scrkiv" 2>&1 || true)
echo "$found"
check "appstreamcli get finds the installed component" \
  grep -qx "Identifier: io.github.scrkiv.scrkiv \[desktop-application\]" <<<"$found"

finish
