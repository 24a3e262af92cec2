# make test: configure, build and run every test.   make demo: run the door on a sample board.
# make install [PREFIX=/usr/local] [DESTDIR=]: a release build of the two programs, stripped,
# with the manual page and the documents.   make package: the same as a Debian package.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The release build is kept apart: it builds no tests and needs no GoogleTest.
RELEASE_BUILD ?= build-release
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build test demo release install package clean

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	tools/install-test-deps.sh
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

demo: build
	tools/demo.sh $(BUILD)

release:
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DVANTORIX_TESTS=OFF
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

install: release
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD) --prefix "$(PREFIX)" --strip

package: release
	cd $(RELEASE_BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD)
