#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""ini-list FILE: the sections of FILE with their keys and values, in file order."""
import sys

import inifile

try:
    store = inifile.load(sys.argv[1])
except inifile.Error as error:
    sys.exit(f"{sys.argv[1]}:{error.line}: {error}" if error.line else f"{sys.argv[1]}: {error}")
for name in store:
    print(f"[{name}] ({sum(len(store.values(name, key)) for key in store[name])} keys)")
    for key, value in ((key, value) for key in store[name] for value in store.values(name, key)):
        print(f"  {key} = {value}")
