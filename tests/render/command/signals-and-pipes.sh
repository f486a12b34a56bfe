#!/usr/bin/env bash
# Runs the real daredo-render as a user would and stops it the ways a user does.
#   signals-and-pipes.sh DAREDO_RENDER DAREDO_DEMO_SIGNAL NEVER_ANSWERING_READ
set -u
render=$1
demo=$2
never_answering=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() {
    echo "FAIL: $*"
    exit 1
}

# Polls a condition every 50 ms, `tries` times at most; true once it holds.
wait_for() {
    local tries=$1
    shift
    for _ in $(seq 1 "$tries"); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

leftovers() { ls -A | grep -v -x -e long.wav -e pipe.wav -e err.txt -e never-answers.wav -e reading-blocked -e many -e outdir; }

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
    wait_for 600 sh -c "ls -A | grep -q '^\.out'"
    kill -s "$signal" "$pid"
    wait "$pid"
    rc=$?
    [ $rc -eq 130 ] || fail "SIG$signal: exit $rc, $(cat err.txt)"
    grep -q "interrupted" err.txt || fail "SIG$signal: $(cat err.txt)"
    [ -z "$(leftovers)" ] || fail "SIG$signal left behind: $(leftovers)"
done
# A batch of two files on two jobs: the signal stops both, and neither file's output is left,
# whole or in part.
mkdir many outdir
"$demo" many/one.wav 60 && "$demo" many/two.wav 60 || fail "could not make the inputs"
for signal in INT TERM; do
    "$render" many --output-dir outdir --jobs 2 --block 64 --quiet 2> err.txt &
    pid=$!
    # Both hidden temporary outputs appear once both jobs have begun.
    wait_for 600 sh -c "[ \"\$(ls -A outdir | grep -c '^\.')\" -ge 2 ]"
    kill -s "$signal" "$pid"
    wait "$pid"
    rc=$?
    [ $rc -eq 130 ] || fail "SIG$signal during a batch: exit $rc, $(cat err.txt)"
    grep -q "interrupted: 2 of 2 files were not finished" err.txt || fail "SIG$signal during a batch: $(cat err.txt)"
    [ -z "$(ls -A outdir)" ] || fail "SIG$signal during a batch left behind: $(ls -A outdir)"
    [ -z "$(leftovers)" ] || fail "SIG$signal during a batch left behind: $(leftovers)"
done
# A read that never returns, as from a file system that stopped answering: the run cannot get
# back to its own check between blocks, yet the first signal ends it within 2 s.
"$demo" never-answers.wav 20 || fail "could not make the input"
for signal in INT TERM; do
    rm -f reading-blocked
    LD_PRELOAD=$never_answering "$render" never-answers.wav out.wav --quiet 2> err.txt &
    pid=$!
    wait_for 600 test -e reading-blocked || fail "SIG$signal: the read never blocked: $(cat err.txt)"
    start=$(date +%s%N)
    kill -s "$signal" "$pid"
    wait_for 100 sh -c "! kill -0 $pid 2> /dev/null"
    elapsed=$((($(date +%s%N) - start) / 1000000))
    if kill -0 "$pid" 2> /dev/null; then
        kill -s KILL "$pid"
        fail "SIG$signal while a read hangs: still running after $elapsed ms"
    fi
    wait "$pid"
    rc=$?
    [ $rc -eq 130 ] || fail "SIG$signal while a read hangs: exit $rc, $(cat err.txt)"
    [ $elapsed -lt 2000 ] || fail "SIG$signal while a read hangs: ended after $elapsed ms"
    grep -q "interrupted: .*out.wav\" was not written" err.txt || fail "SIG$signal while a read hangs: $(cat err.txt)"
    [ -z "$(leftovers)" ] || fail "SIG$signal while a read hangs left behind: $(leftovers)"
done
echo "signals and pipes end the run cleanly"
