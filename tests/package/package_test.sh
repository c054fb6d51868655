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
# shellcheck source=tests/package/checks.sh
. "$(dirname "$0")/checks.sh"

wine_run() { "$scripts/wine-exec" "$@"; }
reg_has() { wine_run reg query "$@" >/dev/null 2>&1; }
# The line of one value as reg query shows it: "    Name    TYPE    data".
reg_line() { wine_run reg query "$1" /v "$2" "${@:3}" 2>/dev/null | tr -d '\r' | grep -E "^ +$2 +REG_"; }
reg_is() { # key, value, type, data, [reg options]
  [ "$(reg_line "$1" "$2" "${@:5}")" = "    $2    $3    $4" ]
}
no_debug_sections() { ! x86_64-w64-mingw32-objdump -h "$1" | grep -q '\.debug_'; }
has_debuglink() { x86_64-w64-mingw32-objdump -h "$1" | grep -q '\.gnu_debuglink'; }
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
vanixc="$binary_dir/src/app/vanixc.exe"
# Shipped stripped, as the release does; the symbols stay beside the build.
check "executables stripped" "$scripts/strip-executables" x86_64 "$work/stage"/*.exe
mkdir -p "$work/symbols"
mv "$work/stage"/*.debug "$work/symbols/"
# The header's last line names the TLS library when the DLLs ship beside the
# program: both editions must find them in their own folder.
if [ -f "$work/stage/libssl-3-x64.dll" ]; then openssl_line="OpenSSL : OpenSSL 3"; else openssl_line="OpenSSL : Not Available"; fi
setup="$work/vanix-$version-setup.exe"
makensis -V1 -DVERSION="$version" -DBINDIR="$work/stage" -DOUTFILE="$setup" "$source_dir/installer/vanix.nsi" ||
  { echo "FAILED: makensis"; exit 1; }
# A later version of the same files, for the upgrade.
IFS=. read -r major minor patch tweak <<<"$version"
newer="$major.$minor.$patch.$((${tweak:-0} + 1))"
newer_setup="$work/vanix-$newer-setup.exe"
makensis -V1 -DVERSION="$newer" -DBINDIR="$work/stage" -DOUTFILE="$newer_setup" "$source_dir/installer/vanix.nsi" ||
  { echo "FAILED: makensis (newer)"; exit 1; }

# The Windows Installer packages of both versions, the newer one with
# administrative templates (the project's own when it has them, else a
# stand-in pair) so that installing and removing them is seen too.
msi="$work/vanix-$version.msi"
newer_msi="$work/vanix-$newer.msi"
policy="$source_dir/installer/policy"
if [ ! -f "$policy/Vanix.admx" ] || [ ! -f "$policy/en-US/Vanix.adml" ]; then
  policy="$work/policy"
  mkdir -p "$policy/en-US"
  echo '<policyDefinitions revision="1.0" schemaVersion="1.0"/>' >"$policy/Vanix.admx"
  echo '<policyDefinitionResources revision="1.0" schemaVersion="1.0"/>' >"$policy/en-US/Vanix.adml"
fi
"$scripts/build-msi" "$version" "$work/stage" "$msi" || { echo "FAILED: build-msi"; exit 1; }
"$scripts/build-msi" "$newer" "$work/stage" "$newer_msi" "$policy" || { echo "FAILED: build-msi (newer)"; exit 1; }
# Windows Installer compares the first three parts of a version only: a
# downgrade it refuses is one in those parts.
if [ "$patch" -gt 0 ]; then older="$major.$minor.$((patch - 1)).0"; else older="$major.$((minor - 1)).0.0"; fi
older_msi="$work/vanix-$older.msi"
"$scripts/build-msi" "$older" "$work/stage" "$older_msi" || { echo "FAILED: build-msi (older)"; exit 1; }
# Windows paths of files here, for msiexec.
windows_path() { echo "Z:$1" | tr / '\\'; }

export WINEPREFIX="$work/prefix"
"$scripts/wine-prefix" create "$WINEPREFIX" >/dev/null
trap '"$scripts/wine-prefix" remove "$WINEPREFIX" >/dev/null' EXIT
drive_c="$WINEPREFIX/drive_c"
program_dir="$drive_c/Program Files/Trelvik/Vanix"
appdata=$(ls -d "$drive_c"/users/*/AppData/Roaming | head -n 1)
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Trelvik Vanix'
verb_key='HKCR\*\shell\Delete with Vanix'
folder_verb_key='HKCR\Directory\shell\Delete with Vanix'
bin_verb_key='HKCR\CLSID\{645FF040-5081-101B-9F08-00AA002F954E}\shell\Delete with Vanix'
environment='HKCU\Environment'
# The user's PATH before the install: a REG_EXPAND_SZ with a variable in it,
# which must come back exactly, of the same type.
user_path='%USERPROFILE%\bin;C:\tools'
wine_run reg add "$environment" /v Path /t REG_EXPAND_SZ /d "$user_path" /f >/dev/null 2>&1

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
check "Explorer verb command for the Recycle Bin" reg_has "$bin_verb_key\\command"
check "installed vanix.exe has no debug sections" no_debug_sections "$program_dir/vanix.exe"
check "installed vanix.exe names its symbols file" has_debuglink "$program_dir/vanix.exe"
check "symbols kept beside the build" test -s "$work/symbols/vanix.exe.debug"
check "vanixc.exe installed" test -f "$program_dir/vanixc.exe"
check "installed vanixc.exe runs" wine_run 'C:\Program Files\Trelvik\Vanix\vanixc.exe' --version
check "installed vanixc.exe has no debug sections" no_debug_sections "$program_dir/vanixc.exe"
event_source='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Vanix'
check "event source registered, vanix.exe its message file" \
  reg_is "$event_source" EventMessageFile REG_EXPAND_SZ 'C:\Program Files\Trelvik\Vanix\vanix.exe' /reg:64
