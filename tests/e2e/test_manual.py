# SPDX-License-Identifier: MIT
"""What a newcomer meets: the manual page, the installed files, and a whole
run on the sample catalog that the README and the manual describe."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from skymarks_run import (COMPLETE, PROGRAM, SAMPLE_ANSWERS, SOURCE, FolderTestCase, answers, program_command,
                          skip_under_node, skip_unless_posix_program)

PAGE = os.path.join(SOURCE, "docs", "skymarks.1")
EXAMPLES = os.path.join(SOURCE, "examples")
README = os.path.join(SOURCE, "README.md")
LICENSE = os.path.join(SOURCE, "LICENSE")

# The lines a merge leaves around a conflict: seven marks at the start of a line,
# alone or followed by a blank (and, for the outer two, the side's name).
CONFLICT_MARKER = re.compile(rb"^(<{7}|={7}|>{7})(?: |\r?$)", re.MULTILINE)

SAMPLE_COMMAND = "$ printf 'SAMPLE\\n3\\n3\\nN\\nY\\nUNK\\n' | ../build/skymarks"


def render(command, **env):
    return subprocess.run(command, capture_output=True, text=True, timeout=60,
                          env=dict(os.environ, **env))


class ManualPage(unittest.TestCase):
    def test_renders_without_warnings(self):
        for command in (["man", "--warnings", "-l", PAGE], ["groff", "-man", "-ww", "-z", PAGE]):
            with self.subTest(command=command[0]):
                done = render(command, MANWIDTH="80", MAN_KEEP_FORMATTING="")
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stderr, "")

    def rendered(self):
        done = render(["man", "-l", PAGE], MANWIDTH="80")
        self.assertEqual(done.returncode, 0, done.stderr)
        return re.sub(r".\x08", "", done.stdout)

    def test_fits_80_columns(self):
        for line in self.rendered().splitlines():
            self.assertLessEqual(len(line), 80, line)

    def test_every_failure_number_is_documented(self):
        with open(os.path.join(SOURCE, "src", "failure.h")) as f:
            numbers = re.findall(r"constexpr int \w+ = (\d+);", f.read())
        self.assertTrue(numbers)
        page = self.rendered()
        section = page[page.index("FAILURE NUMBERS"):page.index("EXIT STATUS")]
        documented = set(re.findall(r"^ {7}(\d+) ", section, re.MULTILINE))
        self.assertEqual(set(numbers) - documented, set())


    def test_names_the_version_the_program_prints(self):
        with open(PAGE) as f:
            heading = f.readline()
        named = re.match(r'\.TH SKYMARKS 1 "[^"]*" "([^"]*)"', heading)
        self.assertIsNotNone(named, heading)
        done = subprocess.run(program_command("--version"), capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(named.group(1) + "\n", done.stdout)


def conflict_markers(checkout):
    """(path, line number, line) of each conflict marker in the checkout's
    tracked files; a file git takes as binary (a NUL in its first 8000 bytes)
    is left out, as git's own merge leaves it without markers."""
    listed = subprocess.run(["git", "-c", "safe.directory=*", "-C", checkout, "ls-files", "-z"],
                            capture_output=True, timeout=60)
    if listed.returncode != 0:
        raise AssertionError(listed.stderr.decode(errors="replace"))
    found = []
    for name in listed.stdout.decode().split("\0"):
        path = os.path.join(checkout, name)
        if not name or not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        if b"\0" in data[:8000]:
            continue
        for marker in CONFLICT_MARKER.finditer(data):
            number = data.count(b"\n", 0, marker.start()) + 1
            found.append((name, number, data[marker.start():].split(b"\n", 1)[0].decode(errors="replace")))
    return found


