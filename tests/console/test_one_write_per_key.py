# SPDX-License-Identifier: MIT
"""Each key's whole echo, and each printed line, is one write to the
terminal, as the system calls show: nothing flickers over a slow link and no
other writer tears an echo in two. The catalog stays one writev a line."""
import re
import shlex

from skymarks_run import skip_unless_posix_program, why_strace_cannot_trace
from terminal_pane import *  # noqa: F401,F403

CALL = re.compile(r"^(\w+)\((\w+)(?:, |\))(.*)$")


def calls_in(log):
    """(name, first argument, the rest) of each call strace noted."""
    with open(log) as f:
        return [m.groups() for m in map(CALL.match, f.read().splitlines()) if m]


def writes(calls, fd):
    return [rest for name, first, rest in calls if name in ("write", "writev") and first == fd]


@skip_unless_posix_program("strace")
class OneWritePerKey(TerminalTestCase):
    def setUp(self):
        super().setUp()
        cannot = why_strace_cannot_trace()
        if cannot:
            self.skipTest(cannot)

    def test_at_the_catalog_name_question(self):
        log = self.path("calls.log")
        pane = self.start(f"env ASAN_OPTIONS=detect_leaks=0 strace -o {shlex.quote(log)} -s 256 "
                          f"-e trace=read,write,writev,openat,close {PROGRAM_WORDS}")
        pane.wait_for_text(NAME_PROMPT.rstrip())
        # A 60-column prompt: the 21st character wraps; Backspace goes back
        # across that wrap, to the last column of the row above and past it.
        keys = ["x"] * 25 + [BACKSPACE] * 25 + list("mycat")
        for key in keys:
            pane.press(key)
        self.expect_screen(pane, BANNER + rows_of(NAME_PROMPT + "mycat"))
        self.answer(pane, "", FIELD_PROMPT)
        self.answer(pane, "1", WIDTH_PROMPT)
        self.answer(pane, "F", "N) > ")
        self.answer(pane, "y", COMPLETE)
        self.expect_ending(pane)
        self.assertEqual(self.output(), CONVERTED)

        calls = calls_in(log)
        keys_read = [i for i, (name, first, _) in enumerate(calls) if name == "read" and first == "0"]
        self.assertGreater(len(keys_read), len(keys))
        # Each key up to the Enter: one write to the terminal before the next
        # key is read.
        for number in range(len(keys)):
            between = calls[keys_read[number] + 1:keys_read[number + 1]]
            self.assertEqual(len(writes(between, "1")), 1, f"key {number} ({keys[number]!r}): {between}")
        # The lines printed after the dialog, each in one write of its own.
        printed = writes(calls[keys_read[-1]:], "1")
        for line in ("Working......", "CONVERSION COMPLETE"):
            self.assertEqual(len([w for w in printed if line in w]), 1, printed)
            self.assertTrue([w for w in printed if re.match(rf'"{line}.*\\n", \d+\) +=', w)], printed)
        # The catalog: one writev a line, and no other write, while NEW.VNX
        # is open (a sanitizer's runtime may use its descriptor number too).
        opened = [i for i, (name, _, rest) in enumerate(calls)
                  if name == "openat" and rest.startswith('"NEW.VNX"') and re.search(r"= \d+$", rest)]
        self.assertEqual(len(opened), 1, calls)
        fd = re.search(r"= (\d+)$", calls[opened[0]][2]).group(1)
        while_open = calls[opened[0] + 1:]
        closed = [i for i, (name, first, _) in enumerate(while_open) if name == "close" and first == fd]
        self.assertTrue(closed, while_open)
        self.assertEqual([name for name, first, _ in while_open[:closed[0]] if first == fd], ["writev", "writev"])