check "event source takes information, warnings and errors" reg_is "$event_source" TypesSupported REG_DWORD 0x7 /reg:64
# Wine's ReportEventW keeps nothing: it only writes the insertion strings to
# its debug channel "eventlog", which is where the event is seen here.
printf 'secret' >"$drive_c/erase-installed.txt"
events=$(WINEDEBUG=fixme-file,trace+eventlog "$scripts/wine-exec" 'C:\Program Files\Trelvik\Vanix\vanixc.exe' -q 'C:\erase-installed.txt' 2>&1)
check "installed vanixc.exe reports its run summary to the event log" grep -q 'ReportEventW.*0x000003e8' <<<"$events"
check_not "the summary names no file" grep -q 'erase-installed' <<<"$events"
check "a silent install without /PATH leaves the PATH alone" reg_is "$environment" Path REG_EXPAND_SZ "$user_path"
check_not "the Windows Installer package refuses to go over the setup's install" \
  wine_run msiexec /i "$(windows_path "$msi")" /qn
check "and the setup's install stays whole" test -f "$program_dir/vanixc.exe"

echo "== installed run"
log="$appdata/Trelvik/Vanix/Vanix.log"
# With full logging the log file follows every line during the run; otherwise
# it is only written at close, when it is wiped.
wine_run reg add 'HKCU\SOFTWARE\Trelvik\Vanix' /v LogMode /t REG_SZ /d 1 /f >/dev/null 2>&1
run_until_logged_then_close 'C:\Program Files\Trelvik\Vanix\vanix.exe' "$log" "Portable : No" "$openssl_line"
check "registry data kept at close" reg_has 'HKCU\SOFTWARE\Trelvik\Vanix'
check "program location kept at close" reg_has 'HKCU\SOFTWARE\Trelvik' /v Vanix
check "empty log file left in the data folder" test -f "$log" -a ! -s "$log"

