#!/bin/bash
# Authenticode signing as the release does it, with a throw-away certificate:
# every shipped executable, the setup with its uninstaller, and the Windows
# Installer package, each checked with osslsigncode verify against the
# throw-away root alone.
#   signing_test.sh SOURCE_DIR BINARY_DIR VERSION
set -uo pipefail
source_dir=$1
binary_dir=$2
version=$3
scripts="$source_dir/scripts"
work="$binary_dir/signing-test"
# shellcheck source=tests/package/checks.sh
. "$(dirname "$0")/checks.sh"
verified() { osslsigncode verify -CAfile "$1" -in "$2" >"$2.verify" 2>&1 && grep -q '^Signature verification: ok' "$2.verify"; }

rm -rf "$work"
mkdir -p "$work/stage" "$work/private"
chmod 700 "$work/private"
password="test-only $RANDOM$RANDOM"
printf '%s' "$password" >"$work/private/password"
"$scripts/make-test-certificate" "$work/cert" "$work/private/password" || { echo "FAILED: certificate"; exit 1; }
# A second root that signed nothing here: a check against it must fail.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/private/other.key" -out "$work/other-ca.pem" -days 2 \
  -subj "/CN=Other Root" 2>/dev/null
ca="$work/cert/ca.pem"
export VANIX_SIGN_PFX="$work/cert/signer.p12" VANIX_SIGN_PASSWORD="$password" SOURCE_DATE_EPOCH=1700000000
unset VANIX_SIGN_TIMESTAMP_URL

cp "$binary_dir/src/app/vanix.exe" "$binary_dir/src/app/vanixc.exe" "$work/stage/"
cp "$binary_dir"/src/app/lib*-3-x64.dll "$work/stage/" 2>/dev/null || true
if [ ! -f "$work/stage/libssl-3-x64.dll" ]; then
  # The package needs its four files; the test's stand-ins are signed alike.
  cp "$work/stage/vanixc.exe" "$work/stage/libcrypto-3-x64.dll"
  cp "$work/stage/vanixc.exe" "$work/stage/libssl-3-x64.dll"
fi
cp "$work/stage/vanix.exe" "$work/unsigned.exe"

echo "== executables"
check "signing ends with 0" "$scripts/authenticode-sign" "$work/stage"/*.exe "$work/stage"/*.dll >"$work/sign.log" 2>&1
for file in "$work/stage"/*.exe "$work/stage"/*.dll; do
  check "$(basename "$file") verifies against the test root" verified "$ca" "$file"
  check_not "$(basename "$file") does not verify against another root" verified "$work/other-ca.pem" "$file"
done
check_not "an unsigned vanix.exe does not verify" verified "$ca" "$work/unsigned.exe"
cp "$work/stage/vanixc.exe" "$work/tampered.exe"
# One byte of the code changed after signing: the digest no longer matches.
offset=$(($(stat -c %s "$work/tampered.exe") / 3))
printf '\x5a' | dd of="$work/tampered.exe" bs=1 seek="$offset" conv=notrunc status=none
check_not "a signed file changed afterwards does not verify" verified "$ca" "$work/tampered.exe"
cp "$work/unsigned.exe" "$work/again-1.exe"
cp "$work/unsigned.exe" "$work/again-2.exe"
"$scripts/authenticode-sign" "$work/again-1.exe" "$work/again-2.exe"
check "with a fixed signing time the same file signs to the same bytes" cmp -s "$work/again-1.exe" "$work/again-2.exe"
cp "$work/unsigned.exe" "$work/wrong-password.exe"
check_not "a wrong password fails the signing" env VANIX_SIGN_PASSWORD=wrong "$scripts/authenticode-sign" "$work/wrong-password.exe"
check "and leaves the file unsigned" cmp -s "$work/wrong-password.exe" "$work/unsigned.exe"
check_not "the password is in no output" grep -rqF "$password" "$work/sign.log"

echo "== setup and its uninstaller"
setup="$work/vanix-$version-setup.exe"
check "makensis signs the uninstaller on the way" \
  makensis -V1 -DVERSION="$version" -DBINDIR="$work/stage" -DOUTFILE="$setup" \
  -DSIGN_COMMAND="$scripts/authenticode-sign" "$source_dir/installer/vanix.nsi"
check "signing the setup ends with 0" "$scripts/authenticode-sign" "$setup"
check "the setup verifies" verified "$ca" "$setup"
export WINEPREFIX="$work/prefix"
"$scripts/wine-prefix" create "$WINEPREFIX" >/dev/null
trap '"$scripts/wine-prefix" remove "$WINEPREFIX" >/dev/null' EXIT
"$scripts/wine-exec" "$setup" /S
uninstaller="$WINEPREFIX/drive_c/Program Files/Trelvik/Vanix/uninstall.exe"
check "the installed uninstaller verifies" verified "$ca" "$uninstaller"
check "the installed vanix.exe verifies" verified "$ca" "$WINEPREFIX/drive_c/Program Files/Trelvik/Vanix/vanix.exe"
# The setup's install goes before the package's (they refuse each other).
"$scripts/wine-exec" "$uninstaller" /S
for _ in $(seq 1 240); do
  [ -e "$uninstaller" ] || break
  sleep 0.25
done
check "the setup's install removed" test ! -e "$uninstaller"

echo "== Windows Installer package"
msi="$work/vanix-$version.msi"
check "build-msi ends with 0" "$scripts/build-msi" "$version" "$work/stage" "$msi"
check "signing the package ends with 0" "$scripts/authenticode-sign" "$msi"
check "the package verifies" verified "$ca" "$msi"
check_not "the package does not verify against another root" verified "$work/other-ca.pem" "$msi"
# Into another folder (INSTALLDIR): what names the program follows it.
check "the signed package still installs, into another folder" \
  "$scripts/wine-exec" msiexec /i "Z:$(echo "$msi" | tr / '\\')" /qn 'INSTALLDIR=C:\Tools\Vanix'
check "and its vanix.exe is the signed one" cmp -s "$WINEPREFIX/drive_c/Tools/Vanix/vanix.exe" "$work/stage/vanix.exe"
verb_command() {
  "$scripts/wine-exec" reg query 'HKCR\*\shell\Delete with Vanix\command' /ve 2>/dev/null | tr -d '\r' |
    sed -nE 's/^ +\(Default\) +REG_SZ +//p'
}
check "the verb names the program there" test "$(verb_command)" = '"C:\Tools\Vanix\vanix.exe" "%1"'

echo "signing test: $failures failed"
[ "$failures" -eq 0 ]
