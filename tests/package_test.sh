#!/usr/bin/env bash
# Builds the Debian package and checks its control data and contents,
# lintian's verdict, and that a software centre finds it once installed.
# Usage: package_test.sh BUILD_DIR VERSION
source "$(dirname "$0")/support/checks.sh"
build=$1 version=$2

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
package=$(ls "$work"/scrkiv_*_*.deb)
echo "package: $(basename "$package")"
info=$(dpkg-deb --info "$package")
contents=$(dpkg-deb --contents "$package")
# Where gdk-pixbuf looks for loaders, whose cache dpkg's trigger refreshes.
loader=$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)/libpixbufloader-scr.so
echo "$info" | grep -E '^ (Package|Version|Architecture|Depends|Recommends):'

check "the name is scrkiv_${version}_<arch>.deb" \
  grep -qE "^scrkiv_${version//./\\.}_[a-z0-9]+\.deb\$" <<<"$(basename "$package")"
check "shlibdeps found GTK 2" grep -qE '^ Depends:.*libgtk2\.0-0' <<<"$info"
check "shlibdeps found the C library" grep -qE '^ Depends:.*libc6' <<<"$info"
for file in usr/bin/scrkiv usr/bin/scrkiv-thumbnailer usr/share/thumbnailers/scrkiv.thumbnailer \
  usr/share/man/man1/scrkiv-thumbnailer.1.gz usr/share/applications/scrkiv.desktop \
  usr/share/mime/packages/scrkiv.xml usr/share/man/man1/scrkiv.1.gz \
  usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/scrkiv.png \
  usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/mimetypes/image-x-zx-spectrum-screen.png \
  usr/share/metainfo/io.github.scrkiv.scrkiv.metainfo.xml \
  usr/share/doc/scrkiv/copyright usr/share/doc/scrkiv/changelog.gz \
  "${loader#/}"; do
  check "it holds /$file" grep -qE " \./$file\$" <<<"$contents"
done
check "the description reads as written" \
  grep -qxF "  memory) 1:1 in the Spectrum's sixteen colours, in a small GTK window." <<<"$info"
check "no maintainer scripts: the caches are refreshed by triggers" \
  bash -c "! dpkg-deb --ctrl-tarfile '$package' | tar -t | grep -qE 'postinst|postrm|preinst|prerm'"

dpkg-deb -x "$package" "$work/root"
listed=$("$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)" "$work/root$loader")
check "gdk-pixbuf-query-loaders lists the loader for our type and extension" bash -c \
  "grep -qx '\"zx-spectrum-screen\" 4 \"gdk-pixbuf\" \"ZX Spectrum screen\" \"MIT\"' <<<'$listed' &&
   grep -qx '\"image/x-zx-spectrum-screen\" \"\"' <<<'$listed' && grep -qx '\"scr\" \"\"' <<<'$listed'"
check "no maintainer scripts for the loader either: gdk-pixbuf's trigger covers it" \
  bash -c "! dpkg-deb --ctrl-tarfile '$package' | tar -t | grep -q triggers"

# Informational tags are printed; errors, warnings and pedantic tags fail.
verdict=$(lintian --pedantic --info --tag-display-limit 0 "$package" 2>&1 |
  grep -v 'running with root privileges' || true)
echo "lintian: ${verdict:-nothing to say}"
check "lintian --pedantic finds no error, warning or pedantic tag" \
  bash -c "! grep -qE '^[EWP]: ' <<<'$verdict'"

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
