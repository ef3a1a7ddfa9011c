# Thin wrapper over CMake: `make run` and `make test` are all a newcomer needs.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all deps configure build run test install package clean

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

clean:
	rm -rf $(BUILD)
