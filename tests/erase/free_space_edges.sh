#!/bin/bash
# The free-space wipe's edges on a small ext4 image: a stop in the middle,
# the program killed in the middle and the next start's clean-up, a full
# drive at the start, and the drives it refuses, each with its reason.
#   free_space_edges.sh TOOL WINE_EXEC LETTER
set -u
tool=$1
wine_exec=$2
letter=$3
# shellcheck source=tests/erase/free_space_image.sh
. "$(dirname "$0")/free_space_image.sh"
image_mount ext4 "$letter"
status=0
fail() {
  echo "FAILED: $1"
  status=1
}
expect_line() { # the exact line the wipe must print
  grep -qxF "$1" <<<"$out" || fail "expected \"$1\""
}

marker VANIXKEPTLARGE 300000 >"$mnt/kept-large.bin"
marker VANIXKEPTSMALL 300 >"$mnt/kept-small.txt"
sync
sums=$(cd "$mnt" && md5sum kept-large.bin kept-small.txt)
before=$(free_bytes)
files_intact() {
  [ "$(cd "$mnt" && md5sum kept-large.bin kept-small.txt)" = "$sums" ] || fail "$1: a kept file changed"
  [ "$(free_bytes)" = "$before" ] || fail "$1: free space $(free_bytes), was $before"
  [ -e "$mnt/$fill_folder" ] && fail "$1: the fill folder is left"
}

echo "-- stop in the middle"
run_tool "$letter:" --max-free-mib 1024 --passes 3 --stop-after-mib 8
expect_line "Free space not wiped : $letter: : stopped by the user"
files_intact "stop"

echo "-- killed in the middle, then the next start's clean-up"
start_until_holding "$work/held.txt" "$wine_exec" "$tool" "$letter:" --max-free-mib 1024 --passes 1 --hold-after-mib 8 ||
  fail "the wipe never reached 8 MiB"
held=$held_pid
kill -9 "$held"
wait "$held" 2>/dev/null
[ -f "$mnt/$fill_folder/fill-00001" ] || fail "no fill left by the killed wipe: the clean-up is not tested"
run_tool --clean-up
expect_line "Removed the fill of a free-space wipe that did not end: $letter:\\$fill_folder (2 files)"
files_intact "clean-up"
run_tool --clean-up
[ -z "$out" ] || fail "a second clean-up found something: $out"

echo "-- a folder of that name without the marker is not ours"
mkdir "$mnt/$fill_folder"
echo "the user's own notes" >"$mnt/$fill_folder/fill-00001"
run_tool --clean-up
[ -f "$mnt/$fill_folder/fill-00001" ] || fail "the clean-up removed a folder that is not ours"
rm -rf "${mnt:?}/$fill_folder"

echo "-- a full drive at the start"
dd if=/dev/zero of="$mnt/full.bin" bs=4096 status=none 2>/dev/null
sync
run_tool "$letter:" --max-free-mib 1024 --passes 1
expect_line "Free space not wiped : $letter: : the drive is full: there is no free space to wipe"
[ -e "$mnt/$fill_folder" ] && fail "full drive: a fill folder is left"
rm -f "$mnt/full.bin"
sync

echo "-- drives it refuses"
# Q: provably is no drive of this prefix.
[ -e "$WINEPREFIX/dosdevices/q:" ] || [ -L "$WINEPREFIX/dosdevices/q:" ] && fail "Q: is a drive of this prefix"
run_tool "Q:" --max-free-mib 1024 --passes 1
expect_line "Free space not wiped : Q: : no such drive"
run_tool "$letter:x" --max-free-mib 1024 --passes 1
[ "$rc" -eq 3 ] || grep -q "not a drive letter" <<<"$out" || fail "a bad drive text was accepted"
run_tool "$letter:" --max-free-mib 1024 --passes 0
expect_line "Free space not wiped : $letter: : the erase method overwrites nothing: choose one that does"
# (Network and optical drives: Wine takes a drive's type from the registry
# only when its mount manager starts, so their reasons are tested natively.)
mount -o remount,ro "$mnt" || fail "the image could not be made read-only"
run_tool "$letter:" --max-free-mib 1024 --passes 1
# Windows flags a read-only volume; Wine does not, and refuses the fill
# folder instead.
grep -qxF "Free space not wiped : $letter: : a read-only drive" <<<"$out" ||
  expect_line "Free space not wiped : $letter: : no folder on the drive can be written"
mount -o remount,rw "$mnt"
files_intact "refusals"
exit $status
