#!/usr/bin/env bash
# Signs the online services' test artefacts into the folder given: a throw-away test authority and
# two publishers under it. The first publisher is the one the tests pin; the second is trusted by
# the chain alone and must be refused. Made at build time, never committed; the keys go with the
# work folder.
#   patch-signed.dll  patch-other.dll  patch-unsigned.dll  patch-tampered.dll
#   setup-signed.exe  setup-other.exe  setup-unsigned.exe
#   ca.der (to trust in the test prefix), publisher.der and other.der (the publishers' certificates)
set -euo pipefail
patch="$1" setup="$2" out="$3"
source "$(cd "$(dirname "$0")/../support" && pwd)/signing.sh"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
signing_config
make_authority ca "Dravolin Online Test Authority"
for who in publisher other; do
  make_signer $who "Dravolin Test ${who^}" ca
  openssl x509 -in $who.pem -outform der -out "$out/$who.der"
done
rm -f "$out"/patch-*.dll "$out"/setup-*.exe
sign() { sign_file "$1-chain.pem" "$1.key" "$2" "$3"; }
sign publisher "$patch" "$out/patch-signed.dll"
sign other "$patch" "$out/patch-other.dll"
cp "$patch" "$out/patch-unsigned.dll"
tampered_copy "$out/patch-signed.dll" "$out/patch-tampered.dll"
sign publisher "$setup" "$out/setup-signed.exe"
sign other "$setup" "$out/setup-other.exe"
cp "$setup" "$out/setup-unsigned.exe"
openssl x509 -in ca.pem -outform der -out "$out/ca.der"
