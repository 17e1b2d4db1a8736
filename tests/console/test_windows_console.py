# SPDX-License-Identifier: MIT
"""The Windows build's console, under wine in a real terminal: wine shows the
program's console in an 80x25 tmux pane and turns the pane's keys into the
console's key events.

Every test runs the program in a temporary folder holding a small catalog,
types keys and compares the pane with the screen a user must see."""
import os
import shlex
import time
import unittest

from skymarks_run import COMMAND, PROGRAM, UNDER_WINE
from terminal_pane import *  # noqa: F401,F403

# The console's input mode before and after the program, read in the same
# console by the console_mode runner built beside the tests; it also sets the
# console's code pages (cp=N) and its virtual-terminal input (vt) first, and
# gives the program the arguments after "--".
CONSOLE_MODE = os.path.join(os.path.dirname(os.path.abspath(PROGRAM)), "tests", "console_mode.exe")
# Wine turns a Unix terminal's bytes into the console's keys, and the
# console's characters into the terminal's bytes, in the character set of
# the Unix locale; it names Unix files in it too. The pane's terminal is
# UTF-8, and so is wine's locale, whatever the caller's (env -i gives none:
# wine then knows ASCII alone, and tmux counts a character's bytes as cells).
os.environ["LC_ALL"] = "C.UTF-8"
IN_UTF8 = ["env", "LC_ALL=C.UTF-8"]
VIRTUAL_TERMINAL_INPUT = 0x200
# A name beyond ASCII: e acute is in code page 437, the euro sign is not.
NAME = "cat\u00e9\u20ac"


