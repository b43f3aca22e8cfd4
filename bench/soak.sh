#!/usr/bin/env bash
# An evening at a busy booth, offscreen: bench/soak.sh BUILD_DIR [minutes=10] [drain-minutes=30]
# Not part of the test suite; prints its figures and exits non-zero when a check fails.
set -euo pipefail
build=${1:?build folder}
shift
QT_QPA_PLATFORM=offscreen exec "$build/bin/bench_soak" "$@"
