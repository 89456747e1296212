#!/usr/bin/env bash
# check-install.sh BUILD_DIR SOURCE_DIR FLAGS: installs BUILD_DIR into a temporary prefix, then
# builds the README's example program against the installed package (with the README's CMake
# project and with pkg-config) and runs it from another folder; and builds the consumer program
# of tests/install/consumer likewise.
set -euo pipefail
build=$1 source=$2 flags=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
# The programs must find the installed libraries by themselves.
unset LD_LIBRARY_PATH

cmake --install "$build" --prefix "$prefix" >/dev/null

# The README's program and CMake project: the first cpp and cmake blocks after its marker.
example=$prefix/example
mkdir -p "$example"
readme_block() {
  awk -v lang="$1" '/The install test builds and runs this program/ { armed = 1 }
    armed && !inside && $0 == "```" lang { inside = 1; next }
    inside && $0 == "```" { exit }
    inside { print }' "$source/README.md"
}
readme_block cpp >"$example/first.cpp"
readme_block cmake >"$example/CMakeLists.txt"
[ -s "$example/first.cpp" ] && [ -s "$example/CMakeLists.txt" ] || {
  echo "README.md: the example program or its CMake project is missing"
  exit 1
}

elsewhere=$(mktemp -d -p "$prefix")
run_elsewhere() { (cd "$elsewhere" && "$@"); }

# With the CMake package.
cmake -S "$example" -B "$prefix/example-build" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$prefix/example-build" >/dev/null
run_elsewhere "$prefix/example-build/first"

# With pkg-config, as the README says.
PKG_CONFIG_PATH=$(find "$prefix" -name varnrt.pc -printf '%h\n' | head -n 1)
export PKG_CONFIG_PATH
# shellcheck disable=SC2046
g++ -std=c++20 $flags "$example/first.cpp" -o "$prefix/first-pc" $(pkg-config --cflags --libs varnrt) \
  -Wl,-rpath,"$(pkg-config --variable=libdir varnrt)"
run_elsewhere "$prefix/first-pc"

# The consumer program, with both.
consumer=$source/tests/install/consumer
cmake -S "$consumer" -B "$prefix/consumer-build" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$prefix/consumer-build" >/dev/null
run_elsewhere "$prefix/consumer-build/consumer"
# shellcheck disable=SC2046
g++ -std=c++20 $flags "$consumer/main.cpp" -o "$prefix/consumer-pc" $(pkg-config --cflags --libs varnrt) \
  -Wl,-rpath,"$(pkg-config --variable=libdir varnrt)"
run_elsewhere "$prefix/consumer-pc"

# The window library, with both; it draws off screen.
export QT_QPA_PLATFORM=offscreen
run_elsewhere "$prefix/consumer-build/window_consumer"
# shellcheck disable=SC2046
g++ -std=c++20 -fPIC $flags "$consumer/window.cpp" -o "$prefix/window-pc" \
  $(pkg-config --cflags --libs varnwindow) -Wl,-rpath,"$(pkg-config --variable=libdir varnwindow)"
run_elsewhere "$prefix/window-pc"
