#!/usr/bin/env bash
# Runs a test program against the shipped program as the build signs it:
# makes a throw-away CA and code-signing certificate with openssl, configures
# and builds the product with -DVLM_SIGN_PKCS12 (the option's own path, with
# this build's payload, sample programs and maker settings), checks that osslsigncode accepts
# the program with that CA and that its PE checksum is right, changes one
# byte of its payload and checks that osslsigncode refuses that copy, puts
# both into C:\vlmsigned of the prefix, runs the program, and finally checks
# the signatures of the copies of itself that the installer made (kept by the
# program in C:\vlmsigned\copies).
#   with_signed_product.sh WINEBENCH KIND PROGRAM [ARGS...]
set -u
bench=${1:?winebench.sh}; kind=${2:?kind}; shift 2
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(dirname "${VLM_BENCH_ROOT:?}")
work=$build/signed
fail() { echo "FAIL: $*"; exit 1; }
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
command -v osslsigncode >/dev/null || fail "osslsigncode is missing (tools/install-deps.sh)"

# The certificates, new for every run.
keys=$work/keys
rm -rf "$keys"
mkdir -p "$keys"
(
    cd "$keys" || exit 1
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
        -subj "/CN=Velmora Test CA" -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" &&
    openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
        -subj "/CN=Quandermill Test Signing" &&
    printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' \
        >signer.ext &&
    openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out signer.pem \
        -days 2 -extfile signer.ext &&
    openssl rand -hex 16 >password &&
    openssl pkcs12 -export -out signer.p12 -inkey signer.key -in signer.pem -certfile ca.pem \
        -passout file:password
) >"$work/keys.log" 2>&1 || { cat "$work/keys.log"; fail "openssl could not make the certificates"; }
VLM_SIGN_PASSWORD=$(cat "$keys/password")
export VLM_SIGN_PASSWORD

# The product with the signing option, as the main build makes it otherwise.
# Its payload is the main build's, the sample programs included, gathered in
# a folder of its own (-DVLM_PAYLOAD_DIR embeds any folder): the installed
# files are then the ones the tests know.
payload=$work/payload
rm -rf "$payload"
mkdir -p "$payload"
cp "$(cache VLM_PAYLOAD_DIR)"/* "$payload/"
cp "$build/prod_i686/bin/vlmr.exe" "$build/prod_i686/bin/CTIAPI.exe" "$payload/"
prod=$work/prod
echo "building the signed product in $prod"
cmake -S "$src" -B "$prod" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-i686-win32.cmake" \
    -DVLM_PRODUCT_ONLY=ON -DCMAKE_BUILD_TYPE="$(cache CMAKE_BUILD_TYPE)" \
    -DVLM_PAYLOAD_DIR="$payload" -DVLM_VENDOR_DEFINES="$(cache VLM_VENDOR_DEFINES)" \
    -DVLM_SIGN_PKCS12="$keys/signer.p12" >"$work/build.log" 2>&1 &&
    cmake --build "$prod" --target vlminst -j2 >>"$work/build.log" 2>&1 ||
    { tail -30 "$work/build.log"; fail "the signed product did not build"; }
unset VLM_SIGN_PASSWORD
exe=$prod/bin/vlminst.exe

verify() { osslsigncode verify -CAfile "$keys/ca.pem" -in "$1" >"$2" 2>&1; }
verify "$exe" "$work/verify.log" || { cat "$work/verify.log"; fail "osslsigncode refuses the signed program"; }
grep -q "Signature verification: ok" "$work/verify.log" || fail "no verified signature"
python3 "$src/tests/pe/signed_tool.py" checksum "$exe" || fail "the PE checksum is wrong after signing"
damaged=$work/damaged.exe
python3 "$src/tests/pe/signed_tool.py" alter "$exe" "$damaged" || fail "no payload to change"
if verify "$damaged" "$work/verify-damaged.log"; then fail "osslsigncode accepts a changed payload"; fi
grep -q "Calculated message digest.*MISMATCH" "$work/verify-damaged.log" ||
    { cat "$work/verify-damaged.log"; fail "the refusal is not the digest's"; }
echo "osslsigncode accepts the signed program and refuses it with one payload byte changed"

eval "$("$bench" env "$kind")"
drop=$WINEPREFIX/drive_c/vlmsigned
rm -rf "$drop"
mkdir -p "$drop/download" "$drop/damaged"
cp "$exe" "$drop/download/vlminst.exe"
cp "$damaged" "$drop/damaged/vlminst.exe"
"$bench" run "$kind" "$@"
rc=$?
if [ $rc = 0 ]; then
    for copy in first_stage uninstaller; do
        verify "$drop/copies/$copy.exe" "$work/verify-$copy.log" ||
            { cat "$work/verify-$copy.log"; fail "the $copy copy is not signed"; }
    done
    echo "the installer's copies of itself are signed"
fi
rm -rf "$drop"
exit $rc
