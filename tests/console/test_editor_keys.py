# SPDX-License-Identifier: MIT
"""The line editor at a real terminal, with what terminals and shells add
around its keys: pastes with CR LF line ends, Esc followed at once by a key,
signals, stops with and without job control, Ctrl+D, and the echo on the
keyboard's terminal when the standard output is redirected.

Each run runs in a tmux pane in a temporary folder; every ending is checked to
leave the terminal's settings as they were found (`stty -g` before and after).
Where a shell matters, the program is started from the command line of an
interactive bash or dash with job control.
"""
import os
import shlex
import shutil
import signal
import subprocess
import tempfile
import termios
import time
import unittest

from terminal_pane import *  # noqa: F401,F403
import skymarks_run
from skymarks_run import program_command


PROGRAM = os.path.abspath(skymarks_run.PROGRAM)

SOURCE = os.environ.get("SKYMARKS_SOURCE", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SAMPLE = os.path.join(SOURCE, "examples", "SAMPLE.VNX")
with open(os.path.join(SOURCE, "examples", "SAMPLE-expected.VNX"), "rb") as _f:
    SAMPLE_EXPECTED = _f.read()

STRING_PROMPT = "ENTER THAT STRING (Be Exact with Case, Spaces) > "
WRITE_FAILURE = "UNABLE TO WRITE TO CATALOG NEW.VNX"
SAMPLE_ANSWERS = ["SAMPLE", "3", "3", "N", "Y", "UNK"]
SAMPLE_PROMPTS = [NAME_PROMPT, FIELD_PROMPT, WIDTH_PROMPT, overwrite_all_prompt("3"), BEGINS_PROMPT, STRING_PROMPT]
SAMPLE_END = ["WILL OVERWRITE FIELDS BEGINING WITH UNK", "Working......", COMPLETE.rstrip()]
# The sample dialog as the screen shows it after the banner.
SAMPLE_DIALOG = [prompt + answer for prompt, answer in zip(SAMPLE_PROMPTS, SAMPLE_ANSWERS)] + SAMPLE_END
PASTED_DIALOG = b"SAMPLE\r\n3\r\n3\r\nN\r\nY\r\nUNK\r\n"

PAUSE = ("pause",)  # longer than an Esc waits for the rest of a sequence


def wait_for(text):
    """A step that waits until `text` shows in the pane."""
    return ("wait", text)


def press_all(pane, steps):
    """Presses each step as Pane.press does; PAUSE waits, wait_for waits for text."""
    for step in steps:
        if step == PAUSE:
            time.sleep(0.2)
        elif isinstance(step, tuple) and step[0] == "wait":
            pane.wait_for_text(step[1])
        else:
            pane.press(step)


def piped_transcript(answers):
    """What a run with `answers` piped in writes to its standard output."""
    with tempfile.TemporaryDirectory(prefix="skymarks-console-") as folder:
        shutil.copy(SAMPLE, folder)
        completed = subprocess.run(program_command(), input=("\n".join(answers) + "\n").encode(), cwd=folder,
                                   stdout=subprocess.PIPE, check=True, timeout=TIMEOUT)
        return completed.stdout


class Shell:
    """An interactive shell with job control (bash or dash) in a pane, in the
    test's folder, where ./skymarks is the program. Command lines begin with
    `sh .begin` and end with `sh .end $?` to note the terminal's settings and
    the program's status as the pane's own script does."""

    COMMANDS = {"bash": "bash --norc --noprofile -i", "dash": "dash -i"}

    def __init__(self, case, name):
        folder = case.folder
        if not os.path.lexists(os.path.join(folder, "skymarks")):
            if skymarks_run.UNDER_WINE:
                case.write("skymarks", f"#!/bin/sh\nexec {PROGRAM_WORDS} \"$@\"\n".encode(), mode=0o755)
            else:
                os.symlink(PROGRAM, os.path.join(folder, "skymarks"))
        case.write(".shell.sh", f"PS1='$ ' exec {self.COMMANDS[name]}\n".encode())
        case.write(".begin", b"stty -g > .stty-before\n")
        case.write(".end", b'echo "rc=$1" > .rc.tmp; mv .rc.tmp .rc; stty -g > .stty-after; touch .done\n')
        self.pane = case.start("sh .shell.sh")
        self.wait_for_prompt()

    def wait_for_prompt(self):
        """Waits for the shell's prompt, the cursor after it."""
        pane = self.pane
        pane.wait_until(lambda: pane.screen() and pane.screen()[-1] == "$" and pane.cursor() == (3, len(pane.screen())),
                        "the shell's prompt")

    def run(self, line):
        """Types a command line and Enter."""
        self.pane.type(line)
        self.pane.keys("Enter")

    def program_pid(self):
        """The pid of the command the shell runs (the program itself, for ./skymarks)."""
        shell = self.pane.pid()

        def children():
            with open(f"/proc/{shell}/task/{shell}/children") as f:
                return f.read().split()
        self.pane.wait_until(children, "the shell's command to start")
        return int(children()[0])

    def rows_after(self, line):
        """The rows the pane shows below the last row that reads `line`
        (None while no row reads it)."""
        rows = self.pane.screen()
        if line not in rows:
            return None
        index = len(rows) - 1 - rows[::-1].index(line)
        return rows[index + 1:]


class SampleFolder(TerminalTestCase):
    """The folder holds a copy of the sample catalog as well."""

    def setUp(self):
        super().setUp()
        shutil.copy(SAMPLE, self.folder)

    def expect_sample_converted(self):
        self.assertEqual(self.output(), SAMPLE_EXPECTED)


class PastedAnswers(SampleFolder):
    def test_a_dialog_pasted_with_cr_lf_line_ends(self):
        # Each CR LF is one Enter: every question gets its answer and NEW.VNX
        # is the expected one. The LF of the last answer is never read: the
        # shell gets it, an empty command line.
        for shell in ("sh", "bash"):
            with self.subTest(shell):
                if shell == "sh":
                    pane = self.start()
                    head = []
                else:
                    session = Shell(self, shell)
                    pane = session.pane
                    line = "sh .begin; ./skymarks; sh .end $?"
                    session.run(line)
                    pane.wait_for_text(NAME_PROMPT)
                    pane.wait_for_keys_taken()
                    head = ["$ " + line]
                pane.send_bytes(PASTED_DIALOG)
                self.expect_ending(pane)
                self.expect_sample_converted()
                if shell == "sh":
                    self.expect_screen(pane, BANNER + SAMPLE_DIALOG, (1, 13))
                else:
                    session.wait_for_prompt()
                    # Under wine the console reads whatever the terminal holds,
                    # the last LF too, so the shell gets no empty line there.
                    shells = ["$"] if skymarks_run.UNDER_WINE else ["$", "$"]
                    self.expect_screen(pane, head + BANNER + SAMPLE_DIALOG + shells)

    def test_what_is_typed_after_the_last_answer_is_the_shells(self):
        # The whole dialog and the next command typed at once, without
        # waiting: the program reads nothing after its last Enter, so the
        # shell gets the command whole. The same after an open failure.
        if skymarks_run.UNDER_WINE:
            self.skipTest("the program runs under wine: wine's console reads every byte the terminal holds, "
                          "so nothing typed ahead is left for the shell")
        command = ["$ echo hi there", "hi there", "$"]
        cases = [
            ("the whole dialog", b"SAMPLE\r3\r3\rN\rY\rUNK\r", SAMPLE_DIALOG + command, SAMPLE_EXPECTED),
            # The last LF is the shell's: an empty command line first.
            ("the whole dialog with CR LF", PASTED_DIALOG, SAMPLE_DIALOG + ["$"] + command, SAMPLE_EXPECTED),
            ("an open failure", b"nosuch\r", [NAME_PROMPT + "nosuch", "UNABLE TO OPEN nosuch.VNX"] + command, None),
        ]
        for what, typed, rows, output in cases:
            with self.subTest(what):
                if os.path.exists(self.path("NEW.VNX")):
                    os.remove(self.path("NEW.VNX"))
                session = Shell(self, "bash")
                pane = session.pane
                line = "sh .begin; ./skymarks; sh .end $?"
                session.run(line)
                pane.wait_for_text(NAME_PROMPT)
                pane.send_bytes(typed + b"echo hi there\r")
                self.expect_ending(pane)
                self.assertEqual(self.output(), output)
                self.expect_screen(pane, ["$ " + line] + BANNER + rows)

    def test_keys_typed_ahead_during_the_warning_pause(self):
        # After a wrong answer the beep's pause keeps what is typed for the
        # next answer: Esc and a key that wait there together are two keys,
        # and a CR LF is one Enter.
        cases = [
            ("Esc, then 3 and Enter", b"\x1b3\r"),
            ("3, then CR LF", b"3\r\n"),
            ("Esc, then 3 and CR LF", b"\x1b3\r\n"),
        ]
        for what, typed in cases:
            with self.subTest(what):
                if typed.startswith(b"\x1b") and skymarks_run.UNDER_WINE:
                    self.skipTest("the program runs under wine: its console takes Esc and a key for Alt and the key")
                pane = self.start()
                self.answer(pane, "SAMPLE", FIELD_PROMPT)
                pane.type("9")
                pane.keys("Enter")
                pane.wait_until(pane.bell_rang, "the warning beep")
                pane.send_bytes(typed)
                pane.wait_for_text(WIDTH_PROMPT)
                self.answer(pane, "F", "N) > ")
                self.expect_screen(pane, BANNER + [NAME_PROMPT + "SAMPLE", FIELD_PROMPT + "9", FIELD_PROMPT + "3",
                                                   WIDTH_PROMPT + "F", overwrite_all_prompt("3").rstrip()])
                self.answer(pane, "Y", COMPLETE)
                self.expect_ending(pane)


class EscAndAKey(TerminalTestCase):
    def test_esc_followed_at_once_by_a_key_is_esc_then_that_key(self):
        # Only Esc [ ... and Esc O ... are sequences. Each case is sent within
        # one write, so the key is there as soon as the Esc is; each ends with a
        # typed "!", so the screen is compared once every key has been handled.
        cases = [
            ("a digit", ["abc", b"\x1b3"], "3"),
            ("a letter", ["abc", b"\x1bq"], "q"),
            ("a blank", ["abc", b"\x1b "], " "),
            ("Backspace", ["abc", b"\x1b\x7f", "x"], "x"),
            ("another Esc and a key", ["abc", b"\x1b\x1bq"], "q"),
            ("a control key", ["abc", b"\x1b\x01"], "?"),
            ("[ with nothing after it", ["abc", b"\x1b[", PAUSE, "x"], "[x"),
            ("O with nothing after it", ["abc", b"\x1bO", PAUSE, "x"], "Ox"),
            ("[ D: still the Left arrow", ["abc", b"\x1b[D"], "ab"),
            ("O D: still the Left arrow", ["abc", b"\x1bOD"], "ab"),
        ]
        pane = self.start()
        for what, steps, echo in cases:
            with self.subTest(what):
                press_all(pane, steps + ["!"])
                self.expect_screen(pane, BANNER + [NAME_PROMPT + echo + "!"], cursor_after(*BANNER, NAME_PROMPT + echo + "!"))
                pane.keys("Escape")  # the next case starts on an empty answer
                self.expect_screen(pane, BANNER + [NAME_PROMPT.rstrip()], cursor_after(*BANNER, NAME_PROMPT))
        pane.keys("C-c")
        self.expect_ending(pane, BREAK_STATUS)


ENDING_SIGNALS = ["SIGUSR1", "SIGUSR2", "SIGALRM", "SIGPROF", "SIGVTALRM", "SIGXCPU", "SIGPWR", "SIGSYS",
                  "SIGRTMIN", "SIGRTMIN+5", "SIGRTMAX", "SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGTRAP"]


def signal_number(name):
    if name.startswith("SIGRTMIN+"):
        return signal.SIGRTMIN + int(name.split("+")[1])
    return getattr(signal, name)


class Signals(TerminalTestCase):
    def test_every_signal_that_ends_the_program_puts_the_terminal_back(self):
        # Sent at a prompt while an answer is being typed (the terminal in its
        # editing mode). The program ends by the signal, its settings put back.
        # The runs share the time: each pane has a folder of its own.
        panes = {}
        for name in ENDING_SIGNALS:
            folder = os.path.join(self.folder, name)
            os.mkdir(folder)
            pane = Pane(folder)
            self.addCleanup(pane.close)
            panes[name] = pane
        for name, pane in panes.items():
            pane.wait_for_text(NAME_PROMPT)
            pane.type("myc")
        for name, pane in panes.items():
            pane.wait_for_text(NAME_PROMPT + "myc")
            self.assertNotEqual(pane.terminal_settings(), pane.settings_before())
            os.kill(pane.pid(), signal_number(name))
        for name, pane in panes.items():
            with self.subTest(name):
                self.expect_ending(pane, f"rc={128 + signal_number(name)}")

    def test_an_ending_signal_while_stopped_leaves_the_shells_settings(self):
        # After Ctrl+Z the terminal is the shell's, set as the shell likes
        # (readline: no echo, no lines). An ending signal then, as from the
        # shell's `kill %1` (SIGTERM, then SIGCONT), ends the program without
        # putting back the settings it found over the shell's own.
        pane = self.start(job_control=True)
        pane.type("myc")
        pane.wait_for_text(NAME_PROMPT + "myc")
        pane.keys("C-z")
        pane.wait_until(lambda: os.path.exists(self.path(".stopped")), "the program stopped")
        pane.wait_until(lambda: pane.terminal_settings() == pane.settings_before(), "the settings put back")
        tty = pane.tmux("display-message", "-p", "#{pane_tty}").strip()
        subprocess.run(["stty", "-F", tty, "-echo", "-icanon"], check=True)
        shells = pane.terminal_settings()
        self.assertNotEqual(shells, pane.settings_before())
        os.kill(pane.pid(), signal.SIGTERM)
        os.kill(pane.pid(), signal.SIGCONT)
        pane.wait_for_end()
        self.assertEqual(pane.status(), f"rc={128 + signal.SIGTERM}")
        with open(self.path(".stty-after")) as f:
            self.assertEqual(f.read(), shells)

    def test_ctrl_c_while_working_ends_the_row_of_its_echo(self):
        # The conversion reads no keys: the terminal itself shows the Ctrl+C
        # as ^C, at the start of the row after "Working......". The program
        # ends that row, so the shell's prompt starts on a line of its own.
        # The first line written waits 3 s under strace, so the Ctrl+C comes
        # while the loop runs; the program is a job of its own, as an
        # interactive shell runs it, so the signal is the program's alone.
        cannot = skymarks_run.why_strace_cannot_trace()
        if cannot:
            self.skipTest(cannot)
        # (The address sanitizer's leak checker cannot work under ptrace.)
        delayed = ("env ASAN_OPTIONS=detect_leaks=0 strace -o /dev/null -e trace=writev "
                   f"-e inject=writev:delay_enter=3000000:when=1 {PROGRAM_WORDS}")
        pane = self.start(delayed, job_control=True)
        pane.wait_for_text(NAME_PROMPT)
        self.answer(pane, "mycat", FIELD_PROMPT)
        self.answer(pane, "1", WIDTH_PROMPT)
        self.answer(pane, "F", "N) > ")
        self.answer(pane, "y", "Working......")
        pane.keys("C-c")
        self.expect_ending(pane, BREAK_STATUS)
        rows = BANNER + [NAME_PROMPT + "mycat", FIELD_PROMPT + "1", WIDTH_PROMPT + "F", overwrite_all_prompt("1") + "y",
                         "WILL OVERWRITE PREVIOUSLY EXISTING VALUES IN NAME1", "Working......", "^C"]
        self.expect_screen(pane, rows, (1, len(rows) + 1))
        self.assertEqual(self.output(), CONVERTED)  # complete, without the message

    def test_a_break_found_ignored_leaves_ctrl_c_at_a_question_the_break(self):
        # Started with SIGINT ignored, the program still takes the keyboard's
        # Ctrl+C at a question as the break: it reads it as a key.
        ignored = "sh -c " + shlex.quote("trap '' INT; exec " + PROGRAM_WORDS)

        def start():
            pane = self.start(ignored)
            pane.wait_for_text(NAME_PROMPT)
            return pane
        self.check_a_break_while_typing(start)

    def test_the_shell_reads_and_echoes_again_after_the_program_was_ended(self):
        for shell in ("dash", "bash"):
            with self.subTest(shell):
                session = Shell(self, shell)
                pane = session.pane
                session.run("sh .begin; ./skymarks; sh .end $?")
                pane.wait_for_text(NAME_PROMPT)
                pane.type("myc")
                pane.wait_for_text(NAME_PROMPT + "myc")
                os.kill(session.program_pid(), signal.SIGUSR1)
                self.expect_ending(pane, f"rc={128 + signal.SIGUSR1}")
                session.wait_for_prompt()
                session.run("echo typed")
                session.wait_for_prompt()
                self.assertEqual(pane.screen()[-3:], ["$ echo typed", "typed", "$"])


def rows_from_banner(pane):
    """The rows the pane shows after the program's banner."""
    rows = pane.screen()
    start = rows.index(BANNER[0].rstrip())
    assert rows[start:start + len(BANNER)] == [row.rstrip() for row in BANNER], rows
    return rows[start + len(BANNER):]


@skymarks_run.skip_unless_posix_program("a Windows program ends a break with status 0")
class BreakInAShellLoop(TerminalTestCase):
    """Ctrl+C at a question ends the program as the terminal's own interrupt
    key would have: the shell that runs it in a loop stops the loop."""

    LOOP = 'for i in 1 2 3; do ./skymarks; echo "round $i: $?"; done; echo "loop over"'

    def test_the_loop_stops(self):
        # An interactive shell runs the program as a job of its own and learns
        # of the break from how it ended; a shell without job control (-c)
        # shares the program's process group, which the break reaches too.
        cases = [
            ("bash, interactive", "bash", self.LOOP),
            ("dash, interactive", "dash", self.LOOP),
            ("bash -c", "bash", "bash -c " + shlex.quote(self.LOOP)),
            ("dash -c", "dash", "dash -c " + shlex.quote(self.LOOP)),
        ]
        for what, shell, line in cases:
            with self.subTest(what):
                session = Shell(self, shell)
                pane = session.pane
                session.run(line)
                pane.wait_for_text(NAME_PROMPT)
                pane.wait_for_keys_taken()
                pane.keys("C-c")
                session.wait_for_prompt()
                session.run('echo "status $?"')
                pane.wait_for_text("status ")
                session.wait_for_prompt()
                # No round after the first began: the shell's line end for a
                # job that SIGINT ended, then its prompt.
                self.assertEqual(rows_from_banner(pane), [NAME_PROMPT.rstrip(), "", '$ echo "status $?"', "status 130", "$"])

    def test_sigint_found_ignored(self):
        # Nothing is sent: a shell that catches SIGINT does not hear of the
        # break. The status tells it.
        line = "bash -c " + shlex.quote('trap "echo the shell got SIGINT" INT; (trap "" INT; exec ./skymarks); '
                                        'echo "status $?"')
        session = Shell(self, "bash")
        pane = session.pane
        session.run(line)
        pane.wait_for_text(NAME_PROMPT)
        pane.wait_for_keys_taken()
        pane.keys("C-c")
        session.wait_for_prompt()
        self.assertEqual(rows_from_banner(pane), [NAME_PROMPT.rstrip(), "status 130", "$"])


class StopWithoutJobControl(TerminalTestCase):
    """Where nobody can continue a stopped program (the pane's own sh, a
    `script` session), the stop does not happen; the editing goes on."""

    def start_under_script(self, stdin=""):
        """The program in the terminal of a `script` session in the pane,
        noting that terminal's settings and its status as the pane does."""
        self.write(".inner.sh", (f"trap : INT\n"  # outlives the program's break, as the pane's shell does
                                 f"stty -g > .inner-stty-before\n"
                                 f"sh -c 'echo $$ > .inner-pid; exec {PROGRAM_WORDS}'\n"
                                 'echo "rc=$?" > .inner-rc\n'
                                 "stty -g > .inner-stty-after\n").encode())
        for name in (".inner-pid", ".inner-rc"):
            if os.path.exists(os.path.join(self.folder, name)):
                os.remove(os.path.join(self.folder, name))
        return self.start(f'script -qec "sh .inner.sh" /dev/null{stdin}')

    def read(self, name):
        with open(os.path.join(self.folder, name)) as f:
            return f.read()

    def expect_inner_ending(self, status="rc=0"):
        self.assertEqual(self.read(".inner-rc").strip(), status)
        self.assertEqual(self.read(".inner-stty-before"), self.read(".inner-stty-after"),
                         "the settings of script's terminal changed")

    def test_a_stop_that_does_not_happen_leaves_the_editing_as_it_was(self):
        # The Left arrow typed afterwards still erases, unechoed by the
        # terminal itself. (For the moment of the stop the terminal is as it
        # was found, as for a stop that happens: the pause keeps the key out
        # of that moment.)
        cases = [
            ("Ctrl+Z, sh", "sh", "Ctrl+Z"),
            ("SIGTSTP, sh", "sh", "SIGTSTP"),
            ("Ctrl+Z, script", "script", "Ctrl+Z"),
            ("SIGTSTP, script", "script", "SIGTSTP"),
        ]
        for what, where, stop in cases:
            with self.subTest(what):
                pane = self.start() if where == "sh" else self.start_under_script()
                if where == "script":
                    pane.wait_for_text(NAME_PROMPT)
                pane.type("mycaX")
                pane.wait_for_text(NAME_PROMPT + "mycaX")
                if stop == "Ctrl+Z":
                    pane.keys("C-z")
                else:
                    pid = pane.pid() if where == "sh" else int(self.read(".inner-pid"))
                    os.kill(pid, signal.SIGTSTP)
                time.sleep(0.2)
                pane.press(LEFT)
                pane.type("t")
                self.answer(pane, "", FIELD_PROMPT)
                self.expect_screen(pane, BANNER + [NAME_PROMPT + "mycat", FIELD_PROMPT.rstrip()])
                pane.keys("C-c")
                if where == "sh":
                    self.expect_ending(pane, BREAK_STATUS)
                else:
                    # The break goes to the foreground group of script's
                    # terminal, where script itself stands beside its shell:
                    # run by root, script ends as usual; run by another user
                    # it ends by the SIGINT it was sent. Either way the shell
                    # inside outlives the break, and the program ended by it.
                    pane.wait_for_end()
                    self.assertIn(pane.status(), ("rc=0", BREAK_STATUS))
                    self.assertTrue(pane.settings_kept(), "the terminal's settings changed")
                    self.expect_inner_ending(BREAK_STATUS)

    def test_script_ends_its_input_with_ctrl_d(self):
        # `script` sends Ctrl+D when its own input ends: the end of the answers.
        self.write("answers", b"mycat\n")
        pane = self.start_under_script(" < answers")
        self.expect_ending(pane)
        self.expect_inner_ending()
        self.assertIn(FIELD_PROMPT.rstrip() + "\n" + WRITE_FAILURE, "\n".join(pane.screen()))
        self.assertEqual(self.output(), b"")


class StopAndContinue(SampleFolder):
    def test_ctrl_z_at_a_prompt_then_fg(self):
        # The job stops as a whole, its terminal as found; after `fg` the
        # prompt and the answer typed so far stand on a fresh line, and
        # erasing stays on it. Through a tee the terminal shows the answer
        # alone again: the prompt is the output's.
        cases = [
            ("bash", "./skymarks", "./skymarks", NAME_PROMPT),
            ("dash", "./skymarks", "./skymarks", NAME_PROMPT),
            ("bash, the program run by a shell script", "sh -c './skymarks; exit $?'", "sh -c './skymarks; exit $?'",
             NAME_PROMPT),
            ("bash, the program piped into tee", "./skymarks | tee log", "./skymarks | tee log", ""),
        ]
        for what, command, job, prompt in cases:
            with self.subTest(what):
                session = Shell(self, what.split(",")[0])
                pane = session.pane
                session.run(f"sh .begin; {command}")
                pane.wait_for_text(NAME_PROMPT)
                pane.type("SAMX")
                pane.wait_for_text(NAME_PROMPT + "SAMX")
                pane.keys("C-z")
                pane.wait_for_text("Stopped")
                session.wait_for_prompt()
                fg = "fg; sh .end $?"
                session.run(fg)
                pane.wait_until(lambda: session.rows_after("$ " + fg) == [job, prompt + "SAMX"], "the line again")
                self.assertEqual(pane.cursor(), (len(prompt + "SAMX") + 1, len(pane.screen())))
                for _ in range(5):  # one more than was typed
                    pane.press(BACKSPACE)
                pane.type("SAMPLE")
                pane.wait_until(lambda: session.rows_after("$ " + fg) == [job, prompt + "SAMPLE"], "the erasing")
                pane.send_bytes(b"\r3\r3\rN\rY\rUNK\r")
                self.expect_ending(pane)
                self.expect_sample_converted()
                if prompt:
                    self.assertEqual(session.rows_after("$ " + fg), [job] + SAMPLE_DIALOG + ["$"])
                else:
                    with open(os.path.join(self.folder, "log"), "rb") as f:
                        self.assertEqual(f.read(), piped_transcript(SAMPLE_ANSWERS))

    def test_ctrl_z_under_a_job_control_runner(self):
        pane = self.start(job_control=True)
        pane.type("SAMX")
        pane.wait_for_text(NAME_PROMPT + "SAMX")
        pane.keys("C-z")
        pane.wait_until(lambda: os.path.exists(os.path.join(self.folder, ".stopped")), "the program stopped")
        self.assertEqual(pane.terminal_settings(), pane.settings_before())
        os.kill(pane.wrapper_pid(), signal.SIGUSR1)
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "SAMX", NAME_PROMPT + "SAMX"])
        pane.press(BACKSPACE)
        self.answer(pane, "PLE", FIELD_PROMPT)
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "SAMX", NAME_PROMPT + "SAMPLE", FIELD_PROMPT.rstrip()])
        pane.keys("C-c")
        self.expect_ending(pane, BREAK_STATUS)


