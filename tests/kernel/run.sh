#!/usr/bin/env bash
# The real Linux kernel in the test loop
# =======================================
#
# Usage: run.sh KELVCTL KELV_UHID_MOUSE WORKDIR      (ctest -L kernel runs it)
#
# Boots Debian 12's own kernel (scripts/fetch-kernel.sh) under qemu-system-x86_64 with TCG, from
# an initramfs made here of busybox-static, kelvctl with the libraries ldd lists, the modules
# hid, hid-generic and uhid, and kelv_uhid_mouse: the mouse made with uhid and answered by the
# project's own VirtualMouse, so that kelvctl reaches it through hidraw, hid-core and uhid as it
# reaches a real mouse. guest.sh runs each scenario of `scenarios` there; this script runs the
# same steps on the host over the in-process virtual mouse meanwhile. Every run's output and exit
# status, the files left in the working folder and the mouse's memory at the end must be the
# same on both sides, after node paths and release numbers are made alike; any difference is
# shown as a diff and fails the test.
#
# Where the in-process mouse has no counterpart, the host uses what kelvctl would meet: a mouse
# that is not there is an empty sysfs tree, a node this user may not open is a fixture tree of
# unreadable nodes (kelv_uhid_mouse fixture) read by an unprivileged user.
#
# A run that hangs in the guest is killed after 30 s, and so shows as a difference. A run on a
# hung mouse is compared only when kelvctl knows --virtual-hang-after. Skipped (status 77) only
# when qemu-system-x86_64 cannot run at all. The work folder keeps the guest's console, its
# results (guest/) and the host's (host/) for a look after a failure; the guest also reports
# what uhid and hidraw do on a timeout and a removal (kelv_uhid_mouse probe).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
[ $# -eq 3 ] || { echo "usage: run.sh KELVCTL KELV_UHID_MOUSE WORKDIR" >&2; exit 2; }
kelvctl=$(realpath "$1")
emulator=$(realpath "$2")
work=$(realpath -m "$3")
[ "$work" != / ] || { echo "run.sh: not / as the work folder" >&2; exit 2; }
say() { echo "kernel test: $*"; }
started=$(date +%s.%N)
elapsed() { echo "$(date +%s.%N) $started" | awk '{printf "%.1f", $1 - $2}'; }

qemu=$(command -v qemu-system-x86_64 || true)
if [ -z "$qemu" ] || ! "$qemu" -machine help >/dev/null 2>&1; then
  say "skipped: qemu-system-x86_64 cannot run here (Debian package qemu-system-x86)"
  exit 77
fi
kernel=$("$root/scripts/fetch-kernel.sh")
for tool in /bin/busybox strip gzip base64; do
  command -v "$tool" >/dev/null || { say "$tool is missing (scripts/packages.txt)"; exit 1; }
done
if ldd /bin/busybox >/dev/null 2>&1; then
  say "/bin/busybox is not static: the guest needs busybox-static"
  exit 1
fi

rm -rf "$work"
mkdir -p "$work"
rootfs="$work/rootfs"

# --- the initramfs ---
mkdir -p "$rootfs/bin" "$rootfs/usr/bin" "$rootfs/kernel/modules" "$rootfs/kernel/files"
cp /bin/busybox "$rootfs/bin/busybox"
strip -o "$rootfs/usr/bin/kelvctl" "$kelvctl"
strip -o "$rootfs/usr/bin/kelv_uhid_mouse" "$emulator"
while read -r lib; do
  mkdir -p "$rootfs$(dirname "$lib")"
  cp -L "$lib" "$rootfs$lib"
done < <(ldd "$kelvctl" "$emulator" |
  awk '$2 == "=>" && $3 ~ /^\// {print $3} $1 ~ /^\// && $2 ~ /^\(0x/ {print $1}' | sort -u)
cp "$kernel"/modules/*.ko "$kernel/modules/order" "$rootfs/kernel/modules/"
cp "$here/guest.sh" "$rootfs/init"
chmod 755 "$rootfs/init"
cp "$here/scenarios" "$rootfs/kernel/scenarios"
cp "$here"/files/* "$rootfs/kernel/files/"
(cd "$rootfs" && find . -mindepth 1 | busybox cpio -o -H newc 2>/dev/null) | gzip -1 >"$work/initrd.gz"

# --- the guest, in the background ---
# /dev/kvm, where there is one, is not used: nested under another hypervisor it does not boot a
# stock kernel. -cpu max gives the guest RDRAND, without which its entropy pool starts empty.
timeout -k 5 300 "$qemu" -accel tcg -cpu max -m 512 -smp 1 -nodefaults -no-user-config \
  -display none -no-reboot -kernel "$kernel/vmlinuz" -initrd "$work/initrd.gz" \
  -append "console=ttyS0 quiet loglevel=3 panic=-1 mitigations=off" \
  -serial "file:$work/console.log" -serial "file:$work/result.b64" >"$work/qemu.log" 2>&1 &
qemu_pid=$!
trap 'kill "$qemu_pid" 2>/dev/null || true' EXIT

# --- the same steps on the host ---
hang_known=
help=$("$kelvctl" --help 2>/dev/null || true)
if grep -q -- '--virtual-hang-after' <<<"$help"; then hang_known=1; fi
host="$work/host"
unprivileged=$(mktemp -d)
trap 'kill "$qemu_pid" 2>/dev/null || true; rm -rf "$unprivileged"' EXIT
chmod 755 "$unprivileged"
cp "$rootfs/usr/bin/kelvctl" "$unprivileged/kelvctl"
rm -rf "$rootfs"
mkdir -p "$work/empty"
skipped=()

host_run() {  # how n args...
  local how=$1 n=$2
  shift 2
  local dir="$host/$scenario" cmd=("$kelvctl")
  echo "$how $*" >"$dir/$n.cmd"
  if [ "$how" = user ]; then
    local fixture="$unprivileged/$scenario"
    rm -rf "$fixture"
    "$emulator" fixture "$fixture" "${shape[@]}"
    cmd=("$unprivileged/kelvctl" --sysfs-root="$fixture/sys" --dev-root="$fixture/dev")
    # Root opens anything: the run drops to nobody.
    [ "$(id -u)" -eq 0 ] && cmd=("$emulator" run-as 65534 65534 "${cmd[@]}")
  elif [ "$mode" = absent ]; then
    cmd+=(--sysfs-root="$work/empty" --dev-root="$work/empty")
  else
    cmd+=("${virtual[@]}" "${fault[@]}")
  fi
  local rc=0
  (cd "$dir/files" && "${cmd[@]}" "$@" </dev/null >"../$n.out" 2>"../$n.err") || rc=$?
  echo "$rc" >"$dir/$n.rc"
}

while read -r verb args; do
  case "$verb" in
    '' | '#'*) continue ;;
    scenario)
      read -r scenario rest <<<"$args"
      read -r -a shape <<<"$rest"
      virtual=(--virtual-mouse="$host/$scenario/state.vm")
      for option in "${shape[@]}"; do
        case "$option" in
          --layout=*) virtual+=(--virtual-layout="${option#--layout=}") ;;
          --split | --decoys) virtual+=(--virtual-"${option#--}") ;;
          --boot) ;;
          *) say "scenarios: unknown option $option"; exit 1 ;;
        esac
      done
      mkdir -p "$host/$scenario/files"
      cp "$here"/files/* "$host/$scenario/files/"
      step=0 mode=present fault=()
      ;;
    run | user)
      step=$((step + 1))
      n=$(printf '%02d' "$step")
      read -r -a words <<<"$args"
      if [ "$mode" = hung ]; then
        say "scenarios: $scenario step $n runs on a hung mouse; plug it first"
        exit 1
      fi
      if [ "${fault[*]:-}" = skip ]; then
        skipped+=("$scenario/$n")
        fault=()
      else
        host_run "$verb" "$n" "${words[@]}"
      fi
      case "${fault[*]:-}" in
        --virtual-vanish-after=*) mode=absent ;;
        --virtual-hang-after=*) mode=hung ;;
      esac
      fault=()
      ;;
    unplug) mode=absent ;;
    plug) mode=present ;;
    vanish) fault=(--virtual-vanish-after="$args") ;;
    hang)
      if [ -n "$hang_known" ]; then fault=(--virtual-hang-after="$args"); else fault=(skip); fi
      ;;
    *) say "scenarios: unknown step $verb"; exit 1 ;;
  esac
done <"$here/scenarios"
host_done=$(elapsed)

# --- the guest's results ---
guest_rc=0
wait "$qemu_pid" || guest_rc=$?
vm_done=$(elapsed)
guest="$work/guest"
mkdir -p "$guest"
if ! tr -d '\r' <"$work/result.b64" | sed -n '/^KELV-RESULT-BEGIN$/,/^KELV-RESULT-END$/p' |
  sed '1d;$d' | base64 -d 2>/dev/null | tar -x -z -C "$guest" 2>/dev/null ||
  ! grep -q KELV-RESULT-END "$work/result.b64"; then
  say "the virtual machine gave no result (qemu status $guest_rc); its console ends:"
  tail -n 30 "$work/console.log" "$work/qemu.log"
  exit 1
fi
if [ -s "$guest/guest.log" ]; then sed 's/^/guest: /' "$guest/guest.log"; fi
for f in "$guest"/*/emulator.err; do
  if [ -s "$f" ]; then sed "s|^|guest: $(basename "$(dirname "$f")"): emulator: |" "$f"; fi
done
sed 's/^/kernel: /' "$guest/probe.txt"

# --- compare ---
# Node paths differ (/dev/hidraw3, virtual:kelv731x/0, a fixture's) and so does the width of
# the column they head; uhid devices have no USB parent to give a release number.
normalise() {
  sed -E -e 's#([^ '\''"]*/dev/hidraw|virtual:(kelv731x|other)/)[0-9]+ *#NODE #g' \
    -e 's#^PATH +#PATH #' -e 's#(release )[0-9a-f]{4}#\1RRRR#g' \
    -e 's#^(NODE [0-9a-f]{4}:[0-9a-f]{4} )[0-9a-f]{4}#\1RRRR#'
}
transcript() {  # dir n
  echo "exit $(cat "$1/$2.rc" 2>/dev/null || echo none)"
  echo "[standard output]"
  normalise <"$1/$2.out" 2>/dev/null || true
  echo "[standard error]"
  normalise <"$1/$2.err" 2>/dev/null || true
}
# The first bytes of the mouse's state file that differ, by section.
state_differences() {
  cmp -l "$1" "$2" 2>&1 | head -n 8 | awk '
    function octal(s,  v, i) { for (i = 1; i <= length(s); i++) v = v * 8 + substr(s, i, 1); return v }
    NF != 3 { print "  " $0; next }
    {
      at = $1 - 1
      if (at < 12) where = "header byte " at
      else if (at < 116) where = "parameter byte " (at - 12)
      else if (at < 261) where = "profile byte " (at - 116)
      else where = sprintf("memory 0x%04X", at - 261)
      printf "  %s: kernel %02X, in-process %02X\n", where, octal($2), octal($3)
    }' || true
}

differences=0
compared=0
for dir in "$host"/*/; do
  scenario=$(basename "$dir")
  for cmd in "$host/$scenario"/*.cmd; do
    n=$(basename "$cmd" .cmd)
    compared=$((compared + 1))
    label="$scenario step $n: kelvctl $(cut -d ' ' -f 2- "$cmd")"
    if grep -q '^user' "$cmd"; then label+=" (as a user who may not open the mouse)"; fi
    if ! diff -u --label "kernel: $label" --label "in-process" \
      <(transcript "$guest/$scenario" "$n") <(transcript "$host/$scenario" "$n"); then
      differences=$((differences + 1))
    fi
  done
  if ! diff -r -q "$guest/$scenario/files" "$host/$scenario/files" >/dev/null 2>&1; then
    say "$scenario: the files left in the working folder differ:"
    diff -r "$guest/$scenario/files" "$host/$scenario/files" || true
    differences=$((differences + 1))
  fi
  if ! cmp -s "$guest/$scenario/state.vm" "$host/$scenario/state.vm"; then
    say "$scenario: the mouse ends up different:"
    state_differences "$guest/$scenario/state.vm" "$host/$scenario/state.vm"
    differences=$((differences + 1))
  fi
done
for s in "${skipped[@]}"; do
  scenario=${s%/*} n=${s#*/}
  say "skipped comparing $scenario step $n (kelvctl $(cut -d ' ' -f 2- "$guest/$scenario/$n.cmd")): this kelvctl has no --virtual-hang-after; in the kernel it ended with status $(cat "$guest/$scenario/$n.rc") after $(awk '{printf "%.1f", $2 - $1}' "$guest/$scenario/$n.time") s: $(head -c 200 "$guest/$scenario/$n.err")"
done

# Where the guest's time went.
for t in "$guest"/*/*.time; do
  awk -v name="${t#"$guest"/}" -v cmd="$(cat "${t%.time}.cmd")" \
    '$2 - $1 >= 3 {printf "kernel test: %s (%s): %.1f s in the guest\n", name, cmd, $2 - $1}' "$t"
done
say "$compared runs compared, $differences differences; host side ${host_done} s, virtual machine done at ${vm_done} s, all $(elapsed) s"
[ "$differences" -eq 0 ]
