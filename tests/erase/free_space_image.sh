#!/bin/bash
# A small file-system image, mounted and given a Wine drive letter, for the
# free-space wipe's tests. Sourced by them:
#   image_mount FSTYPE LETTER   (ext4, ntfs or fat32; sets $mnt and $image)
# $ntfs_options, when set, goes to ntfs-3g's -o (streams_interface=windows
# shows named streams as "file:name", which Wine then opens).
# Exits 77 (skipped, reason "smallfs") where this user may not mount, and
# refuses any drive with more than 1 GiB free: the tests never wipe the
# machine's own disk.
export PATH="$PATH:/usr/sbin:/sbin"
# Byte searches over a whole image: in a UTF-8 locale grep crawls.
export LC_ALL=C
work=$(mktemp -d /tmp/vanix-freespace-XXXXXX)
image="$work/fs.img"
mnt="$work/mnt"
drive_link=""
image_bytes=$((40 << 20))
mkdir -p "$mnt"

image_cleanup() {
  [ -n "$drive_link" ] && rm -f "$drive_link"
  image_unmount
  rm -rf "$work"
}
trap image_cleanup EXIT

image_unmount() {
  mountpoint -q "$mnt" 2>/dev/null || return 0
  umount "$mnt" 2>/dev/null || fusermount -u "$mnt" 2>/dev/null
  # FUSE file systems finish writing the image after the unmount returns.
  for _ in $(seq 1 100); do
    mountpoint -q "$mnt" || break
    sleep 0.1
  done
  sync
}

# True when $mnt itself is a mount point (not a folder on the disk beneath)
# and what is mounted there is $image: the loop device backed by it, the FUSE
# mount made from it.
mounted_from_image() {
  local source fstype process
  source=$(findmnt -n -o SOURCE --mountpoint "$mnt" 2>/dev/null) || return 1
  fstype=$(findmnt -n -o FSTYPE --mountpoint "$mnt" 2>/dev/null)
  case "$image_fs:$fstype" in
  ext4:ext4) losetup -j "$image" | grep -q "^$source: " ;;
  ntfs:fuseblk | ntfs:fuse) [ "$source" = "$image" ] ;;
  fat32:fuse.fusefat)
    # fusefat names no source: the process that serves the mount names both.
    for process in $(pgrep -x fusefat); do
      tr '\0' '\n' <"/proc/$process/cmdline" 2>/dev/null | grep -qxF "$image" || continue
      tr '\0' '\n' <"/proc/$process/cmdline" 2>/dev/null | grep -qxF "$mnt" && return 0
    done
    return 1
    ;;
  *) return 1 ;;
  esac
}

skip() {
  echo "SKIPPED: smallfs: $1"
  exit 77
}

image_mount() { # fstype letter: a new image, mounted
  image_fs=$1
  truncate -s "$image_bytes" "$image"
  case "$image_fs" in
  ext4) mkfs.ext4 -q -m 0 -b 4096 -F "$image" >/dev/null 2>&1 || skip "mkfs.ext4 cannot make an image here" ;;
  ntfs) mkntfs -q -F -f "$image" >/dev/null 2>&1 || skip "mkntfs cannot make an NTFS image here" ;;
  fat32) mkfs.vfat -F 32 -s 1 "$image" >/dev/null 2>&1 || skip "mkfs.vfat cannot make a FAT32 image here" ;;
  esac
  image_attach "$2"
}

image_attach() { # letter: the image mounted (again) and given the letter
  case "$image_fs" in
  ext4)
    mount -o loop "$image" "$mnt" 2>/dev/null || skip "cannot mount an ext4 image here (no mount rights)"
    # The kernel holds back clusters that no file write may take (for its own
    # metadata when the disk is full), and Wine reports them to no Windows
    # program. A witness that left them would pass or fail by where the
    # deleted blocks happen to lie: at 0 it sees the fill's own reach.
    local reserved
    reserved="/sys/fs/ext4/$(basename "$(findmnt -n -o SOURCE "$mnt")")/reserved_clusters"
    echo 0 >"$reserved" 2>/dev/null
    if [ "$(cat "$reserved" 2>/dev/null)" != 0 ]; then
      echo "refused: the image's reserved clusters ($reserved) cannot be set to 0: the test would show nothing"
      exit 1
    fi
    ;;
  ntfs) ntfs-3g ${ntfs_options:+-o "$ntfs_options"} "$image" "$mnt" 2>/dev/null ||
    skip "cannot mount an NTFS image here (no mount rights)" ;;
  fat32) fusefat -o rw+ "$image" "$mnt" >/dev/null 2>&1 || skip "cannot mount a FAT32 image here (no FUSE rights)" ;;
  esac
  if ! mounted_from_image; then
    echo "refused: $mnt is not the mounted image $image"
    exit 1
  fi
  local avail
  avail=$(df -B1 --output=avail "$mnt" | tail -n 1)
  if [ "$avail" -gt $((1 << 30)) ]; then
    echo "refused: $mnt has more than 1 GiB free: not a test image"
    exit 1
  fi
  drive_link="$WINEPREFIX/dosdevices/${1,,}:"
  ln -sfn "$mnt" "$drive_link"
}

# shellcheck source=tests/erase/image_search.sh
. "$(dirname "${BASH_SOURCE[0]}")/image_search.sh"

free_bytes() { df -B1 --output=avail "$mnt" | tail -n 1; }

# Starts a command in the background (its pid in held_pid, its output in
# OUT) and waits until it says "holding" (the file holder holds its file, a
# wipe holds its fill), at most 30 s; false when it does not.
#   start_until_holding OUT COMMAND...
start_until_holding() {
  local out=$1
  shift
  "$@" >"$out" 2>&1 &
  held_pid=$!
  for _ in $(seq 1 300); do
    grep -q '^holding' "$out" 2>/dev/null && return 0
    kill -0 "$held_pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q '^holding' "$out"
}

# The Win32 file holder (output in $work/holder.out, pid in holder_pid),
# holding its file until RELEASE_PATH exists.
#   start_holder WINE_EXEC HOLDER PATH ACCESS SHARE RELEASE_PATH
start_holder() {
  start_until_holding "$work/holder.out" "$1" "$2" "$3" "$4" "$5" --until "$6"
  local held=$?
  holder_pid=$held_pid
  return $held
}

marker() { # text, bytes: the text repeated
  yes "$1-" | tr -d '\n' | head -c "$2"
}

# Runs the wipe tool; its output in $out, its status in $rc.
run_tool() {
  out=$("$wine_exec" "$tool" "$@" 2>&1)
  rc=$?
  out=${out//$'\r'/} # a Windows program's line ends
  printf '%s\n' "$out"
}

fill_folder="Vanix free-space wipe (temporary)"
