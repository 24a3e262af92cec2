# make test: configure, build and run the tests.   make demo: run the door on a sample board.
# make install [PREFIX=/usr/local] [DESTDIR=]: a release build of the two programs, stripped,
# with their manual pages and the documents.   make package: the same as a Debian package.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The release build is kept apart: it builds no tests and needs no GoogleTest.
# make demo runs on it too.
RELEASE_BUILD ?= build-release
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build test demo release install package clean

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# Short on a clean build too: the build's output goes to its log, shown only
# when the build fails; the tests' progress stays on one line, and only failing
# tests show their output (tools/ctest-summary.sh). The tests labelled slow,
# which wait on the real clock, are left out: CI runs them.
test:
	@mkdir -p $(BUILD)
	@echo "Building the tests in $(BUILD)/ (its log: $(BUILD)/build.log)"
	@$(MAKE) --no-print-directory build >$(BUILD)/build.log 2>&1 || { cat $(BUILD)/build.log; exit 1; }
	@tools/install-test-deps.sh
	@cd $(BUILD) && $(CURDIR)/tools/ctest-summary.sh -j $(JOBS) -LE slow

demo: release
	tools/demo.sh $(RELEASE_BUILD)

release:
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DVANTORIX_TESTS=OFF
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

install: release
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD) --prefix "$(PREFIX)" --strip

package: release
	cd $(RELEASE_BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD)
