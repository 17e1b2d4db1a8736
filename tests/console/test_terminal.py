# SPDX-License-Identifier: MIT
"""The console on a real terminal: the built program in an 80x25 tmux pane.

Every test starts a private tmux server, runs the program in a temporary folder
holding a small catalog, types keys and compares the pane with the screen a user
must see; every ending is also checked to leave the terminal as it was found.
"""
import fcntl
import os
import pty
import shlex
import signal
import subprocess
import termios
import time
import unittest

from skymarks_run import UNDER_WINE, FolderTestCase, program_command, skip_unless_posix_program, start_program
from terminal_pane import *  # noqa: F401,F403

if UNDER_WINE:
    # Wine draws the console on the pane's terminal in the character set of
    # the Unix locale: a UTF-8 one, whatever the caller's (env -i gives none).
    os.environ["LC_ALL"] = "C.UTF-8"


class LineEditing(TerminalTestCase):
    def test_keys_at_the_catalog_name_question(self):
        # Each case ends with a typed "!", so the screen is compared only once
        # every key before it has been handled.
        cases = [
            ("typed characters are echoed", ["abc xyz"], "abc xyz"),
            ("Backspace", ["abc", BACKSPACE], "ab"),
            ("Ctrl+H", ["abc", CTRL_H], "ab"),
            ("Left arrow", ["abc", LEFT], "ab"),
            ("Left arrow, application mode", ["abc", LEFT_IN_APPLICATION_MODE], "ab"),
            ("erasing stops at the prompt", ["ab", BACKSPACE, BACKSPACE, BACKSPACE, LEFT, "x"], "x"),
            ("other keys do nothing", ["ab", ("key", "Up"), ("key", "Right"), ("key", "Down"), ("key", "Home"),
                                       ("key", "End"), ("key", "DC"), ("key", "IC"), ("key", "PPage"),
                                       ("key", "F1"), ("key", "F5"), ("key", "F12"),
                                       # F1 of the Linux console, which wine's console does not know
                                       *([] if UNDER_WINE else [b"\x1b[[A"]), b"\x1b[1;5D", b"\x1bOA", "c"], "abc"),
            ("an Esc and a key that starts no sequence are two keys", ["ab", b"\x1bx", "c"], "xc"),
            ("control characters and 8-bit bytes echo as one column each",
             ["a", ("key", "C-a"), ("key", "Tab"), b"\xe9", ("key", "C-y"), "b"], "a????b"),
            ("and are erased like any character", ["a", ("key", "Tab"), b"\xe9", BACKSPACE, BACKSPACE, "b"], "ab"),
        ]
        for what, steps, echo in cases:
            with self.subTest(what):
                if what.startswith("an Esc and a key") and UNDER_WINE:
                    self.skipTest("the program runs under wine: its console takes Esc and a key for Alt and the key")
                pane = self.start()
                for step in steps + ["!"]:
                    pane.press(step)
                    # One key at a time, as a person types: the program reads
                    # each before the next is sent.
                    pane.wait_for_keys_read()
                self.expect_screen(pane, BANNER + [NAME_PROMPT + echo + "!"], cursor_after(*BANNER, NAME_PROMPT + echo + "!"))

    def test_esc_erases_the_whole_answer(self):
        pane = self.start()
        pane.type("some name")
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "some name"])
        pane.keys("Escape")
        self.expect_screen(pane, BANNER + [NAME_PROMPT.rstrip()], cursor_after(*BANNER, NAME_PROMPT))
        pane.keys("Escape")  # on an empty line: nothing happens
        # On an empty line there is nothing to see: wait until the program has
        # read the Esc. Under wine its console takes an Esc read together with
        # the next key for Alt and that key; the POSIX build takes an Esc and
        # a key that starts no sequence for the two keys.
        pane.wait_for_keys_read()
        pane.type("mycat")
        # What Enter hands on is only what was typed after Esc.
        self.answer(pane, "", FIELD_PROMPT)
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "mycat", FIELD_PROMPT.rstrip()])

    def test_255_characters_across_the_wrap(self):
        # The answer starts in column 60 and wraps three times; the 256th and
        # later keys are neither stored nor echoed. The open-failure message
        # shows what was stored.
        typed = "".join(chr(ord("a") + i % 26) for i in range(254))
        pane = self.start()
        pane.type(typed + "!ignored")
        pane.press(BACKSPACE)
        pane.type("Z")
        answer = typed + "Z"
        self.expect_screen(pane, BANNER + rows_of(NAME_PROMPT + answer), cursor_after(*BANNER, NAME_PROMPT + answer))
        pane.keys("Enter")
        pane.wait_for_text("UNABLE TO OPEN")
        self.expect_screen(pane, BANNER + rows_of(NAME_PROMPT + answer, "UNABLE TO OPEN " + answer + ".VNX"))
        self.expect_ending(pane)

    @skip_unless_posix_program("a console's cursor goes to the next row as soon as the last column is written, "
                               "it never waits in column 81")
    def test_erasing_back_across_the_wrap(self):
        # A field answer of 16 characters makes the overwrite question end in
        # column 65, so the 255th character of its answer stands in column 80.
        field = "3abcdefghijklmno"
        prompt = overwrite_all_prompt(field)
        head = BANNER + [NAME_PROMPT + "mycat", FIELD_PROMPT + field, WIDTH_PROMPT + "F"]
        pane = self.start()
        self.answer(pane, "mycat", FIELD_PROMPT)
        self.answer(pane, field, WIDTH_PROMPT)
        self.answer(pane, "F", prompt)
        full = "".join(chr(ord("A") + i % 26) for i in range(255))

        pane.type(full + "xyz")  # the 255th fills column 80; the rest is ignored
        pane.press(BACKSPACE)
        pane.type("!")
        answer = full[:-1] + "!"
        self.expect_screen(pane, head + rows_of(prompt + answer), (COLUMNS + 1, len(head) + 4))

        for _ in range(81):  # the whole last row, then column 80 of the row above
            pane.press(BACKSPACE)
        pane.type("XY")
        answer = answer[:-81] + "XY"
        self.expect_screen(pane, head + rows_of(prompt + answer), (2, len(head) + 4))

        pane.press(BACKSPACE)
        pane.press(BACKSPACE)  # the cursor goes back up to column 80
        self.expect_screen(pane, head + rows_of(prompt + answer[:-2]), (COLUMNS, len(head) + 3))

        pane.keys("Escape")
        self.expect_screen(pane, head + [prompt.rstrip()], (66, len(head) + 1))
        # After the erasing, the next question starts right under the prompt.
        self.answer(pane, "n", BEGINS_PROMPT)
        self.expect_screen(pane, head + [prompt + "n", BEGINS_PROMPT.rstrip()])


