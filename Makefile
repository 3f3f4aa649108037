# The user's entry point. Each target first installs what a fresh Debian
# machine is missing (only when something is absent).
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
CLANG_BUILD ?= build-clang
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# A new build directory is built by Ninja, which compiles the tests while
# the library's longest units are still compiling (the Makefile generator
# has a target's objects wait for the libraries it links); a directory
# configured before keeps its generator.
generator = $(if $(wildcard $(1)/CMakeCache.txt),$(if $(shell grep -s \
  'CMAKE_GENERATOR:INTERNAL=Unix Makefiles' $(1)/CMakeCache.txt),$(MAKEFILE_QUIET)),-G Ninja)

# Short output: configure reports only what needs attention, the build its
# progress on one line in a terminal (the Makefile generator one line per
# target; compiler messages still show in full), make does not announce the
# directories it enters, and ctest keeps its progress on one line in a
# terminal and prints a test's output only when it fails.
QUIET_CONFIGURE = --log-level=NOTICE
MAKEFILE_QUIET = -DCMAKE_RULE_MESSAGES=OFF
CTEST_ARGS = --output-on-failure --progress -j $(JOBS)
MAKEFLAGS += --no-print-directory

.PHONY: all deps configure build demo test test-clang test-sanitize bench install-check clean

all: build

deps:
	@sh scripts/install-deps.sh
	@sh scripts/install-deps.sh ninja-build

configure: deps
	cmake -S . -B $(BUILD) $(call generator,$(BUILD)) -DCMAKE_BUILD_TYPE=Release $(QUIET_CONFIGURE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target quickstart
	$(BUILD)/examples/quickstart

test: build
	cd $(BUILD) && ctest $(CTEST_ARGS)

# The same suite built with clang++ and its OpenMP runtime.
test-clang: deps
	@sh scripts/install-deps.sh clang libomp-dev
	cmake -S . -B $(CLANG_BUILD) $(call generator,$(CLANG_BUILD)) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(QUIET_CONFIGURE) $(CMAKE_FLAGS)
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	cd $(CLANG_BUILD) && ctest $(CTEST_ARGS)

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) $(call generator,$(SANITIZE_BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DPLIM_SANITIZE=ON -DPLIM_BUILD_BENCH=OFF $(QUIET_CONFIGURE) $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=allocator_may_return_null=1 ctest $(CTEST_ARGS)

bench: configure
	cmake --build $(BUILD) -j $(JOBS)
	sh bench/run.sh $(BUILD)

# Install into a scratch prefix and build the C example against it, once
# through pkg-config and once through find_package(plim).
install-check: build
	sh scripts/install-check.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(CLANG_BUILD)