@unittest.skipUnless(UNDER_WINE, "the Windows build only: its console under wine")
class WindowsConsole(TerminalTestCase):
    def start_program(self, modes=False, settings=()):
        """A fresh run waiting at the catalog-name question; with `modes`
        the console's input mode is noted before and after it, and the
        console set up as `settings` say (cp=N, vt). The run is a job of its
        own, as a shell starts it: wine leaves the terminal's Ctrl+C a signal,
        which goes to the terminal's foreground job."""
        command = COMMAND
        if modes or settings:
            command = COMMAND[:-1] + [CONSOLE_MODE, ".modes", COMMAND[-1], *settings]
        pane = self.start(" ".join(shlex.quote(part) for part in IN_UTF8 + command), job_control=True)
        pane.wait_for_text(NAME_PROMPT)
        pane.wait_for_keys_taken()
        return pane

    def expect_mode_restored(self, pane):
        """The console's input mode after the run as it was before; that mode."""
        pane.wait_for_end()
        with open(os.path.join(self.folder, ".modes")) as f:
            before, after = f.read().split()
        self.assertNotEqual(before, "none")
        self.assertEqual(after, before)
        return int(before, 16)

    def test_a_name_beyond_ascii_typed_at_any_code_page(self):
        # Keys are read as Unicode and the screen is written in it: the name
        # shows as typed and opens the file of that name at code page 437
        # (which has e acute but no euro sign) as at 65001 (UTF-8).
        self.write("CAT\u00e9\u20ac.VNX", CATALOG)
        for code_page in ("437", "65001"):
            with self.subTest(code_page=code_page):
                pane = self.start_program(modes=True, settings=[f"cp={code_page}"])
                # A character beyond ASCII is erased whole (the name shows
                # only once the last key is done).
                for step in [NAME + "\u20acx", BACKSPACE, BACKSPACE]:
                    pane.press(step)
                pane.wait_for_keys_read()
                # The console's cursor stands right after the name. (Wine's
                # terminal cursor may stand a cell or two further on: it
                # counts a character's UTF-8 bytes where it moves it.)
                self.expect_screen(pane, BANNER + [NAME_PROMPT + NAME])
                cursor = cursor_after(*BANNER, NAME_PROMPT + NAME)
                pane.wait_until(lambda: self.console_while_waiting(pane)[1] == cursor, f"the console's cursor at {cursor}")
                self.answer(pane, "", FIELD_PROMPT)
                self.answer(pane, "1", WIDTH_PROMPT)
                self.answer(pane, "F", "N) > ")
                self.answer(pane, "y", COMPLETE)
                self.expect_ending(pane)
                self.expect_mode_restored(pane)
                self.assertEqual(pane.screen()[3], NAME_PROMPT + NAME)
                self.assertEqual(self.output(), CONVERTED)
                pane.close()

    def test_characters_beyond_ascii_in_a_transcript(self):
        # With the screen in a file, the typed name is written there as the
        # program holds it, in UTF-8. On the console each character shows as
        # typed, but one beyond 16 bits (typed as two halves), which a console
        # keeps in two cells, shows as one "?".
        command = " ".join(shlex.quote(part) for part in IN_UTF8 + COMMAND) + " > transcript"
        pane = self.start(command, job_control=False)
        transcript = os.path.join(self.folder, "transcript")
        pane.wait_until(lambda: os.path.exists(transcript) and NAME_PROMPT.encode() in self.read(transcript),
                        "the name question in the transcript")
        pane.wait_for_keys_taken()
        pane.type("a\u00e9\u20ac\U0001F600b")
        self.expect_screen(pane, ["a\u00e9\u20ac?b"], (6, 1))
        pane.keys("Enter")
        pane.wait_for_end()
        typed = "a\u00e9\u20ac\U0001F600b".encode()
        self.assertTrue(self.read(transcript).endswith(NAME_PROMPT.encode() + typed + b"\nUNABLE TO OPEN " + typed + b".VNX\n"),
                        self.read(transcript))

    def test_a_refused_value_shows_as_it_was_given(self):
        # The usage error goes to the console through its UTF-16 call, so the
        # value shows as typed in any code page: 437 has no euro sign.
        value = "J\u00e9\u20ac\u0436"
        command = IN_UTF8 + COMMAND[:-1] + [CONSOLE_MODE, ".modes", COMMAND[-1], "cp=437", "--", "--equinox=" + value]
        pane = self.start(" ".join(shlex.quote(part) for part in command), job_control=False)
        pane.wait_for_end()
        said = (f"skymarks: --equinox takes J2000, B1950, B1875, Jyyyy.y, Byyyy.y or a year from 1000 to 3000, "
                f"not \"{value}\" (see skymarks --help)")
        self.expect_screen(pane, rows_of(said))
        self.assertEqual(pane.status(), "rc=2")

    def console_while_waiting(self, pane):
        """The console's input mode and its cursor, (column, row) from 1, while
        the program waits at a question."""
        during = os.path.join(self.folder, ".modes.during")
        if os.path.exists(during):
            os.remove(during)
        with open(os.path.join(self.folder, ".modes.ask"), "w"):
            pass
        pane.wait_until(lambda: os.path.exists(during), "the console while the question waits")
        with open(during) as f:
            mode, cursor = f.read().split()
        return int(mode, 16), tuple(int(n) for n in cursor.split(","))

    def test_left_erases_with_virtual_terminal_input_found_set(self):
        # A program before may leave the console's input giving escape
        # sequences for keys (0x200): while a question waits it is off, so
        # that Left is still the key that erases one character (wine keeps the
        # setting but sends no sequences, so only the mode read during the
        # question tells it there), and it is set again after the run.
        pane = self.start_program(modes=True, settings=["vt"])
        self.assertFalse(self.console_while_waiting(pane)[0] & VIRTUAL_TERMINAL_INPUT)
        for step in ["abc", LEFT, "d"]:
            pane.press(step)
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "abd"], cursor_after(*BANNER, NAME_PROMPT + "abd"))
        self.answer(pane, "", "UNABLE TO OPEN abd.VNX")
        self.expect_ending(pane)
        self.assertTrue(self.expect_mode_restored(pane) & VIRTUAL_TERMINAL_INPUT)

    def test_ctrl_at_is_stored_and_shown_as_a_question_mark(self):
        # Ctrl+@ gives the NUL character, as at a POSIX terminal: the console
        # shows "?", the transcript in a file holds the byte itself.
        command = " ".join(shlex.quote(part) for part in IN_UTF8 + COMMAND) + " > transcript"
        pane = self.start(command, job_control=False)
        transcript = os.path.join(self.folder, "transcript")
        pane.wait_until(lambda: os.path.exists(transcript) and NAME_PROMPT.encode() in self.read(transcript),
                        "the name question in the transcript")
        for step in ["a", ("key", "C-@"), ("key", "C-@"), BACKSPACE, "b"]:
            pane.press(step)
        self.expect_screen(pane, ["a?b"], (4, 1))
        pane.keys("Enter")
        pane.wait_for_end()
        self.assertTrue(self.read(transcript).endswith(NAME_PROMPT.encode() + b"a\0b\nUNABLE TO OPEN a\0b.VNX\n"),
                        self.read(transcript))

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def test_erasing_back_across_the_wrap(self):
        # 30 characters after the 59 of the prompt: 9 of them on the second
        # row. Erasing 11 goes back up into the prompt's row.
        pane = self.start_program()
        full = "".join(chr(ord("A") + i % 26) for i in range(30))
        pane.type(full)
        self.expect_screen(pane, BANNER + rows_of(NAME_PROMPT + full))
        for _ in range(11):
            pane.press(BACKSPACE)
        pane.type("!")
        self.expect_screen(pane, BANNER + [NAME_PROMPT + full[:19] + "!"],
                           cursor_after(*BANNER, NAME_PROMPT + full[:19] + "!"))

    def test_a_whole_run_leaves_the_console_as_found(self):
        pane = self.start_program(modes=True)
        self.answer(pane, "mycat", FIELD_PROMPT)
        self.answer(pane, "1", WIDTH_PROMPT)
        self.answer(pane, "F", "N) > ")
        self.answer(pane, "y", COMPLETE)
        self.expect_ending(pane)
        self.expect_mode_restored(pane)
        self.assertTrue(pane.bell_rang())  # the completion tone
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "mycat", FIELD_PROMPT + "1", WIDTH_PROMPT + "F",
                                           overwrite_all_prompt("1") + "y",
                                           "WILL OVERWRITE PREVIOUSLY EXISTING VALUES IN NAME1", "Working......",
                                           COMPLETE], (1, 11))
        self.assertEqual(self.output(), CONVERTED)

    def test_a_wrong_answer_and_an_open_failure_beep(self):
        pane = self.start_program(modes=True)
        self.answer(pane, "mycat", FIELD_PROMPT)
        self.answer(pane, "7", FIELD_PROMPT + "7\n" + FIELD_PROMPT)
        self.assertTrue(pane.bell_rang())
        pane.close()

        pane = self.start_program(modes=True)
        self.answer(pane, "nosuch", "UNABLE TO OPEN")
        self.expect_ending(pane)
        self.expect_mode_restored(pane)
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "nosuch", "UNABLE TO OPEN nosuch.VNX"])
        self.assertTrue(pane.bell_rang())
        self.assertIsNone(self.output())

    def test_a_break_ends_the_run_at_once(self):
        self.check_a_break_while_typing(self.start_program)


if __name__ == "__main__":
    unittest.main()
