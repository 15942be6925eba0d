# SPDX-License-Identifier: MIT
# The edits of tests/edits.txt through the module: the bytes a save writes
# touch only the edit's own lines, a refusal raises with the library's reason
# and changes nothing, and what is written reads back.
import pytest

import inifile
from conftest import edit_cases


def apply(store, case):
    if case.operation == "set":
        store.set(case.section, case.key, case.value)
    elif case.operation == "add_value":
        store.add(case.section, case.key, case.value)
    elif case.operation == "replace":
        store.replace(case.section, case.key, case.value)
    elif case.operation == "remove":
        assert store.remove(case.section, case.key)
    elif case.operation == "remove_value":
        assert store.remove_value(case.section, case.key, case.value) == 1
    elif case.operation == "remove_section":
        assert store.remove_section(case.section)
    else:
        raise AssertionError(case.operation)


# The module has no call for the library's add of an entry with its comment.
CASES = [case for case in edit_cases() if case.operation != "add_entry"]


@pytest.mark.parametrize("case", CASES, ids=[case.name for case in CASES])
def test_an_edit_writes_the_table_s_bytes(case, tmp_path):
    path = tmp_path / "edit.ini"
    path.write_bytes(case.before.encode("utf-8", "surrogateescape"))
    store = inifile.load(path, options=case.options)
    before = store.dumps()
    if case.reason is None:
        apply(store, case)
        if case.operation in ("set", "add_value", "replace"):
            assert store.get(case.section, case.key) == case.value
    else:
        with pytest.raises(inifile.RefusedError) as refused:
            apply(store, case)
        assert refused.value.reason is case.reason
        assert store.dumps() == before
    after = case.after.encode("utf-8", "surrogateescape")
    assert store.dumps() == after
    store.save()
    assert path.read_bytes() == after
    assert inifile.loads(after, options=case.options).dumps() == after


def test_the_table_is_read_whole():
    assert len(CASES) > 20
