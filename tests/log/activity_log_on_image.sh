#!/bin/bash
# The activity log's erase on a raw ext4 image: a portable vanixc copy on the
# image logs every step (settings.ini beside it), and the profile's AppData,
# where its data folder is, points to the image for the test's length. After
# the run the log's lines, which name the erased file, are nowhere on the
# device. Where another program holds the log, so that the erase cannot take
# it, they are still there: the search can fail.
#   activity_log_on_image.sh VANIXC_EXE FILE_HOLDER WINE_EXEC LETTER
set -u
vanixc=$1
holder=$2
wine_exec=$3
letter=$4
# shellcheck source=tests/erase/free_space_image.sh
. "$(dirname "$0")/../erase/free_space_image.sh"
status=0
fail() {
  echo "FAILED: $1"
  status=1
}

shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
saved_appdata=$("$wine_exec" reg query "$shell_folders" /v AppData 2>/dev/null | tr -d '\r' |
  sed -n 's/^ *AppData *REG_[A-Z_]* *//p')
[ -n "$saved_appdata" ] || { echo "the prefix names no AppData folder"; exit 1; }
restore() {
  "$wine_exec" reg add "$shell_folders" /v AppData /t REG_EXPAND_SZ /d "$saved_appdata" /f >/dev/null 2>&1
  image_cleanup
}
trap restore EXIT

# Every write straight to the device: the log's lines are there while it is
# written, as after any flush by the system, and not only in the page cache,
# where a cut to length 0 would discard them unwritten and no erase would be
# needed for the search to pass.
mount_synchronous() { mount -o remount,sync "$mnt" || { echo "the image cannot be mounted with sync"; exit 1; }; }
image_mount ext4 "$letter"
mount_synchronous
L=$letter
mkdir -p "$mnt/prog" "$mnt/appdata" "$mnt/witness"
cp "$vanixc" "$mnt/prog/vanixc.exe"
printf '[Settings]\r\nLogMode=1\r\n' >"$mnt/prog/settings.ini"
"$wine_exec" reg add "$shell_folders" /v AppData /t REG_EXPAND_SZ /d "$L:\\appdata" /f >/dev/null 2>&1 ||
  { echo "AppData could not be pointed to $L:"; exit 1; }
data="$mnt/appdata/Trelvik/Vanix"

# vanixc from the image on one file of it; $1 names the file. The log names
# it with its folder ("$L:\witness\..."), which no directory entry holds.
run_on() {
  echo "secret plans" >"$mnt/witness/$1"
  sync
  out=$("$wine_exec" "$mnt/prog/vanixc.exe" -v "$L:\\witness\\$1" 2>&1)
  rc=$?
  printf '%s\n' "${out//$'\r'/}"
}
# How often a text is on the raw image, read with the file system unmounted.
count_unmounted() {
  image_unmount
  count_on_image "$1"
  image_attach "$letter" >/dev/null
  mount_synchronous
}

echo "-- the log erased at the end: none of its lines is left"
run_on "erased-with-its-log.txt"
[ "$rc" -eq 0 ] || fail "vanixc: exit $rc"
[ -e "$mnt/witness/erased-with-its-log.txt" ] && fail "the file was not erased"
[ -e "$data" ] && fail "the portable copy left its data folder: $(ls -A "$data")"
for text in "$L:\\witness\\erased-with-its-log.txt" "Portable : Yes"; do
  found=$(count_unmounted "$text")
  [ "$found" = 0 ] || fail "\"$text\" is on the image $found times after the log's erase"
done

echo "-- the log held by another program: its lines stay, and are found"
mkdir -p "$data"
: >"$data/Vanix.log"
release="$work/release"
# Reading, with reading and writing shared: vanixc still writes its lines,
# but the engine's exclusive open is refused.
if start_holder "$wine_exec" "$holder" "$L:\\appdata\\Trelvik\\Vanix\\Vanix.log" $((0x80000000)) 3 "$L:\\release"; then
  run_on "erased-but-its-log-held.txt"
  touch "$mnt/release"
  wait "$holder_pid"
  [ "$rc" -eq 0 ] || fail "vanixc with its log held: exit $rc"
  found=$(count_unmounted "$L:\\witness\\erased-but-its-log-held.txt")
  [ "$found" -gt 0 ] || fail "the held log's line is not on the image ($found): the search shows nothing"
else
  fail "the holder did not take the log: $(cat "$work/holder.out")"
fi
exit $status
