#!/bin/bash
# The free-space wipe through the window, and what it leaves on the device.
# On a small ext4 image, a file is written and deleted normally; the window
# program (window_wipe_test) wipes the drive from its menu, stops a wipe,
# and is closed during one. Afterwards the deleted file's contents are not on
# the raw image, the kept file is unchanged, the fill folder is gone and the
# free space is as before.
#   window_wipe.sh TEST_PROGRAM WINE_EXEC LETTER
set -u
program=$1
wine_exec=$2
letter=$3
# shellcheck source=tests/erase/free_space_image.sh
. "$(dirname "$0")/../erase/free_space_image.sh"
image_mount ext4 "$letter"

marker VANIXWINDOWKEPT 300000 >"$mnt/kept.bin"
marker VANIXWINDOWDELETED 2000000 >"$mnt/deleted.bin"
sync
sums=$(cd "$mnt" && md5sum kept.bin)
rm -f "$mnt/deleted.bin"
sync
image_unmount
status=0
[ "$(count_on_image VANIXWINDOWDELETED)" -gt 0 ] || {
  echo "before the wipe the deleted file is not on the raw image: the test cannot show anything"
  exit 1
}
image_attach "$letter"
before=$(free_bytes)

# Through the runner of every test program: one that ends in the middle of
# its tests fails.
VANIX_WIPE_DRIVE="$letter:" "$(dirname "$0")/../../scripts/run-test-program" --wine "$wine_exec" "$program" 2>&1 |
  tr -d '\r' | grep -v '^[0-9a-f]*:\(fixme\|err\|warn\):'
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
[ -e "$mnt/$fill_folder" ] && { echo "the fill folder is left"; status=1; }
after=$(free_bytes)
echo "free space: $before bytes before, $after after"
[ "$before" = "$after" ] || { echo "free space changed"; status=1; }
[ "$(cd "$mnt" && md5sum kept.bin)" = "$sums" ] || { echo "the kept file changed"; status=1; }
image_unmount

[ "$(count_on_image VANIXWINDOWKEPT)" -gt 0 ] || { echo "the kept file is not on the raw image: the search does not work"; status=1; }
hits=$(count_on_image VANIXWINDOWDELETED)
echo "VANIXWINDOWDELETED (deleted): $hits on the raw image"
[ "$hits" -eq 0 ] || status=1
exit $status
