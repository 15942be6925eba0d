# SPDX-License-Identifier: MIT
# The module is the C extension beside this file; this package gives it its
# name and a place for its types (__init__.pyi, py.typed).
from inifile._inifile import *  # noqa: F401,F403
from inifile._inifile import __doc__, __version__  # noqa: F401
