#!/usr/bin/env bash
# install_deps_lock_test.sh SCRIPT: scripts/install-deps.sh when another program holds the package
# manager's lock, as a fresh desktop's daily update does in its first minutes:
# - a lock that is let go within the bound: the script says once that it waits, then installs;
# - a lock that is never let go: it gives up after APT_LOCK_WAIT seconds with a message, and never
#   goes on to the install;
# - any other failure of apt-get fails at once, without waiting.
# apt-get, dpkg-query and id are stand-ins on PATH: every package reads as missing, and apt-get
# refuses with apt's own lock message for the first FAKE_LOCKED_CALLS calls.
set -euo pipefail
script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $1"; exit 1; }

mkdir "$work/bin"
cat > "$work/bin/apt-get" << 'EOF2'
#!/usr/bin/env bash
calls=$(( $(cat "$FAKE_STATE/calls" 2> /dev/null || echo 0) + 1 ))
echo "$calls" > "$FAKE_STATE/calls"
if (( calls <= FAKE_LOCKED_CALLS )); then
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
if [ -n "${FAKE_OTHER_ERROR:-}" ]; then
  echo "E: Unable to locate package $FAKE_OTHER_ERROR" >&2
  exit 100
fi
echo "$1" >> "$FAKE_STATE/ran"
EOF2
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query"
printf '#!/bin/sh\necho 0\n' > "$work/bin/id"
chmod +x "$work/bin/"*

# run NAME LOCKED_CALLS [VAR=VALUE...]: the script in a state folder of its own; its status,
# standard error and the apt-get commands that went through are left in $work/NAME.
run() {
  local name=$1 locked=$2
  shift 2
  mkdir "$work/$name"
  local status=0
  env PATH="$work/bin:$PATH" FAKE_STATE="$work/$name" FAKE_LOCKED_CALLS="$locked" APT_LOCK_POLL=0.1 "$@" \
    bash "$script" > /dev/null 2> "$work/$name/err" || status=$?
  echo "$status" > "$work/$name/status"
  touch "$work/$name/ran"
}

run freed 3 APT_LOCK_WAIT=60
[ "$(cat "$work/freed/status")" = 0 ] || fail "a lock let go within the bound failed the install: $(cat "$work/freed/err")"
[ "$(cat "$work/freed/ran")" = "$(printf 'update\ninstall')" ] || fail "update and install did not both run: $(cat "$work/freed/ran")"
[ "$(grep -c 'waiting for it' "$work/freed/err")" = 1 ] || fail "the wait was not told once: $(cat "$work/freed/err")"

run held 1000000 APT_LOCK_WAIT=1
[ "$(cat "$work/held/status")" != 0 ] || fail "a lock never let go was reported as success"
grep -q "has held the package manager's lock for 1 s" "$work/held/err" || fail "no message says why it gave up: $(cat "$work/held/err")"
[ ! -s "$work/held/ran" ] || fail "it went on past a held lock: $(cat "$work/held/ran")"

run other 0 APT_LOCK_WAIT=60 FAKE_OTHER_ERROR=nosuchpackage
[ "$(cat "$work/other/status")" != 0 ] || fail "another apt-get failure was reported as success"
grep -q 'Unable to locate package' "$work/other/err" || fail "apt-get's own message was not shown"
! grep -q 'waiting' "$work/other/err" || fail "it waited on a failure that is not the lock"
[ "$(cat "$work/other/calls")" = 1 ] || fail "a failure that is not the lock was tried again"
echo "install-deps lock: 3 passed, 0 failed"
