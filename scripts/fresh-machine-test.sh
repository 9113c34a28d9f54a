#!/usr/bin/env bash
# A maintainer's check that the README's two commands work on a fresh
# Debian 12, for the commit at HEAD (uncommitted changes are not seen). It
# debootstraps a minimal bookworm into a temporary folder and, chrooted
# there:
#   1. as a user, from a source tarball (git archive, no .git), runs
#      run-examples.sh: it must stop naming the exact install command, with
#      su -c as the machine has no sudo; root runs that command, and then
#      the user's run-examples.sh passes;
#   2. the user's check.sh names the test tools' command: with su -c, and
#      with sudo once the machine has it;
#   3. as root, in the tarball, check.sh installs the rest and passes, and
#      so does run-examples.sh;
#   4. as root, in a git clone on a machine without git, check.sh passes;
#      with git installed the lint lists the same files through git.
# The user steps come first: later nothing would be missing. Each step
# needs the ones before it, so the first that fails ends the test. Every
# step's output is kept in a log folder, named at the end with each step's
# result and time. Needs root, debootstrap and the network; not run by the tests.
#   sudo scripts/fresh-machine-test.sh [MIRROR]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd -P)
mirror=${1:-http://deb.debian.org/debian}

[ "$(id -u)" = 0 ] || { echo "fresh-machine-test: run it as root (it chroots)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "fresh-machine-test: needs debootstrap" >&2; exit 2; }
# In a mount namespace of its own the chroot's mounts vanish with the script,
# however it ends; the trap below also takes them down on an ordinary exit.
if [ -z "${CIFSUM_FRESH_NAMESPACE:-}" ]; then
  CIFSUM_FRESH_NAMESPACE=1 exec unshare --mount --propagation private bash "$0" "$@"
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/cifsum-fresh.XXXXXX")
logs=$(mktemp -d "${TMPDIR:-/tmp}/cifsum-fresh-logs.XXXXXX")
mounts_under_root() { awk -v root="$root" '$2 == root || index($2, root "/") == 1 { print $2 }' /proc/self/mounts; }
cleanup() {
  local point
  # Deepest first; a busy one is detached.
  for point in $(mounts_under_root | sort -r); do umount "$point" 2>/dev/null || umount -l "$point"; done
  if [ -n "$(mounts_under_root)" ]; then
    echo "fresh-machine-test: $root still has mounts, left in place" >&2
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT

results=()
report() {
  echo
  echo "=== fresh-machine-test: results (logs in $logs) ==="
  printf '%s\n' "${results[@]}"
}
# step NAME COMMAND...: runs it with its output in the log; notes the result.
step() {
  local name=$1 start status
  shift
  start=$(date +%s)
  echo "--- $name" | tee -a "$logs/all.log"
  set +e
  "$@" >"$logs/step.log" 2>&1
  status=$?
  set -e
  cat "$logs/step.log" >>"$logs/all.log"
  local result=pass
  [ "$status" = 0 ] || result="FAIL (status $status)"
  results+=("$(printf '%-64s %-18s %5ss' "$name" "$result" $(($(date +%s) - start)))")
  echo "    $result"
  if [ "$status" != 0 ]; then
    tail -n 30 "$logs/step.log" | sed 's/^/    /'
    report
    echo "the steps after it were not run"
    exit 1
  fi
}
clean_env=(env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C TERM=dumb)
as_root() { chroot "$root" "${clean_env[@]}" HOME=/root bash -c "$1"; }
as_user() { chroot --userspec=tester:tester "$root" "${clean_env[@]}" HOME=/home/tester bash -c "$1"; }

# expect_install_line USER_COMMAND PATTERN: the command fails, and its last
# line is the install command, matching PATTERN (an extended regex); the
# line is kept in $logs/install-line.
expect_install_line() {
  local output status=0
  output=$(as_user "$1" 2>&1) || status=$?
  printf '%s\n' "$output"
  [ "$status" != 0 ] || { echo "expected a failure"; return 1; }
  printf '%s\n' "$output" | tail -n 1 >"$logs/install-line"
  grep -qE "^Install them with:  $2\$" "$logs/install-line" || { echo "expected: $2"; return 1; }
}
# run_printed_command: runs the su -c line the user was given, as root.
run_printed_command() {
  local line
  line=$(sed 's/^Install them with:  //' "$logs/install-line")
  echo "$line"
  as_root "$line" < <(yes)
}
# lint_lists_with WHAT: lint.sh in the clone names WHAT as its source of files,
# and counts what it counted in the tarball.
lint_lists_with() {
  local line
  as_root "cd /root/cifsum-clone && scripts/lint.sh build-check/normal" | tee "$logs/lint-clone" || return 1
  grep -q "^=== lint: .*($1" "$logs/lint-clone" || { echo "the lint did not use $1"; return 1; }
  line=$(grep -o '^=== lint: [0-9]* C++ files, [0-9]* of them in src/' "$logs/lint-clone")
  grep -qF "$line" "$logs/lint-tarball" || { echo "the tarball's lint counted other files"; return 1; }
}

echo "fresh-machine-test: bookworm into $root, logs in $logs"
[ -z "$(git -C "$source_dir" status --porcelain)" ] || echo "note: uncommitted changes are not tested (HEAD is)"
step "debootstrap --variant=minbase bookworm" debootstrap --variant=minbase bookworm "$root" "$mirror"
chmod 755 "$root" # mktemp made it the owner's alone: the user needs to enter it
cp /etc/resolv.conf "$root/etc/resolv.conf"
# As in Debian's official image: no package lists until apt-get update.
rm -rf "$root"/var/lib/apt/lists/*
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"

# The trees: a source tarball (no .git) for the user and for root, a clone.
as_root "useradd --create-home tester"
for tree in /home/tester/cifsum /root/cifsum-tarball; do
  mkdir -p "$root$tree"
  git -C "$source_dir" archive HEAD | tar -x -C "$root$tree"
done
chroot "$root" chown -R tester:tester /home/tester/cifsum
git clone --quiet "$source_dir" "$root/root/cifsum-clone"

packages="[a-z0-9.+-]+( [a-z0-9.+-]+)*"
step "user, no sudo: run-examples.sh names the su -c command" \
  expect_install_line "cd ~/cifsum && scripts/run-examples.sh" "su -c 'apt-get update && apt-get install $packages'"
step "root: the command the user was given" run_printed_command
step "user: run-examples.sh (tarball)" as_user "cd ~/cifsum && scripts/run-examples.sh"
step "user, no sudo: check.sh names the su -c command" \
  expect_install_line "cd ~/cifsum && scripts/check.sh" "su -c 'apt-get update && apt-get install $packages'"
step "root: apt-get install sudo" as_root "apt-get install -y -qq sudo"
step "user, with sudo: check.sh names the sudo command" \
  expect_install_line "cd ~/cifsum && scripts/check.sh" "sudo apt-get update && sudo apt-get install $packages"
step "root: check.sh (tarball, no .git, no git)" as_root "cd /root/cifsum-tarball && scripts/check.sh"
step "root: run-examples.sh (tarball)" as_root "cd /root/cifsum-tarball && scripts/run-examples.sh"
as_root "cd /root/cifsum-tarball && scripts/lint.sh build-check/normal" >"$logs/lint-tarball" 2>&1 || true
step "root: check.sh (git clone, git not installed)" as_root "cd /root/cifsum-clone && scripts/check.sh"
step "root: lint.sh in the clone without git lists with find" lint_lists_with find
step "root: apt-get install git" as_root "apt-get install -y -qq git"
step "root: lint.sh in the clone lists with git, the same counts" lint_lists_with "git ls-files"
report
echo "all steps passed"
