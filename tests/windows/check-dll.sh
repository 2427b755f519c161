#!/bin/sh
# A plug-in DLL's export table lists exactly its format's entry points (by default
# VST 2's VSTPluginMain and main), its import table names only libraries every
# Windows has (the runtimes are linked in), and its code has no fused multiply-add
# (the engine rounds every product, as on Linux).
# Usage: check-dll.sh OBJDUMP DLL ["EXPORTS"]   (EXPORTS sorted, space-separated)
set -u
objdump=$1
dll=$2
want="${3:-VSTPluginMain main} "
table=$("$objdump" -p "$dll") || exit 1
exports=$(printf '%s\n' "$table" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n '2,$s/^.*\] //p' |
  LC_ALL=C sort | tr '\n' ' ')
imports=$(printf '%s\n' "$table" | sed -n 's/^.*DLL Name: //p' | LC_ALL=C sort | tr '\n' ' ')
echo "exports: $exports"
echo "imports: $imports"
status=0
if [ "$exports" != "$want" ]; then
  echo "FAIL: the exports must be ${want}only" >&2
  status=1
fi
for lib in $imports; do
  case $(echo "$lib" | tr '[:lower:]' '[:upper:]') in
  KERNEL32.DLL | USER32.DLL | GDI32.DLL | MSVCRT.DLL | ADVAPI32.DLL | API-MS-WIN-*) ;;
  *)
    echo "FAIL: imports $lib, which is not part of Windows" >&2
    status=1
    ;;
  esac
done
fused=$("$objdump" -d "$dll" | grep -c -E '\svf(n)?m(add|sub)[0-9]')
echo "fused multiply-adds: $fused"
if [ "$fused" -ne 0 ]; then
  echo "FAIL: the code has fused multiply-adds" >&2
  status=1
fi
exit $status
