#!/bin/sh
# Times `vexlor-batch export --recursive` and `vexlor-batch po export --recursive` over one
# generated tree of scripts with --jobs 1 and with a job per core, and prints each one's wall times
# (best of three runs), its speed-up and that as a fraction of the core count, which po export is
# to bring to 0.7. The tree goes in $TMPDIR (default /tmp); on a disk every file's flush to it
# weighs in, on tmpfs it does not. Each command writes its file beside every script (.gls, .pot).
#   bench/batch_speedup.sh [BUILD_DIR] [FILES] [LINES]
# BUILD_DIR defaults to build-release, else build; FILES to 1000 scripts; LINES to 2000 per script.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-}
if [ -z "$build" ]; then
    build="$root/build-release"
    [ -x "$build/src/batch/vexlor-batch" ] || build="$root/build"
fi
files=${2:-1000}
lines=${3:-2000}
batch="$build/src/batch/vexlor-batch"
generate="$build/bench/generatescript"
for tool in "$batch" "$generate"; do
    [ -x "$tool" ] || { echo "batch_speedup: $tool is missing; build it first" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
# The user's own settings stay out of it.
export VEXLOR_REGISTRY="$work/registry.reg"

i=0
while [ "$i" -lt "$files" ]; do
    folder="$work/tree/f$((i % 10))"
    mkdir -p "$folder"
    # Sizes vary a little so that the jobs do not finish in lock-step.
    "$generate" $((lines + i % 97)) "$folder/s$i.txt"
    i=$((i + 1))
done

now() { date +%s.%N; }
# run COMMAND... [--jobs N]: the wall time of one run over the tree.
run() {
    start=$(now)
    "$batch" "$@" --encoding UTF-8 --recursive "$work/tree" > "$work/out" 2>&1 \
        || { cat "$work/out" >&2; exit 1; }
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

# The best of three runs each: other work on the machine only ever slows a run down.
best() {
    min=
    for _ in 1 2 3; do
        t=$(run "$@")
        if [ -z "$min" ] || awk -v t="$t" -v m="$min" 'BEGIN { exit !(t < m) }'; then min=$t; fi
    done
    echo "$min"
}

# row NAME GOAL COMMAND...: times the command on one job and on a job per core, and prints them.
# GOAL is the fraction of the core count the speed-up is to reach, or - for none.
row() {
    name=$1
    goal=$2
    shift 2
    # A warm-up run, so that every timed run finds the scripts in the page cache and its own
    # files already beside them.
    run "$@" > /dev/null
    one=$(best "$@" --jobs 1)
    all=$(best "$@" --jobs "$cores")
    printf '%s --jobs 1: %.3f s\n' "$name" "$one"
    printf '%s --jobs %s: %.3f s\n' "$name" "$cores" "$all"
    awk -v name="$name" -v one="$one" -v all="$all" -v cores="$cores" -v goal="$goal" 'BEGIN {
        speedup = one / all
        fraction = speedup / cores
        printf "%s speed-up: %.2f (%.2f of the core count", name, speedup, fraction
        if (goal != "-") {
            verdict = fraction >= goal ? "met" : "not met"
            printf "; goal %.2f, %s", goal, verdict
        }
        print ")"
    }'
}

cores=$(nproc)
printf 'scripts: %s of about %s lines, cores: %s\n' "$files" "$lines" "$cores"
row export - export
row 'po export' 0.7 po export
