#!/usr/bin/env bash
# Runs one scanning test, and runs it once more only when it hung.
#
# SANE 1.2.1's test backend stops its reader thread with an asynchronous
# pthread cancel. When the cancel lands while that thread holds the
# allocator's lock (as it starts or ends), the thread never finishes and the
# test waits in sane_read or sane_cancel for good. Nothing a frontend does can
# prevent it. A hang is told apart from a failure by the time limit: a test
# that fails fails at once, and one that hangs twice fails as well.
#
# Under the sanitizers the same backend leaks its reader's buffers, and
# sane_exit unloads it before the leak report, which can then name no library
# to suppress. So the scanning cases (their program or case name says "scan")
# run without the leak count; every other check of the sanitizers stays on,
# and the other cases of a program run through here keep it.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    case "$*" in
        *[Ss]can*) export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ;;
    esac
fi
limit=${VELMARO_SCAN_TEST_LIMIT:-120}
for attempt in 1 2; do
    timeout -k 5 "$limit" "$@"
    rc=$?
    if [ "$rc" -ne 124 ] && [ "$rc" -ne 137 ]; then
        exit "$rc"
    fi
    echo "RetryOnHang: no answer after ${limit} s (attempt $attempt of 2): $*" >&2
done
exit 124
