# SPDX-License-Identifier: MIT
# A systemd unit edited line by line: repeated keys and a header that
# stands twice, each edit changing its own lines alone.
import difflib

import pytest

import inifile

UNIT = b"""#  A terminal login, as a distribution ships it
#
#  SPDX-License-Identifier: LGPL-2.1-or-later

[Unit]
Description=Getty on %I
Documentation=man:agetty(8) man:systemd-getty-generator(8)
Documentation=https://example.org/serial-console.html
After=systemd-user-sessions.service plymouth-quit-wait.service
After=rc-local.service

# If additional gettys are spawned during boot then we should make
# sure that this is synchronized before getty.target.
Before=getty.target
IgnoreOnIsolate=yes

[Service]
ExecStart=
ExecStart=-/sbin/agetty -o '-p -- \\\\u' --noclear - $TERM
Type=idle
Environment=LANG= LANGUAGE= LC_CTYPE=

[Unit]
# the later block of the same section
Before=rescue.service
"""


def changed(before, after):
    """The lines of `after` that differ from those of `before`, by a diff."""
    lines = difflib.diff_bytes(difflib.unified_diff, before.splitlines(), after.splitlines(), lineterm=b"", n=0)
    return [line for line in lines if line[:1] in (b"+", b"-") and line[:3] not in (b"+++", b"---")]


def test_a_unit_edited_line_by_line(tmp_path):
    path = tmp_path / "getty@.service"
    path.write_bytes(UNIT)
    unit = inifile.load(path)
    assert unit.dumps() == UNIT, "nothing changed, byte for byte"
    assert unit.values("Unit", "After") == ["systemd-user-sessions.service plymouth-quit-wait.service",
                                            "rc-local.service"]
    assert unit.values("Unit", "Before") == ["getty.target", "rescue.service"], "both blocks"
    assert unit["Unit"]["Before"] == "rescue.service"
    assert unit.values("Service", "ExecStart") == ["", "-/sbin/agetty -o '-p -- \\\\u' --noclear - $TERM"]
    assert unit["Service"]["Environment"] == "LANG= LANGUAGE= LC_CTYPE="

    edits = [
        (lambda: unit.set("Unit", "Description", "Getty on the console"),
         [b"-Description=Getty on %I", b"+Description=Getty on the console"]),
        (lambda: unit.add("Unit", "After", "network.target"), [b"+After=network.target"]),
        (lambda: unit.remove_value("Unit", "After", "systemd-user-sessions.service plymouth-quit-wait.service"),
         [b"-After=systemd-user-sessions.service plymouth-quit-wait.service"]),
        (lambda: unit.replace("Unit", "Documentation", "man:agetty(8)"),
         [b"-Documentation=man:agetty(8) man:systemd-getty-generator(8)",
          b"-Documentation=https://example.org/serial-console.html", b"+Documentation=man:agetty(8)"]),
        (lambda: unit.set("Service", "Type", "simple"), [b"-Type=idle", b"+Type=simple"]),
        (lambda: unit.remove("Service", "Environment"), [b"-Environment=LANG= LANGUAGE= LC_CTYPE="]),
    ]
    for edit, lines in edits:
        before = unit.dumps()
        edit()
        assert changed(before, unit.dumps()) == lines
    with pytest.raises(inifile.RefusedError) as refused:
        unit.set("Unit", "Before", "x")
    assert refused.value.reason is inifile.Reason.SEVERAL_VALUES
    assert (refused.value.section, refused.value.key) == ("Unit", "Before")
    unit.save()
    assert path.read_bytes() == unit.dumps()
    assert inifile.load(path).values("Unit", "After")[-1] == "network.target"
