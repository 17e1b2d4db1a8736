# SPDX-License-Identifier: MIT
"""The console on terminals of other widths than 80: the built program in tmux
panes 40 to 200 columns wide, and panes resized while an answer is typed.

After every step the whole pane (the rows scrolled off the top included) and
the cursor are compared with what the lines shown so far fill on the pane's
width: tmux, like many terminals, rewraps its lines when it is resized, so the
lines left on the screen are laid out again on the new width.
"""
import os
import shlex
import subprocess
import unittest

import skymarks_run
from terminal_pane import *  # noqa: F401,F403


def setUpModule():
    if skymarks_run.UNDER_WINE:
        raise unittest.SkipTest("under wine a console's cursor goes to the next row as soon as the last column is "
                                "written, and its width is its own, not the pane's")

LEAD = "OVERWRITE ALL NON-BLANK ENTRIES IN NAME"
YES_NO = "? (Y/N) > "


def letters(count):
    """An answer of `count` characters: letters in turn, so that no answer
    reads as yes and every character differs from its neighbours."""
    return "".join(chr(ord("a") + i % 26) for i in range(count))


def ends_of_rows(line, width, longest=255):
    """The lengths of an answer typed after `line` that end in the last column
    of a row."""
    first = width - len(line) % width
    return list(range(first, longest + 1, width))


class WidthTestCase(TerminalTestCase):
    def whole(self, pane):
        """The rows of the pane with those scrolled off the top, and the cursor
        (column, row) counted from the first of them, read in one go."""
        out = pane.tmux("capture-pane", "-p", "-S", "-", ";",
                        "display-message", "-p", "#{cursor_x} #{cursor_y} #{history_size}").split("\n")
        x, y, history = (int(v) for v in out[-2].split())
        rows = [row.rstrip(" ") for row in out[:-2]]
        while rows and not rows[-1]:
            rows.pop()
        return rows, (x + 1, history + y + 1)

    def expect_lines(self, pane, lines, what=""):
        """Waits until the pane shows just `lines`, laid out on its width, with
        the cursor right after the last one."""
        rows = rows_of(*lines, columns=pane.columns)
        while rows and not rows[-1]:
            rows.pop()
        cursor = cursor_after(*lines, columns=pane.columns)
        try:
            pane.wait_until(lambda: self.whole(pane) == (rows, cursor), f"the expected screen {what}")
        except AssertionError:
            seen_rows, seen_cursor = self.whole(pane)
            self.assertEqual(seen_rows, rows, what)
            self.assertEqual(seen_cursor, cursor, what)

    def resize(self, pane, columns):
        """Makes the pane `columns` wide and waits until its terminal says so."""
        pane.resize(columns)
        tty = pane.tmux("display-message", "-p", "#{pane_tty}").strip()

        def resized():
            size = subprocess.run(["stty", "-F", tty, "size"], capture_output=True, text=True).stdout.split()
            return size == [str(pane.rows), str(columns)]
        pane.wait_until(resized, f"the terminal {columns} columns wide")

    def start_at(self, columns, field=None):
        """A run on `columns` columns waiting at the catalog-name question, or,
        with `field`, at the overwrite question after that field answer. Gives
        the pane, the lines above the question's line and that line so far."""
        pane = self.start(columns=columns)
        if field is None:
            return pane, list(BANNER), NAME_PROMPT
        # The field answer fits after LEAD, or is longer than a row and flows
        # on: either way the question is one line.
        assert len(LEAD + field) <= columns or len(field) > columns
        lines = list(BANNER)
        answers = [("mycat", NAME_PROMPT, FIELD_PROMPT), (field, FIELD_PROMPT, WIDTH_PROMPT),
                   ("F", WIDTH_PROMPT, LEAD + field + YES_NO)]
        for typed, prompt, next_line in answers:
            pane.type(typed)
            pane.keys("Enter")
            lines.append(prompt + typed)
            self.expect_lines(pane, lines + [next_line], f"after the answer {typed!r}")
        return pane, lines, LEAD + field + YES_NO


