#!/bin/sh
# make_test_certs.sh OUTDIR
# A test CA, a server certificate for localhost and 127.0.0.1 signed by it, one
# for another host name signed by it, one that has expired, one signed by an
# intermediate CA of the test CA (sent with it as a chain), and one for
# localhost signed by a second CA that nobody trusts. EC keys: quick to make.
#
# Each certificate is signed again until both numbers of its ECDSA signature
# take their full 32 bytes: Wine's chain check reads a shorter one (about one
# signature in a hundred; openssl gives no way to ask for a full one) as a bad
# signature, and the TLS tests failed on the odd fresh build.
set -eu
out=$1
mkdir -p "$out"
cd "$out"
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out "$1" 2>/dev/null; }
# True when the certificate's signature holds two numbers of a full 32 bytes:
# 32 bytes whose first is not zero, or a zero byte before a high bit and 31
# more (a number of 31 bytes or fewer, written either way, is what Wine's
# check misreads).
full='(20(0[1-9a-f]|[1-7][0-9a-f])[0-9a-f]{62}|2100[89a-f][0-9a-f]{63})'
full_signature() {
  openssl x509 -in "$1" -noout -text | sed -n '/Signature Value/,$p' | tail -n +2 | tr -d ' :\n' |
    grep -Eq "^30(44|45|46)02${full}02${full}\$"
}
# Runs the signing command until its certificate (the last argument after
# -out) is signed with full numbers.
signed() { # pem command...
  pem=$1
  shift
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    "$@" 2>/dev/null
    full_signature "$pem" && return 0
  done
  echo "make_test_certs.sh: no full-length signature for $pem" >&2
  return 1
}
ca() { # name subject
  key "$1.key"
  signed "$1.pem" openssl req -x509 -new -key "$1.key" -sha256 -days 3650 -subj "/CN=$2" -out "$1.pem" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
}
leaf() { # name ca san [days]
  printf 'basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' "$3" >"$1.ext"
  openssl req -new -key server.key -subj "/CN=Vanix test server" -out "$1.csr" 2>/dev/null
  signed "$1.pem" openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -sha256 \
    -days "${4:-3650}" -extfile "$1.ext" -out "$1.pem"
  rm -f "$1.csr" "$1.ext"
}
ca ca "Vanix Test CA"
ca rogue-ca "Untrusted Test CA"
key server.key
leaf localhost ca "DNS:localhost,IP:127.0.0.1"
leaf wrong-host ca "DNS:wrong.example"
leaf untrusted rogue-ca "DNS:localhost,IP:127.0.0.1"
leaf expired ca "DNS:localhost,IP:127.0.0.1" -1
key inter.key
openssl req -new -key inter.key -subj "/CN=Vanix Test Intermediate" -out inter.csr 2>/dev/null
printf 'basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n' >inter.ext
signed inter.pem openssl x509 -req -in inter.csr -CA ca.pem -CAkey ca.key -CAcreateserial -sha256 -days 3650 \
  -extfile inter.ext -out inter.pem
rm -f inter.csr inter.ext
leaf via-inter inter "DNS:localhost,IP:127.0.0.1"
cat via-inter.pem inter.pem >chained.pem
openssl x509 -in ca.pem -outform DER -out ca.der
