#!/usr/bin/env bash
# Fetches Debian 12's own kernel for the kernel test (tests/kernel/run.sh) with apt-get download
# into a cache outside the build tree ($KELV_KERNEL_CACHE, else ~/.cache/kelv731x/kernel),
# reused between runs, and unpacks what the test boots: the kernel image and the modules uhid
# needs, decompressed. Prints the folder that holds them (vmlinuz, modules/NAME.ko and
# modules/order, the order to insmod them in).
#
# The package is pinned by version and sha256. Debian's mirror drops superseded kernels; when the
# pinned one can no longer be had, the one linux-image-amd64 depends on now is taken instead,
# which this says, as it says that the sha256 pin cannot apply to it.
set -euo pipefail
package=linux-image-6.1.0-58-amd64
version=6.1.194-1
sha256=e5eb7add01e7993adf13dd57842cd1fb0f7fe9d99aa893268bec6adce2de7e55
# Each after the modules it depends on.
modules=(hid hid-generic uhid)

home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache="${KELV_KERNEL_CACHE:-${XDG_CACHE_HOME:-$home/.cache}/kelv731x/kernel}"
mkdir -p "$cache"
cd "$cache"
# Test runs of several work trees share the cache.
exec 9>"$cache/.lock"
flock 9

say() { echo "fetch-kernel: $*" >&2; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
download() {
  local options=()
  # As root apt would hand the download to its _apt user, who may not write here.
  [ "$(id -u)" -eq 0 ] && options=(-o APT::Sandbox::User=root)
  apt-get -q "${options[@]}" download "$1=$2" >&2
}

unpacked="$cache/${package}_${version}"
if [ ! -e "$unpacked/.complete" ]; then
  deb="${package}_${version}_amd64.deb"
  if [ -e "$deb" ] && ! echo "$sha256  $deb" | sha256sum -c --status; then rm -f "$deb"; fi
  known() { apt-cache madison "$package" 2>/dev/null | grep -qF "| $version |"; }
  if [ ! -e "$deb" ]; then
    # Lists that do not know the version are renewed, at most once a day.
    if ! known && [ -z "$(find "$cache/.updated" -mmin -1440 2>/dev/null)" ]; then
      if as_root apt-get -q update >&2; then touch "$cache/.updated"; fi
    fi
    if known; then download "$package" "$version" || true; fi
  fi
  if [ -e "$deb" ]; then
    if ! echo "$sha256  $deb" | sha256sum -c --status; then
      say "$deb does not have the pinned sha256 $sha256"
      rm -f "$deb"
      exit 1
    fi
  else
    pinned="$package $version"
    package=$(apt-cache depends linux-image-amd64 2>/dev/null |
      sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*\)$/\1/p' | head -n 1)
    version=$(apt-cache policy "$package" 2>/dev/null | sed -n 's/^ *Candidate: //p')
    if [ -z "$package" ] || [ -z "$version" ] || [ "$version" = "(none)" ]; then
      say "neither the pinned kernel nor the one linux-image-amd64 depends on can be found"
      exit 1
    fi
    say "the pinned $pinned can no longer be downloaded; using $package $version, which linux-image-amd64 depends on now (the sha256 pin does not apply to it: apt checks it against the archive's index only)"
    unpacked="$cache/${package}_${version}"
    deb="${package}_${version}_amd64.deb"
    if [ ! -e "$unpacked/.complete" ] && [ ! -e "$deb" ] && ! download "$package" "$version"; then
      say "cannot download $package $version"
      exit 1
    fi
  fi
  if [ ! -e "$unpacked/.complete" ]; then
    rm -rf "$unpacked" "$unpacked.part"
    mkdir -p "$unpacked.part/tree" "$unpacked.part/modules"
    patterns=('./boot/vmlinuz-*')
    for m in "${modules[@]}"; do patterns+=("./lib/modules/*/kernel/drivers/hid/$m.ko*"); done
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$unpacked.part/tree" --wildcards "${patterns[@]}"
    find "$unpacked.part/tree/boot" -name 'vmlinuz-*' -exec mv {} "$unpacked.part/vmlinuz" \;
    for m in "${modules[@]}"; do
      file=$(find "$unpacked.part/tree/lib/modules" -name "$m.ko*" | head -n 1)
      out="$unpacked.part/modules/$m.ko"
      case "$file" in
        *.ko) mv "$file" "$out" ;;
        *.ko.xz) busybox unxz -c "$file" >"$out" ;;
        *.ko.zst) zstd -q -d -c "$file" >"$out" ;;
        *) say "$deb has no module $m in a form this script unpacks"; exit 1 ;;
      esac
      # A module needing one not unpacked here would fail to load in the guest.
      for need in $(tr '\0' '\n' <"$out" | sed -n 's/^depends=//p' | tr ',' ' '); do
        case " ${modules[*]} " in
          *" ${need//_/-} "*) ;;
          *) say "module $m of $package needs $need, which this script does not unpack"; exit 1 ;;
        esac
      done
      echo "$m" >>"$unpacked.part/modules/order"
    done
    [ -s "$unpacked.part/vmlinuz" ] || { say "$deb holds no kernel image"; exit 1; }
    rm -rf "$unpacked.part/tree"
    touch "$unpacked.part/.complete"
    mv "$unpacked.part" "$unpacked"
  fi
  # Only the kernel in use is kept.
  for old in "$cache"/linux-image-*; do
    case "$old" in "$unpacked" | "$cache/$deb") ;; *) rm -rf "$old" ;; esac
  done
fi
echo "$unpacked"
