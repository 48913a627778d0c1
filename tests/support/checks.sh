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
  merge_system_types "$work/stage/usr/share/mime" >/dev/null 2>&1
}

# Adds the system's MIME packages beside those in MIME_DIR/packages and
# rebuilds the database as one: types are decided across every package at
# once, as dpkg's trigger does.
merge_system_types() {  # merge_system_types MIME_DIR
  cp -n /usr/share/mime/packages/*.xml "$1/packages/"
  update-mime-database "$1"
}

# The content type GIO gives a file, by its name and its bytes.
gio_type() {  # gio_type FILE
  gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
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

# Copies the real tapes, snapshots and disks of the shared corpus beside the
# project (../shared/corpus/containers, listed in its MANIFEST.tsv) into
# FOLDER, each as real-<its name>, for a test to show to other people's
# programs; says so when the corpus is absent. Nothing goes into the project.
copy_real_containers() {  # copy_real_containers FOLDER
  local corpus name
  corpus=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)/shared/corpus/containers
  if [[ ! -f $corpus/MANIFEST.tsv ]]; then
    echo "the real tapes, snapshots and disks are not tested: $corpus/MANIFEST.tsv is absent"
    return 0
  fi
  while IFS=$'\t' read -r name _; do
    cp "$corpus/$name" "$1/real-$(basename "$name")"
  done < <(tail -n +2 "$corpus/MANIFEST.tsv")
}
