# Build and test entry points; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: setup page window-pages program-driver host run run-standin test test-make test-page lint-page test-browser lint-host test-host test-host-sanitized test-fuzz bench-start bench-stash bench-month clean FORCE

setup:
	tools/setup.sh

# Each page build runs again only when a file it reads changed, a file was added to or removed from its
# folders (the list of its inputs is kept beside its stamp) or its output is missing or was written
# since; a start with nothing changed then packs no assets and links nothing again.
STAMPS := $(BUILD)/page-stamps
PAGE_FILES := web/orvane.html web/vite.config.ts web/build-settings.ts web/tsconfig.json web/package.json \
  web/package-lock.json $(wildcard config/*.json) $(ORVANE_SETTINGS)
PAGE_FOLDERS := web/src web/public
WINDOW_FOLDERS := $(PAGE_FOLDERS) web/tests/window
BENCH_FOLDERS := $(WINDOW_FOLDERS) web/bench

# Every file below the given folders but dot files, found by make itself: a start spawns nothing for it.
files_below = $(foreach path,$(wildcard $(addsuffix /*,$(1))),$(if $(wildcard $(path)/.),$(call files_below,$(path)),$(path)))
# page_inputs NAME, FOLDERS: the files a build reads, after writing their list to $(STAMPS)/NAME.inputs
# when it differs from the one kept.
page_inputs = $(strip $(if $(wildcard $(STAMPS)/.),,$(shell mkdir -p $(STAMPS))) \
  $(eval $(1)_list := ORVANE_SETTINGS=$(ORVANE_SETTINGS) $(sort $(call files_below,$(2)) $(wildcard $(PAGE_FILES)))) \
  $(if $(call differ,$($(1)_list),$(file <$(STAMPS)/$(1).inputs)),$(file >$(STAMPS)/$(1).inputs,$($(1)_list))) \
  $(filter-out ORVANE_SETTINGS=%,$($(1)_list)))
differ = $(subst $(strip $(1)),,$(strip $(2)))$(subst $(strip $(2)),,$(strip $(1)))

# page_build NAME, FOLDERS, OUTPUTS, COMMANDS (run in web/, separated by ;): the stamp $(STAMPS)/NAME.
define page_build
$(STAMPS)/$(1): $(call page_inputs,$(1),$(2)) $(STAMPS)/$(1).inputs $(foreach out,$(3),$(or $(wildcard $(out)),FORCE)) | setup
	set -e; cd web; $(4)
	@touch $$@
endef

$(eval $(call page_build,page,$(PAGE_FOLDERS),web/dist-orvane/orvane.html,npm run build))
# The window tests' pages and the program roads' driver; the suites embed the pages.
WINDOW_PAGES := ledger style inspection workspace
$(eval $(call page_build,window-pages,$(WINDOW_FOLDERS),$(foreach page,$(WINDOW_PAGES) transport,web/dist-$(page)-window/orvane.html),\
  $(foreach page,$(WINDOW_PAGES),ORVANE_WINDOW_PAGE=$(page) npx vite build --config tests/window/vite.config.ts;) \
  npx vite build --config tests/window/transport.vite.config.ts))
$(eval $(call page_build,program-driver,$(WINDOW_FOLDERS),web/dist-program-driver/driver.js,npx vite build --config tests/window/program.vite.config.ts))
$(eval $(call page_build,bench-month,$(BENCH_FOLDERS),web/dist-bench-month/write-ledgers.mjs,npx vite build --config bench/month/vite.config.ts))

FORCE:

page: setup $(STAMPS)/page
window-pages: setup $(STAMPS)/window-pages
program-driver: setup $(STAMPS)/program-driver

# configure_host DIR, FLAGS: configures the host's build in DIR unless it was last configured there with
# the same flags and settings file (the build configures itself again when a CMake file changed): half
# a second that a start with nothing changed does not spend.
configure_host = with='$(subst ','\'',$(strip $(2)) ORVANE_SETTINGS=$(ORVANE_SETTINGS))'; \
  if [ ! -f $(1)/CMakeCache.txt ] || [ "$$(cat $(1)/configured-with 2>/dev/null)" != "$$with" ]; then \
    cmake -S host -B $(1) $(2) && printf '%s\n' "$$with" >$(1)/configured-with; \
  fi

host: page
	@$(call configure_host,$(BUILD)/host,-DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS))
	cmake --build $(BUILD)/host -j $(JOBS)

# Only the program: the test suites are built by the test targets.
run: page
	@$(call configure_host,$(BUILD)/host,-DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS))
	cmake --build $(BUILD)/host -j $(JOBS) --target zarn-orvane
	$(BUILD)/host/zarn-orvane

# The program's page against the local stand-in of Zarn's services, through the test build's host.
run-standin: page
	cmake -S host -B $(BUILD)/host-test -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(BUILD)/host-test -j $(JOBS) --target orvane_standin_host
	tools/run-standin.sh $(BUILD)/host-test/tests/orvane_standin_host

# Every step runs, whichever failed before it, and so does every command of a step (tools/run-checks.sh).
# make test fails at the end, naming each failed command, or the step that failed before its commands
# (in a build it needs).
TEST_STEPS := test-make test-page lint-page test-browser lint-host test-host test-host-sanitized test-fuzz
test: setup
	@failures=$$(mktemp); trap 'rm -f "$$failures"' EXIT; \
	for step in $(TEST_STEPS); do \
	  named=$$(wc -l <"$$failures"); \
	  ORVANE_FAILED_COMMANDS=$$failures $(MAKE) $$step || \
	    [ "$$(wc -l <"$$failures")" -gt "$$named" ] || echo "$$step: before its commands" >>"$$failures"; \
	done; \
	if [ -s "$$failures" ]; then echo "make test: failed:" >&2; sed 's/^/  /' "$$failures" >&2; exit 1; fi; \
	echo "all tests passed"

# Runs a step's commands, each whichever failed before it: $(CHECKS) STEP, then a $(call check,…) for each.
CHECKS := tools/run-checks.sh
# check NAME, COMMAND: one command of a step, named for the failure summary and quoted for the shell.
check = $(1) '$(subst ','\'',$(strip $(2)))'

# The runner of make test and of its steps, over stub steps.
test-make:
	@$(CHECKS) $@ $(call check,stub-steps,tools/test-make.sh)

# JOBS bounds the type check's checkers (TypeScript's own default is four) and the unit tests'
# workers (Vitest's default is one fewer than the cores).
TSC_CHECKERS = $(if $(filter 1 2 3,$(JOBS)),$(JOBS),4)
test-page:
	@$(CHECKS) $@ $(call check,tsc,cd web && npx tsc --noEmit --checkers $(TSC_CHECKERS)) \
	  $(call check,vitest,cd web && npx vitest run --maxWorkers=$(JOBS))

# The page's lint (ESLint with the React hooks rules), its formatting (Prettier), import circles (madge),
# the folder rules of its logic (dependency-cruiser: lib/ledger is the ground floor, no folder circle) and
# unused files, exports and dependencies (knip, web/knip.jsonc). The lint and the formatting cover the
# scripts that the host's framework adds to the page too.
PAGE_CHECKS := lint format:check check:cycles check:folders check:unused
lint-page:
	@$(CHECKS) $@ $(foreach name,$(PAGE_CHECKS),$(call check,$(name),cd web && npm run --silent $(name)))

test-browser: page
	@$(CHECKS) $@ $(call check,browser,cd web && timeout 600 node tests/browser/run.mjs)

# The host's sources in the committed layout (.clang-format) and through the fault checks of src/
# (.clang-tidy, from a compilation database of their own, every warning an error), with Debian 12's
# LLVM 14 tools so that every machine judges alike. The configuration needs the page build. Clang's
# count of the warnings that the checks filtered out ("N warnings generated.") is turned off with its
# caret option, which clang-tidy's own diagnostics do not follow.
CLANG_FORMAT := clang-format-14
CLANG_TIDY := clang-tidy-14
RUN_CLANG_TIDY := run-clang-tidy-14
lint-host: page
	@$(CHECKS) $@ \
	  $(call check,clang-format,find host \( -name '*.cpp' -o -name '*.hpp' \) -print0 | xargs -0 $(CLANG_FORMAT) --dry-run --Werror) \
	  $(call check,clang-tidy,cmake -S host -B $(BUILD)/host-lint -DCMAKE_EXPORT_COMPILE_COMMANDS=ON $(CMAKE_FLAGS) && \
	    $(RUN_CLANG_TIDY) -clang-tidy-binary $(CLANG_TIDY) -p $(BUILD)/host-lint -j $(JOBS) -quiet -extra-arg=-fno-caret-diagnostics '/host/src/')

# The program's own page and the window tests' pages are built first: the suites embed them (the
# program's road tests read their driver script at run time).
test-host: page window-pages program-driver
	@$(CHECKS) $@ \
	  $(call check,build,cmake -S host -B $(BUILD)/host-test -DCMAKE_BUILD_TYPE=Debug -DORVANE_WERROR=ON $(CMAKE_FLAGS) && \
	    cmake --build $(BUILD)/host-test -j $(JOBS)) \
	  $(call check,ctest,cd $(BUILD)/host-test && ctest --output-on-failure -j $(JOBS) --timeout 300)

test-host-sanitized:
	@$(CHECKS) $@ \
	  $(call check,build,cmake -S host -B $(BUILD)/host-asan -DCMAKE_BUILD_TYPE=Debug -DORVANE_WERROR=ON -DORVANE_SANITIZE=ON $(CMAKE_FLAGS) && \
	    cmake --build $(BUILD)/host-asan -j $(JOBS) --target orvane_tests) \
	  $(call check,ctest,cd $(BUILD)/host-asan && ctest --output-on-failure -j $(JOBS) --timeout 300 -L unit)

# The fuzz targets, built apart with clang; each runs for its share of FUZZ_SECONDS from its seeds
# and the corpus earlier runs left.
FUZZ_SECONDS ?= 20
FUZZ_TARGETS := allow_list readers
test-fuzz:
	@$(CHECKS) $@ \
	  $(call check,build,cmake -S host -B $(BUILD)/host-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DORVANE_FUZZ=ON -DBUILD_TESTING=OFF $(CMAKE_FLAGS) && \
	    cmake --build $(BUILD)/host-fuzz -j $(JOBS) $(foreach t,$(FUZZ_TARGETS),--target orvane_$(t)_fuzz)) \
	  $(foreach t,$(FUZZ_TARGETS),$(call check,$(t),mkdir -p $(BUILD)/host-fuzz/corpus/$(t) && \
	    $(BUILD)/host-fuzz/fuzz/orvane_$(t)_fuzz -max_total_time=$$(( $(FUZZ_SECONDS) / $(words $(FUZZ_TARGETS)) )) \
	    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 $(BUILD)/host-fuzz/corpus/$(t) host/fuzz/seeds/$(t)))

# The shipped program's start beside a bare WebKitGTK window on a private display, PAIRS pairs;
# EARLIER_START_HOST, an earlier tree's orvane_start_bench_host, starts in the same turns.
PAIRS ?= 20
EARLIER_START_HOST ?=
bench-start: page
	cmake -S host -B $(BUILD)/host -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD)/host -j $(JOBS) --target orvane_start_bench_host orvane_bare_window
	tools/with-xvfb node host/bench/start/start_bench.mjs $(BUILD)/host/orvane_start_bench_host $(BUILD)/host/orvane_bare_window $(PAIRS) $(EARLIER_START_HOST)

# The full-stash benchmark in the real window (not a test): the program's page and its driver in an
# optimised test build; STASH_COUNTS sets the snapshot sizes.
STASH_COUNTS ?= 1000 4000 10000
bench-stash: page program-driver
	cmake -S host -B $(BUILD)/host-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD)/host-bench -j $(JOBS) --target orvane_program_host orvane_window_screenshot
	tools/with-xvfb host/tests/window/stash_bench.sh $(BUILD)/host-bench/tests/orvane_program_host \
	  web/dist-program-driver/driver.js $(BUILD)/host-bench/tests/orvane_window_screenshot $(BUILD)/host-bench/screenshots $(STASH_COUNTS)

# The workspace on a month's and a year's ledger beside an empty one and the samples, in the real
# window (see README.md, Benchmarks). The ledgers are written again only when their writer changed.
MONTH_BENCH = $(BUILD)/bench-month
bench-month: page program-driver $(STAMPS)/bench-month
	cmake -S host -B $(BUILD)/host-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD)/host-bench -j $(JOBS) --target orvane_program_host orvane_window_screenshot orvane_seed_ledger
	writer=$$(sha256sum web/dist-bench-month/write-ledgers.mjs | cut -d' ' -f1); \
	if [ "$$(cat $(MONTH_BENCH)/ledgers/writer 2>/dev/null)" != "$$writer" ]; then \
	  rm -rf $(MONTH_BENCH)/ledgers && node web/dist-bench-month/write-ledgers.mjs $(MONTH_BENCH)/ledgers && \
	  echo "$$writer" >$(MONTH_BENCH)/ledgers/writer; \
	fi
	tools/with-xvfb host/bench/month_bench.sh $(BUILD)/host-bench/tests/orvane_program_host web/dist-program-driver/driver.js \
	  $(BUILD)/host-bench/orvane_seed_ledger $(MONTH_BENCH)/ledgers $(BUILD)/host-bench/tests/orvane_window_screenshot \
	  $(MONTH_BENCH)/screenshots

clean:
	rm -rf $(BUILD) web/dist-orvane
