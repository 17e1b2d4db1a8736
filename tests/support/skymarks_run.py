"""Runs the built skymarks program in temporary folders on real files.

SKYMARKS is the path of the built program. SKYMARKS_COMMAND, when set, is the
whole command line that starts it, split as a shell would split it (such as
`wine /path/skymarks.exe`); every test starts the program through
start_program, so that one variable moves the whole suite. SKYMARKS_UNDER_WINE
says the program runs under wine: the cases that need a POSIX program of their
own (file-size limits, runs as another user, /proc, FIFOs, signals) are then
skipped with their reason."""
import atexit
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest

PROGRAM = os.environ.get("SKYMARKS", "skymarks")
if os.sep in PROGRAM:
    PROGRAM = os.path.abspath(PROGRAM)  # the runs start in other folders
COMMAND = shlex.split(os.environ.get("SKYMARKS_COMMAND", "")) or [PROGRAM]
UNDER_WINE = bool(os.environ.get("SKYMARKS_UNDER_WINE"))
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


def start_program(arguments=(), **popen):
    """Starts the program; `popen` as subprocess.Popen takes it. A run as
    nobody (preexec_fn=as_nobody) starts a copy that nobody can reach."""
    if popen.get("preexec_fn") is as_nobody:
        return subprocess.Popen([program_for_nobody(), *arguments], **popen)
    return subprocess.Popen(program_command(*arguments), **popen)


def skip_unless_posix_program(reason):
    """Skips a test (or a class of them) that only a POSIX program can pass."""
    return unittest.skipIf(UNDER_WINE, f"the program runs under wine: {reason}")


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
    """The lines of a catalog file by the line rules: CR ends a line, a LF
    right after it belongs to the terminator, Ctrl-Z ends the file."""
    end = data.find(b"\x1a")
    if end >= 0:
        data = data[:end]
    lines = []
    at = 0
    while at < len(data):
        cr = data.find(b"\r", at)
        if cr < 0:
            lines.append(data[at:])
            break
        lines.append(data[at:cr])
        at = cr + 1
        if data[at:at + 1] == b"\n":
            at += 1
    return lines


def copied(lines):
    """NEW.VNX for `lines` written unchanged: each cut to 100, then CR LF."""
    return b"".join(line[:100] + b"\r\n" for line in lines)


def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


_copy_for_nobody = None


def program_for_nobody():
    """The program where nobody can run it: the built one when nobody can
    reach it, else a copy in a folder of its own that everyone may enter
    (a checkout in root's home, 0700 on Debian, is closed to other users).
    The copy is removed when the tests end."""
    global _copy_for_nobody
    if _copy_for_nobody is None:
        if subprocess.run(["test", "-x", PROGRAM], preexec_fn=as_nobody).returncode == 0:
            _copy_for_nobody = PROGRAM
        else:
            folder = tempfile.mkdtemp(prefix="skymarks-for-nobody-")
            atexit.register(shutil.rmtree, folder, True)
            os.chmod(folder, 0o755)
            _copy_for_nobody = os.path.join(folder, os.path.basename(PROGRAM))
            shutil.copy2(PROGRAM, _copy_for_nobody)
            os.chmod(_copy_for_nobody, 0o755)
    return _copy_for_nobody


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
        self._folder = tempfile.TemporaryDirectory(prefix="skymarks-")
        self.folder = self._folder.name
        self.addCleanup(self._remove_folder)

    def _remove_folder(self):
        # Modes a test took away must not stop the removal.
        for root, dirs, files in os.walk(self.folder):
            for name in dirs + files:
                path = os.path.join(root, name)
                if not os.path.islink(path):
                    os.chmod(path, 0o755)
        os.chmod(self.folder, 0o755)
        self._folder.cleanup()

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

    def assert_clean_end(self, run):
        """What every ending must show: exit status 0, no signal, nothing on
        standard error (where a sanitizer would report), no core file."""
        self.assertEqual(run.status, 0, run.stdout + run.stderr)
        self.assertEqual(run.stderr, "")
        names = os.listdir(run.folder)
        self.assertFalse([n for n in names if n == "core" or n.startswith("core.")], names)

    def run_program(self, typed=b"", cwd=None, arguments=(), preexec_fn=None, stdin=subprocess.PIPE,
                    stdout=subprocess.PIPE, timeout=60):
        """Runs skymarks with `typed` (str or bytes) on standard input, in the
        folder or `cwd`; checks a clean end."""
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
        self.assert_clean_end(run)
        return run
