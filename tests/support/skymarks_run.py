"""Runs the built skymarks program in a temporary directory on real files."""
import os
import shlex
import subprocess
import tempfile
import unittest

PROGRAM = os.environ.get("SKYMARKS", "skymarks")
# The command that starts the program: SKYMARKS_COMMAND (such as
# "wine /path/skymarks.exe") when it is set, else the program itself.
COMMAND = shlex.split(os.environ["SKYMARKS_COMMAND"]) if os.environ.get("SKYMARKS_COMMAND") else [PROGRAM]
# The program is the Windows build, run under wine: cases that cannot apply
# there are skipped, and the Windows-only ones run.
UNDER_WINE = os.environ.get("SKYMARKS_UNDER_WINE") == "1"


def not_under_wine(reason):
    """Skips a case (or a class of them) that cannot apply under wine."""
    return unittest.skipIf(UNDER_WINE, f"not under wine: {reason}")


def only_under_wine(reason):
    """Runs a Windows-only case only against the Windows build."""
    return unittest.skipUnless(UNDER_WINE, f"the Windows build only: {reason}")
SOURCE = os.environ.get("SKYMARKS_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))

BANNER = ("Skymarks, Version 1 \n"
          "Utility to Add Constellation Names to existing catalogs for Vantrel\n"
          " (either 3 or 12 letters)\n")
NAME_PROMPT = "ENTER NAME OF EXISTING SOURCE CATALOG, WITHOUT EXTENSION > "
WORKING = "Working......\n"
COMPLETE = "CONVERSION COMPLETE - OUTPUT FILE IS 'NEW.VNX'. \n"
WRITE_FAILURE = "UNABLE TO WRITE TO CATALOG NEW.VNX\n"


class Run:
    """What one run of the program left: its screen, status and NEW.VNX."""

    def __init__(self, completed, folder):
        self.stdout = completed.stdout.decode("latin-1")
        self.stderr = completed.stderr.decode("latin-1")
        self.status = completed.returncode
        self.folder = folder
        path = os.path.join(folder, "NEW.VNX")
        self.output = None
        if os.path.isfile(path):
            with open(path, "rb") as f:
                self.output = f.read()


def run_program(folder, answers, timeout=60, preexec_fn=None, stdout=subprocess.PIPE):
    """Runs skymarks in `folder` with `answers` (bytes or str, one line each) on stdin."""
    if isinstance(answers, str):
        answers = answers.encode("latin-1")
    completed = subprocess.run(COMMAND, input=answers, cwd=folder, stdout=stdout,
                               stderr=subprocess.PIPE, timeout=timeout, preexec_fn=preexec_fn)
    return Run(completed, folder)


def answers_for(name, *dialog):
    return "".join(f"{line}\n" for line in (name,) + dialog)


def dialog_screen(field, width, overwrite_all="Y"):
    """The screen of the common dialog: field, width, overwrite all."""
    return (f"ADD CONSTELLATION TO WHICH NAME FIELD? (1-5) > {field}\n"
            f"USE 3-CHAR ABBREVIATIONS OR FULL NAME? (3/F) > {width}\n"
            f"OVERWRITE ALL NON-BLANK ENTRIES IN NAME{field}? (Y/N) > {overwrite_all}\n"
            f"WILL OVERWRITE PREVIOUSLY EXISTING VALUES IN NAME{field}\n")


class ProgramTestCase(unittest.TestCase):
    """A test case with a fresh temporary folder per test."""

    def setUp(self):
        self._folder = tempfile.TemporaryDirectory(prefix="skymarks-")
        self.folder = self._folder.name

    def tearDown(self):
        for root, dirs, _ in os.walk(self.folder):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o755)
        self._folder.cleanup()

    def write(self, name, content, mode=None):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(content if isinstance(content, bytes) else content.encode("latin-1"))
        if mode is not None:
            os.chmod(path, mode)
        return path

    def run_with(self, answers, **kwargs):
        run = run_program(self.folder, answers, **kwargs)
        self.assertEqual(run.status, 0, run.stdout + run.stderr)
        self.assertEqual(run.stderr, "")
        return run
