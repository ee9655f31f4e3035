# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the CI scripts: `stage NAME COMMAND...` runs a stage, prints its name before and its
# wall time after, and adds both to the summary that .ci/run prints at the end.
stage() {
  local name="$1" start end status=0
  shift
  echo "== $name"
  start=$(date +%s)
  "$@" || status=$?
  end=$(date +%s)
  local took=$((end - start))
  printf '== %s: %s in %d s (%d:%02d)\n' "$name" "$([ $status -eq 0 ] && echo "done" || echo FAILED)" \
    "$took" $((took / 60)) $((took % 60))
  [ -z "${VETREL_CI_TIMES:-}" ] || printf '%6d s  %s%s\n' "$took" "$name" \
    "$([ $status -eq 0 ] || echo ' (failed)')" >>"$VETREL_CI_TIMES"
  return $status
}
