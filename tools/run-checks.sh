#!/usr/bin/env bash
# Runs the commands of one test step, each whichever failed before it, and fails at the end naming
# every one that failed.
#
# Usage: tools/run-checks.sh STEP NAME COMMAND [NAME COMMAND ...]
# Each COMMAND is a shell text, run by bash with pipefail, so that a pipeline fails when any of its
# commands failed, not only its last (a make recipe's sh has no pipefail). A command named "build"
# builds what the commands after it test: when it fails, those do not run (they would test an older
# build) and are named as not run. Each failed command is also added, as a line "STEP: NAME", to the file that
# ORVANE_FAILED_COMMANDS names, when it names one: make test's summary.
set -uo pipefail

step=$1
shift
if (($# == 0 || $# % 2 != 0)); then
  echo "run-checks: $step: expected pairs of a name and a command" >&2
  exit 2
fi

failed=()
not_run=()
build_failed=
while (($# > 0)); do
  name=$1 command=$2
  shift 2
  if [[ -n $build_failed ]]; then
    not_run+=("$name")
    continue
  fi
  printf '%s\n' "$command"
  if ! bash -o pipefail -c "$command"; then
    failed+=("$name")
    if [[ $name == build ]]; then build_failed=1; fi
  fi
done

((${#failed[@]})) || exit 0
skipped=${not_run[*]:+ (not run: ${not_run[*]})}
echo "make $step: failed: ${failed[*]}$skipped" >&2
if [[ -n ${ORVANE_FAILED_COMMANDS:-} ]]; then
  for name in "${failed[@]}"; do
    if [[ $name == build ]]; then name+=$skipped; fi
    printf '%s: %s\n' "$step" "$name"
  done >>"$ORVANE_FAILED_COMMANDS"
fi
exit 1