echo "== upgrade while Vanix runs"
: >"$log"
wine_run 'C:\Program Files\Trelvik\Vanix\vanix.exe' &
running=$!
check "log shows the running program" wait_for 60 log_has "$log" "Portable : No"
check_not "a silent upgrade over a running Vanix stops" wine_run "$newer_setup" /S
check "the installed version is still the old one" reg_is "$uninstall_key" DisplayVersion REG_SZ "$version" /reg:64
wine_run taskkill /im vanix.exe >/dev/null 2>&1
check "vanix.exe closed" wait_for 30 bash -c "! kill -0 $running 2>/dev/null"
wait "$running" 2>/dev/null

echo "== upgrade to $newer, with /PATH"
check "silent upgrade ends with 0" wine_run "$newer_setup" /S /PATH
check "uninstall entry names the new version" \
  reg_is "$uninstall_key" DisplayVersion REG_SZ "$newer" /reg:64
check "setting kept" reg_is 'HKCU\SOFTWARE\Trelvik\Vanix' LogMode REG_SZ 1
check "Explorer verb kept" reg_has "$verb_key\\command"
check "Start-menu shortcut kept" test -f "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vanix.lnk"
check "program folder added to the user's PATH, still REG_EXPAND_SZ" \
  reg_is "$environment" Path REG_EXPAND_SZ "$user_path;C:\Program Files\Trelvik\Vanix"
check "a second upgrade does not add it twice" wine_run "$newer_setup" /S
check "PATH entry once, kept by the remembered choice" \
  reg_is "$environment" Path REG_EXPAND_SZ "$user_path;C:\Program Files\Trelvik\Vanix"
# The kept LogMode=1 is in effect: the log follows the run again.
run_until_logged_then_close 'C:\Program Files\Trelvik\Vanix\vanix.exe' "$log" "Portable : No"

echo "== uninstaller"
check "silent uninstall starts" wine_run "$program_dir/uninstall.exe" /S
check "program folder removed" wait_for 60 bash -c "[ ! -e '$program_dir' ]"
check_not "uninstall entry removed" reg_has "$uninstall_key" /reg:64
check_not "event source removed" reg_has "$event_source" /reg:64
check_not "Explorer verb removed" reg_has "$verb_key"
check_not "Explorer verb for folders removed" reg_has "$folder_verb_key"
check_not "Explorer verb for the Recycle Bin removed" reg_has "$bin_verb_key"
check "the user's PATH as it was, REG_EXPAND_SZ" reg_is "$environment" Path REG_EXPAND_SZ "$user_path"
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
printf 'secret' >"$portable/erase-me.txt"
events=$(WINEDEBUG=fixme-file,trace+eventlog "$scripts/wine-exec" 'C:\portable\vanixc.exe' -q 'C:\portable\erase-me.txt' 2>&1)
check_not "a portable vanixc.exe writes nothing to the event log" grep -q 'ReportEventW' <<<"$events"
check "vanixc.exe refuses a bare drive with exit 2" bash -c "'$scripts/wine-exec' 'C:\\portable\\vanixc.exe' C: >/dev/null 2>&1; [ \$? -eq 2 ]"
check "no data folder left by the console" test ! -e "$appdata/Trelvik/Vanix"
check "settings.ini keeps LogMode=1" bash -c "tr -d '\r' <'$portable/settings.ini' | grep -qx 'LogMode=1'"