class TrackedFiles(unittest.TestCase):
    def test_no_tracked_file_holds_conflict_markers(self):
        if not os.path.exists(os.path.join(SOURCE, ".git")):
            self.skipTest("not a git checkout: no list of tracked files")
        self.assertEqual(conflict_markers(SOURCE), [])

    def test_the_check_finds_each_marker_of_a_conflict(self):
        with tempfile.TemporaryDirectory(prefix="skymarks-markers-") as checkout:
            files = {
                "merged.1": b".PP\n<<<<<<< HEAD\nours\n=======\ntheirs\n>>>>>>> side\n",
                "crlf.txt": b"a\r\n<<<<<<< HEAD\r\nb\r\n=======\r\n",
                # Not markers: inside a line, longer rules, a binary file.
                "clean.md": b"Title\n=========\n x <<<<<<< y\n",
                "data.bin": b"\0\n<<<<<<< HEAD\n",
                "untracked.txt": b"<<<<<<< HEAD\n",
            }
            for name, data in files.items():
                with open(os.path.join(checkout, name), "wb") as f:
                    f.write(data)
            for command in (["init", "-q"], ["add", "merged.1", "crlf.txt", "clean.md", "data.bin"]):
                done = subprocess.run(["git", "-C", checkout] + command, capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(conflict_markers(checkout), [
                ("crlf.txt", 2, "<<<<<<< HEAD\r"), ("crlf.txt", 4, "=======\r"),
                ("merged.1", 2, "<<<<<<< HEAD"), ("merged.1", 4, "======="), ("merged.1", 6, ">>>>>>> side"),
            ])


class Installation(unittest.TestCase):
    @skip_unless_posix_program("the Windows build installs as its zip lays it out (WindowsPackage)")
    @skip_under_node("the web build is delivered as skymarks.js and skymarks.html, not installed")
    def test_install_puts_program_and_manual_under_the_prefix(self):
        build_dir = os.path.dirname(os.path.abspath(PROGRAM))
        with tempfile.TemporaryDirectory(prefix="skymarks-install-") as prefix:
            done = subprocess.run(["cmake", "--install", build_dir, "--prefix", prefix],
                                  capture_output=True, text=True, timeout=120)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

            program = os.path.join(prefix, "bin", "skymarks")
            self.assertTrue(os.access(program, os.X_OK), program)
            page = os.path.join(prefix, "share", "man", "man1", "skymarks.1")
            with open(page, "rb") as installed, open(PAGE, "rb") as source:
                self.assertEqual(installed.read(), source.read())

            # `man skymarks` finds it once the prefix is on the manual path.
            found = render(["man", "-M", os.path.join(prefix, "share", "man"), "-w", "skymarks"])
            self.assertEqual(found.stdout.strip(), page, found.stderr)


class SampleCatalog(FolderTestCase):
    def test_sample_files_are_what_the_generator_makes(self):
        done = subprocess.run([sys.executable, os.path.join(EXAMPLES, "make_sample.py"), "--check"],
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def run_sample(self):
        shutil.copy(os.path.join(EXAMPLES, "SAMPLE.VNX"), self.folder)
        return self.run_program(answers(*SAMPLE_ANSWERS))

    def test_whole_run_gives_the_expected_catalog(self):
        run = self.run_sample()
        self.assertTrue(run.stdout.endswith(COMPLETE), run.stdout)
        with open(os.path.join(EXAMPLES, "SAMPLE-expected.VNX"), "rb") as f:
            self.assertEqual(run.output, f.read())

    def test_readme_transcript_is_what_the_run_prints(self):
        with open(README) as f:
            lines = f.read().splitlines()
        start = lines.index(SAMPLE_COMMAND) + 1
        end = lines.index("```", start)
        run = self.run_sample()
        # Trailing blanks (the banner and the completion line end with one) are
        # invisible in the README; every other character counts.
        self.assertEqual([l.rstrip(" ") for l in lines[start:end]],
                         [l.rstrip(" ") for l in run.stdout.splitlines()])


if __name__ == "__main__":
    unittest.main()