class EndOfInput(TerminalTestCase):
    def test_ctrl_d(self):
        # On an empty answer Ctrl+D ends the input, as the end of piped
        # answers does (failure 24 under the report in force); on an answer
        # it does nothing.
        ctrl_d = ("key", "C-d")
        enter = ("key", "Enter")
        cases = [
            ("at once: the generic failure", [ctrl_d], ["Error 24"], None),
            ("after erasing", ["myc", ("key", "Escape"), PAUSE, ctrl_d], ["Error 24"], None),
            ("after Esc, at once", ["myc", b"\x1b\x04"], ["Error 24"], None),
            ("after the catalog name: the write failure", ["mycat", enter, wait_for(FIELD_PROMPT), ctrl_d],
             [WRITE_FAILURE], b""),
            ("on an answer: nothing", ["myc", ctrl_d, "at", ctrl_d, enter, wait_for(FIELD_PROMPT), ctrl_d],
             [WRITE_FAILURE], b""),
        ]
        for what, steps, message, output in cases:
            with self.subTest(what):
                pane = self.start()
                press_all(pane, steps)
                self.expect_ending(pane)
                if output is not None:
                    rows = [NAME_PROMPT + "mycat", FIELD_PROMPT.rstrip()]
                else:
                    rows = [NAME_PROMPT.rstrip()]
                self.expect_screen(pane, BANNER + rows + message, (1, len(BANNER) + len(rows) + len(message) + 1))
                self.assertEqual(self.output(), output)

    def test_other_control_keys_are_characters(self):
        # Raw, the terminal hands them all on: none stops, quits, suspends
        # the output or quotes the next key.
        # Ctrl+@ sends a NUL byte, stored like the others.
        pane = self.start()
        for key in ["a", ("key", "C-\\"), ("key", "C-s"), ("key", "C-q"), ("key", "C-v"), ("key", "C-o"),
                    ("key", "C-u"), ("key", "C-w"), ("key", "C-r"), ("key", "C-@"), "b"]:
            pane.press(key)
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "a?????????b"])
        # Erased like any character.
        for key in [("key", "BSpace"), ("key", "BSpace"), ("key", "C-@"), "c"]:
            pane.press(key)
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "a?????????c"])
        pane.keys("Enter")
        pane.wait_for_text("UNABLE TO OPEN")
        self.expect_ending(pane)


