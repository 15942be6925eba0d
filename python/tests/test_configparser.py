# SPDX-License-Identifier: MIT
# Against configparser on the fixtures that both read: the same sections,
# keys and values (the last of a key assigned several times).
import configparser

import pytest

import inifile
from conftest import SOURCE_DIR, edit_cases
from test_unit import UNIT


def fixtures():
    yield "sample.ini", (SOURCE_DIR / "sample.ini").read_bytes()
    yield "a unit", UNIT
    for case in edit_cases():
        yield case.name, case.before.encode("utf-8", "surrogateescape")


def parsed(data):
    """configparser's sections and values, or None where it cannot read the file."""
    parser = configparser.ConfigParser(interpolation=None, strict=False, default_section="\0none")
    parser.optionxform = str  # keys as they are written, as this library keeps them
    try:
        parser.read_string(data.decode("utf-8"))
    except (configparser.Error, UnicodeDecodeError):
        return None
    return {name: dict(parser[name]) for name in parser.sections()}


CASES = [(name, data) for name, data in fixtures() if parsed(data) is not None]


@pytest.mark.parametrize("name,data", CASES, ids=[name for name, _ in CASES])
def test_the_same_values_as_configparser(name, data):
    store = inifile.loads(data)
    ours = {section: dict(store[section]) for section in store}
    assert ours == parsed(data)


def test_most_fixtures_are_compared():
    assert len(CASES) > 15
