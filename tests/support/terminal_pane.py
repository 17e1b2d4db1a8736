# SPDX-License-Identifier: MIT
"""A real terminal for the console tests: the built program in the one pane
of a private tmux server, of a chosen width.

The pane's shell script notes `stty -g` before and after the program and its
exit status, so every ending can be checked to leave the terminal as it was
found.
"""
import fcntl
import itertools
import os
import shlex
import signal
import struct
import subprocess
import termios
import time

import skymarks_run
from skymarks_run import (FIELD_PROMPT, NAME_PROMPT, UNDER_WINE, WIDTH_PROMPT, FolderTestCase,  # noqa: F401
                          catalog_line, program_command)

JOB_CONTROL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "job_control.py")
COLUMNS, ROWS = 80, 25
TIMEOUT = 10

BANNER = skymarks_run.BANNER.splitlines()
BEGINS_PROMPT = "OVERWRITE FIELDS BEGINNING WITH A CERTAIN STRING? (Y/N) > "
COMPLETE = skymarks_run.COMPLETE.rstrip("\n")
# The status the pane's shell sees after a break: the POSIX program dies of
# SIGINT, as the terminal's own Ctrl+C would have made it; the Windows one
# ends with 0.
BREAK_STATUS = "rc=0" if UNDER_WINE else f"rc={128 + signal.SIGINT}"
# The shell's words that start the program in the pane.
PROGRAM_WORDS = shlex.join(program_command())


def overwrite_all_prompt(field):
    return f"OVERWRITE ALL NON-BLANK ENTRIES IN NAME{field}? (Y/N) > "


CATALOG = catalog_line("Sirius", "HD 48915", "6.6917", "-16.5461") + catalog_line("Vega", "HD 172167", "18.5961", "38.7311")
CONVERTED = (catalog_line("CanisMajor", "HD 48915", "6.6917", "-16.5461")
             + catalog_line("Lyra", "HD 172167", "18.5961", "38.7311"))


def rows_of(*lines, columns=COLUMNS):
    """The screen rows that `lines` fill on an 80-column console, each line
    starting a row and wrapping after column 80; blanks at row ends dropped,
    as the pane shows them."""
    rows = []
    for line in lines:
        rows.extend(line[i:i + columns] for i in range(0, max(len(line), 1), columns))
    return [row.rstrip(" ") for row in rows]


def cursor_after(*lines, columns=COLUMNS):
    """(column, row), 1-based, of the cursor right after the last of `lines`:
    column 81 while it waits to wrap after column 80."""
    rows = len(rows_of(*lines[:-1], columns=columns)) if len(lines) > 1 else 0
    last = lines[-1]
    if last and len(last) % columns == 0:
        return columns + 1, rows + len(last) // columns
    return len(last) % columns + 1, rows + len(last) // columns + 1


_sockets = itertools.count()


