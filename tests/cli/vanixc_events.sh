#!/bin/bash
# vanixc's event trail under each EventTrail policy, seen where Wine puts it:
# Wine keeps no event log, its ReportEventW writes each insertion string to
# the debug channel "eventlog" (error events at err, warnings at warn,
# information at trace) on the process's error output, and the event's type
# and id in a fixme line of the channel "advapi". The file channel's fixme
# lines are off: Wine's stream listing names every file it is asked for.
#   vanixc_events.sh WINE_EXEC VANIXC_EXE
set -uo pipefail
wine_exec=$1
vanixc=$2
failures=0
: "${WINEPREFIX:?}"
user_temp=$(ls -d "$WINEPREFIX"/drive_c/users/*/Temp | grep -v /Public/ | head -n 1)
temp=$(mktemp -d "$user_temp/vanixc-events.XXXXXX") || exit 1
trap 'rm -rf "$temp"; "$wine_exec" reg delete "HKLM\\SOFTWARE\\Policies\\Trelvik\\Vanix" /f >/dev/null 2>&1' EXIT
windows_temp="C:${temp#"$WINEPREFIX/drive_c"}"
windows_temp=${windows_temp//\//\\}
vanixc_windows="Z:${vanixc//\//\\}"

check() { # description, expected (yes/no), command...
  local what=$1 expected=$2
  shift 2
  if "$@"; then got=yes; else got=no; fi
  if [ "$got" = "$expected" ]; then
    echo "ok: $what"
  else
    echo "FAILED: $what (expected $expected)"
    failures=$((failures + 1))
  fi
}

# level, failed item named, summary written
for case in "2 yes yes" "1 no yes" "0 no no"; do
  read -r level named summary <<<"$case"
  echo "== EventTrail = $level"
  "$wine_exec" reg add 'HKLM\SOFTWARE\Policies\Trelvik\Vanix' /v EventTrail /t REG_DWORD /d "$level" /f >/dev/null 2>&1
  printf 'secret' >"$temp/erased 100% %1.txt"
  events=$(WINEDEBUG=fixme-file,+eventlog "$wine_exec" "$vanixc_windows" -q "$windows_temp\\erased 100% %1.txt" \
    "$windows_temp\\missing %2 %%3.txt" 2>&1 >/dev/null)
  # Wine quotes a backslash as two.
  missing="L\"${windows_temp//\\/\\\\}\\\\missing %2 %%3.txt\""
  check "the failed item's path as its insertion string, %-sequences and all" "$named" \
    grep -qF "err:eventlog:ReportEventW $missing" <<<"$events"
  check "the failed item's reason" "$named" grep -qF 'err:eventlog:ReportEventW L"not found"' <<<"$events"
  check "the run's summary (1001, a warning)" "$summary" grep -q 'ReportEventW .*,0x0002,0x0000,0x000003e9,' <<<"$events"
  check "an erased file is never named" no grep -qF 'erased 100%' <<<"$events"
  check "the file is erased" yes test ! -e "$temp/erased 100% %1.txt"
done
echo "vanixc events: $failures failed"
[ "$failures" -eq 0 ]
