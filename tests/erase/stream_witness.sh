#!/bin/bash
# What an erase leaves of a file's named data streams on the device. On a raw
# NTFS image (ntfs-3g with Windows stream names, given to Wine as a drive) a
# file has a small stream that lives inside its file record and a 200 KB one,
# a folder has a stream of its own, a control file has a stream, and a fourth
# file's stream is held open by another Win32 process. vanixc erases the file
# and the folder (-r): their markers must be gone from the raw image, the
# control's and the held file's must all stay, and the held file's row must
# fail with the stream's name.
#   stream_witness.sh VANIXC_GIVEN_STREAMS FILE_HOLDER WINE_EXEC LETTER
set -u
tool=$1
holder=$2
wine_exec=$3
letter=$4
ntfs_options=streams_interface=windows
# shellcheck source=tests/erase/free_space_image.sh
. "$(dirname "$0")/free_space_image.sh"
image_mount ntfs "$letter"

win() { printf '%s' "$1" | sed 's|/|\\|g'; } # a path of this machine as Wine's Z: names it
drive="$letter:"
zone_text() { # a downloaded file's zone record, under 700 bytes with its marker
  printf '[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=https://VANIXZONEMARKER.example/\r\nHostUrl=https://VANIXZONEMARKER.example/report.docx\r\n'
}
marker VANIXMAINDATA 8192 >"$mnt/report.docx"
zone_text >"$mnt/report.docx:Zone.Identifier"
marker VANIXBIGSTREAM 200000 >"$mnt/report.docx:big"
mkdir "$mnt/docs"
marker VANIXINNERFILE 3000 >"$mnt/docs/inner.txt"
marker VANIXFOLDERSTREAM 400 >"$mnt/docs:tag"
marker VANIXCONTROLMAIN 3000 >"$mnt/control.txt"
marker VANIXCONTROLSTREAM 400 >"$mnt/control.txt:keep"
marker VANIXHELDMAIN 3000 >"$mnt/held.txt"
marker VANIXHELDSTREAM 400 >"$mnt/held.txt:zone"
[ "$(wc -c <"$mnt/report.docx:Zone.Identifier")" -lt 700 ] || { echo "the zone record is not small"; exit 1; }
sums() { (cd "$mnt" && md5sum control.txt control.txt:keep held.txt held.txt:zone); }
kept_sums=$(sums)
# Every stream the test made, for the listing Wine does not give.
given="$work/streams.txt"
printf '%s\r\n' "$drive\\report.docx:Zone.Identifier" "$drive\\report.docx:big" "$drive\\docs:tag" \
  "$drive\\held.txt:zone" "$drive\\control.txt:keep" >"$given"

erased="VANIXZONEMARKER VANIXBIGSTREAM VANIXFOLDERSTREAM VANIXMAINDATA VANIXINNERFILE"
kept="VANIXCONTROLMAIN VANIXCONTROLSTREAM VANIXHELDMAIN VANIXHELDSTREAM"
image_unmount
declare -A before
status=0
for name in $erased $kept; do
  before[$name]=$(count_on_image "$name")
  if [ "${before[$name]}" -le 0 ]; then
    echo "before the erase $name is not on the raw image: the test cannot show anything"
    status=1
  fi
done
[ $status -eq 0 ] || exit 1
image_attach "$letter"

# The held stream: another Win32 process keeps it open, with no sharing.
release="$work/release"
start_holder "$wine_exec" "$holder" "$drive\\held.txt:zone" $((0x80000000 | 0x40000000)) 0 "Z:$(win "$release")" || { echo "the holder did not take the stream: $(cat "$work/holder.out")"; exit 1; }
held_out=$("$wine_exec" "$tool" "Z:$(win "$given")" -v "$drive\\held.txt" 2>&1)
held_rc=$?
touch "$release"
wait "$holder_pid"
held_out=${held_out//$'\r'/}
printf '%s\n' "$held_out"
[ "$held_rc" -ne 0 ] || { echo "a file with a held stream was reported erased"; status=1; }
grep -q 'held.txt: .*stream "zone"' <<<"$held_out" || { echo "the failure does not name the held stream"; status=1; }

jsonl="$work/run.jsonl"
out=$("$wine_exec" "$tool" "Z:$(win "$given")" -v -r --log "Z:$(win "$jsonl")" "$drive\\report.docx" "$drive\\docs" 2>&1)
rc=$?
out=${out//$'\r'/}
printf '%s\n' "$out"
cat "$jsonl"
[ "$rc" -eq 0 ] || { echo "the erase did not succeed (exit $rc)"; status=1; }
grep -q '"path":"'"$letter"':\\\\report.docx".*"result":"erased".*"streams":2,"stream_bytes":20' "$jsonl" ||
  { echo "the log does not record the file's two streams"; status=1; }
grep -q '"path":"'"$letter"':\\\\docs","kind":"folder","result":"removed".*"streams":1' "$jsonl" ||
  { echo "the log does not record the folder's stream"; status=1; }
left=$(cd "$mnt" && ls)
[ "$left" = "$(printf 'control.txt\nheld.txt')" ] || { echo "left on the image: $left"; status=1; }
[ "$(sums)" = "$kept_sums" ] || { echo "the control or the held file changed"; status=1; }
image_unmount

for name in $erased; do
  after=$(count_on_image "$name")
  echo "$name (erased): ${before[$name]} before, $after after"
  [ "$after" -eq 0 ] || status=1
done
for name in $kept; do
  after=$(count_on_image "$name")
  echo "$name (kept): ${before[$name]} before, $after after"
  [ "$after" -eq "${before[$name]}" ] || status=1
done
exit $status