class AnswersAtEachWidth(WidthTestCase):
    def test_typing_and_erasing_across_every_wrap(self):
        # (width, field answer): without one the line is the catalog-name
        # question (it wraps itself at 40 columns and fills its row exactly
        # at 59); with one it is the overwrite question, which starts after
        # the items printed before it: after a row just filled at 40 columns,
        # in column 190 at 200 columns, where the answer starts in the last
        # column.
        cases = [(40, None), (40, "3"), (59, None), (79, None), (80, None), (81, None), (120, None),
                 (200, "3" + "x" * 149)]
        for columns, field in cases:
            with self.subTest(columns=columns, field=field):
                pane, head, line = self.start_at(columns, field)
                ends = ends_of_rows(line, columns)
                longest = min(ends[1] + 3, 255)  # across two wraps
                ends = [end for end in ends if end < longest]
                full = letters(longest)
                answer = ""

                def step(keys, length, what):
                    nonlocal answer
                    if all(isinstance(key, tuple) for key in keys):
                        pane.keys(*(name for _, name in keys))  # in one go, as a held key sends them
                    else:
                        for key in keys:
                            pane.press(key)
                    answer = full[:length]
                    self.expect_lines(pane, head + [line + answer], f"{what}, answer of {length}")

                def type_to(length):
                    if length > len(answer):
                        step([full[len(answer):length]], length, "typed")

                # Typed: each key before, at and past the end of each row.
                for end in ends:
                    type_to(end - 1)
                    step([full[end - 1]], end, "typed into the last column")
                    step([full[end]], end + 1, "typed one past it")
                type_to(longest)

                # Erased back across every wrap, one key at a time there.
                for erase, name in ((BACKSPACE, "Backspace"), (LEFT, "Left")):
                    type_to(longest)
                    for end in reversed(ends):
                        if len(answer) > end + 1:
                            step([erase] * (len(answer) - end - 1), end + 1, name)
                        step([erase], end, f"{name} back to the last column")
                        step([erase], end - 1, f"{name} back into the row above")
                type_to(longest)
                step([("key", "Escape")], 0, "Esc")

                # An answer erased back to the last column: what follows Enter
                # starts right under it.
                type_to(ends[0] + 1)
                step([BACKSPACE], ends[0], "Backspace before Enter")
                pane.keys("Enter")
                if field is None:
                    self.expect_lines(pane, head + [line + answer, "UNABLE TO OPEN " + answer + ".VNX", ""], "Enter")
                    self.expect_ending(pane)
                else:
                    self.expect_lines(pane, head + [line + answer, BEGINS_PROMPT], "Enter")


class ResizedWhileTyping(WidthTestCase):
    def test_a_resize_between_two_keys(self):
        # (what, width, field answer or None, typed, new width, whether the
        # line is shown again, steps after the resize as (key, answer then)).
        # A line shown again stands on a line of its own, under the line as it
        # was, which the terminal has rewrapped.
        a21, a150, a120, x30 = letters(21), letters(150), letters(120), "x" * 30
        esc = ("key", "Escape")
        cases = [
            ("wider, a line on one row stays", 80, None, "mycat", 120, False, [(BACKSPACE, "myca"), ("!", "myca!")]),
            ("narrower, a line still fitting one row stays", 120, None, "mycatmycat", 79, False,
             [(BACKSPACE, "mycatmyca"), ("!", "mycatmyca!")]),
            ("narrower, a line no longer on one row", 80, None, "mycatmycat", 40, True,
             [(BACKSPACE, "mycatmyca"), (esc, ""), ("x", "x")]),
            ("wider, a wrapped line", 40, None, x30, 81, True, [(BACKSPACE, x30[:-1]), ("!", x30[:-1] + "!")]),
            ("narrower, from one wrap to two, then Esc", 120, None, a150, 80, True, [(esc, ""), ("z", "z")]),
            ("wider, from two wraps to none, then Left", 79, None, a120, 200, True,
             [(LEFT, a120[:-1]), (LEFT, a120[:-2])]),
            ("one column wider, an answer ending in the last column", 80, None, a21, 81, True,
             [(BACKSPACE, a21[:-1]), ("!", a21[:-1] + "!")]),
            ("one column narrower, an answer ending in the last column", 80, None, a21, 79, True,
             [(BACKSPACE, a21[:-1]), (BACKSPACE, a21[:-2])]),
            # The rows these lines start in were reached by a wrap: the
            # terminal joins them to the row above when it gets wider.
            ("wider, a line after an item that flowed on", 80, "3" + "x" * 80, "yes", 120, True,
             [(BACKSPACE, "ye"), ("s", "yes")]),
            ("wider, a line after a row just filled", 40, "3", "yes", 80, True, [(BACKSPACE, "ye"), ("s", "yes")]),
        ]
        for what, columns, field, typed, new_columns, shown_again, steps in cases:
            with self.subTest(what):
                pane, head, line = self.start_at(columns, field)
                pane.type(typed)
                self.expect_lines(pane, head + [line + typed], "typed")
                self.resize(pane, new_columns)
                if shown_again:
                    head = head + [line + typed]
                    line = NAME_PROMPT if field is None else YES_NO
                for key, answer in steps:
                    pane.press(key)
                    self.expect_lines(pane, head + [line + answer], f"after {key!r}")