def _running(pid):
    """True while process `pid` exists and has not ended (a zombie has)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return False


class Pane:
    """The program running in the one 80x25 pane of a private tmux server."""

    def __init__(self, folder, command=None, job_control=False, columns=COLUMNS, rows=ROWS):
        self.folder = folder
        self.columns, self.rows = columns, rows
        self.socket = f"skymarks-test-{os.getpid()}-{next(_sockets)}"
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("TMUX")}
        program = command or PROGRAM_WORDS
        with open(os.path.join(folder, ".program.sh"), "w") as f:
            if job_control:
                f.write(f"exec python3 {shlex.quote(JOB_CONTROL)} {program}\n")
            else:
                f.write(f"echo $$ > .pid\nexec {program}\n")
        with open(os.path.join(folder, ".pane.sh"), "w") as f:
            f.write("ulimit -c 0\n"  # a program ended by a crash signal writes no core
                    # The pane's shell outlives a Ctrl+C, as an interactive
                    # shell does, and notes how the program ended.
                    "trap : INT\n"
                    "stty -g > .stty-before\n"
                    "sh .program.sh\n"
                    'echo "rc=$?" > .rc.tmp; mv .rc.tmp .rc\n'
                    "stty -g > .stty-after; touch .done\n"
                    "exec sleep 600\n")
        self.tmux("new-session", "-d", "-x", str(columns), "-y", str(rows), "-c", folder, "sh .pane.sh")
        self.tmux("set-option", "-g", "window-size", "manual")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args], env=self.env,
                              check=True, capture_output=True, text=True, errors="replace").stdout

    def resize(self, columns):
        """Makes the terminal `columns` wide, as a user dragging its edge."""
        self.tmux("resize-window", "-x", str(columns), "-y", str(self.rows))
        self.columns = columns

    def close(self):
        """Ends the pane and all it started, and waits until they are gone: a
        pane's script that outlived tmux would still write its status into the
        folder, where the next pane's status is read."""
        try:
            pid = int(self.tmux("display-message", "-p", "#{pane_pid}").strip())
        except (subprocess.CalledProcessError, ValueError):
            pid = None
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], env=self.env, capture_output=True)
        if pid is None:
            return
        try:
            os.killpg(pid, signal.SIGKILL)  # the pane's command leads a process group of its own
        except (ProcessLookupError, PermissionError):
            pass
        deadline = time.monotonic() + 10
        while _running(pid) and time.monotonic() < deadline:
            time.sleep(0.01)

    # What the pane shows.
    def screen(self):
        rows = self.tmux("capture-pane", "-p").split("\n")[:self.rows]
        rows = [row.rstrip(" ") for row in rows]
        while rows and not rows[-1]:
            rows.pop()
        return rows

    def cursor(self):
        x, y = self.tmux("display-message", "-p", "#{cursor_x} #{cursor_y}").split()
        return int(x) + 1, int(y) + 1

    def terminal_settings(self):
        """The pane terminal's settings as `stty -g` gives them, read from outside."""
        tty = self.tmux("display-message", "-p", "#{pane_tty}").strip()
        return subprocess.run(["stty", "-g", "-F", tty], check=True, capture_output=True, text=True).stdout

    def keys_taken(self):
        """True once the program reads the pane's keys one at a time: the
        terminal neither echoes them nor holds them back for a line any more.
        Wine's console takes the terminal only when the program first asks it
        about input, which may come after the first prompt shows; a key typed
        before is echoed and edited by the terminal behind the console's back."""
        local_modes = self.terminal_attributes()[3]
        return local_modes & (termios.ICANON | termios.ECHO) == 0

    def terminal_attributes(self):
        """The pane terminal's settings as termios.tcgetattr gives them:
        [iflag, oflag, cflag, lflag, ispeed, ospeed, cc], read from outside."""
        tty = self.tmux("display-message", "-p", "#{pane_tty}").strip()
        fd = os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            return termios.tcgetattr(fd)
        finally:
            os.close(fd)

    def keys_read(self):
        """True when the program has read every key sent to the pane: none
        waits in the terminal's input queue."""
        tty = self.tmux("display-message", "-p", "#{pane_tty}").strip()
        fd = os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            waiting = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
        finally:
            os.close(fd)
        return waiting == 0

    def wait_for_keys_read(self):
        self.wait_until(self.keys_read, "the program to read the keys sent")

    def wait_for_keys_taken(self):
        self.wait_until(self.keys_taken, "the program to take the terminal's keys")

    def settings_before(self):
        with open(os.path.join(self.folder, ".stty-before")) as f:
            return f.read()

    def bell_rang(self):
        return self.tmux("display-message", "-p", "#{window_bell_flag}").strip() == "1"

    # Keys.
    def type(self, text):
        self.tmux("send-keys", "-l", text)

    def keys(self, *names):
        self.tmux("send-keys", *names)

    def send_bytes(self, data):
        self.tmux("send-keys", "-H", *(f"{b:02x}" for b in data))

    def press(self, step):
        """A step of typing: text is typed as it is, ("key", name) presses a
        named key, a bytes value sends those bytes."""
        if isinstance(step, str):
            self.type(step)
        elif isinstance(step, bytes):
            self.send_bytes(step)
        else:
            self.keys(step[1])

    # Waiting.
    def wait_until(self, condition, what):
        deadline = time.monotonic() + TIMEOUT
        while True:
            if condition():
                return
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}; the pane shows:\n" + "\n".join(self.screen()))
            time.sleep(0.01)

    def wait_for_text(self, text):
        """Waits for `text` (rows joined by line ends) to show anywhere."""
        text = "\n".join(row.rstrip(" ") for row in text.split("\n"))
        self.wait_until(lambda: text in "\n".join(self.screen()), repr(text))

    def wait_for_end(self):
        self.wait_until(lambda: os.path.exists(os.path.join(self.folder, ".done")), "the program's end")

    def pid(self):
        path = os.path.join(self.folder, ".pid")
        def written():
            if not os.path.exists(path):
                return ""
            with open(path) as f:
                return f.read().strip()
        self.wait_until(written, "the program to start")
        return int(written())

    def wrapper_pid(self):
        """The job-control wrapper's pid: the program's parent."""
        with open(f"/proc/{self.pid()}/stat") as f:
            return int(f.read().rsplit(")", 1)[1].split()[1])

    def status(self):
        with open(os.path.join(self.folder, ".rc")) as f:
            return f.read().strip()

    def settings_kept(self):
        before = self.settings_before()
        with open(os.path.join(self.folder, ".stty-after")) as f:
            after = f.read()
        return before == after and before != ""


