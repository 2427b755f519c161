"""The bundle's moduleinfo.json parses as plain JSON and states what the factory
answers (quellar-vst3-probe info): the factory's vendor, address and flags, and its
one class's id, category, name, vendor, version, format version, subcategories,
flags and cardinality; the module's name and version are the class's.
Usage: moduleinfo_check.py MODULEINFO_JSON PROBE MODULE"""
import json
import subprocess
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    info = json.load(f)
lines = subprocess.run([sys.argv[2], "info", sys.argv[3]], check=True, capture_output=True,
                       text=True).stdout.splitlines()
factory = next(l for l in lines if l.startswith("factory ")).split(" ", 1)[1].split("|")
fields = next(l for l in lines if l.startswith("class ")).split(" ", 1)[1].split("|")
# The subcategories hold '|' themselves: five fields before them, three after.
cid, category, name, cardinality, flags = fields[:5]
vendor, version, sdk = fields[-3:]
sub = fields[5:-3]
unicode = bool(int(factory[3]) & (1 << 4))
classes = info["Classes"]
want = [
    ("Name", info["Name"], name),
    ("Version", info["Version"], version),
    ("Factory Info/Vendor", info["Factory Info"]["Vendor"], factory[0]),
    ("Factory Info/URL", info["Factory Info"]["URL"], factory[1]),
    ("Factory Info/E-Mail", info["Factory Info"]["E-Mail"], factory[2]),
    ("Factory Info/Flags/Unicode", info["Factory Info"]["Flags"]["Unicode"], unicode),
    ("number of classes", len(classes), 1),
    ("CID", classes[0]["CID"], cid),
    ("Category", classes[0]["Category"], category),
    ("class Name", classes[0]["Name"], name),
    ("class Vendor", classes[0]["Vendor"], vendor),
    ("class Version", classes[0]["Version"], version),
    ("SDKVersion", classes[0]["SDKVersion"], sdk),
    ("Sub Categories", classes[0]["Sub Categories"], sub),
    ("Class Flags", classes[0]["Class Flags"], int(flags)),
    ("Cardinality", classes[0]["Cardinality"], int(cardinality)),
]
bad = [f"{key}: moduleinfo.json has {got!r}, the factory {expected!r}" for key, got, expected in want
       if got != expected]
for b in bad:
    print("FAIL: " + b)
print(f"moduleinfo.json: {cid} {name} by {vendor}, version {version}")
sys.exit(1 if bad else 0)