echo "== Windows Installer package"
# A prefix of its own, fresh: after the uninstall nothing of Vanix may be left
# in it, which a prefix that never had Vanix in it shows plainly.
"$scripts/wine-prefix" remove "$WINEPREFIX" >/dev/null
export WINEPREFIX="$work/msi-prefix"
"$scripts/wine-prefix" create "$WINEPREFIX" >/dev/null
drive_c="$WINEPREFIX/drive_c"
program_dir="$drive_c/Program Files/Trelvik/Vanix"
appdata=$(ls -d "$drive_c"/users/*/AppData/Roaming | head -n 1)
event_source='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Vanix'
system_environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
system_path() { reg_line "$system_environment" PATH | sed -E 's/^ +PATH +REG_[A-Z_]+ +//'; }
path_before=$(system_path)
# The program folder as Windows Installer writes it (INSTALLDIR).
msi_folder='C:\Program Files\Trelvik\Vanix\'
# A per-machine package puts its shortcut in the common Programs folder;
# Wine's msiexec resolves that folder to the user's even for ALLUSERS=1.
shortcuts=("$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vanix.lnk"
  "$appdata/Microsoft/Windows/Start Menu/Programs/Vanix.lnk")
shortcut_present() { [ -f "${shortcuts[0]}" ] || [ -f "${shortcuts[1]}" ]; }
# The product's uninstall entry under its product code, and that code.
msi_entry() { wine_run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s /reg:64 2>/dev/null |
  tr -d '\r' | grep -B1 -A14 -E '^ +DisplayName +REG_SZ +Trelvik Vanix$' | grep -E "^ +$1 +REG_" | sed -E 's/^ +[A-Za-z]+ +REG_[A-Z_]+ +//'; }
version_entry_present() { wine_run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s /reg:64 2>/dev/null |
  tr -d '\r' | grep -qE "^ +DisplayVersion +REG_SZ +$1$"; }
default_is() { wine_run reg query "$1" /ve 2>/dev/null | tr -d '\r' | grep -qxF "    (Default)    REG_SZ    $2"; }

check "silent per-machine install ends with 0" wine_run msiexec /i "$(windows_path "$msi")" /qn
check "by default: the verb" reg_has "$verb_key\\command"
check "by default: the Start-menu shortcut" shortcut_present
check "by default: no PATH entry" test "$(system_path)" = "$path_before"
check "a feature added later (ADDLOCAL=PathEntry) ends with 0" \
  wine_run msiexec /i "$(windows_path "$msi")" /qn ADDLOCAL=PathEntry
check "vanix.exe installed in Program Files" test -f "$program_dir/vanix.exe"
check "vanixc.exe and the OpenSSL DLLs installed" test -f "$program_dir/vanixc.exe"
check "uninstall entry names the version" test "$(msi_entry DisplayVersion)" = "$version"
check "uninstall entry names the program folder" test "$(msi_entry InstallLocation)" = "$msi_folder"
check "Explorer verb command" default_is "$verb_key\\command" '"C:\Program Files\Trelvik\Vanix\vanix.exe" "%1"'
check "Explorer verb command for folders" reg_has "$folder_verb_key\\command"
check "Explorer verb for the Recycle Bin names the bin" default_is "$bin_verb_key\\command" \
  '"C:\Program Files\Trelvik\Vanix\vanix.exe" "::{645FF040-5081-101B-9F08-00AA002F954E}"'
check "Start-menu shortcut" shortcut_present
check "program folder appended to the system PATH" \
  test "$(system_path)" = "$path_before;$msi_folder"
check "event source's message file, REG_EXPAND_SZ" \
  reg_is "$event_source" EventMessageFile REG_EXPAND_SZ 'C:\Program Files\Trelvik\Vanix\vanix.exe'
check "event source's types" reg_is "$event_source" TypesSupported REG_DWORD 0x7
check "the setup program refuses to go over the package's install (exit 3)" \
  bash -c "'$scripts/wine-exec' '$(windows_path "$setup")' /S; [ \$? -eq 3 ]"
check_not "and wrote no entry of its own" reg_has "$uninstall_key" /reg:64
wine_run reg add 'HKCU\SOFTWARE\Trelvik\Vanix' /v LogMode /t REG_SZ /d 1 /f >/dev/null 2>&1
run_until_logged_then_close 'C:\Program Files\Trelvik\Vanix\vanix.exe' "$appdata/Trelvik/Vanix/Vanix.log" "Portable : No"
# The user's data is the user's: no uninstall takes it. It goes here so that
# what is left afterwards is only what the package left.
wine_run reg delete 'HKCU\SOFTWARE\Trelvik' /f >/dev/null 2>&1
rm -rf "$appdata/Trelvik"

echo "== Windows Installer upgrade to $newer"
# Windows keeps the features of the version it replaces; Wine's
# MigrateFeatureStates does nothing, so the features are named again, as a
# deployment tool's command line would.
check "silent major upgrade ends with 0" \
  wine_run msiexec /i "$(windows_path "$newer_msi")" /qn ADDLOCAL=ALL
check "one uninstall entry, of the new version" test "$(msi_entry DisplayVersion)" = "$newer"
check_not "the old product is gone" version_entry_present "$version"
check "vanix.exe still installed" test -f "$program_dir/vanix.exe"
check "Explorer verb kept" reg_has "$verb_key\\command"
check "Start-menu shortcut kept" shortcut_present
check "PATH entry once" test "$(system_path | tr ';' '\n' | grep -cixF "$msi_folder")" = 1
check "event source kept" reg_has "$event_source" /v EventMessageFile
check "administrative template installed" test -f "$drive_c/windows/PolicyDefinitions/Vanix.admx"
check "its English texts installed" test -f "$drive_c/windows/PolicyDefinitions/en-US/Vanix.adml"
check_not "a package of an older version ($older) refuses to downgrade" \
  wine_run msiexec /i "$(windows_path "$older_msi")" /qn
check "the new version stays" test "$(msi_entry DisplayVersion)" = "$newer"

echo "== Windows Installer features and uninstall"
check "removing one feature (REMOVE=ExplorerVerb) ends with 0" \
  wine_run msiexec /i "$(windows_path "$newer_msi")" /qn REMOVE=ExplorerVerb
check_not "the verb is gone" reg_has "$verb_key"
check "the rest stays" test -f "$program_dir/vanix.exe"
check "silent uninstall ends with 0" wine_run msiexec /x "$(windows_path "$newer_msi")" /qn
check "no uninstall entry" test -z "$(msi_entry DisplayVersion)"
check "program folder removed" test ! -e "$program_dir"
# Wine's msiexec takes no parent folder away: the maker's may stay, empty.
maker_dir="$drive_c/Program Files/Trelvik"
check "the maker's folder removed or empty" bash -c "[ ! -e '$maker_dir' ] || [ -z \"\$(ls -A '$maker_dir')\" ]"
check "no Start-menu shortcut" bash -c "[ ! -e '${shortcuts[0]}' ] && [ ! -e '${shortcuts[1]}' ]"
check_not "no Explorer verb for files" reg_has "$verb_key"
check_not "no Explorer verb for folders" reg_has "$folder_verb_key"
check_not "no Explorer verb for the Recycle Bin" reg_has "$bin_verb_key"
check_not "no event source" reg_has "$event_source"
check_not "no machine key of the maker" reg_has 'HKLM\Software\Trelvik' /reg:64
check "no administrative templates" bash -c "[ ! -e '$drive_c/windows/PolicyDefinitions/Vanix.admx' ] && [ ! -e '$drive_c/windows/PolicyDefinitions/en-US/Vanix.adml' ]"
# Wine's msiexec takes the entry out of PATH but leaves its separator behind
# (one more after each uninstall, the upgrade's included).
check "system PATH as before, without the program folder" \
  test "$(system_path | sed -E 's/;+$//')" = "$path_before"
# Everything else: nowhere in the registry or on drive C: any name of ours.
wine_run regedit /E "$(windows_path "$work/after-uninstall.reg")" >/dev/null 2>&1
check "the registry names neither Vanix nor Trelvik" \
  bash -c "iconv -f UTF-16 -t UTF-8 '$work/after-uninstall.reg' | grep -icE 'vanix|trelvik' | grep -qx 0"
check "no file of Vanix on drive C:" \
  test -z "$(find "$drive_c" \( -iname '*vanix*' -o -iname '*trelvik*' \) ! -path "$maker_dir")"

echo "package test: $failures failed"
[ "$failures" -eq 0 ]