class SettingsWhileAQuestionWaits(TerminalTestCase):
    def test_the_terminal_hands_on_every_key_as_it_is_typed(self):
        # While a question waits, the terminal neither edits, echoes nor acts
        # on a key: none of the local modes below, and no flow control or
        # translation of input. IEXTEN is among them: with it, BSD and macOS
        # take Ctrl+V (and Ctrl+O) for themselves even outside canonical
        # mode, which Linux does not, so no key shows it here.
        local_off = ["ICANON", "ECHO", "ECHONL", "ISIG", "IEXTEN"]
        input_off = ["IXON", "ICRNL", "INLCR", "IGNCR", "ISTRIP"]
        pane = self.start()
        for question, answer, next_prompt in (("the catalog name", "mycat", FIELD_PROMPT), ("the field", "1", WIDTH_PROMPT)):
            pane.wait_for_keys_taken()
            attributes = pane.terminal_attributes()
            for flags, names in ((attributes[3], local_off), (attributes[0], input_off)):
                for name in names:
                    with self.subTest(question=question, flag=name):
                        self.assertEqual(flags & getattr(termios, name), 0, f"{name} is on")
            with self.subTest(question=question, flag="VMIN"):
                self.assertEqual(attributes[6][termios.VMIN], 1)
            self.answer(pane, answer, next_prompt)
        pane.keys("C-c")
        self.expect_ending(pane, BREAK_STATUS)


