#!/usr/bin/env bash
# The runnable tree is what ships: every program, library and plug-in in it finds the build's libraries
# relative to itself ($ORIGIN...), never by an absolute path such as the build folder's. The game program
# finds the engine library beside it.
# Usage: ShippedRunPathTest.sh <the tree's Bin/ELN folder> <the game program>
set -u
bin=$1
game=$2
failed=0
checked=0
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  checked=$((checked + 1))
  paths=$(readelf -d "$file" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]$/\2/p')
  IFS=: read -r -a entries <<<"$paths"
  for entry in "${entries[@]}"; do
    case $entry in
      '$ORIGIN' | '$ORIGIN/'*) ;;
      *) echo "FAILED ${file#"$bin"/}: run path entry \"$entry\" is not relative to the file"; failed=1 ;;
    esac
  done
done < <(find "$bin" -type f -print0)
if ! readelf -d "$game" | grep -E '\((RPATH|RUNPATH)\)' | grep -qF '[$ORIGIN'; then
  echo "FAILED $(basename "$game"): no run path \$ORIGIN (it would not find libZavex.so beside it)"
  failed=1
fi
if [ "$checked" -eq 0 ]; then
  echo "FAILED: no program or library found in $bin"
  failed=1
fi
[ "$failed" -eq 0 ] && echo "ok: $checked files, every run path relative"
exit "$failed"