class OneColumnWide(WidthTestCase):
    def test_erasing_on_the_echo_leaves_the_row_above_as_it_was(self):
        # The keyboard a terminal one column wide, the standard output a file:
        # the answer's echo starts on a row of its own, under a row the shell
        # wrote, and each character fills a row. Erasing goes back up the
        # answer's rows and never into the shell's.
        command = "sh -c " + shlex.quote("echo X; exec " + PROGRAM_WORDS + " > log")
        pane = self.start(command, columns=1)
        pane.wait_until(lambda: os.path.exists(os.path.join(self.folder, "log")) and
                        self.read("log").endswith(NAME_PROMPT.encode()), "the name question")
        pane.wait_for_keys_taken()
        steps = [
            ("a", ["X", "a"], (2, 2)),
            ("b", ["X", "a", "b"], (2, 3)),
            (BACKSPACE, ["X", "a"], (2, 2)),
            (BACKSPACE, ["X"], (1, 2)),
            (BACKSPACE, ["X"], (1, 2)),  # on an empty answer: nothing happens
            ("c", ["X", "c"], (2, 2)),
            (LEFT, ["X"], (1, 2)),
            ("xy", ["X", "x", "y"], (2, 3)),
            (("key", "Escape"), ["X"], (1, 2)),
            ("m", ["X", "m"], (2, 2)),
        ]
        for key, rows, cursor in steps:
            pane.press(key)
            pane.wait_for_keys_read()
            self.expect_screen(pane, rows, cursor)
        pane.keys("Enter")
        self.expect_ending(pane)
        self.assertIn((NAME_PROMPT + "m\n").encode(), self.read("log"))

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()


class FittingRuleAt120Columns(WidthTestCase):
    def test_the_field_answer_in_the_overwrite_question(self):
        # The question is printed as LEAD (39 columns), the field answer, and
        # the prompt, which continues the line whatever its length.
        cases = [
            ("an item that fits exactly", "3" + "x" * 80, [LEAD + "3" + "x" * 80 + YES_NO]),
            ("one that does not fit starts a new line", "3" + "x" * 81, [LEAD, "3" + "x" * 81 + YES_NO]),
            ("one longer than the width flows on", "3" + "x" * 120, [LEAD + "3" + "x" * 120 + YES_NO]),
        ]
        for what, field, lines in cases:
            with self.subTest(what):
                pane = self.start(columns=120)
                self.answer(pane, "mycat", FIELD_PROMPT)
                self.answer(pane, field, WIDTH_PROMPT)
                self.answer(pane, "F", YES_NO)
                head = BANNER + [NAME_PROMPT + "mycat", FIELD_PROMPT + field, WIDTH_PROMPT + "F"]
                self.expect_lines(pane, head + lines)
                pane.type("n")
                lines[-1] += "n"
                self.expect_lines(pane, head + lines)

    def test_the_name_in_the_open_failure_message(self):
        # "UNABLE TO OPEN " (15 columns), then the name with ".VNX": (what,
        # length of the name typed, whether the name starts a new line).
        cases = [
            ("fits exactly", 101, False),
            ("does not fit: next line", 102, True),
            ("next line, as wide as the screen", 116, True),
            ("longer than the width: flows on", 117, False),
        ]
        for what, length, new_line in cases:
            with self.subTest(what):
                typed = letters(length)
                name = typed + ".VNX"
                pane = self.start(columns=120)
                self.answer(pane, typed, "UNABLE")
                message = ["UNABLE TO OPEN", name] if new_line else ["UNABLE TO OPEN " + name]
                self.expect_lines(pane, BANNER + [NAME_PROMPT + typed] + message + [""])
                self.expect_ending(pane)


if __name__ == "__main__":
    unittest.main()
