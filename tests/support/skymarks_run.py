# SPDX-License-Identifier: MIT
"""Runs the built skymarks program in temporary folders on real files.

SKYMARKS is the path of the built program. SKYMARKS_COMMAND, when set, is the
whole command line that starts it, split as a shell would split it (such as
`wine /path/skymarks.exe`); every test starts the program through
start_program, so that one variable moves the whole suite. SKYMARKS_UNDER_WINE
says the program runs under wine: the cases that need a POSIX program of their
own (file-size limits, runs as another user, /proc, FIFOs, signals) are then
skipped with their reason. SKYMARKS_UNDER_NODE says the program is
skymarks.js under node: the few cases that node cannot give (file locks, a
closed standard stream, the build folder's installation) are skipped with
theirs."""
import atexit
import errno
import os
import re
import shlex
import shutil
import stat
import subprocess
import tempfile
import time
import unittest

PROGRAM = os.environ.get("SKYMARKS", "skymarks")
if os.sep in PROGRAM:
    PROGRAM = os.path.abspath(PROGRAM)  # the runs start in other folders
COMMAND = shlex.split(os.environ.get("SKYMARKS_COMMAND", "")) or [PROGRAM]
UNDER_WINE = bool(os.environ.get("SKYMARKS_UNDER_WINE"))
UNDER_NODE = bool(os.environ.get("SKYMARKS_UNDER_NODE"))
SOURCE = os.environ.get("SKYMARKS_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))

NOBODY = 65534

BANNER = ("Skymarks, Version 1 \n"
          "Utility to Add Constellation Names to existing catalogs for Vantrel\n"
          " (either 3 or 12 letters)\n")
NAME_PROMPT = "ENTER NAME OF EXISTING SOURCE CATALOG, WITHOUT EXTENSION > "
FIELD_PROMPT = "ADD CONSTELLATION TO WHICH NAME FIELD? (1-5) > "
WIDTH_PROMPT = "USE 3-CHAR ABBREVIATIONS OR FULL NAME? (3/F) > "
WORKING = "Working......\n"
COMPLETE = "CONVERSION COMPLETE - OUTPUT FILE IS 'NEW.VNX'. \n"
WRITE_FAILURE = "UNABLE TO WRITE TO CATALOG NEW.VNX\n"

# Field 1, full name, only blank fields: a catalog without a blank field 1 is
# copied as it was read, every line cut to 100 characters.
KEEP = ("1", "F", "N", "N")
# Field 1, full name, overwrite all: every line gets its constellation's name.
WRITE_ALL = ("1", "F", "Y")
# The answers examples/SAMPLE-expected.VNX was made for, as the README gives
# them: field 3, abbreviations, blank fields and fields beginning with UNK.
SAMPLE_ANSWERS = ("SAMPLE", "3", "3", "N", "Y", "UNK")


def project_version():
    """The version CMake's project() names."""
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(skymarks VERSION ([0-9.]+)", f.read()).group(1)


def program_command(*arguments):
    """The command line that starts the program with `arguments`."""
    return COMMAND + list(arguments)


def _reachable_by_others(path):
    """True when a user other than the owner can read `path` (and run it):
    every folder on its way lets others through."""
    path = os.path.abspath(path)
    if not os.stat(path).st_mode & stat.S_IROTH:
        return False
    folder = os.path.dirname(path)
    while True:
        if not os.stat(folder).st_mode & stat.S_IXOTH:
            return False
        parent = os.path.dirname(folder)
        if parent == folder:
            return True
        folder = parent


_COPIES_FOR_NOBODY = {}


def _folder_others_can_enter():
    """A folder for temporary files that every user can pass through: the one
    TMPDIR names when it lets others in (a folder made by `mktemp -d`, 0700,
    does not), else /tmp or /var/tmp."""
    def passable(folder):
        folder = os.path.abspath(folder)
        while True:
            if not os.stat(folder).st_mode & stat.S_IXOTH:
                return False
            if os.path.dirname(folder) == folder:
                return True
            folder = os.path.dirname(folder)

    for folder in (tempfile.gettempdir(), "/tmp", "/var/tmp", "/dev/shm"):
        if os.path.isdir(folder) and passable(folder) and os.access(folder, os.W_OK | os.X_OK):
            return folder
    raise unittest.SkipTest("no folder for temporary files that the user nobody can reach, "
                            "for the copy of the program it runs")


def _command_for_nobody(command):
    """`command` with each file in it that nobody cannot reach (a checkout
    under /root, 0700) replaced by a copy in a folder that nobody can read."""
    given = []
    for part in command:
        if os.path.isabs(part) and os.path.isfile(part) and not _reachable_by_others(part):
            if part not in _COPIES_FOR_NOBODY:
                folder = tempfile.mkdtemp(prefix="skymarks-for-nobody-", dir=_folder_others_can_enter())
                os.chmod(folder, 0o755)
                atexit.register(shutil.rmtree, folder, True)
                copy = os.path.join(folder, os.path.basename(part))
                shutil.copy2(part, copy)
                os.chmod(copy, 0o755)
                _COPIES_FOR_NOBODY[part] = copy
            part = _COPIES_FOR_NOBODY[part]
        given.append(part)
    return given


def start_program(arguments=(), **popen):
    """Starts the program; `popen` as subprocess.Popen takes it. A run as
    nobody starts a copy of the program that nobody can reach. Under wine the
    run has a UTF-8 locale, whatever the caller's (env -i gives none): wine
    takes the arguments from Unix, and names Unix files, in the locale's
    character set, and knows ASCII alone without one."""
    command = program_command(*arguments)
    if popen.get("preexec_fn") is as_nobody:
        command = _command_for_nobody(command)
    if UNDER_WINE:
        popen["env"] = dict(popen.get("env") or os.environ, LC_ALL="C.UTF-8")
    return subprocess.Popen(command, **popen)


def skip_unless_posix_program(reason):
    """Skips a test (or a class of them) that only a POSIX program can pass."""
    return unittest.skipIf(UNDER_WINE, f"the program runs under wine: {reason}")


def skip_under_node(reason):
    """Skips a test (or a class of them) that skymarks.js under node cannot pass."""
    return unittest.skipIf(UNDER_NODE, f"the program runs under node: {reason}")


def as_bytes(text):
    return text if isinstance(text, bytes) else text.encode("latin-1")


def answers(*lines):
    """Typed lines as a pipe gives them, one per line (str or bytes each)."""
    return b"".join(as_bytes(line) + b"\n" for line in lines)


def dialog_screen(field, width, overwrite_all="Y"):
    """The screen of the common dialog: field, width, overwrite all."""
    return (f"{FIELD_PROMPT}{field}\n"
            f"{WIDTH_PROMPT}{width}\n"
            f"OVERWRITE ALL NON-BLANK ENTRIES IN NAME{field}? (Y/N) > {overwrite_all}\n"
            f"WILL OVERWRITE PREVIOUSLY EXISTING VALUES IN NAME{field}\n")


def catalog_line(field1, field2, ra, dec):
    """Fields 1 and 2, RA hours in columns 60-68, Dec degrees in 70-78."""
    return f"{field1:<12}{field2:<12}{'':35}{ra:>9} {dec:>9}\r\n".encode()


def catalog_lines(data):
    """The lines of a catalog file by the line rules: a UTF-8 byte-order mark
    as its first three bytes is in no line; CR ends a line, a LF right after
    it belongs to the terminator; when the first 65,536 bytes hold a LF and
    no CR, every LF ends a line too; Ctrl-Z ends the file (and the bytes that
    choose the line ends)."""
    end = data.find(b"\x1a")
    if end >= 0:
        data = data[:end]
    window = data[:65536]
    lf_ends = b"\n" in window and b"\r" not in window
    lines = []
    at = 3 if data.startswith(b"\xef\xbb\xbf") else 0
    cr = -1  # the next CR from `at` on (len(data) when none), found again once passed
    while at < len(data):
        if cr < at:
            cr = data.find(b"\r", at) % (len(data) + 1)
        lf = data.find(b"\n", at, cr) if lf_ends else -1
        stop = lf if lf >= 0 else cr
        lines.append(data[at:stop])
        at = stop + 1
        if stop == cr and data[at:at + 1] == b"\n":
            at += 1
    return lines


def copied(lines):
    """NEW.VNX for `lines` written unchanged: each cut to 100, then CR LF."""
    return b"".join(line[:100] + b"\r\n" for line in lines)


def why_strace_cannot_trace():
    """None when strace (which scripts/ensure-tools installs) can trace a
    program here; else the reason, such as a container that forbids ptrace."""
    if not shutil.which("strace"):
        return "no strace here (scripts/ensure-tools test installs it)"
    done = subprocess.run(["strace", "-o", os.devnull, "true"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          text=True)
    if done.returncode != 0:
        return f"strace cannot trace here: {done.stderr.strip()}"
    return None


def traceable_environment():
    """The environment for a program run under strace: the leak checker of
    the address sanitizer cannot work under ptrace, so it is off."""
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS", ""), "detect_leaks=0"]))
    return env


def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


def read_output(folder):
    """NEW.VNX's bytes in `folder`, or None when there is no such file."""
    path = os.path.join(folder, "NEW.VNX")
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


class Run:
    """What one run of the program left: its screen, status and NEW.VNX."""

    def __init__(self, status, stdout, stderr, folder):
        self.status = status
        self.stdout = stdout.decode("latin-1")
        self.stderr = stderr.decode("latin-1")
        self.folder = folder

    @property
    def output(self):
        """NEW.VNX's bytes as they are now, or None when there is no such file."""
        return read_output(self.folder)


class FolderTestCase(unittest.TestCase):
    """A fresh temporary folder per test, and runs of the program in it."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="skymarks-")
        self.addCleanup(self._remove_folder)

    def _remove_folder(self):
        # A program or shell that a test started may still be ending (a pane's
        # shell writes its last files after tmux has been told to stop): the
        # removal is tried again until the folder stays empty, for 10 s at most.
        deadline = time.monotonic() + 10
        while True:
            try:
                # Modes a test took away must not stop the removal.
                os.chmod(self.folder, 0o755)
                for root, dirs, files in os.walk(self.folder):
                    for name in dirs + files:
                        path = os.path.join(root, name)
                        if not os.path.islink(path):
                            os.chmod(path, 0o755)
                shutil.rmtree(self.folder)
                return
            except FileNotFoundError:
                if not os.path.lexists(self.folder):
                    return
                if time.monotonic() > deadline:
                    raise
            except OSError as error:
                if error.errno != errno.ENOTEMPTY or time.monotonic() > deadline:
                    raise
            time.sleep(0.05)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, content, mode=None):
        path = self.path(name)
        with open(path, "wb") as f:
            f.write(as_bytes(content))
        if mode is not None:
            os.chmod(path, mode)
        return path

    def output(self, folder=None):
        """NEW.VNX's bytes, or None when there is no such file."""
        return read_output(folder or self.folder)

    def empty_folder(self):
        """Removes everything in the folder, between the cases of a table."""
        os.chmod(self.folder, 0o755)
        for name in os.listdir(self.folder):
            path = self.path(name)
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            else:
                os.remove(path)

    def give_to_nobody(self):
        """Lets the unprivileged user work in the folder."""
        os.chmod(self.folder, 0o777)

    def unprivileged(self):
        """The preexec step of a run in which file modes count. Root ignores
        them, so root runs the program as nobody (in a folder given to nobody);
        anyone else runs it as themself, for whom the modes count already."""
        if os.geteuid() != 0:
            return None
        if UNDER_WINE:
            self.skipTest("root ignores file modes, and under wine the program is not run as nobody instead")
        return as_nobody

    def skip_unless_posix_program(self, reason):
        """Skips the current test or table case under wine."""
        if UNDER_WINE:
            self.skipTest(f"the program runs under wine: {reason}")

    def skip_under_node(self, reason):
        """Skips the current test or table case under node."""
        if UNDER_NODE:
            self.skipTest(f"the program runs under node: {reason}")

    def assert_clean_end(self, run, errors=""):
        """What every ending must show: exit status 0, no signal, nothing on
        standard error (where a sanitizer would report) but `errors`, no core
        file."""
        self.assertEqual(run.status, 0, run.stdout + run.stderr)
        self.assertEqual(run.stderr, errors)
        names = os.listdir(run.folder)
        self.assertFalse([n for n in names if n == "core" or n.startswith("core.")], names)

    def run_program(self, typed=b"", cwd=None, arguments=(), preexec_fn=None, stdin=subprocess.PIPE,
                    stdout=subprocess.PIPE, timeout=60, errors=""):
        """Runs skymarks with `typed` (str or bytes) on standard input, in the
        folder or `cwd`; checks a clean end, `errors` on standard error."""
        folder = cwd or self.folder
        process = start_program(arguments, cwd=folder, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                                preexec_fn=preexec_fn)
        try:
            out, err = process.communicate(as_bytes(typed) if stdin == subprocess.PIPE else None, timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            self.fail("the program hangs")
        run = Run(process.returncode, out or b"", err, folder)
        self.assert_clean_end(run, errors)
        return run
