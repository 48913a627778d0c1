#!/usr/bin/env bash
# Builds the Debian package and checks its control data and contents.
# Usage: package_test.sh BUILD_DIR
source "$(dirname "$0")/support/checks.sh"
build=$1

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
package=$(ls "$work"/scrkiv_*_*.deb)
echo "package: $(basename "$package")"
info=$(dpkg-deb --info "$package")
contents=$(dpkg-deb --contents "$package")
echo "$info" | grep -E '^ (Package|Version|Architecture|Depends|Recommends):'

check "the name is scrkiv_<version>_<arch>.deb" \
  grep -qE '^scrkiv_[0-9]+\.[0-9]+\.[0-9]+_[a-z0-9]+\.deb$' <<<"$(basename "$package")"
check "shlibdeps found GTK 2" grep -qE '^ Depends:.*libgtk2\.0-0' <<<"$info"
check "shlibdeps found the C library" grep -qE '^ Depends:.*libc6' <<<"$info"
for file in usr/bin/scrkiv usr/share/applications/scrkiv.desktop \
  usr/share/mime/packages/scrkiv.xml usr/share/man/man1/scrkiv.1.gz \
  usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/scrkiv.png; do
  check "it holds /$file" grep -qE " \./$file\$" <<<"$contents"
done
check "the description reads as written" \
  grep -qxF "  memory) 1:1 in the Spectrum's sixteen colours, in a small GTK window." <<<"$info"
check "no maintainer scripts: the caches are refreshed by triggers" \
  bash -c "! dpkg-deb --ctrl-tarfile '$package' | tar -t | grep -qE 'postinst|postrm|preinst|prerm'"

finish
