# Sourced by the shell tests: a scratch folder removed at exit, and named
# checks that report each result and are counted.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# Ends the test: status 1 when any check failed.
finish() {
  ((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
}

# Installs the build under $work/stage/usr, as the packages install it: our
# MIME package is added to the system's and the database rebuilt as one, as
# dpkg's trigger rebuilds it, so that types are decided against what the
# system claims. Programs then run with XDG_DATA_DIRS=$work/stage/usr/share:/usr/share.
stage_install() {  # stage_install BUILD_DIR
  DESTDIR=$work/stage cmake --install "$1" --prefix /usr >/dev/null
  cp -n /usr/share/mime/packages/*.xml "$work/stage/usr/share/mime/packages/"
  update-mime-database "$work/stage/usr/share/mime" >/dev/null 2>&1
}

# The folder of the staged Qt plugins for the Qt that PROGRAM links (a
# plugin loads only into its own Qt), or nothing for a program without Qt.
qt_plugins_for() {  # qt_plugins_for PROGRAM
  local major library
  library=$(ldd "$(command -v "$1")" 2>/dev/null | grep -oE 'libQt[56]Core' | head -n1 || true)
  [[ -n $library ]] || return 0
  major=${library:5:1}
  dirname "$(dirname "$(find "$work/stage" -path "*qt$major/plugins/imageformats/libscrkiv_scr.so")")"
}
