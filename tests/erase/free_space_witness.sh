#!/bin/bash
# What a free-space wipe leaves on the device. On a small image, files are
# written and deleted normally (by this script, not by Vanix): their contents
# are on the raw image before the wipe. After it, none of them may be, every
# kept file must be there unchanged, the fill folder gone and the free space
# as before.
#   free_space_witness.sh TOOL WINE_EXEC FSTYPE LETTER PASSES
set -u
tool=$1
wine_exec=$2
fs=$3
letter=$4
passes=$5
# shellcheck source=tests/erase/free_space_image.sh
. "$(dirname "$0")/free_space_image.sh"
image_mount "$fs" "$letter"

deleted="VANIXDELETEDLARGE VANIXDELETEDMIDDLE"
kept="VANIXKEPTLARGE VANIXKEPTSMALL"
marker VANIXKEPTLARGE 300000 >"$mnt/kept-large.bin"
marker VANIXKEPTSMALL 300 >"$mnt/kept-small.txt"
marker VANIXDELETEDLARGE 2000000 >"$mnt/deleted-large.bin"
mkdir "$mnt/folder"
marker VANIXDELETEDMIDDLE 40000 >"$mnt/folder/deleted-middle.txt"
# An editor's save: the new version is written beside the old, which is deleted.
marker VANIXDELETEDOLDVERSION 9000 >"$mnt/document.txt"
sync # the old version reaches the device before it is replaced
marker VANIXKEPTNEWVERSION 9000 >"$mnt/document.txt.new"
mv -f "$mnt/document.txt.new" "$mnt/document.txt"
deleted="$deleted VANIXDELETEDOLDVERSION"
kept="$kept VANIXKEPTNEWVERSION"
if [ "$fs" = ntfs ]; then
  # Small files live inside their file records: a normal delete frees the
  # record as it is.
  for n in 1 2 3 4 5 6; do
    marker "VANIXDELETEDRESIDENT$n" 300 >"$mnt/resident-$n.txt"
    deleted="$deleted VANIXDELETEDRESIDENT$n"
  done
fi
sync
sums=$(cd "$mnt" && md5sum kept-large.bin kept-small.txt document.txt)
rm -f "$mnt/deleted-large.bin" "$mnt/folder/deleted-middle.txt" "$mnt"/resident-*.txt
sync
image_unmount
status=0
# The search that counts the deleted files afterwards is shown here to find
# every one of them, and later to find each kept file.
for name in $deleted; do
  if [ "$(count_on_image "$name")" -le 0 ]; then
    echo "before the wipe $name is not on the raw image (or the image cannot be read): the test cannot show anything"
    status=1
  fi
done
[ $status -eq 0 ] || exit 1
image_attach "$letter"
before=$(free_bytes)

run_tool "$letter:" --max-free-mib 1024 --passes "$passes"
[ "$rc" -eq 0 ] || { echo "the wipe did not end as wiped (exit $rc)"; status=1; }
grep -q "^Free space wiped : $letter: : .* in $passes pass" <<<"$out" || { echo "no result line"; status=1; }
[ -e "$mnt/$fill_folder" ] && { echo "the fill folder is left: $(ls "$mnt/$fill_folder" | head)"; status=1; }
after=$(free_bytes)
echo "free space: $before bytes before, $after after"
# The file table may have grown by a step for the record files.
if [ "$fs" = fat32 ] && [ "$before" -eq 0 ]; then
  echo "free space not compared: the FAT driver reports 0 bytes free"
else
  [ $((before - after)) -le $((256 * 1024)) ] && [ $((after - before)) -le 65536 ] || { echo "free space changed"; status=1; }
fi
now=$(cd "$mnt" && md5sum kept-large.bin kept-small.txt document.txt)
[ "$now" = "$sums" ] || { echo "a kept file changed"; status=1; }
image_unmount

for name in $kept; do
  [ "$(count_on_image "$name")" -gt 0 ] || { echo "$name (kept) not found on the raw image: the search does not work"; status=1; }
done
for name in $deleted; do
  hits=$(count_on_image "$name")
  echo "$name (deleted): $hits on the raw image"
  [ "$hits" -eq 0 ] || status=1
done
exit $status
