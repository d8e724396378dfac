#!/usr/bin/env bash
# Builds the i386 user-mode emulator from Debian's QEMU source with
# wine-i386.patch applied, and installs it as OUT/qemu-i386.
#   build.sh OUT
# The source comes through a private apt state under OUT/apt (a deb-src list
# made from the machine's own Debian mirrors), so the machine's apt
# configuration stays as it is. Downloads are kept under OUT/src for the next
# build; the source tree and objects are removed after a successful build.
# Exit 0 when OUT/qemu-i386 is up to date; otherwise the reason is on stderr.
set -u
out=${1:?output folder}
here=$(cd "$(dirname "$0")" && pwd)
patch_file=$here/wine-i386.patch
mkdir -p "$out" && out=$(cd "$out" && pwd)
jobs=${VLM_QEMU_JOBS:-2} # shared 2-core machines: never more by default

fail() { echo "cannot build qemu-i386: $*" >&2; exit 1; }
for tool in apt-get dpkg-source patch meson ninja pkg-config flex bison cc python3; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (tools/install-deps.sh installs it)"
done

# The patch's hash goes into the stamp: a changed patch rebuilds.
want="$(sha256sum <"$patch_file" | cut -d' ' -f1) $(sha256sum <"$0" | cut -d' ' -f1)"
if [ -x "$out/qemu-i386" ] && [ "$(cat "$out/qemu-i386.stamp" 2>/dev/null)" = "$want" ]; then
    exit 0
fi

# Private apt state: deb-src lines for the Debian repositories the machine
# already uses (deb.debian.org when it names none).
apt_dir=$out/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Origin: Debian' 'Target-Of: deb' \
    2>/dev/null | sort -u | while read -r uri release component; do
    echo "deb-src [signed-by=$keyring] $uri $release $component"
done >"$apt_dir/sources.list"
if [ ! -s "$apt_dir/sources.list" ]; then
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    printf 'deb-src [signed-by=%s] http://deb.debian.org/debian %s main\n' "$keyring" "$codename" \
        >"$apt_dir/sources.list"
fi
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
          -o APT::Sandbox::User=root -o Acquire::Retries=1 -o Acquire::http::Timeout=30)
[ "$(id -u)" = 0 ] || apt_opts+=(-o Debug::NoLocking=1)

src_dir=$out/src
mkdir -p "$src_dir"
echo "fetching Debian's qemu source" >&2
apt-get -q "${apt_opts[@]}" update >"$out/apt.log" 2>&1 ||
    fail "apt-get update of the private deb-src list failed (no network?): see $out/apt.log"
(cd "$src_dir" && apt-get -q "${apt_opts[@]}" source --download-only qemu) >>"$out/apt.log" 2>&1 ||
    fail "apt-get source qemu failed (no network?): see $out/apt.log"
# The newest .dsc is the one apt chose; older downloads are dropped.
dsc=$(ls -t "$src_dir"/qemu_*.dsc 2>/dev/null | head -1)
[ -n "$dsc" ] || fail "no qemu .dsc was downloaded: see $out/apt.log"

work=$out/work
rm -rf "$work"
mkdir -p "$work"
log=$out/build.log
: >"$log"
echo "unpacking $(basename "$dsc") and applying wine-i386.patch" >&2
dpkg-source -x "$dsc" "$work/qemu" >>"$log" 2>&1 || fail "dpkg-source -x failed: see $log"
patch -d "$work/qemu" -p1 --no-backup-if-mismatch <"$patch_file" >>"$log" 2>&1 ||
    fail "wine-i386.patch does not apply to $(basename "$dsc"): see $log"

# Only the i386 Linux user-mode target, static (no run-time dependency on
# the host's libraries), nothing optional.
mkdir -p "$work/build"
echo "configuring and building qemu-i386 (-j$jobs)" >&2
(cd "$work/build" && ../qemu/configure --target-list=i386-linux-user --static \
    --without-default-features --disable-docs --disable-werror) >>"$log" 2>&1 ||
    fail "configure failed: see $log"
ninja -C "$work/build" -j"$jobs" qemu-i386 >>"$log" 2>&1 || fail "the build failed: see $log"

# Replace the emulator by renaming: namespaces that registered the old one
# keep it open (binfmt flag F) and are not disturbed.
cp "$work/build/qemu-i386" "$out/qemu-i386.new" && strip "$out/qemu-i386.new" 2>/dev/null
mv -f "$out/qemu-i386.new" "$out/qemu-i386" || fail "cannot install $out/qemu-i386"
echo "$want" >"$out/qemu-i386.stamp"
rm -rf "$work"
ls -t "$src_dir"/qemu_* | tail -n +4 | xargs -r rm -f
echo "built $out/qemu-i386 from $(basename "$dsc")" >&2
