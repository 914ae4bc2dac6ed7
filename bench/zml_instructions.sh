#!/bin/bash
# Instructions per pass of the loops of bench/zml_jimsh.py, exactly, for ZML and for jimsh:
# callgrind counts two whole-process runs of each loop (ZML through gavexec and dxfimport, every
# process counted) that differ only in their pass counts, and the difference is divided by the
# difference of the counts, so start-up drops out. Needs valgrind (jimsh for its figures).
# The last three loops weigh a nested call against the calls it holds: [LENGTH] alone, [LENGTH]
# and a [CALC] over its result in two statements, and the [CALC] over the [LENGTH] in one.
# Usage: bench/zml_instructions.sh [BUILD_DIR]   (default build-rel; a Release build)
set -euo pipefail
build=$(cd "${1:-build-rel}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
export GAVHOME=${GAVHOME:-$root/share}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# zml BODY_WITH_N: the instructions of a ZML file run at dxfimport's layer prompt.
zml() {
  local d
  d=$(mktemp -d "$tmp/zml.XXXXXX")
  cp "$root/tests/dxf/fixtures/two_layers.dxf" "$d/"
  printf '%s\nend\n' "$1" >"$d/loop.zml"
  (cd "$d" && printf '&run loop.zml\n' | valgrind --tool=callgrind --trace-children=yes \
    --callgrind-out-file="$d/cg.%p" "$build/bin/gavexec" dxfimport two_layers.dxf cov >/dev/null 2>"$d/err" || true)
  grep -o "Collected : [0-9]*" "$d/err" | awk '{s += $3} END {print s}'
}
jim() {
  printf '%s\n' "$1" >"$tmp/loop.tcl"
  valgrind --tool=callgrind --callgrind-out-file="$tmp/jim.cg" jimsh "$tmp/loop.tcl" 2>&1 >/dev/null |
    grep -o "Collected : [0-9]*" | awk '{print $3}'
}
# per NAME SHORT LONG ZML_BODY TCL_BODY (@N@ stands for the pass count in both bodies)
per() {
  local z1 z2 j1 j2 line="$1:"
  z1=$(zml "${4//@N@/$2}")
  z2=$(zml "${4//@N@/$3}")
  line+=" ZML $(((z2 - z1) / ($3 - $2))) instructions a pass"
  if command -v jimsh >/dev/null; then
    j1=$(jim "${5//@N@/$2}")
    j2=$(jim "${5//@N@/$3}")
    line+=", jimsh $(((j2 - j1) / ($3 - $2)))"
  fi
  echo "$line"
}
per "set loop" 100000 200000 $'&do i = 1 &to @N@\n  &setvar x %i%\n&end' \
  'for {set i 1} {$i <= @N@} {incr i} { set x $i }'
per "arithmetic loop" 100000 200000 $'&sv n = 0\n&do i = 1 &to @N@\n  &sv n = %n% + 1\n&end' \
  'set n 0; for {set i 1} {$i <= @N@} {incr i} { set n [expr {$n + 1}] }'
per "string loop" 10000 20000 $'&sv s = abc\n&do i = 1 &to @N@\n  &sv t = %s%%i%\n  &sv u = [SUBSTR %t% 2 3]\n  &sv k = [INDEX %t% c]\n  &sv l = [LENGTH %t%]\n  &sv m = [CALC %l% * 2]\n&end' \
  $'set s abc\nfor {set i 1} {$i <= @N@} {incr i} {\n  set t $s$i\n  set u [string range $t 1 3]\n  set k [expr {[string first c $t] + 1}]\n  set l [string length $t]\n  set m [expr {$l * 2}]\n}'
per "nested loop" 10000 20000 $'&sv s = abc\n&do i = 1 &to @N@\n  &sv t = %s%%i%\n  &sv m = [CALC [LENGTH %t%] * 2]\n  &sv u = [SUBSTR %t% [CALC [LENGTH %t%] - 2] 3]\n  &sv k = [INDEX [SUBSTR %t% 2 4] c]\n&end' \
  $'set s abc\nfor {set i 1} {$i <= @N@} {incr i} {\n  set t $s$i\n  set m [expr {[string length $t] * 2}]\n  set u [string range $t [expr {[string length $t] - 3}] [expr {[string length $t] - 1}]]\n  set k [expr {[string first c [string range $t 1 4]] + 1}]\n}'
per "length alone" 10000 20000 $'&sv s = abc\n&do i = 1 &to @N@\n  &sv t = %s%%i%\n  &sv l = [LENGTH %t%]\n&end' \
  $'set s abc\nfor {set i 1} {$i <= @N@} {incr i} {\n  set t $s$i\n  set l [string length $t]\n}'
per "length, then calc" 10000 20000 $'&sv s = abc\n&do i = 1 &to @N@\n  &sv t = %s%%i%\n  &sv l = [LENGTH %t%]\n  &sv m = [CALC %l% * 2]\n&end' \
  $'set s abc\nfor {set i 1} {$i <= @N@} {incr i} {\n  set t $s$i\n  set l [string length $t]\n  set m [expr {$l * 2}]\n}'
per "calc over length" 10000 20000 $'&sv s = abc\n&do i = 1 &to @N@\n  &sv t = %s%%i%\n  &sv m = [CALC [LENGTH %t%] * 2]\n&end' \
  $'set s abc\nfor {set i 1} {$i <= @N@} {incr i} {\n  set t $s$i\n  set m [expr {[string length $t] * 2}]\n}'
