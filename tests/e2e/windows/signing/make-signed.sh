#!/usr/bin/env bash
# Signs the test library in the ways the signature check must tell apart, into the folder given:
# unsigned.dll, selfsigned.dll (a certificate nobody vouches for), casigned.dll (a certificate of a
# test authority, whose certificate is ca.der), othersigned.dll (an authority never trusted) and
# tampered.dll (casigned.dll with a changed byte). The authorities' keys go with the work folder,
# so once their certificates are trusted in the test prefix nothing else can be signed with them.
set -euo pipefail
library="$1" out="$2"
source "$(cd "$(dirname "$0")/../../../support" && pwd)/signing.sh"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
signing_config
make_authority ca "Dravolin Test Authority"
make_signer signer "Dravolin Test Signer" ca
make_authority other "Dravolin Other Authority"
make_signer othersigner "Dravolin Other Signer" other
openssl req -x509 -newkey rsa:2048 -nodes -keyout self.key -out self.pem -days 3650 \
  -subj "/CN=Dravolin Self Signer" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
rm -f "$out"/*.dll "$out"/ca.der
cp "$library" "$out/unsigned.dll"
sign_file self.pem self.key "$library" "$out/selfsigned.dll"
sign_file signer-chain.pem signer.key "$library" "$out/casigned.dll"
sign_file othersigner-chain.pem othersigner.key "$library" "$out/othersigned.dll"
tampered_copy "$out/casigned.dll" "$out/tampered.dll"
openssl x509 -in ca.pem -outform der -out "$out/ca.der"
