#!/bin/bash
# The real vanixc.exe on a small ext4 image under its own drive letter:
#  - a table of paths that name the drive's root in some spelling (with a
#    wildcard, relative, drive-relative, long-path form, device forms): each
#    is refused with exit 2 and the image is left exactly as it was, a canary
#    in its root included; a few paths that name files below the root are
#    taken and really erase them, so the table can fail;
#  - --log: never one of the items (by name, case, wildcard or folder), and
#    appended to with the run's id in every line;
#  - the start-time clean-up: a marked fill left by a killed wipe is removed
#    at a plain start, with a line on stderr; a folder of the fill's name
#    without the marker is kept and named when a wipe cannot start there.
#   vanixc_on_image.sh VANIXC_EXE FREE_SPACE_TOOL WINE_EXEC LETTER
set -u
vanixc=$1
tool=$2
wine_exec=$3
letter=$4
# shellcheck source=tests/erase/free_space_image.sh
. "$(dirname "$0")/../erase/free_space_image.sh"
image_mount ext4 "$letter"
status=0
fail() {
  echo "FAILED: $1"
  status=1
}

# vanixc with its arguments; in DOS folder $1 when not empty (through cmd, for
# relative paths). Sets $rc, $out, $err.
dos_vanixc="Z:${vanixc//\//\\}"
run_vanixc() {
  local folder=$1
  shift
  if [ -n "$folder" ]; then
    # (Wine's cmd takes no quoted program name; the build's path has no space.)
    "$wine_exec" cmd /c "cd /d $folder && $dos_vanixc $*" >"$work/out" 2>"$work/err"
  else
    "$wine_exec" "$vanixc" "$@" >"$work/out" 2>"$work/err"
  fi
  rc=$?
  out=$(tr -d '\r' <"$work/out")
  err=$(tr -d '\r' <"$work/err")
}

# Everything on the image: every name, its size and content.
image_state() {
  (cd "$mnt" && find . -printf '%y %p %s\n' | sort && find . -type f -exec md5sum {} + | sort)
}

echo "canary in the root of $letter:" >"$mnt/canary.txt"
echo "a second file in the root" >"$mnt/root-file.txt"
mkdir -p "$mnt/sub/dir/deeper"
echo "kept below the root" >"$mnt/sub/keep.txt"
echo "in a folder" >"$mnt/sub/dir/x.txt"
echo "deeper" >"$mnt/sub/dir/deeper/y.txt"
sync
before=$(image_state)

L=$letter
# folder | arguments | reason on stderr. Every row: exit 2, nothing touched.
refused_rows=(
  "|$L:\\*|through a wildcard"
  "|-r $L:\\*|through a wildcard"
  "|-r $L:\\*.*|through a wildcard"
  "|${L,,}:\\*|through a wildcard"
  "|-r $L:/*|through a wildcard"
  "|-r $L:*|through a wildcard"
  "|-r $L:\\.\\*|through a wildcard"
  "|-r $L:\\sub\\..\\*|through a wildcard"
  "|-r $L:\\sub\\dir\\..\\..\\*|through a wildcard"
  "|-r $L:\\*.|through a wildcard"
  "|-r \\\\?\\$L:\\*|through a wildcard"
  "|-r \\\\?\\${L,,}:\\sub\\..\\*|through a wildcard"
  "|-r //?/$L:/*|through a wildcard"
  "$L:\\sub|-r \\*|through a wildcard"
  "$L:\\|-r *|through a wildcard"
  "$L:\\|*.*|through a wildcard"
  "$L:\\sub\\dir|-r ..\\..\\*|through a wildcard"
  "|-r \\\\nohost.invalid\\share\\*|root folder of a share"
  "|-r \\\\?\\UNC\\nohost.invalid\\share\\*|root folder of a share"
  "|-r $L:\\|root folder of a drive"
  "|$L:\\|root folder of a drive"
  "|-r $L:.|root folder of a drive"
  "|-r $L:..\\*|through a wildcard"
  "|-r $L:\\sub\\..|root folder of a drive"
  "|-r \\\\?\\$L:\\|root folder of a drive"
  "$L:\\|-r .|root folder of a drive"
  "$L:\\sub|-r ..|root folder of a drive"
  "|$L:|a bare drive letter"
  "|-r $L:\\. |names no file or folder"
  "|-r $L:\\...|names no file or folder"
  "|$L:\\:x|names no file or folder"
  "|\\\\?\\PhysicalDrive0|device or volume path"
  "|\\\\?\\HarddiskVolume1|device or volume path"
  "|\\\\?\\CdRom0|device or volume path"
  "|\\\\?\\GLOBALROOT\\Device\\Harddisk0\\Partition1|device or volume path"
  "|\\\\?\\Volume{12345678-1234-1234-1234-123456789abc}\\|device or volume path"
  "|\\\\?\\pipe\\vanix|device or volume path"
  "|\\\\.\\pipe\\vanix|device or volume path"
  "|\\\\.\\$L:|device or volume path"
  "|\\??\\$L:\\canary.txt|device or volume path"
)
echo "-- refused: exit 2, the image as it was"
for row in "${refused_rows[@]}"; do
  IFS='|' read -r folder arguments reason <<<"$row"
  # shellcheck disable=SC2086 # the arguments are words of the row
  if [ -n "$folder" ]; then
    run_vanixc "$folder" "$arguments"
  else
    read -r -a words <<<"$arguments"
    # A trailing space is part of the last path ("X:\. ").
    [ "${arguments: -1}" = " " ] && words[-1]="${words[-1]} "
    run_vanixc "" "${words[@]}"
  fi
  shown="${folder:+in $folder: }vanixc $arguments"
  if [ "$rc" -ne 2 ]; then
    fail "$shown: exit $rc, not 2 ($err)"
  elif ! grep -qF "$reason" <<<"$err"; then
    fail "$shown: reason \"$err\", not \"$reason\""
  else
    echo "refused: $shown: $err"
  fi
  [ "$(image_state)" = "$before" ] || {
    fail "$shown: the image changed"
    break
  }
