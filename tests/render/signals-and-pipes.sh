#!/usr/bin/env bash
# Runs the real daredo-render as a user would and stops it the ways a user does.
#   signals-and-pipes.sh DAREDO_RENDER DAREDO_DEMO_SIGNAL
set -u
render=$1
demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() {
    echo "FAIL: $*"
    exit 1
}

leftovers() { ls -A | grep -v -x -e long.wav -e pipe.wav -e err.txt; }

# A pipe as input is refused at once instead of waiting for a writer that never comes.
mkfifo pipe.wav
timeout 30 "$render" pipe.wav out.wav 2> err.txt
rc=$?
[ $rc -eq 1 ] || fail "pipe as input: exit $rc, $(cat err.txt)"
grep -q "cannot be read from a pipe" err.txt || fail "pipe as input: $(cat err.txt)"

"$demo" long.wav 60 || fail "could not make the input"

for signal in INT TERM; do
    "$render" long.wav out.wav --block 64 --quiet 2> err.txt &
    pid=$!
    # The hidden temporary output appears once the render has begun.
    for _ in $(seq 1 600); do
        ls -A | grep -q '^\.out' && break
        sleep 0.05
    done
    kill -s "$signal" "$pid"
    wait "$pid"
    rc=$?
    [ $rc -eq 130 ] || fail "SIG$signal: exit $rc, $(cat err.txt)"
    grep -q "interrupted" err.txt || fail "SIG$signal: $(cat err.txt)"
    [ -z "$(leftovers)" ] || fail "SIG$signal left behind: $(leftovers)"
done
echo "signals and pipes end the run cleanly"
