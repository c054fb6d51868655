#!/bin/bash
# What an erase leaves on the device. An NTFS image holds small files (whose
# data lives inside the file table's records), a larger file, and one file
# that is kept as a control; the wipe engine erases all but the control under
# Wine; then the raw image is searched for the files' contents. The control's
# marker must be found (the search works), no erased file's marker may be.
#   raw_witness.sh ERASE_BENCH_EXE WINE_EXEC
# Exits 77 (skipped) where this user may not mount an image.
set -u
export PATH="$PATH:/usr/sbin:/sbin"
bench=$1
wine_exec=$2
work=$(mktemp -d /tmp/vanix-witness-XXXXXX)
image="$work/ntfs.img"
image_bytes=$((32 << 20))
mnt="$work/mnt"
# shellcheck source=tests/erase/image_search.sh
. "$(dirname "$0")/image_search.sh"
mkdir -p "$mnt"
cleanup() {
  mountpoint -q "$mnt" 2>/dev/null && umount "$mnt"
  rm -rf "$work"
}
trap cleanup EXIT

truncate -s "$image_bytes" "$image"
mkntfs -q -F -f "$image" >/dev/null 2>&1 || { echo "SKIPPED: smallfs: mkntfs cannot make an NTFS image here"; exit 77; }
ntfs-3g "$image" "$mnt" 2>/dev/null || { echo "SKIPPED: smallfs: cannot mount an NTFS image here (no mount rights)"; exit 77; }
[ "$(findmnt -n -o SOURCE --mountpoint "$mnt" 2>/dev/null)" = "$image" ] ||
  { echo "refused: $mnt is not the mounted image $image"; exit 1; }

marker() { # name, bytes
  local text=""
  while [ ${#text} -lt "$2" ]; do text="$text$1-"; done
  printf '%s' "${text:0:$2}"
}
list=""
for n in 1 2 3 4 5; do
  marker "VANIXWITNESSSMALL$n" 300 >"$mnt/small-$n.txt"
  list="$list"'Z:'"${mnt//\//\\}"'\small-'"$n.txt"$'\n'
done
marker VANIXWITNESSLARGE 200000 >"$mnt/large.bin"
list="$list"'Z:'"${mnt//\//\\}"'\large.bin'$'\n'
marker VANIXCONTROLKEPT 300 >"$mnt/control.txt"
sync

printf '%s' "$list" | "$wine_exec" "$bench" || { echo "the engine failed to erase a file"; exit 1; }
left=$(ls "$mnt")
umount "$mnt"
if [ "$left" != "control.txt" ]; then
  echo "files left on the image: $left"
  exit 1
fi

status=0
# The same search that counts the erased files finds the kept one; an image
# that cannot be read counts -1, never 0.
[ "$(count_on_image VANIXCONTROLKEPT)" -gt 0 ] || { echo "the control's contents were not found: the search does not work"; status=1; }
for name in VANIXWITNESSSMALL1 VANIXWITNESSSMALL2 VANIXWITNESSSMALL3 VANIXWITNESSSMALL4 VANIXWITNESSSMALL5 \
  VANIXWITNESSLARGE; do
  hits=$(count_on_image "$name")
  echo "$name: $hits on the raw image"
  [ "$hits" -eq 0 ] || status=1
done
exit $status
