# Shared helpers of the scripts that sign test artefacts: a throw-away authority, code signers
# under it, the signing itself and a tampered copy. A script sources this, changes into a work
# folder of its own and calls signing_config first; every key stays in that folder.

# The OpenSSL sections of an authority ("ca") and of a code signer ("signer"), in signing.cnf.
signing_config() {
  cat > signing.cnf <<'CNF'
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
}

# An authority's key and self-signed certificate: NAME.key, NAME.pem.
make_authority() { # name, common name
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days 3650 -config signing.cnf \
    -extensions ca -subj "/CN=$2" 2>/dev/null
}

# A code signer's key and its certificate from an authority: NAME.key, NAME.pem, and NAME-chain.pem
# (the signer's certificate, then the authority's) to sign with.
make_signer() { # name, common name, authority's name
  openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=$2" 2>/dev/null
  openssl x509 -req -in "$1.csr" -CA "$3.pem" -CAkey "$3.key" -CAcreateserial -out "$1.pem" -days 3650 \
    -extfile signing.cnf -extensions signer 2>/dev/null
  cat "$1.pem" "$3.pem" > "$1-chain.pem"
}

sign_file() { # certificates, key, input, output
  osslsigncode sign -certs "$1" -key "$2" -h sha256 -in "$3" -out "$4" >/dev/null
}

# A copy of a signed file with one byte of the code changed, well before the signature.
tampered_copy() { # signed file, copy
  cp "$1" "$2"
  printf '\x90' | dd of="$2" bs=1 seek=1100 conv=notrunc 2>/dev/null
}
