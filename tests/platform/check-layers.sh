#!/usr/bin/env bash
# check-layers.sh SRC_DIR: every platform header and source includes only units of its own
# layer or of the layers below it, and nothing of the components.
set -euo pipefail
platform=$1/platform
layers=(core data controls design window)
status=0
for i in "${!layers[@]}"; do
  allowed="${layers[*]:0:$((i + 1))}"
  for file in "$platform/${layers[$i]}"/*; do
    while read -r included; do
      layer=${included%%/*}
      if [[ " $allowed " != *" $layer "* ]]; then
        echo "${file#"$1"/}: includes platform/$included from a layer above"
        status=1
      fi
    done < <(sed -n 's@^#include "platform/\([^"]*\)".*@\1@p' "$file")
    if grep -q '^#include "varn/' "$file"; then
      echo "${file#"$1"/}: includes a component unit"
      status=1
    fi
  done
done
exit $status
