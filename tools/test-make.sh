#!/usr/bin/env bash
# make test over stub steps: every command of a step runs whichever failed before it, a failed build
# leaves out only the commands that test it, and the summary names each failed command, or the step
# that failed before its commands; a step made alone fails when any of its commands failed.
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cat >"$scratch/stubs.mk" <<'EOF'
stub-passes:
	@$(CHECKS) $@ $(call check,one,echo ran one)
stub-fails-twice:
	@$(CHECKS) $@ $(call check,first,echo ran first; exit 1) $(call check,second,echo ran second) $(call check,third,echo ran third; false)
stub-build-fails:
	@$(CHECKS) $@ $(call check,build,false) $(call check,ctest,echo ran ctest)
stub-needs-a-failed-build: stub-failed-build
	@$(CHECKS) $@ $(call check,never,echo ran never)
stub-failed-build:
	@false
stub-pipeline-fails:
	@$(CHECKS) $@ $(call check,pipeline,false | true)
EOF

# The stubs are read before the Makefile, by make test's own runs of its steps too; nothing of the
# make test that runs this test reaches them: neither its flags nor its list of failed commands.
stubbed() {
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u ORVANE_FAILED_COMMANDS MAKEFILES="$scratch/stubs.mk" timeout 60 make --no-print-directory "$@" \
    >"$scratch/out" 2>"$scratch/err"
}
failures=0
expect() {
  local what=$1 expected=$2 file=$3
  if ! diff -u <(printf '%s\n' "$expected") <(grep -v '^make\(\[[0-9]*\]\)\?: \*\*\*' "$scratch/$file"); then
    echo "test-make: $what differs (above)" >&2
    failures=$((failures + 1))
  fi
}

if stubbed -o setup test TEST_STEPS="stub-passes stub-fails-twice stub-build-fails stub-needs-a-failed-build"; then
  echo "test-make: make test passed with failed commands" >&2
  failures=$((failures + 1))
fi
expect "what make test ran" "echo ran one
ran one
echo ran first; exit 1
ran first
echo ran second
ran second
echo ran third; false
ran third
false" out
expect "make test's summary" "make stub-fails-twice: failed: first third
make stub-build-fails: failed: build (not run: ctest)
make test: failed:
  stub-fails-twice: first
  stub-fails-twice: third
  stub-build-fails: build (not run: ctest)
  stub-needs-a-failed-build: before its commands" err

if stubbed stub-fails-twice; then
  echo "test-make: a step made alone passed with failed commands" >&2
  failures=$((failures + 1))
fi
expect "the step's failure made alone" "make stub-fails-twice: failed: first third" err

if stubbed stub-pipeline-fails; then
  echo "test-make: a pipeline passed whose first command failed" >&2
  failures=$((failures + 1))
fi
expect "the pipeline's failure" "make stub-pipeline-fails: failed: pipeline" err

if ! stubbed -o setup test TEST_STEPS=stub-passes || [[ $(tail -n 1 "$scratch/out") != "all tests passed" ]]; then
  echo "test-make: make test did not pass with every command passed" >&2
  failures=$((failures + 1))
fi

((failures == 0)) && echo "test-make: passed"
