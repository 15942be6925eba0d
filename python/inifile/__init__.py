# SPDX-License-Identifier: MIT
# The module is the C extension beside this file; this package gives it its
# name, a place for its types (__init__.pyi, py.typed), and the builder of
# layers, which lists its steps until the C call that reads them.
import os as _os

from inifile._inifile import *  # noqa: F401,F403
from inifile._inifile import COMMON, LONG_TEXTS, __doc__, __version__, _load_layers  # noqa: F401


class Layers:
    """The files that one Store reads as one merged view, lowest first: a
    program's main file, then drop-ins that change it. Each call lists more
    and returns the builder; load() reads them all into a new Store, whose
    edits go to the layer that Store.write_to names and whose save() writes
    that file alone.

        store = inifile.Layers().search(["/etc", "/run", "/usr/lib"], "foo.conf").load()
        store.write_to("/etc/foo.conf.d/50-local.conf")
    """

    def __init__(self):
        self._steps = []

    def file(self, path):
        """One file as the next layer; a missing one is no error (listed MISSING)."""
        self._steps.append(("file", _os.fsencode(path)))
        return self

    def dropins(self, folder, suffix=".conf"):
        """Every regular file of folder whose name ends in suffix, in byte order
        of the names; a missing folder adds none."""
        self._steps.append(("dropins", _os.fsencode(folder), _os.fsencode(suffix)))
        return self

    def search(self, folders, name, suffix=".conf"):
        """The main file name and its drop-ins (each folder's name + ".d" files
        ending in suffix) over folders, the highest first: the higher folder's
        copy of a name wins (the others are listed OVERRIDDEN), and an empty file
        or a link to /dev/null masks the copies below it (MASKED)."""
        if isinstance(folders, (str, bytes)):
            raise TypeError("folders must be a sequence of paths, not one path")
        self._steps.append(("search", tuple(_os.fsencode(f) for f in folders), _os.fsencode(name),
                            _os.fsencode(suffix)))
        return self

    def load(self, *, options=COMMON | LONG_TEXTS):
        """A new Store of the layers listed, each read with options as load reads
        one file; the folders are listed here. Raises as load does, with .file
        naming the layer that failed (.line its line)."""
        return _load_layers(list(self._steps), options=options)
