#!/bin/busybox sh
# /init of the kernel test's virtual machine (run.sh builds it): loads uhid, runs every scenario
# of /kernel/scenarios with kelvctl against kelv_uhid_mouse, and sends what came of it to the
# host over the second serial port as a base64 tar between two marker lines. Busybox sh, whose
# read has -t; the steps' arguments are split into words on purpose.
# shellcheck disable=SC2013,SC2086,SC3045
/bin/busybox mkdir -p /proc /sys /dev /tmp /run
/bin/busybox --install -s /bin
export PATH=/bin:/usr/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
dmesg -n 1

out=/out
mkdir -p "$out"
# Whatever happens below, the host gets what there is and the machine stops.
finish() {
  dmesg >"$out/dmesg.txt"
  {
    echo KELV-RESULT-BEGIN
    tar -c -z -C "$out" . | base64
    echo KELV-RESULT-END
  } >/dev/ttyS1
  poweroff -f
}
note() { echo "$*" >>"$out/guest.log"; }
uptime_s() { cut -d ' ' -f 1 /proc/uptime; }

note "booted at $(uptime_s) s"
for m in $(cat /kernel/modules/order); do
  if ! insmod "/kernel/modules/$m.ko" 2>>"$out/guest.log"; then
    note "insmod $m failed"
    finish
  fi
done

# Kernel facts, on a device of the probe's own.
kelv_uhid_mouse probe >"$out/probe.txt" 2>&1

# Every kelvctl run is bounded, so that a run that hangs shows as a difference and not as a
# test that never ends.
bound=30
mkfifo /run/control /run/ack
# Held open both ways here too, so that neither a write nor a read waits for the emulator to
# open its end; a reply that does not come within a minute counts as none.
exec 7<>/run/control 8<>/run/ack
ask() {
  echo "$*" >&7
  read -t 60 -r reply <&8 || reply="no reply"
}
emulator=
armed=
step=0
dir=
control() {
  ask "$@"
  if [ "$reply" != ok ]; then note "$dir: '$*': $reply"; fi
}
stop_emulator() {
  kill -9 "$emulator" 2>/dev/null
  wait "$emulator"
  emulator=
}
end_scenario() {
  [ -n "$emulator" ] || return 0
  ask quit
  if [ "$reply" = ok ]; then wait "$emulator"; else note "$dir: quit: $reply"; fi
  stop_emulator
  cp -r "/work/$dir" "$out/$dir/files"
}
kelvctl_step() {
  # $1: "run" or "user"; the rest is kelvctl's arguments.
  how=$1
  shift
  step=$((step + 1))
  n=$(printf '%02d' "$step")
  echo "$how $*" >"$out/$dir/$n.cmd"
  start=$(uptime_s)
  if [ "$how" = user ]; then
    (cd "/work/$dir" && timeout -s KILL "$bound" kelv_uhid_mouse run-as 1000 1000 \
      /usr/bin/kelvctl "$@" </dev/null >"$out/$dir/$n.out" 2>"$out/$dir/$n.err" 7>&- 8>&-)
  else
    (cd "/work/$dir" && timeout -s KILL "$bound" kelvctl "$@" \
      </dev/null >"$out/$dir/$n.out" 2>"$out/$dir/$n.err" 7>&- 8>&-)
  fi
  echo $? >"$out/$dir/$n.rc"
  echo "$start $(uptime_s)" >"$out/$dir/$n.time"
  # A fault is for the one run after it.
  if [ -n "$armed" ]; then
    control disarm
    armed=
  fi
}

while read -r verb args; do
  case "$verb" in
    '' | '#'*) continue ;;
    scenario)
      end_scenario
      set -- $args
      dir=$1
      shift
      step=0
      mkdir -p "$out/$dir" "/work/$dir"
      cp /kernel/files/* "/work/$dir/"
      kelv_uhid_mouse serve --control=/run/control --ack=/run/ack \
        --state="$out/$dir/state.vm" "$@" </dev/null 2>>"$out/$dir/emulator.err" 7>&- 8>&- &
      emulator=$!
      read -t 60 -r reply <&8 || reply="no reply"
      if [ "$reply" != ok ]; then
        note "$dir: the emulator did not start: $reply"
        stop_emulator
      fi
      ;;
    run | user) kelvctl_step "$verb" $args ;;
    unplug | plug) control "$verb" ;;
    vanish | hang)
      control "$verb" $args
      armed=1
      ;;
    *) note "unknown step '$verb'" ;;
  esac
done </kernel/scenarios
end_scenario
note "done at $(uptime_s) s"
finish
