"""Runs the built skymarks program under faults: limits, closed or broken
standard streams, answers that stop in a given phase, another user.

Every run is checked for what every ending must show: exit status 0, no
signal, nothing on standard error (where a sanitizer would report) and no
core file left behind."""
import os
import resource
import select
import shutil
import subprocess
import tempfile
import time
import unittest

from skymarks_run import COMMAND, UNDER_WINE

NOBODY = 65534
WRITE_FAILURE = b"UNABLE TO WRITE TO CATALOG NEW.VNX\n"
COMPLETE = b"CONVERSION COMPLETE - OUTPUT FILE IS 'NEW.VNX'. \n"
WORKING = b"Working......\n"
NAME_PROMPT = b"ENTER NAME OF EXISTING SOURCE CATALOG, WITHOUT EXTENSION > "
FIELD_PROMPT = b"ADD CONSTELLATION TO WHICH NAME FIELD? (1-5) > "

# Field 1, full name, only blank fields: a catalog without a blank field 1 is
# copied as it was read, every line cut to 100 characters.
KEEP = (b"1", b"F", b"N", b"N")


def answers(*lines):
    """Typed lines as a pipe gives them, one per line."""
    return b"".join(line + b"\n" for line in lines)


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


def file_size_limit(limit):
    return lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))


def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


def close_fd(fd):
    return lambda: os.close(fd)


def unprivileged():
    """A preexec step that makes file modes count: root ignores them. Under
    wine the program runs as the prefix's owner, whoever that is."""
    return as_nobody if os.geteuid() == 0 and not UNDER_WINE else None


class Ended:
    """What one run left: its screen, its status, its standard error."""

    def __init__(self, status, stdout, stderr):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr


class FaultTestCase(unittest.TestCase):
    """A fresh temporary folder per test, and runs of the program in it."""

    def setUp(self):
        self._folder = tempfile.TemporaryDirectory(prefix="skymarks-faults-")
        self.folder = self._folder.name
        self.addCleanup(self._remove_folder)

    def _remove_folder(self):
        for root, dirs, files in os.walk(self.folder):
            for name in dirs + files:
                path = os.path.join(root, name)
                if not os.path.islink(path):
                    os.chmod(path, 0o755)
        self._folder.cleanup()

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, content, mode=None):
        with open(self.path(name), "wb") as f:
            f.write(content)
        if mode is not None:
            os.chmod(self.path(name), mode)

    def output(self, folder=None):
        """NEW.VNX's bytes, or None when there is no such file."""
        path = os.path.join(folder or self.folder, "NEW.VNX")
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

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

    def assert_clean_end(self, ended, folder=None):
        self.assertEqual(ended.status, 0, (ended.stdout + ended.stderr).decode("latin-1"))
        self.assertEqual(ended.stderr, b"")
        names = os.listdir(folder or self.folder)
        self.assertFalse([n for n in names if n == "core" or n.startswith("core.")], names)

    def run_program(self, typed, cwd=None, preexec_fn=None, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                    timeout=60):
        """Runs skymarks with `typed` on standard input; checks a clean end."""
        process = subprocess.Popen(COMMAND, cwd=cwd or self.folder, stdin=stdin, stdout=stdout,
                                   stderr=subprocess.PIPE, preexec_fn=preexec_fn)
        try:
            out, err = process.communicate(typed if stdin == subprocess.PIPE else None, timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            self.fail("the program hangs")
        ended = Ended(process.returncode, out or b"", err)
        self.assert_clean_end(ended, cwd)
        return ended


class Dialog:
    """A run whose answers are typed one at a time, after the screen shows
    what is expected, so that a fault can be put at an exact point."""

    def __init__(self, test, cwd=None, preexec_fn=None, stdin=subprocess.PIPE):
        self.test = test
        self.process = subprocess.Popen(COMMAND, cwd=cwd or test.folder, stdin=stdin,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=preexec_fn)
        self.screen = b""
        self.seen = 0  # the screen up to here has been waited for

    def wait_for(self, text, timeout=30):
        """Reads the screen until `text` shows after what was waited for before."""
        fd = self.process.stdout.fileno()
        deadline = time.monotonic() + timeout
        while text not in self.screen[self.seen:]:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                self.process.kill()
                self.test.fail(f"waited in vain for {text!r}; screen {self.screen!r}")
            chunk = os.read(fd, 4096)
            if not chunk:
                self.test.fail(f"the screen ended before {text!r}: {self.screen!r}")
            self.screen += chunk
        self.seen = self.screen.index(text, self.seen) + len(text)

    def type(self, data):
        try:
            self.process.stdin.write(data)
            self.process.stdin.flush()
        except BrokenPipeError:
            pass  # the program has ended already

    def break_screen(self):
        """Closes the reading end of standard output: the pipe is broken."""
        self.process.stdout.close()

    def end(self, timeout=60):
        """Ends the input and waits for the program; checks a clean end."""
        if self.process.stdin:
            try:
                self.process.stdin.close()
            except BrokenPipeError:
                pass
            self.process.stdin = None
        if self.process.stdout.closed:
            self.process.stdout = None
        try:
            rest, err = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()
            self.test.fail("the program hangs")
        ended = Ended(self.process.returncode, self.screen + (rest or b""), err)
        self.test.assert_clean_end(ended)
        return ended


def mount_small_disk(path, size):
    """Mounts a file system of `size` bytes at `path`; False when not allowed."""
    if os.geteuid() != 0 or not shutil.which("mount"):
        return False
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=0777", "skymarks-test", path],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return done.returncode == 0


def unmount(path):
    subprocess.run(["umount", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
