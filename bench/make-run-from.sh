#!/usr/bin/env bash
# make-run-from.sh SOURCE_DIR COUNT DEST [FIRST]: fills DEST with COUNT CIFs
# numbered from FIRST (default 3000001) by cycling through the numbered CIFs
# of SOURCE_DIR, with a .pdf beside a copy wherever the original has one.
# Hard links where the file system allows, else copies.
set -euo pipefail
src=$1 count=$2 dest=$3 first=${4:-3000001}
mkdir -p "$dest"
originals=()
for f in "$src"/[0-9][0-9][0-9][0-9][0-9][0-9][0-9].cif; do [ -f "$f" ] && originals+=("$f"); done
[ ${#originals[@]} -gt 0 ] || { echo "no NNNNNNN.cif in $src" >&2; exit 1; }
for ((i = 0; i < count; i++)); do
  orig=${originals[i % ${#originals[@]}]}
  name=$(printf '%07d' $((first + i)))
  ln -f "$orig" "$dest/$name.cif" 2>/dev/null || cp -f "$orig" "$dest/$name.cif"
  if [ -e "${orig%.cif}.pdf" ]; then : >"$dest/$name.pdf"; else rm -f "$dest/$name.pdf"; fi
done
