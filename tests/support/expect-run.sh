#!/usr/bin/env bash
# Runs a command and passes only when it exits with the expected status and its output (standard
# output and error together, as one text across its lines) matches an extended regular expression:
#   expect-run.sh STATUS PATTERN COMMAND [ARGUMENT...]
set -u
expected=$1
pattern=$2
shift 2
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
if [ "$status" -ne "$expected" ]; then
    echo "FAIL: exit status $status, expected $expected: $*" >&2
    exit 1
fi
if ! [[ $output =~ $pattern ]]; then
    echo "FAIL: the output does not match /$pattern/: $*" >&2
    exit 1
fi
