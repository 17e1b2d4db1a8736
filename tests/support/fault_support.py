# SPDX-License-Identifier: MIT
"""Faults to put a run of the built skymarks program under: limits, closed or
broken standard streams, answers typed one at a time so that the input can
stop or the screen go away at an exact point, a file system that fills up."""
import os
import resource
import select
import shutil
import subprocess
import time

from skymarks_run import Run, start_program


def file_size_limit(limit):
    return lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))


def close_fd(fd):
    return lambda: os.close(fd)


class Dialog:
    """A run whose answers are typed one at a time, after the screen shows
    what is expected, so that a fault can be put at an exact point."""

    def __init__(self, test, cwd=None, preexec_fn=None, stdin=subprocess.PIPE):
        self.test = test
        self.folder = cwd or test.folder
        self.process = start_program(cwd=self.folder, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     preexec_fn=preexec_fn)
        self.screen = b""
        self.seen = 0  # the screen up to here has been waited for

    def wait_for(self, text, timeout=30):
        """Reads the screen until `text` shows after what was waited for before."""
        text = text.encode("latin-1")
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

    def end(self, timeout=60, errors=""):
        """Ends the input and waits for the program; checks a clean end,
        `errors` on standard error."""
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
        run = Run(self.process.returncode, self.screen + (rest or b""), err, self.folder)
        self.test.assert_clean_end(run, errors)
        return run


def mount_small_disk(path, size):
    """Mounts a file system of `size` bytes at `path`; the reason when it cannot."""
    if os.geteuid() != 0:
        return "mounting a small file system needs root"
    if not shutil.which("mount"):
        return "no mount command here"
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=0777", "skymarks-test", path],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        return f"cannot mount a small file system here: {done.stderr.strip()}"
    return None


def unmount(path):
    subprocess.run(["umount", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
