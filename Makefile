# Thin wrapper over CMake: `make run` and `make test` are all a newcomer needs.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all deps configure build run test record-outputs install package clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The main job: the window, with the bundled sample map as its input
# (samples/pzmap001.dat) and $(BUILD)/pzmap999.dat as its output, until the
# settings file beside the program remembers other names.
run: build
	$(BUILD)/window/rutmire "$(CURDIR)/samples" "$(CURDIR)/$(BUILD)"

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The programs, the manual page, the desktop entry, the icons and the
# licence under $(PREFIX) (DESTDIR is honoured too).
install: build
	@cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, in $(BUILD)/package/; dpkg-shlibdeps (dpkg-dev) finds
# its dependencies.
package: build
	@scripts/install-deps dpkg-dev
	@cd $(BUILD) && cpack -G DEB

# After a deliberate change to what a task writes: the digests of every task's
# output, written into tests/cli/recorded_outputs_test.cpp, then checked again
# from a fresh build of the test. `git diff` shows what changed.
record-outputs: build
	@RUTMIRE_RECORD_OUTPUTS=1 $(BUILD)/tests/cli/rutmire_cli_tests --gtest_filter='RecordedOutputs.*' --gtest_brief=1
	@cmake --build $(BUILD) -j $(JOBS) --target rutmire_cli_tests >/dev/null
	@$(BUILD)/tests/cli/rutmire_cli_tests --gtest_filter='RecordedOutputs*' --gtest_brief=1

clean:
	rm -rf $(BUILD)
