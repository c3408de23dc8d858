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
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
cat > ext.cnf <<'CNF'
[req]
distinguished_name = dn
prompt = no
[dn]
CN = Dravolin Online Test Authority
[ca]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
authorityKeyIdentifier = keyid
CNF
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 -config ext.cnf -extensions ca \
  -subj "/CN=Dravolin Online Test Authority" 2>/dev/null
for who in publisher other; do
  openssl req -newkey rsa:2048 -nodes -keyout $who.key -out $who.csr -subj "/CN=Dravolin Test ${who^}" 2>/dev/null
  openssl x509 -req -in $who.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out $who.pem -days 3650 \
    -extfile ext.cnf -extensions signer 2>/dev/null
  cat $who.pem ca.pem > $who-chain.pem
  openssl x509 -in $who.pem -outform der -out "$out/$who.der"
done
rm -f "$out"/patch-*.dll "$out"/setup-*.exe
sign() { osslsigncode sign -certs "$1-chain.pem" -key "$1.key" -h sha256 -in "$2" -out "$3" >/dev/null; }
sign publisher "$patch" "$out/patch-signed.dll"
sign other "$patch" "$out/patch-other.dll"
cp "$patch" "$out/patch-unsigned.dll"
cp "$out/patch-signed.dll" "$out/patch-tampered.dll"
# One byte of the code, well before the signature, changes.
printf '\x90' | dd of="$out/patch-tampered.dll" bs=1 seek=1100 conv=notrunc 2>/dev/null
sign publisher "$setup" "$out/setup-signed.exe"
sign other "$setup" "$out/setup-other.exe"
cp "$setup" "$out/setup-unsigned.exe"
openssl x509 -in ca.pem -outform der -out "$out/ca.der"
