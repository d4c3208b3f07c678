#!/usr/bin/env bash
# Checks every .gau in a folder as the simulator's loader would see it:
#   - exactly two exports: ordinal 1 "ImportTable" and ordinal 2 "Linkage";
#   - the export directory names the file itself;
#   - imports only from KERNEL32.dll, USER32.dll, msvcrt.dll and FSSound.dll,
#     FSSound by ordinal only (Karvo_Clock none at all, Orvane and
#     ZK8_N1_APU must bind it);
#   - no static constructor of the module's own: the constructor list holds
#     nothing but the toolchain's frame registration.
# usage: check_module_binary.sh OBJDUMP NM GAUGES_DIR
set -uo pipefail
objdump=$1 nm=$2 dir=$3
failures=0 checked=0

fail() { echo "FAIL $module: $*"; failures=$((failures + 1)); }

check_exports() {
  local dump=$1 name base
  name=$(awk '/^Name[ \t]/{print $3; exit}' <<<"$dump")
  [[ $name == "$module" ]] || fail "export directory names \"$name\""
  base=$(awk '/^Ordinal Base/{print $3; exit}' <<<"$dump")
  local ordinals
  ordinals=$(sed -n '/^Export Address Table/,/^$/p' <<<"$dump" |
             sed -n 's/.*+base\[ *\([0-9]*\)\].*/\1/p' | tr '\n' ' ')
  [[ $ordinals == "1 2 " ]] || fail "export ordinals are \"$ordinals\", not \"1 2\""
  local names
  names=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
          sed -n 's/^[ \t]*\[ *\([0-9]*\)\] \(.*\)$/\1 \2/p' |
          while read -r index symbol; do echo "$((index + base))=$symbol"; done | sort | tr '\n' ' ')
  [[ $names == "1=ImportTable 2=Linkage " ]] || fail "export names are \"$names\""
}

check_imports() {
  local dump=$1 dll fssound=0
  while read -r dll; do
    case ${dll^^} in
      KERNEL32.DLL | USER32.DLL | MSVCRT.DLL) ;;
      FSSOUND.DLL)
        fssound=1
        [[ $dll == FSSound.dll ]] || fail "imports the sound library as \"$dll\"" ;;
      *) fail "imports $dll" ;;
    esac
  done < <(sed -n 's/^[ \t]*DLL Name: //p' <<<"$dump")

  if ((fssound)); then
    local named
    named=$(awk '/DLL Name:/{inside = ($3 == "FSSound.dll")} inside && /^\t[0-9a-f]+\t/ && $3 != "<none>"' <<<"$dump")
    [[ -z $named ]] || fail "imports FSSound.dll by name: $named"
  fi
  case $module in
    Karvo_Clock.gau) ((fssound == 0)) || fail "imports FSSound.dll" ;;
    Orvane.gau | ZK8_N1_APU.gau) ((fssound == 1)) || fail "does not import FSSound.dll" ;;
  esac
}

# The constructor list runs from __CTOR_LIST__ (-1, entries, 0) to __DTOR_LIST__.
check_constructors() {
  local file=$1 symbols start stop
  symbols=$("$nm" "$file" 2>/dev/null)
  start=$(awk '$3 == "___CTOR_LIST__" {print $1; exit}' <<<"$symbols")
  stop=$(awk '$3 == "___DTOR_LIST__" {print $1; exit}' <<<"$symbols")
  if [[ -z $start || -z $stop ]]; then
    echo "note $module: no symbols, constructor list not checked"
    return
  fi
  local words=() line word
  while read -r line; do
    for word in $(cut -c 11-45 <<<"$line"); do
      words+=("${word:6:2}${word:4:2}${word:2:2}${word:0:2}")  # little-endian
    done
  done < <("$objdump" -s --start-address=0x$start --stop-address=0x$stop "$file" | grep -E '^ [0-9a-f]{8} ')
  local count=${#words[@]} i entry owner
  for ((i = 1; i < count - 1; ++i)); do
    entry=${words[i]}
    owner=$(awk -v a="$entry" '$1 == a && $2 ~ /^[tT]$/ && $3 !~ /^\./ {print $3}' <<<"$symbols" | tr '\n' ' ')
    [[ " $owner" == *" _register_frame_ctor "* ]] || fail "static constructor at 0x$entry (${owner:-unknown})"
  done
}

shopt -s nullglob
for file in "$dir"/*.gau; do
  module=$(basename "$file")
  dump=$("$objdump" -p "$file") || { fail "objdump cannot read it"; continue; }
  check_exports "$dump"
  check_imports "$dump"
  check_constructors "$file"
  checked=$((checked + 1))
done
((checked > 0)) || { echo "no .gau in $dir"; exit 1; }
echo "$checked modules checked, $failures failures"
((failures == 0))
