# The two commands of the README, and a few conveniences for developers.
# Each command installs what is missing before it builds.

BUILD_TEST := build/test
BUILD_CLANG := build/clang
BUILD_RUN  := build/release
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local

.PHONY: test run install deps bench format clean

deps:
	@scripts/install-deps.sh

# Builds everything with clang too (warnings are errors in both builds), then builds with
# GCC, AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
test: deps
	cmake -S . -B $(BUILD_CLANG) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	  -DVARN_WERROR=ON -DVARN_BUILD_TESTS=ON -DVARN_BUILD_BENCH=ON
	cmake --build $(BUILD_CLANG) -j $(JOBS)
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ \
	  -DVARN_SANITIZE=ON -DVARN_WERROR=ON -DVARN_BUILD_TESTS=ON
	cmake --build $(BUILD_TEST) -j $(JOBS)
	scripts/run-tests.sh $(BUILD_TEST)

# Builds the release configuration and runs the main program.
run: deps
	cmake -S . -B $(BUILD_RUN) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_RUN) -j $(JOBS) --target varn-demo
	$(BUILD_RUN)/examples/varn-demo

# Builds the release configuration whole (make run builds only the demo), then installs it
# into PREFIX.
install: deps
	cmake -S . -B $(BUILD_RUN) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_RUN) -j $(JOBS)
	cmake --install $(BUILD_RUN) --prefix $(PREFIX)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARN_BUILD_BENCH=ON
	cmake --build build/bench -j $(JOBS)

format:
	find src tests bench examples -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