done

echo "-- taken: paths below the root really erase (the table can fail)"
taken_file() { # folder, arguments, file that must go (below $mnt)
  echo "to be erased" >"$mnt/$3"
  sync
  read -r -a words <<<"$2"
  run_vanixc "$1" "${words[@]}"
  if [ "$rc" -ne 0 ] || [ -e "$mnt/$3" ]; then
    fail "${1:+in $1: }vanixc $2: exit $rc, $3 $( [ -e "$mnt/$3" ] && echo kept || echo gone) ($err)"
  else
    echo "taken: ${1:+in $1: }vanixc $2: $(tail -n 1 <<<"$out")"
  fi
}
taken_file "" "$L:\\sub\\a.txt" sub/a.txt
taken_file "" "\\\\?\\$L:\\sub\\b.txt" sub/b.txt
taken_file "" "\\\\?\\$L:\\sub\\dir\\..\\c.txt" sub/c.txt
taken_file "$L:\\sub" "d.txt" sub/d.txt
taken_file "$L:\\sub" "*.tmp" sub/e.tmp
run_vanixc "" -r "$L:\\sub\\dir\\*"
if [ "$rc" -ne 0 ] || [ -e "$mnt/sub/dir/x.txt" ] || [ -e "$mnt/sub/dir/deeper" ] || [ ! -d "$mnt/sub/dir" ]; then
  fail "vanixc -r $L:\\sub\\dir\\*: exit $rc ($err)"
else
  echo "taken: vanixc -r $L:\\sub\\dir\\*: $(tail -n 1 <<<"$out")"
fi
[ "$(cat "$mnt/canary.txt")" = "canary in the root of $letter:" ] || fail "the canary changed"
[ -f "$mnt/sub/keep.txt" ] || fail "sub\\keep.txt went"

echo "-- --log is never one of the items"
echo '{"path":"old line","kind":"file","result":"erased"}' >"$mnt/sub/lg.jsonl"
printf '{"path":"cut short' >>"$mnt/sub/lg.jsonl" # a line a killed run left unended
ln "$mnt/sub/lg.jsonl" "$mnt/sub/hard-link.jsonl" # the same file by another name
sync
log_sum=$(md5sum <"$mnt/sub/lg.jsonl")
for arguments in "--log $L:\\sub\\lg.jsonl $L:\\sub\\lg.jsonl" \
  "--log ${L,,}:\\SUB\\LG.JSONL $L:\\sub\\lg.jsonl" \
  "--log $L:\\sub\\lg.jsonl $L:\\sub\\*.jsonl" \
  "--log \\\\?\\$L:\\sub\\lg.jsonl -r $L:\\sub" \
  "--log $L:\\sub\\new.jsonl -r $L:\\sub" \
  "--log $L:\\sub\\hard-link.jsonl $L:\\sub\\lg.jsonl" \
  "--log $L:\\sub\\lg.jsonl -n $L:\\sub\\lg.jsonl"; do
  read -r -a words <<<"$arguments"
  run_vanixc "" "${words[@]}"
  if [ "$rc" -ne 2 ]; then
    fail "vanixc $arguments: exit $rc, not 2"
  else
    echo "refused: vanixc $arguments: $err"
  fi
  [ "$(md5sum <"$mnt/sub/lg.jsonl")" = "$log_sum" ] || fail "vanixc $arguments: the log file changed"
  [ -f "$mnt/sub/keep.txt" ] || fail "vanixc $arguments: sub\\keep.txt went"
  [ -e "$mnt/sub/new.jsonl" ] && fail "vanixc $arguments: a log file was made"
done
rm -f "$mnt/sub/hard-link.jsonl"
echo "-- --log appends; each run's lines carry its id"
for name in f1 f2; do
  echo "to be erased" >"$mnt/$name.txt"
  echo "to be erased" >"$mnt/sub/$name.txt"