class DialogScreen(TerminalTestCase):
    def run_to_overwrite_question(self, field):
        pane = self.start()
        self.answer(pane, "mycat", FIELD_PROMPT)
        self.answer(pane, field, WIDTH_PROMPT)
        self.answer(pane, "F", "N) > ")
        return pane

    def test_the_answer_item_seen_through_the_dialog_echo(self):
        # (typed field answer, how its echo looks, the answer the dialog repeats)
        cases = [
            (" 3abc,def", " 3abc,def", "3abc"),
            ("3abc", "3abc", "3abc"),
            ('"3abc, x"y', '"3abc, x"y', "3abc, x"),
            ('  "3abc', '  "3abc', "3abc"),
            ("3 ", "3 ", "3 "),
            ("3,4", "3,4", "3"),
            ("3\tx", "3?x", "3?x"),  # a control character, echoed and printed, takes one column
        ]
        for typed, echo, field in cases:
            with self.subTest(typed):
                pane = self.run_to_overwrite_question(typed)
                self.expect_screen(pane, BANNER + [NAME_PROMPT + "mycat", FIELD_PROMPT + echo, WIDTH_PROMPT + "F",
                                                   overwrite_all_prompt(field).rstrip()])

    def test_a_tab_ahead_of_the_answer_is_skipped(self):
        pane = self.start()
        self.answer(pane, "mycat", FIELD_PROMPT)
        pane.keys("Tab")
        self.answer(pane, "3abc", WIDTH_PROMPT)
        self.answer(pane, "F", "N) > ")
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "mycat", FIELD_PROMPT + "?3abc", WIDTH_PROMPT + "F",
                                           overwrite_all_prompt("3abc").rstrip()])

    def test_printed_items_and_prompts_on_the_line(self):
        # The overwrite question is printed as "...NAME", the field answer, and
        # the prompt "? (Y/N) > ": an item that would pass column 80 starts on
        # a new line unless it is longer than 80; the prompt continues the line
        # whatever its length.
        lead = "OVERWRITE ALL NON-BLANK ENTRIES IN NAME"
        cases = [
            ("the prompt continues the line", "3", [lead + "3? (Y/N) >"]),
            ("an item that just fits", "3" + "x" * 40, rows_of(lead + "3" + "x" * 40 + "? (Y/N) >")),
            ("an item that does not fit starts a new line", "3" + "x" * 41, [lead, "3" + "x" * 41 + "? (Y/N) >"]),
            ("a prompt is never moved to a new line", "3" + "x" * 74, [lead] + rows_of("3" + "x" * 74 + "? (Y/N) >")),
            ("an item longer than 80 flows on", "3" + "x" * 80, rows_of(lead + "3" + "x" * 80 + "? (Y/N) >")),
        ]
        for what, field, rows in cases:
            with self.subTest(what):
                pane = self.run_to_overwrite_question(field)
                self.expect_screen(pane, BANNER + [NAME_PROMPT + "mycat"] + rows_of(FIELD_PROMPT + field)
                                   + [WIDTH_PROMPT + "F"] + rows)

    def test_the_fitting_rule_in_the_open_failure_message(self):
        cases = [
            ("fits", "n" * 61, ["UNABLE TO OPEN " + "n" * 61 + ".VNX"]),
            ("next line", "n" * 62, ["UNABLE TO OPEN", "n" * 62 + ".VNX"]),
            ("flows on", "n" * 77, rows_of("UNABLE TO OPEN " + "n" * 77 + ".VNX")),
        ]
        for what, name, rows in cases:
            with self.subTest(what):
                pane = self.start()
                self.answer(pane, name, "UNABLE")
                self.expect_screen(pane, BANNER + rows_of(NAME_PROMPT + name) + rows)
                self.expect_ending(pane)


