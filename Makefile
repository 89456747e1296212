# The two commands of the README, and a few conveniences for developers.
# Each command installs what is missing before it builds.

BUILD_TEST := build/test
BUILD_CLANG := build/clang
BUILD_RUN  := build/release
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local

.PHONY: test run pictures install deps bench format clean fuzz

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

# Builds the release configuration and runs the demo: in a window when there is a display;
# without one (the demo's status 3), it plays the scripted walk-through and draws a picture
# of each step off screen into SCREENSHOTS.
SCREENSHOTS ?= $(BUILD_RUN)/screenshots
run: deps
	cmake -S . -B $(BUILD_RUN) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_RUN) -j $(JOBS) --target varn-demo
	@status=0; $(BUILD_RUN)/examples/varn-demo --window || status=$$?; \
	if [ $$status -eq 3 ]; then \
	  echo "No window can be shown here: playing the walk-through instead, with pictures."; \
	  QT_QPA_PLATFORM=offscreen $(BUILD_RUN)/examples/varn-demo --screenshots $(SCREENSHOTS); \
	else exit $$status; fi

# Draws the README's pictures again (docs/pictures/): the demo's walk-through, off screen,
# and the designer with the title-mask list open.
pictures: deps
	cmake -S . -B $(BUILD_RUN) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_RUN) -j $(JOBS) --target varn-demo varn-designer varndt
	rm -f docs/pictures/*.png
	QT_QPA_PLATFORM=offscreen $(BUILD_RUN)/examples/varn-demo --screenshots docs/pictures >/dev/null
	$(BUILD_RUN)/tools/varn-designer/varn-designer --package-dir $(BUILD_RUN)/src/varn edit \
	  --screenshot docs/pictures/designer.png --drop-down ClickedTitleMask examples/customers.form
	@echo "The pictures are in docs/pictures/"

# Builds the release configuration whole (make run builds only the demo), then installs it
# into PREFIX.
install: deps
	cmake -S . -B $(BUILD_RUN) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_RUN) -j $(JOBS)
	cmake --install $(BUILD_RUN) --prefix $(PREFIX)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARN_BUILD_BENCH=ON
	cmake --build build/bench -j $(JOBS)

# Builds the fuzz targets with clang's libFuzzer and the sanitizers and runs each for
# FUZZ_SECONDS, starting from its saved inputs in tests/fuzz/corpus; what it learns stays in
# build/fuzz/corpus, and an input that fails is written to build/fuzz/ and stops the run.
FUZZ_SECONDS ?= 300
BUILD_FUZZ := build/fuzz
# Absolute paths: the form reader's target works in an empty folder of its own.
FUZZ_DIR := $(CURDIR)/$(BUILD_FUZZ)
FUZZ_TARGETS := form_reader append_filter filter_grid title_mask sort_order filter_expression bookmark
fuzz: deps
	cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
	  -DVARN_SANITIZE=ON -DVARN_WERROR=ON -DVARN_BUILD_TESTS=ON -DVARN_FUZZ=ON
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz_targets
	for T in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$T && \
	  $(FUZZ_DIR)/tests/fuzz/fuzz_$$T -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_DIR)/$$T- $(FUZZ_DIR)/corpus/$$T $(CURDIR)/tests/fuzz/corpus/$$T \
	    || exit 1; \
	done

format:
	find src tests bench examples -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
