# The two commands a newcomer types: `make run` and `make test`.
BUILD ?= build
SANITIZE ?= 0
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo

.PHONY: all bootstrap configure build run check test test-unit test-process test-window bench fuzz soak package clean

all: build

bootstrap:
	@scripts/bootstrap

# Ninja shows the build's progress on one line; the configure step says
# nothing unless something is wrong.
$(BUILD)/CMakeCache.txt:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DPALMTOP_SANITIZE=$(SANITIZE) -DPALMTOP_WERROR=ON >/dev/null

# The project's own builds stop on warnings, in a build folder configured
# by hand too.
configure: bootstrap $(BUILD)/CMakeCache.txt
	@grep -q '^PALMTOP_WERROR:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DPALMTOP_WERROR=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The run's status is the palmtop's: 0 once it is switched off.
run: build
	@$(BUILD)/bin/palmtop $(ARGS)

# The house's own rules, before anything is built: every C++ file laid out
# as .clang-format says, and each layer including only what it may.
check: bootstrap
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
bench: build
	$(BUILD)/bin/palmtop_bench && bench/road $(BUILD) && bench/dos $(BUILD)

# Every libFuzzer target for FUZZ_SECONDS (20) under ASan and UBSan.
fuzz: bootstrap
	scripts/fuzz

# The launcher under random keys, with ASan and UBSan: SOAK_KEYS keys taken
# in runs numbered from SOAK_FROM. A finding names its run; rerun it with
# build-asan/bin/soak --run NUMBER.
# Then SOAK_COMS programs of random bytes as .COM files, each run bounded;
# a finding is rerun with build-asan/bin/com-soak --run NUMBER.
SOAK_KEYS ?= 100000
SOAK_FROM ?= 1
SOAK_COMS ?= 400
soak:
	$(MAKE) build BUILD=build-asan SANITIZE=1 JOBS=$(JOBS)
	build-asan/bin/soak --from $(SOAK_FROM) --keys $(SOAK_KEYS) --jobs $(JOBS)
	build-asan/bin/com-soak --from $(SOAK_FROM) --runs $(SOAK_COMS) --jobs $(JOBS)

# The Debian package, built apart with the system's shared libraries as a
# Debian package's programs are, then unpacked into a scratch root, run,
# its manual pages rendered and lintian asked (package/check).
PACKAGE_BUILD ?= build-package
package: bootstrap
	@cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DPALMTOP_LINK_WHOLE=OFF -DPALMTOP_TESTS=OFF >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target package
	package/check $(PACKAGE_BUILD)/palmtop_*_*.deb

clean:
	rm -rf $(BUILD)