class PipedAnswersOnATerminal(TerminalTestCase):
    def test_bytes_that_are_not_printable_ascii_show_as_question_marks(self):
        # The answers come from a file, the screen is the terminal: each answer
        # is printed after its prompt, and in the open-failure message. Raw, a
        # terminal would show nothing for a DEL or a Ctrl+A and take an Esc
        # for the start of a sequence; every such byte takes one column as "?".
        # (On Windows a line of answers that is not UTF-8 is read in the ANSI
        # code page, where the byte above 127 is a letter, shown as itself.)
        above = "A\u00e9B" if UNDER_WINE else "A?B"
        cases = [
            ("DEL", b"A\x7fB", "A?B"),
            ("Ctrl+A", b"A\x01B", "A?B"),
            ("Esc", b"A\x1bB", "A?B"),
            ("a byte above 127", b"A\xe9B", above),
        ]
        for what, name, shown in cases:
            with self.subTest(what):
                self.write("answers", name + b"\n")
                pane = self.start(PROGRAM_WORDS + " < answers")
                self.expect_ending(pane)
                self.expect_screen(pane, BANNER + [NAME_PROMPT + shown, f"UNABLE TO OPEN {shown}.VNX"])


class Endings(TerminalTestCase):
    def test_a_whole_run(self):
        pane = self.start()
        self.answer(pane, "mycat", FIELD_PROMPT)
        self.answer(pane, "1", WIDTH_PROMPT)
        self.answer(pane, "F", "N) > ")
        self.assertFalse(pane.bell_rang())
        self.answer(pane, "y", COMPLETE)
        self.expect_ending(pane)
        self.assertTrue(pane.bell_rang())  # the completion tone
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "mycat", FIELD_PROMPT + "1", WIDTH_PROMPT + "F",
                                           overwrite_all_prompt("1") + "y",
                                           "WILL OVERWRITE PREVIOUSLY EXISTING VALUES IN NAME1", "Working......",
                                           COMPLETE], (1, 11))
        self.assertEqual(self.output(), CONVERTED)

    def test_a_wrong_field_answer_beeps_and_asks_again(self):
        pane = self.start()
        self.answer(pane, "mycat", FIELD_PROMPT)
        self.answer(pane, "7", FIELD_PROMPT + "7\n" + FIELD_PROMPT)
        self.assertTrue(pane.bell_rang())
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "mycat", FIELD_PROMPT + "7", FIELD_PROMPT],
                           cursor_after(*BANNER, NAME_PROMPT + "mycat", FIELD_PROMPT + "7", FIELD_PROMPT))

    def test_failures(self):
        pane = self.start()
        self.answer(pane, "nosuch", "UNABLE TO OPEN")
        self.expect_ending(pane)
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "nosuch", "UNABLE TO OPEN nosuch.VNX"])
        self.assertTrue(pane.bell_rang())
        self.assertIsNone(self.output())

        os.mkdir(os.path.join(self.folder, "NEW.VNX"))
        pane = self.start()
        self.answer(pane, "mycat", "UNABLE TO WRITE")
        self.expect_ending(pane)
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "mycat", "UNABLE TO WRITE TO CATALOG NEW.VNX"])
        os.rmdir(os.path.join(self.folder, "NEW.VNX"))

        pane = self.start()
        self.answer(pane, "mycat", FIELD_PROMPT)
        self.answer(pane, "1E39", "UNABLE TO WRITE")
        self.expect_ending(pane)
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "mycat", FIELD_PROMPT + "1E39",
                                           "UNABLE TO WRITE TO CATALOG NEW.VNX"])

    @skip_unless_posix_program("wine leaves Ctrl+C a signal of the terminal, which the pane's shell gets too "
                               "(test_windows_console runs the program as a job of its own)")
    def test_a_break_while_typing(self):
        self.check_a_break_while_typing(self.start)

    @skip_unless_posix_program("signals")
    def test_signals(self):
        # SIGINT is a break, and the program then dies of it; SIGTERM and
        # SIGHUP end the program by the signal, the terminal's settings put
        # back first.
        cases = [
            (signal.SIGINT, f"rc={128 + signal.SIGINT}"),
            (signal.SIGTERM, f"rc={128 + signal.SIGTERM}"),
            (signal.SIGHUP, f"rc={128 + signal.SIGHUP}"),
        ]
        for number, status in cases:
            with self.subTest(signal.Signals(number).name):
                pane = self.start()
                self.answer(pane, "mycat", FIELD_PROMPT)
                pane.type("12")
                self.expect_screen(pane, BANNER + [NAME_PROMPT + "mycat", FIELD_PROMPT + "12"])
                os.kill(pane.pid(), number)
                self.expect_ending(pane, status)

    @skip_unless_posix_program("signals")
    def test_stopped_and_continued(self):
        # While the program is stopped the terminal is as it was found; when
        # it is continued, keys are read and echoed by the program again.
        pane = self.start(job_control=True)
        os.kill(pane.pid(), signal.SIGTSTP)
        pane.wait_until(lambda: os.path.exists(os.path.join(self.folder, ".stopped")), "the program stopped")
        pane.wait_until(lambda: pane.terminal_settings() == pane.settings_before(), "the settings put back")
        os.kill(pane.wrapper_pid(), signal.SIGUSR1)
        pane.wait_until(lambda: pane.terminal_settings() != pane.settings_before(), "the settings changed again")
        # On continuing, the prompt stands again on a fresh line.
        self.answer(pane, "mycat", FIELD_PROMPT)
        self.expect_screen(pane, BANNER + [NAME_PROMPT, NAME_PROMPT + "mycat", FIELD_PROMPT])
        pane.keys("C-c")
        self.expect_ending(pane, BREAK_STATUS)

    @skip_unless_posix_program("signals")
    def test_sigterm_during_the_warning_pause(self):
        pane = self.start()
        self.answer(pane, "mycat", FIELD_PROMPT)
        pane.type("9")
        pane.keys("Enter")
        pane.wait_until(lambda: pane.cursor() == (1, 6), "the line end after the wrong answer")
        os.kill(pane.pid(), signal.SIGTERM)
        self.expect_ending(pane, f"rc={128 + signal.SIGTERM}")


