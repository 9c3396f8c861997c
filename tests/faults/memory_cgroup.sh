# shellcheck shell=bash
# A memory cgroup for a test to run programs in, where the machine allows one
# (sourced by the fault and end-to-end tests).

# make_memory_cgroup BYTES: a memory cgroup below our own with that limit, in
# $cgroup; a cgroup v2 child where the memory controller can be had, else a v1
# one. Fails where we may create neither.
make_memory_cgroup() {
  local bytes=$1 own mount
  own=$(sed -n 's/^0:://p' /proc/self/cgroup)
  mount=$(awk '$9 == "cgroup2" { print $5; exit }' /proc/self/mountinfo)
  if [ -n "$own" ] && [ -n "$mount" ] && grep -qw memory "$mount$own/cgroup.controllers" 2>/dev/null; then
    grep -qw memory "$mount$own/cgroup.subtree_control" ||
      echo +memory >"$mount$own/cgroup.subtree_control" 2>/dev/null
    cgroup=$mount$own/tamberlo-test-$$
    if mkdir "$cgroup" 2>/dev/null; then
      echo "$bytes" >"$cgroup/memory.max" 2>/dev/null && echo "$bytes" >"$cgroup/memory.swap.max" 2>/dev/null
      [ -f "$cgroup/memory.max" ] && [ "$(cat "$cgroup/memory.max")" = "$bytes" ] && return 0
      rmdir "$cgroup"
    fi
  fi
  own=$(sed -n 's/^[0-9]*:\([^:]*,\)\{0,1\}memory\(,[^:]*\)\{0,1\}://p' /proc/self/cgroup)
  mount=$(awk '$9 == "cgroup" && $NF ~ /(^|,)memory(,|$)/ { print $5; exit }' /proc/self/mountinfo)
  [ -n "$own" ] && [ -n "$mount" ] || return 1
  cgroup=$mount${own%/}/tamberlo-test-$$
  mkdir "$cgroup" 2>/dev/null || return 1
  if echo "$bytes" >"$cgroup/memory.limit_in_bytes" 2>/dev/null; then
    [ ! -f "$cgroup/memory.memsw.limit_in_bytes" ] || echo "$bytes" >"$cgroup/memory.memsw.limit_in_bytes" 2>/dev/null
    return 0
  fi
  rmdir "$cgroup"
  return 1
}

# The group's peak so far, in MiB, and a fresh start for the next one (v1);
# v2's memory.peak only grows, so each v2 figure is the peak up to then.
group_peak() {
  local file=$cgroup/memory.max_usage_in_bytes
  [ -f "$file" ] || file=$cgroup/memory.peak
  [ -f "$file" ] || { echo "?"; return; }
  echo $(($(cat "$file") / 1048576))
  [ "${file##*/}" != memory.max_usage_in_bytes ] || echo 0 >"$file"
}

