#!/bin/sh
# The Windows Quellar.clap exports clap_entry only and imports only libraries
# every Windows has (the runtimes are linked in).
# Usage: check-clap-dll.sh OBJDUMP DLL
set -u
table=$("$1" -p "$2") || exit 1
exports=$(printf '%s\n' "$table" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n '2,$s/^.*\] //p' |
  LC_ALL=C sort | tr '\n' ' ')
imports=$(printf '%s\n' "$table" | sed -n 's/^.*DLL Name: //p' | LC_ALL=C sort | tr '\n' ' ')
echo "exports: $exports"
echo "imports: $imports"
status=0
[ "$exports" = "clap_entry " ] || { echo "FAIL: the exports must be clap_entry only" >&2; status=1; }
for lib in $imports; do
  case $(echo "$lib" | tr '[:lower:]' '[:upper:]') in
  KERNEL32.DLL | USER32.DLL | GDI32.DLL | MSVCRT.DLL | ADVAPI32.DLL | API-MS-WIN-*) ;;
  *) echo "FAIL: imports $lib, which is not part of Windows" >&2; status=1 ;;
  esac
done
exit $status