class OutputRedirected(SampleFolder):
    """The keyboard a terminal, the standard output a file or a pipe: the
    typed keys echo on the terminal, and the output holds exactly what a
    piped run writes."""

    def log(self):
        path = os.path.join(self.folder, "log")
        if not os.path.exists(path):
            return b""
        with open(path, "rb") as f:
            return f.read()

    def test_output_to_a_file(self):
        pane = self.start(PROGRAM_WORDS + " > log")
        answers = ["SAMPLE", "7"] + SAMPLE_ANSWERS[1:]
        expected = piped_transcript(answers)
        prompts = [NAME_PROMPT, FIELD_PROMPT] + SAMPLE_PROMPTS[1:]
        shown = 0  # how much of the transcript the log holds so far
        for prompt, answer in zip(prompts, answers):
            shown = expected.index(prompt.encode(), shown) + len(prompt)
            pane.wait_until(lambda: self.log() == expected[:shown], repr(prompt))
            if prompt == NAME_PROMPT:
                # Erasing back across the wrap of the echo's own line.
                pane.type("x" * 85)
                pane.wait_for_text("x" * 80 + "\n" + "x" * 5)
                for _ in range(84):
                    pane.press(BACKSPACE)
                self.expect_screen(pane, ["x"], (2, 1))
                pane.press(BACKSPACE)
                pane.type("SAMPLX")
                pane.press(BACKSPACE)
                pane.type("E")
            else:
                pane.type(answer)
            pane.keys("Enter")
            if answer == "7":
                pane.wait_until(pane.bell_rang, "the warning beep, on the terminal")
        self.expect_ending(pane)
        self.expect_screen(pane, answers)
        self.assertEqual(self.log(), expected)
        self.expect_sample_converted()

    def test_output_through_tee(self):
        # The prompts reach the terminal through tee, each answer once as
        # typed and once from the output.
        pane = self.start(PROGRAM_WORDS + " | tee log")
        rows = list(BANNER)
        for prompt, answer in zip(SAMPLE_PROMPTS, SAMPLE_ANSWERS):
            rows.append(prompt.rstrip())
            self.expect_screen(pane, rows)
            if answer == "SAMPLE":
                pane.type("xyz")
                pane.keys("Escape")
                pane.type("SAMPLX")
                pane.press(BACKSPACE)
                pane.type("E")
            else:
                pane.type(answer)
            rows[-1] = prompt + answer
            self.expect_screen(pane, rows)
            pane.keys("Enter")
            rows.append(answer)
        self.expect_ending(pane)
        self.expect_screen(pane, rows + SAMPLE_END)
        self.assertEqual(self.log(), piped_transcript(SAMPLE_ANSWERS))
        self.expect_sample_converted()


if __name__ == "__main__":
    unittest.main()


# Under wine only the pastes run; the rest are the keys of a POSIX terminal:
# job control, signals, the terminal driver's own keys (the Windows console
# has test_windows_console).
if skymarks_run.UNDER_WINE:
    WINE_READY = {"PastedAnswers"}
    for _name, _case in list(globals().items()):
        if (isinstance(_case, type) and issubclass(_case, unittest.TestCase) and _name not in WINE_READY
                and any(attribute.startswith("test") for attribute in vars(_case))):
            globals()[_name] = unittest.skip("the program runs under wine: the keys of a POSIX terminal")(_case)
