#!/usr/bin/env bash
# One running program per user, with no dead end: unusable runtime folders are passed by
# for the next one, a deleted socket or a lock left by another process does not keep a
# start out, a start that cannot run says why and exits non-zero, and the termination
# signals end the program tidily. The program runs on the offscreen platform as an
# ordinary user (root would pass every permission check) in folders of the test's own.
set -euo pipefail
BUILD=${1:?build directory}
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: needs root, to run the program as a user id of the test's own (setpriv)"
    exit 77
fi
# An unused user id of this run alone, claimed with a folder, so that two checkouts can run
# this test at once.
TEST_UID=""
for uid in $(seq $((61000 + $$ % 4000)) 65000) $(seq 61000 65000); do
    getent passwd "$uid" >/dev/null && continue
    mkdir "/tmp/quilma-single-uid-$uid" 2>/dev/null && TEST_UID=$uid && break
done
[ -n "$TEST_UID" ] || { echo "FAIL: no free user id between 61000 and 65000" >&2; exit 1; }
DIR=$(mktemp -d /tmp/quilma-single.XXXXXX)
chmod 755 "$DIR"
# The build may lie where the test user cannot enter (a clone under /root): a copy it can run.
cp "$BUILD/src/app/quilma" "$DIR/quilma"
QUILMA="$DIR/quilma"
PIDS=()
cleanup() {
    local p
    for p in "${PIDS[@]}"; do kill -9 "$p" 2>/dev/null || true; done
    for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$DIR" "/tmp/quilma-$TEST_UID" "/tmp/quilma-single-uid-$TEST_UID"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A fresh home for one case: config, cache, runtime and temporary folders of the user.
fresh() {
    CASE="$DIR/$1"
    mkdir -p "$CASE/config" "$CASE/cache" "$CASE/runtime" "$CASE/tmp"
    chmod 700 "$CASE/config" "$CASE/cache" "$CASE/runtime"
    chmod 1777 "$CASE/tmp"
    chown "$TEST_UID:$TEST_UID" "$CASE/config" "$CASE/cache" "$CASE/runtime"
    rm -rf "/tmp/quilma-$TEST_UID"
    ENVIRONMENT=(HOME="$CASE" XDG_CONFIG_HOME="$CASE/config" XDG_CACHE_HOME="$CASE/cache"
        XDG_RUNTIME_DIR="$CASE/runtime" TMPDIR="$CASE/tmp" QT_QPA_PLATFORM=offscreen)
}
as_user() { # replaces the calling (sub)shell, so that a background start's $! is the program
    exec env -i PATH="$PATH" "${ENVIRONMENT[@]}" \
        setpriv --reuid="$TEST_UID" --regid="$TEST_UID" --clear-groups "$@"
}
# Starts the program in the background; PID is its process.
start_running() {
    as_user "$QUILMA" >"$CASE/first.out" 2>&1 &
    PID=$!
    PIDS+=("$PID")
}
# Runs a start to its end; RC and OUT are what it gave.
start_once() {
    set +e
    OUT=$(as_user timeout 20 "$QUILMA" 2>&1)
    RC=$?
    set -e
}
wait_for() { # command, seconds
    local i
    for i in $(seq $((${2:-10} * 10))); do eval "$1" && return 0; sleep 0.1; done
    return 1
}
is_socket() { [ -S "$1" ]; }
ends_cleanly() { # the program in PID ends by itself with status 0
    wait_for '! kill -0 "$PID" 2>/dev/null' 10 || fail "$1: the program did not end"
    wait "$PID" || fail "$1: the program ended with status $?: $(cat "$CASE/first.out")"
}

# A runtime folder the user cannot write: the next folder is used.
fresh unwritable
chmod 500 "$CASE/runtime"
start_running
wait_for 'is_socket "$CASE/tmp/quilma-$TEST_UID/quilma.sock"' ||
    fail "unwritable runtime folder: no socket in the fallback folder: $(cat "$CASE/first.out")"
[ "$(stat -c %a "$CASE/tmp/quilma-$TEST_UID")" = 700 ] || fail "the fallback folder is not 0700"
start_once
[ "$RC" -eq 0 ] || fail "unwritable runtime folder: second start gave $RC: $OUT"
kill -TERM "$PID"
ends_cleanly "SIGTERM"
[ ! -e "$CASE/tmp/quilma-$TEST_UID/quilma.sock" ] && [ ! -e "$CASE/tmp/quilma-$TEST_UID/quilma.lock" ] ||
    fail "SIGTERM left the lock or the socket: $(ls "$CASE/tmp/quilma-$TEST_UID")"

# No runtime folder, and the one in $TMPDIR belongs to someone else or is a link: neither
# is used, not even looked into.
for kind in foreign link; do
    fresh "$kind"
    mkdir -m 777 "$CASE/elsewhere"
    if [ "$kind" = foreign ]; then
        mkdir -m 777 "$CASE/tmp/quilma-$TEST_UID"
    else
        ln -s "$CASE/elsewhere" "$CASE/tmp/quilma-$TEST_UID"
    fi
    ENVIRONMENT=("${ENVIRONMENT[@]/XDG_RUNTIME_DIR=*/XDG_RUNTIME_DIR=}")
    start_running
    wait_for 'is_socket "/tmp/quilma-$TEST_UID/quilma.sock"' ||
        fail "$kind folder in TMPDIR: no socket in the next folder: $(cat "$CASE/first.out")"
    [ -z "$(ls -A "$CASE/elsewhere")" ] && [ -z "$(ls -A "$CASE/tmp/quilma-$TEST_UID/")" ] ||
        fail "$kind folder in TMPDIR: something was made in it"
    start_once
    [ "$RC" -eq 0 ] || fail "$kind folder in TMPDIR: second start gave $RC: $OUT"
    kill -INT "$PID"
    ends_cleanly "SIGINT"
done

# The running program's socket was deleted: it listens again, and a start reaches it.
fresh deleted-socket
start_running
wait_for 'is_socket "$CASE/runtime/quilma.sock"' || fail "no socket: $(cat "$CASE/first.out")"
rm "$CASE/runtime/quilma.sock"
start_once
[ "$RC" -eq 0 ] || fail "deleted socket: second start gave $RC: $OUT"
is_socket "$CASE/runtime/quilma.sock" || fail "deleted socket: not made again"
kill -0 "$PID" || fail "deleted socket: the running program ended"
kill -HUP "$PID"
ends_cleanly "SIGHUP"

# A start that hands its request on makes no display connection: the hand-off comes before
# the toolkit starts, so a display that cannot be reached does not stop it.
fresh no-display
start_running
wait_for 'is_socket "$CASE/runtime/quilma.sock"' || fail "no socket: $(cat "$CASE/first.out")"
set +e
OUT=$(as_user env QT_QPA_PLATFORM=xcb DISPLAY=:unreachable timeout 20 "$QUILMA" 2>&1)
RC=$?
set -e
[ "$RC" -eq 0 ] || fail "hand-off without a display gave $RC: $OUT"
kill -0 "$PID" || fail "hand-off without a display: the running program ended"
kill -TERM "$PID"
ends_cleanly "SIGTERM after hand-offs without a display"

# A lock file naming a live process that is not this program: the start runs all the same.
fresh stale-lock
sleep 60 </dev/null >/dev/null 2>&1 &
SLEEPER=$!
PIDS+=("$SLEEPER")
printf '%s\nsleep\n%s\n' "$SLEEPER" "$(hostname)" >"$CASE/runtime/quilma.lock"
chown "$TEST_UID:$TEST_UID" "$CASE/runtime/quilma.lock"
start_running
wait_for 'is_socket "$CASE/runtime/quilma.sock"' ||
    fail "lock of another process: the start did not run: $(cat "$CASE/first.out")"
kill -TERM "$PID"
ends_cleanly "SIGTERM after a stale lock"

# Dead ends say why and exit non-zero: the lock held by something that does not answer,
# and no safe folder at all.
fresh held-lock
touch "$CASE/runtime/quilma.lock"
chown "$TEST_UID:$TEST_UID" "$CASE/runtime/quilma.lock"
flock --no-fork "$CASE/runtime/quilma.lock" sleep 60 </dev/null >/dev/null 2>&1 &
PIDS+=($!)
wait_for '! flock -n "$CASE/runtime/quilma.lock" true' 5 || fail "the test could not hold the lock"
start_once
[ "$RC" -ne 0 ] && grep -q "Quilma läuft schon" <<<"$OUT" ||
    fail "lock held without an answer: status $RC, message '$OUT'"

fresh no-folder
ENVIRONMENT=("${ENVIRONMENT[@]/XDG_RUNTIME_DIR=*/XDG_RUNTIME_DIR=}")
mkdir -m 777 "$CASE/tmp/quilma-$TEST_UID" "/tmp/quilma-$TEST_UID"
chmod 500 "$CASE/cache"
start_once
[ "$RC" -ne 0 ] && grep -q "kein sicherer Ordner" <<<"$OUT" ||
    fail "no safe folder: status $RC, message '$OUT'"
echo "PASS"