class ScreenNotATerminal(TerminalTestCase):
    def test_a_break_ends_the_row_of_the_echo_too(self):
        # The typed keys echo on the terminal, the prompts go to the file: a
        # break ends the row in both. (A job of its own: under wine the
        # terminal's Ctrl+C is a signal, which the pane's shell would get too.)
        pane = self.start(PROGRAM_WORDS + " > transcript", job_control=True)
        transcript = os.path.join(self.folder, "transcript")

        def written():
            with open(transcript, "rb") as f:
                return f.read().decode("latin-1")
        pane.wait_until(lambda: os.path.exists(transcript) and written().endswith(NAME_PROMPT), "the name question")
        pane.wait_for_keys_taken()
        pane.type("myc")
        self.expect_screen(pane, ["myc"])
        pane.keys("C-c")
        self.expect_ending(pane, BREAK_STATUS)
        self.expect_screen(pane, ["myc"], (1, 2))
        self.assertEqual(written(), "\n".join(BANNER) + "\n" + NAME_PROMPT + "\n")
        self.assertIsNone(self.output())

    def test_keys_from_the_terminal_and_a_transcript_in_a_file(self):
        # With the screen redirected to a file, the typed lines are written
        # there as finished, and no bell or cursor movement is.
        pane = self.start(PROGRAM_WORDS + " > transcript")
        transcript = os.path.join(self.folder, "transcript")

        def shows(text):
            def written():
                with open(transcript, "rb") as f:
                    return f.read().decode("latin-1")
            pane.wait_until(lambda: os.path.exists(transcript) and written() == text, repr(text))

        expected = "\n".join(BANNER) + "\n" + NAME_PROMPT
        shows(expected)
        pane.wait_for_keys_taken()
        pane.type("mycaX")
        pane.press(BACKSPACE)
        pane.type("t")
        pane.keys("Enter")
        expected += "mycat\n"
        questions = (("0", FIELD_PROMPT), ("1", FIELD_PROMPT), ("3", WIDTH_PROMPT), ("Y", overwrite_all_prompt("1")))
        for typed, prompt in questions:
            expected += prompt
            shows(expected)
            pane.type(typed)
            pane.keys("Enter")
            expected += typed + "\n"
        pane.wait_for_end()
        self.assertEqual(pane.status(), "rc=0")
        self.assertTrue(pane.settings_kept())
        with open(transcript, "rb") as f:
            self.assertEqual(f.read().decode("latin-1"), expected + "WILL OVERWRITE PREVIOUSLY EXISTING VALUES IN NAME1\n"
                             "Working......\n" + COMPLETE + "\n")


