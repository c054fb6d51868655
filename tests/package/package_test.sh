#!/bin/bash
# The installer and the portable edition under Wine, each in a prefix of its
# own (an installed copy changes how every other test's program behaves).
#   package_test.sh SOURCE_DIR BINARY_DIR VERSION
# Needs a display (the test suite runs under xvfb-run).
set -uo pipefail
source_dir=$1
binary_dir=$2
version=$3
scripts="$source_dir/scripts"
work="$binary_dir/package-test"
failures=0

check() { # description, command...
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

check_not() { # description, command...: the command must fail
  local what=$1
  shift
  if "$@"; then
    echo "FAILED: $what"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

wine_run() { "$scripts/wine-exec" "$@"; }
reg_has() { wine_run reg query "$@" >/dev/null 2>&1; }
log_has() { [ -f "$1" ] && tr -d '\r' <"$1" | grep -q -- "$2"; }

wait_for() { # seconds, command...
  local limit=$1
  shift
  for _ in $(seq 1 $((limit * 4))); do
    "$@" && return 0
    sleep 0.25
  done
  return 1
}

# Starts vanix.exe, waits until its log shows the lines, then asks it to
# close the way the window manager would and waits for it to end.
run_until_logged_then_close() { # exe, log file, expected lines...
  local exe=$1 log=$2 line pid
  shift 2
  wine_run "$exe" &
  pid=$!
  for line in "$@"; do
    check "log shows '$line'" wait_for 60 log_has "$log" "$line"
  done
  wine_run taskkill /im vanix.exe >/dev/null 2>&1
  if ! wait_for 30 bash -c "! kill -0 $pid 2>/dev/null"; then
    echo "FAILED: vanix.exe did not close"
    failures=$((failures + 1))
    kill "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
}

rm -rf "$work"
mkdir -p "$work/stage"
cp "$binary_dir/src/app/vanix.exe" "$binary_dir/src/app/vanixc.exe" "$work/stage/"
cp "$binary_dir"/src/app/lib*-3-x64.dll "$work/stage/" 2>/dev/null || true
# The header's last line names the TLS library when the DLLs ship beside the
# program: both editions must find them in their own folder.
if [ -f "$work/stage/libssl-3-x64.dll" ]; then openssl_line="OpenSSL : OpenSSL 3"; else openssl_line="OpenSSL : Not Available"; fi
setup="$work/vanix-$version-setup.exe"
makensis -V1 -DVERSION="$version" -DBINDIR="$work/stage" -DOUTFILE="$setup" "$source_dir/installer/vanix.nsi" ||
  { echo "FAILED: makensis"; exit 1; }

export WINEPREFIX="$work/prefix"
"$scripts/wine-prefix" create "$WINEPREFIX" >/dev/null
trap '"$scripts/wine-prefix" remove "$WINEPREFIX" >/dev/null' EXIT
drive_c="$WINEPREFIX/drive_c"
program_dir="$drive_c/Program Files/Trelvik/Vanix"
appdata=$(ls -d "$drive_c"/users/*/AppData/Roaming | head -n 1)
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Trelvik Vanix'
verb_key='HKCR\*\shell\Delete with Vanix'
folder_verb_key='HKCR\Directory\shell\Delete with Vanix'

echo "== installer"
check "silent install ends with 0" wine_run "$setup" /S
check "vanix.exe installed" test -f "$program_dir/vanix.exe"
check "uninstaller installed" test -f "$program_dir/uninstall.exe"
check "uninstall entry" reg_has "$uninstall_key" /v DisplayName /reg:64
for value in DisplayVersion Publisher InstallLocation DisplayIcon; do
  check "uninstall entry has $value" reg_has "$uninstall_key" /v $value /reg:64
done
check "Start-menu shortcut" test -f "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vanix.lnk"
check "Explorer verb command" reg_has "$verb_key\\command"
check "Explorer verb command for folders" reg_has "$folder_verb_key\\command"
# The installer's page work carries vanixc.exe; until it does, say so here.
if grep -q vanixc.exe "$source_dir/installer/vanix.nsi"; then
  check "vanixc.exe installed" test -f "$program_dir/vanixc.exe"
  check "installed vanixc.exe runs" wine_run 'C:\Program Files\Trelvik\Vanix\vanixc.exe' --version
else
  echo "not checked: the installer does not carry vanixc.exe yet"
fi

echo "== installed run"
log="$appdata/Trelvik/Vanix/Vanix.log"
# With full logging the log file follows every line during the run; otherwise
# it is only written at close, when it is wiped.
wine_run reg add 'HKCU\SOFTWARE\Trelvik\Vanix' /v LogMode /t REG_SZ /d 1 /f >/dev/null 2>&1
run_until_logged_then_close 'C:\Program Files\Trelvik\Vanix\vanix.exe' "$log" "Portable : No" "$openssl_line"
check "registry data kept at close" reg_has 'HKCU\SOFTWARE\Trelvik\Vanix'
check "program location kept at close" reg_has 'HKCU\SOFTWARE\Trelvik' /v Vanix
check "empty log file left in the data folder" test -f "$log" -a ! -s "$log"

echo "== uninstaller"
check "silent uninstall starts" wine_run "$program_dir/uninstall.exe" /S
check "program folder removed" wait_for 60 bash -c "[ ! -e '$program_dir' ]"
check_not "uninstall entry removed" reg_has "$uninstall_key" /reg:64
check_not "Explorer verb removed" reg_has "$verb_key"
check_not "Explorer verb for folders removed" reg_has "$folder_verb_key"
check "Start-menu shortcut removed" test ! -e "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vanix.lnk"

echo "== portable edition"
wine_run reg delete 'HKCU\SOFTWARE\Trelvik' /f >/dev/null 2>&1
rm -rf "$appdata/Trelvik"
portable="$drive_c/portable"
mkdir -p "$portable"
cp "$work/stage"/* "$portable/"
printf '[Settings]\r\nLogMode=1\r\n' >"$portable/settings.ini"
# Only with full logging (LogMode=1 from settings.ini) does the log file show
# the header while the program runs.
run_until_logged_then_close 'C:\portable\vanix.exe' "$appdata/Trelvik/Vanix/Vanix.log" "Portable : Yes" "$openssl_line"
check_not "no product key after close" reg_has 'HKCU\SOFTWARE\Trelvik\Vanix'
check_not "no maker key after close" reg_has 'HKCU\SOFTWARE\Trelvik'
check "no data folder after close" test ! -e "$appdata/Trelvik/Vanix"
echo "== console program in the portable folder"
printf 'secret' >"$portable/erase-me.txt"
check "vanixc.exe erases a file and exits 0" wine_run 'C:\portable\vanixc.exe' -q 'C:\portable\erase-me.txt'
check "the file is gone" test ! -e "$portable/erase-me.txt"
check "vanixc.exe refuses a bare drive with exit 2" bash -c "'$scripts/wine-exec' 'C:\\portable\\vanixc.exe' C: >/dev/null 2>&1; [ \$? -eq 2 ]"
check "no data folder left by the console" test ! -e "$appdata/Trelvik/Vanix"
check "settings.ini keeps LogMode=1" bash -c "tr -d '\r' <'$portable/settings.ini' | grep -qx 'LogMode=1'"

echo "package test: $failures failed"
[ "$failures" -eq 0 ]
