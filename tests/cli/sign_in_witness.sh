#!/bin/bash
# What an erase at the next sign-in leaves on the device. On an NTFS image,
# vanixc lists a file for the next sign-in, then the registered run is read
# back from the user's RunOnce key and started as the sign-in would start it
# (Wine starts no RunOnce command of the user's); the raw image is searched
# for the file's contents. A control file's marker must be found (the search
# works), the erased file's must not.
#   sign_in_witness.sh VANIXC_EXE WINE_EXEC
# Exits 77 (skipped) where this user may not mount an image.
set -u
export PATH="$PATH:/usr/sbin:/sbin" LC_ALL=C
vanixc=$1
wine_exec=$2
work=$(mktemp -d /tmp/vanix-sign-in-XXXXXX)
image="$work/ntfs.img"
mnt="$work/mnt"
mkdir -p "$mnt"
uninstall='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TrelvikVanixSignInWitness'
cleanup() {
  "$wine_exec" reg delete "$uninstall" /f >/dev/null 2>&1
  mountpoint -q "$mnt" 2>/dev/null && umount "$mnt"
  rm -rf "$work"
}
trap cleanup EXIT

truncate -s 32M "$image"
mkntfs -q -F -f "$image" >/dev/null 2>&1 || { echo "SKIPPED: smallfs: mkntfs cannot make an NTFS image here"; exit 77; }
ntfs-3g "$image" "$mnt" 2>/dev/null || { echo "SKIPPED: smallfs: cannot mount an NTFS image here (no mount rights)"; exit 77; }
mountpoint -q "$mnt" || { echo "the image is not mounted at $mnt"; exit 1; }

marker() { # name, bytes
  local text=""
  while [ ${#text} -lt "$2" ]; do text="$text$1-"; done
  printf '%s' "${text:0:$2}"
}
marker VANIXSIGNINSMALL 400 >"$mnt/held-small.txt"
marker VANIXSIGNINLARGE 100000 >"$mnt/held-large.bin"
marker VANIXSIGNINCONTROL 400 >"$mnt/control.txt"
sync
windows() { echo "Z:${1//\//\\}"; }

# An installed Vanix: a portable copy lists nothing for the sign-in.
"$wine_exec" reg add "$uninstall" /v DisplayName /d "Trelvik Vanix 0.9" /f >/dev/null 2>&1
"$wine_exec" "$vanixc" --at-next-sign-in "$(windows "$mnt/held-small.txt")" "$(windows "$mnt/held-large.bin")" ||
  { echo "vanixc did not list the files for the next sign-in"; exit 1; }
command=$("$wine_exec" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\RunOnce' /v "Vanix erase at sign-in" 2>/dev/null | tr -d '\r' |
  sed -n 's/.*REG_SZ[[:space:]]*//p')
hash=$(sed -nE 's/.* --sign-in-run ([0-9a-f]{64})$/\1/p' <<<"$command")
[ -n "$hash" ] || { echo "no run registered for the next sign-in: '$command'"; exit 1; }
[ -f "$mnt/held-small.txt" ] || { echo "a file was touched before the sign-in"; exit 1; }

"$wine_exec" "$vanixc" --sign-in-run "$hash" || { echo "the run at sign-in failed"; exit 1; }
left=$(ls "$mnt")
umount "$mnt"
[ "$left" = control.txt ] || { echo "files left on the image: $left"; exit 1; }

# The search is proven on the control's marker with the same count.
count() { grep -a -o "$1" "$image" | wc -l; }
status=0
controls=$(count VANIXSIGNINCONTROL)
echo "VANIXSIGNINCONTROL: $controls on the raw image (kept)"
[ "$controls" -gt 0 ] || { echo "the control's contents were not found: the search does not work"; status=1; }
for name in VANIXSIGNINSMALL VANIXSIGNINLARGE; do
  hits=$(count "$name")
  echo "$name: $hits on the raw image"
  [ "$hits" -eq 0 ] || status=1
done
exit $status
