# SPDX-License-Identifier: MIT
"""usage: python3 ini-list.py FILE: the sections of FILE with their keys and values, in file order."""
import sys

import inifile

if len(sys.argv) != 2 or sys.argv[1] in ("-h", "--help"):
    sys.exit(__doc__)
try:
    store = inifile.load(sys.argv[1])
except inifile.Error as error:
    sys.exit(f"{sys.argv[1]}:{error.line}: {error}" if error.line else f"{sys.argv[1]}: {error}")
for name in store:
    entries = [(key, value) for key in store[name] for value in store.values(name, key)]
    print(f"[{name}] ({len(entries)} keys)", *(f"  {key} = {value}" for key, value in entries), sep="\n")