done
run_vanixc "" --log "$L:\\sub\\lg.jsonl" "$L:\\sub\\f1.txt" "$L:\\f1.txt"
first_rc=$rc
run_vanixc "" -q --log "$L:\\sub\\lg.jsonl" "$L:\\sub\\f2.txt"
[ "$first_rc" -eq 0 ] && [ "$rc" -eq 0 ] || fail "the logged runs: exit $first_rc and $rc"
[ -e "$mnt/sub/f1.txt" ] || [ -e "$mnt/sub/f2.txt" ] || [ -e "$mnt/f1.txt" ] && fail "a logged file was not erased"
rm -f "$mnt/f2.txt"
python3 - "$mnt/sub/lg.jsonl" <<'PY' || fail "the appended log is not as it should be"
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
assert lines[-1] == "", "the last line is not ended"
records = [json.loads(line) for line in lines[2:-1]]
assert lines[0].startswith('{"path":"old line"'), "the old first line went"
assert lines[1] == '{"path":"cut short', "the cut line was not ended before the new ones"
runs = [r["run"] for r in records]
assert len(records) == 3 and len(set(runs)) == 2 and runs[0] == runs[1] != runs[2], runs
assert [r["result"] for r in records] == ["erased"] * 3, records
print("log:", *lines[2:-1], sep="\n  ")
PY

echo "-- a marked fill left by a killed wipe goes at the next plain start"
image_state_before_fill=$(image_state)
free_before=$(free_bytes)
start_until_holding "$work/held.txt" "$wine_exec" "$tool" "$letter:" --max-free-mib 1024 --passes 1 --hold-after-mib 8 ||
  fail "the wipe never reached 8 MiB"
held=$held_pid
# While it runs its fill is not a leftover: a start leaves it, a second wipe
# of the drive says why it cannot start.
run_vanixc "" --version
grep -qF "fill" <<<"$err" && fail "a start during a wipe spoke of its fill: $err"
[ -f "$mnt/$fill_folder/fill-00001" ] || fail "a start during a wipe removed its fill"
run_vanixc "" --free-space "$letter:"
expected="vanixc: $letter:: another free-space wipe of the drive is running: $letter:\\$fill_folder"
[ "$rc" -eq 1 ] || fail "a second wipe of a drive being wiped: exit $rc"
grep -qxF "$expected" <<<"$err" || fail "stderr \"$err\", not \"$expected\""
echo "during a wipe: $err"
kill -9 "$held"
wait "$held" 2>/dev/null
if [ -f "$mnt/$fill_folder/fill-00001" ]; then
  run_vanixc "" --version
  [ "$rc" -eq 0 ] || fail "vanixc --version after a killed wipe: exit $rc"
  expected="vanixc: Removed the fill of a free-space wipe that did not end: $letter:\\$fill_folder (2 files)"
  grep -qxF "$expected" <<<"$err" || fail "stderr \"$err\", not \"$expected\""
  [ -e "$mnt/$fill_folder" ] && fail "the fill is still there after a plain start"
  [ "$(free_bytes)" = "$free_before" ] || fail "free space $(free_bytes), was $free_before"
  [ "$(image_state)" = "$image_state_before_fill" ] || fail "the image is not as before the wipe"
  echo "removed at start: $err"
  run_vanixc "" -q "$L:\\sub\\missing.txt"
  [ -z "$(grep -F 'fill' <<<"$err")" ] || fail "a second start found a fill again: $err"
else
  fail "no fill left by the killed wipe: the clean-up is not tested"
fi

echo "-- a folder of the fill's name without the marker is kept and named"
mkdir "$mnt/$fill_folder"
echo "the user's own notes" >"$mnt/$fill_folder/fill-00001"
sync
run_vanixc "" --version
[ -f "$mnt/$fill_folder/fill-00001" ] || fail "a plain start removed a folder that is not ours"
grep -qF "fill" <<<"$err" && fail "a plain start spoke of a folder that is not ours: $err"
run_vanixc "" --free-space "$letter:"
expected="vanixc: $letter:: a folder of the fill's name without Vanix's marker is in the way: $letter:\\$fill_folder"
[ "$rc" -eq 1 ] || fail "--free-space with the user's folder in the way: exit $rc"
grep -qxF "$expected" <<<"$err" || fail "stderr \"$err\", not \"$expected\""
# Only the drive was asked for: the summary counts no files.
grep -qE "^Free space of $letter: not wiped in [0-9]+ s$" <<<"$(tail -n 1 <<<"$out")" ||
  fail "summary \"$(tail -n 1 <<<"$out")\" of a wipe that could not start"
[ "$(cat "$mnt/$fill_folder/fill-00001")" = "the user's own notes" ] || fail "the user's folder changed"
[ "$(ls -A "$mnt/$fill_folder")" = "fill-00001" ] || fail "something was added to the user's folder"
echo "not started: $err"
rm -rf "${mnt:?}/$fill_folder"
exit $status
