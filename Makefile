# make test: configure, build and run every test.   make demo: run the door on a sample board.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build test demo clean

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	tools/install-test-deps.sh
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

demo: build
	tools/demo.sh $(BUILD)

clean:
	rm -rf $(BUILD)