class TerminalTestCase(FolderTestCase):
    """A temporary folder holding MYCAT.VNX, and panes closed at the end."""

    def setUp(self):
        super().setUp()
        self.write("MYCAT.VNX", CATALOG)

    def start(self, command=None, job_control=False, columns=COLUMNS):
        """A fresh run, waiting at the catalog-name question. With
        `job_control` the program is a foreground job that can be stopped."""
        for name in (".done", ".rc", ".pid", ".stopped", "NEW.VNX"):
            path = os.path.join(self.folder, name)
            if os.path.isfile(path):
                os.remove(path)
        pane = Pane(self.folder, command, job_control, columns)
        self.addCleanup(pane.close)
        if command is None:
            pane.wait_for_text("\n".join(rows_of(NAME_PROMPT, columns=columns)))
            pane.wait_for_keys_taken()
        return pane

    def answer(self, pane, typed, next_text):
        """Types an answer, Enter, and waits for `next_text` to show."""
        if typed:
            pane.type(typed)
        pane.keys("Enter")
        pane.wait_for_text(next_text)

    def expect_screen(self, pane, rows, cursor=None):
        """Waits until the pane shows exactly `rows`, then checks the cursor."""
        rows = [row.rstrip(" ") for row in rows]
        while rows and not rows[-1]:
            rows.pop()
        try:
            pane.wait_until(lambda: pane.screen() == rows, "the expected screen")
        except AssertionError:
            self.assertEqual(pane.screen(), rows)
        if cursor is not None:
            self.assertEqual(pane.cursor(), cursor)

    def check_a_break_while_typing(self, start, status=BREAK_STATUS):
        """Ctrl+C at the first question and in the dialog, in runs that
        `start` begins: the run ends at once and silently, NEW.VNX as the
        phase left it, and the shell gets a fresh line."""
        pane = start()
        pane.type("myc")
        # Pressed once the keys are seen: under wine the terminal's Ctrl+C is
        # a signal that may overtake the keys typed before it.
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "myc"])
        pane.keys("C-c")
        self.expect_ending(pane, status)
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "myc"], (1, 5))
        self.assertIsNone(self.output())

        pane = start()
        self.answer(pane, "mycat", FIELD_PROMPT)
        self.answer(pane, "2", WIDTH_PROMPT)
        pane.keys("C-c")
        self.expect_ending(pane, status)
        self.expect_screen(pane, BANNER + [NAME_PROMPT + "mycat", FIELD_PROMPT + "2", WIDTH_PROMPT.rstrip()], (1, 7))
        self.assertEqual(self.output(), b"")  # created, then closed untouched

    def expect_ending(self, pane, status="rc=0"):
        pane.wait_for_end()
        self.assertEqual(pane.status(), status)
        self.assertTrue(pane.settings_kept(), "the terminal's settings changed")


BACKSPACE = ("key", "BSpace")  # 127
CTRL_H = ("key", "C-h")  # 8
LEFT = ("key", "Left")  # Esc [ D
LEFT_IN_APPLICATION_MODE = b"\x1bOD"