@skip_unless_posix_program("wine's console outlives the terminal and never tells the program it went away")
class TerminalHangUp(FolderTestCase):
    def test_the_end_of_the_terminal_is_a_failure_not_a_loop(self):
        # The terminal goes away while an answer is awaited: the run ends.
        master, slave = pty.openpty()
        process = start_program(cwd=self.folder, stdin=slave, stdout=slave, stderr=slave)
        os.close(slave)
        seen = b""
        deadline = time.monotonic() + TIMEOUT
        while NAME_PROMPT.encode() not in seen and time.monotonic() < deadline:
            seen += os.read(master, 1000)
        os.close(master)
        self.assertEqual(process.wait(timeout=TIMEOUT), 0)

    def test_a_hang_up_at_the_first_question_is_the_end_of_the_keyboard(self):
        # `nohup skymarks > out.txt`, and the terminal goes away while the
        # first answer is awaited: there will be no answers. The output holds
        # the message of the keyboard's end (24), not that of a keyboard that
        # failed (25), however the input was left:
        # - GNU nohup puts an unreadable /dev/null (open for writing only) in
        #   place of the terminal: the program meets the end at once;
        # - other nohups leave the terminal, with SIGHUP ignored: it is hung
        #   up, and reads give the end of input (or EIO);
        # - a terminal open on the input only, not the controlling one: its
        #   other side closes.
        def keeps_the_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            signal.signal(signal.SIGHUP, signal.SIG_IGN)

        cases = [
            ("nohup", ["nohup"], None),
            ("the controlling terminal, SIGHUP ignored", [], keeps_the_terminal),
            ("a terminal open on the input only", [], None),
        ]
        for what, before, preexec in cases:
            with self.subTest(what):
                master, slave = pty.openpty()
                out = os.path.join(self.folder, "out.txt")
                with open(out, "wb") as output:
                    process = subprocess.Popen(before + program_command(), cwd=self.folder, stdin=slave,
                                               stdout=output, stderr=slave, preexec_fn=preexec)
                os.close(slave)

                def written():
                    with open(out, "rb") as f:
                        return f.read()

                def waits_for_a_key():
                    # The question is asked and the terminal no longer echoes.
                    return written().endswith(NAME_PROMPT.encode()) and not termios.tcgetattr(master)[3] & termios.ECHO
                deadline = time.monotonic() + TIMEOUT
                while process.poll() is None and not waits_for_a_key() and time.monotonic() < deadline:
                    time.sleep(0.01)
                os.close(master)
                self.assertEqual(process.wait(timeout=TIMEOUT), 0)
                self.assertEqual(written().decode("latin-1"), "\n".join(BANNER) + "\n" + NAME_PROMPT + "\nError 24\n")


if __name__ == "__main__":
    unittest.main()
