#!/usr/bin/env bash
# Keeps the test times of a whole run of this build tree as the order in
# which a fresh build tree's ctest starts its tests (longest first).
#   tools/record-costs.sh [BUILD]     after a full ctest run in BUILD (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
data=${1:-build}/Testing/Temporary/CTestCostData.txt
[ -f "$data" ] || { echo "no test times in $data: run ctest there first" >&2; exit 1; }
# Only the times; the list of failed tests after "---" belongs to that run.
sed '/^---$/,$d' "$data" | sort >tests/ctest_costs.txt
echo "tests/ctest_costs.txt: $(wc -l <tests/ctest_costs.txt) tests"
