#!/bin/sh
# The Windows VST 3 module exports GetPluginFactory, InitDll and ExitDll only,
# and imports from Windows' own libraries only.
# Usage: check-module.sh OBJDUMP MODULE
set -u
objdump=$1 module=$2
[ -x "$objdump" ] || { echo "Skipped: no x86_64-w64-mingw32-objdump"; exit 77; }
dump=$("$objdump" -p "$module") || exit 1
exports=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n '2,$s/^.*\] //p' |
  LC_ALL=C sort | tr '\n' ' ')
[ "$exports" = "ExitDll GetPluginFactory InitDll " ] || { echo "FAIL: exports are: $exports"; exit 1; }
imports=$(printf '%s\n' "$dump" | grep -E 'DLL Name:' | awk '{print tolower($3)}' | sort -u | tr '\n' ' ')
for dll in $imports; do
  case "$dll" in kernel32.dll|user32.dll|gdi32.dll|msvcrt.dll|advapi32.dll|api-ms-win-*) ;; *) echo "FAIL: imports $dll"; exit 1 ;; esac
done
echo "exports: $exports"
echo "imports: $imports"
