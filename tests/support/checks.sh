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
