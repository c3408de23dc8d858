#!/usr/bin/env bash
# Signs the test library in the ways the signature check must tell apart, into the folder given:
# unsigned.dll, selfsigned.dll (a certificate nobody vouches for), casigned.dll (a certificate of a
# test authority, whose certificate is ca.der), othersigned.dll (an authority never trusted) and
# tampered.dll (casigned.dll with a changed byte). The authorities' keys go with the work folder,
# so once their certificates are trusted in the test prefix nothing else can be signed with them.
set -euo pipefail
library="$1" out="$2"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
cat > ca.cnf <<'CNF'
[req]
distinguished_name = dn
prompt = no
[dn]
CN = Dravolin Test Authority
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
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 -config ca.cnf -extensions ca \
  -subj "/CN=Dravolin Test Authority" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj "/CN=Dravolin Test Signer" 2>/dev/null
openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out signer.pem -days 3650 \
  -extfile ca.cnf -extensions signer 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other.pem -days 3650 -config ca.cnf -extensions ca \
  -subj "/CN=Dravolin Other Authority" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout othersigner.key -out othersigner.csr -subj "/CN=Dravolin Other Signer" 2>/dev/null
openssl x509 -req -in othersigner.csr -CA other.pem -CAkey other.key -CAcreateserial -out othersigner.pem -days 3650 \
  -extfile ca.cnf -extensions signer 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -keyout self.key -out self.pem -days 3650 \
  -subj "/CN=Dravolin Self Signer" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
rm -f "$out"/*.dll "$out"/ca.der
cp "$library" "$out/unsigned.dll"
osslsigncode sign -certs self.pem -key self.key -h sha256 -in "$library" -out "$out/selfsigned.dll" >/dev/null
cat signer.pem ca.pem > chain.pem
osslsigncode sign -certs chain.pem -key signer.key -h sha256 -in "$library" -out "$out/casigned.dll" >/dev/null
cat othersigner.pem other.pem > otherchain.pem
osslsigncode sign -certs otherchain.pem -key othersigner.key -h sha256 -in "$library" -out "$out/othersigned.dll" >/dev/null
cp "$out/casigned.dll" "$out/tampered.dll"
# A byte of the code section (well inside the file, before the signature) changes.
printf '\x90' | dd of="$out/tampered.dll" bs=1 seek=1100 conv=notrunc 2>/dev/null
openssl x509 -in ca.pem -outform der -out "$out/ca.der"
