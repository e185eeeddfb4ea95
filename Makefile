# The two commands a newcomer types: `make run` and `make test` (or `./make
# run` and `./make test` where make itself is not installed yet). Each
# target first installs the Debian packages its own work needs
# (scripts/bootstrap with the target's name).
BUILD ?= build
SANITIZE ?= 0
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo

.PHONY: all configure build programs run check test test-unit test-process test-window bench fuzz soak package clean

all: build

# Ninja shows the build's progress on one line; the configure step says
# nothing unless something is wrong. A build folder made for running only
# leaves the tests out, so running needs no test tools; the first build
# with the tests turns them on in it.
TESTS ?= ON
$(BUILD)/CMakeCache.txt:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DPALMTOP_SANITIZE=$(SANITIZE) -DPALMTOP_WERROR=ON -DPALMTOP_TESTS=$(TESTS) >/dev/null

# The project's own builds stop on warnings, in a build folder configured
# by hand too.
configure: $(BUILD)/CMakeCache.txt
	@grep -q '^PALMTOP_WERROR:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DPALMTOP_WERROR=ON >/dev/null
	@[ $(TESTS) = OFF ] || grep -q '^PALMTOP_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt || \
	    cmake -S . -B $(BUILD) -DPALMTOP_TESTS=ON >/dev/null

build:
	@scripts/bootstrap test
	@$(MAKE) --no-print-directory configure
	@cmake --build $(BUILD) -j $(JOBS)

# What a run takes: the runner (with the window and palmtop-dos) and the
# demo drive with the programs on it.
programs:
	@scripts/bootstrap run
	@$(MAKE) --no-print-directory configure TESTS=OFF
	@cmake --build $(BUILD) -j $(JOBS) --target palmtop demo_drive

# The run's status is the palmtop's: 0 once it is switched off.
run: programs
	@$(BUILD)/bin/palmtop $(ARGS)

# The house's own rules, before anything is built: every C++ file laid out
# as .clang-format says, and each layer including only what it may.
check:
	@scripts/bootstrap test
	@JOBS=$(JOBS) scripts/check-format
	@scripts/check-layers

# Every test has a time-out of its tier (tests/CMakeLists.txt); this one is
# for a test added without one.
CTEST = ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300

test: check build
	$(CTEST)

# One tier at a time: in-process tests, whole programs, the window on Xvfb.
test-unit test-process test-window: check build
	$(CTEST) -L '^$(@:test-%=%)$$'

# The in-process costs, then the launch road against the floor; never timed in tests.
bench:
	@scripts/bootstrap bench
	@$(MAKE) --no-print-directory configure
	@grep -q '^PALMTOP_BENCH:STRING=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DPALMTOP_BENCH=ON >/dev/null
	@$(MAKE) --no-print-directory build
	$(BUILD)/bin/palmtop_bench && bench/road $(BUILD) && bench/dos $(BUILD)

# Every libFuzzer target for FUZZ_SECONDS (20) under ASan and UBSan.
fuzz:
	@scripts/bootstrap fuzz
	JOBS=$(JOBS) scripts/fuzz

# The launcher under random keys, with ASan and UBSan: SOAK_KEYS keys taken
# in runs numbered from SOAK_FROM. A finding names its run; rerun it with
# build-asan/bin/soak --run NUMBER.
# Then SOAK_COMS programs of random bytes as .COM files, each run bounded;
# a finding is rerun with build-asan/bin/com-soak --run NUMBER.
SOAK_KEYS ?= 100000
SOAK_FROM ?= 1
SOAK_COMS ?= 400
soak:
	@scripts/bootstrap soak
	$(MAKE) build BUILD=build-asan SANITIZE=1 JOBS=$(JOBS)
	build-asan/bin/soak --from $(SOAK_FROM) --keys $(SOAK_KEYS) --jobs $(JOBS)
	build-asan/bin/com-soak --from $(SOAK_FROM) --runs $(SOAK_COMS) --jobs $(JOBS)

# The Debian package, built apart with the system's shared libraries as a
# Debian package's programs are, then unpacked into a scratch root, run,
# its manual pages rendered and lintian asked (package/check).
PACKAGE_BUILD ?= build-package
package:
	@scripts/bootstrap package
	@cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DPALMTOP_LINK_WHOLE=OFF -DPALMTOP_TESTS=OFF >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target package
	package/check $(PACKAGE_BUILD)/palmtop_*_*.deb

clean:
	rm -rf $(BUILD)
