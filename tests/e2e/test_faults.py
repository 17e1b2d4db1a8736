# SPDX-License-Identifier: MIT
"""Fault runs of the built program: a disk that fills up, a file system that
fails, a screen that goes away, answers that stop early, random bytes and
lines at the length limit. (What a run finds in its files, a catalog that
cannot be opened or a NEW.VNX that cannot be written, is in test_endings.)

Every run must end by itself with exit status 0, nothing on standard error
and no core file, and must leave NEW.VNX holding exactly what the run got to
write."""
import concurrent.futures
import fcntl
import os
import random
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import reference
import skymarks_run
from fault_support import Dialog, close_fd, file_size_limit, mount_small_disk, unmount
from skymarks_run import (BANNER, COMPLETE, FIELD_PROMPT, KEEP, NAME_PROMPT, PROGRAM, WIDTH_PROMPT, WORKING,
                          WRITE_ALL, WRITE_FAILURE, FolderTestCase, answers, catalog_line, catalog_lines, copied,
                          program_command, skip_under_node, skip_unless_posix_program, start_program,
                          why_strace_cannot_trace)

STALE = b"an older NEW.VNX\r\n"

F_SETPIPE_SZ = getattr(fcntl, "F_SETPIPE_SZ", 1031)


def keep_catalog():
    """Lines of every interesting length, none with a blank field 1."""
    lengths = [5, 0, 1, 2, 11, 12, 13, 59, 60, 98, 99, 100, 101, 102, 250, 3, 0, 1000, 7]
    return [(b"L%02d-" % i + bytes(range(0x41, 0x5b)) * 40)[:n] for i, n in enumerate(lengths)]


@skip_unless_posix_program("file-size limits (RLIMIT_FSIZE)")
class DiskFull(FolderTestCase):
    """The output's file system takes no more bytes: NEW.VNX keeps every byte
    that was accepted, the run says so and stops."""

    def test_file_size_limit_at_every_kind_of_offset(self):
        # Lines copied as they were read, of every interesting length.
        kept = keep_catalog()
        kept_full = copied(kept)
        line_ends = [len(copied(kept[:n])) for n in range(len(kept) + 1)]
        offsets = set(range(0, 40))                                  # the first few lines, byte by byte
        offsets |= {end + d for end in line_ends for d in (-2, -1, 0, 1)}  # around every line end
        offsets |= set(range(0, len(kept_full), 37))                 # and across the rest
        # Lines whose field is written, across more than one batch of lines.
        stars = [catalog_line("", f"Star {i:05d}", "6.6917", "-16.5461") for i in range(200)]
        stars_full = b"".join(b"CanisMajor  " + line[12:] for line in stars)
        cases = {
            "lines copied": (b"\r\n".join(kept) + b"\r\n", KEEP, kept_full, offsets),
            "lines converted": (b"".join(stars), WRITE_ALL, stars_full,
                                {1, 79, 80, 81, 160, 5000, len(stars_full) - 1, len(stars_full)}),
        }
        for what, (source, typed, full, limits) in cases.items():
            self.write("MYCAT.VNX", source)
            for limit in sorted(o for o in limits if 0 <= o <= len(full)):
                with self.subTest(what, limit=limit):
                    run = self.run_program(answers("mycat", *typed), preexec_fn=file_size_limit(limit))
                    if limit < len(full):
                        self.assertTrue(run.stdout.endswith(WORKING + WRITE_FAILURE), run.stdout)
                        # The lines written so far stay; the last may be cut.
                        self.assertEqual(self.output(), full[:limit])
                    else:
                        self.assertTrue(run.stdout.endswith(WORKING + COMPLETE), run.stdout)
                        self.assertEqual(self.output(), full)

    def test_limit_reached_while_emptying_a_stale_output(self):
        # Emptying never needs room: the limit bites at the first line only.
        self.write("MYCAT.VNX", b"first line\r\n")
        self.write("NEW.VNX", STALE * 100)
        run = self.run_program(answers("mycat", *KEEP), preexec_fn=file_size_limit(4))
        self.assertTrue(run.stdout.endswith(WORKING + WRITE_FAILURE), run.stdout)
        self.assertEqual(self.output(), b"firs")


class RealDiskFull(FolderTestCase):
    """A small file system of its own (root only): the disk really fills."""

    def setUp(self):
        super().setUp()
        self.disk = self.path("disk")
        os.mkdir(self.disk)
        cannot = mount_small_disk(self.disk, 64 * 1024)
        if cannot:
            self.skipTest(cannot)
        self.addCleanup(unmount, self.disk)
        self.lines = [b"Star %06d " % i + b"x" * 80 for i in range(2000)]
        self.write("MYCAT.VNX", b"\r\n".join(self.lines) + b"\r\n")
        # The catalog stays outside the small disk; its name is typed with
        # its directory, as a user would.
        self.typed = os.path.join(self.folder, "mycat").encode()

    def test_disk_fills_during_the_loop(self):
        run = self.run_program(answers(self.typed, *KEEP), cwd=self.disk)
        self.assertTrue(run.stdout.endswith(WORKING + WRITE_FAILURE), run.stdout)
        written = self.output(self.disk)
        full = copied(self.lines)
        self.assertLess(len(written), len(full))
        self.assertGreater(len(written), 0)
        self.assertEqual(written, full[:len(written)])

    def test_disk_fills_while_the_dialog_waits(self):
        dialog = Dialog(self, cwd=self.disk)
        dialog.wait_for(NAME_PROMPT)
        dialog.type(answers(self.typed))
        dialog.wait_for(FIELD_PROMPT)           # NEW.VNX is open and empty now
        with open(os.path.join(self.disk, "FILLER"), "wb", buffering=0) as filler:
            try:
                while True:
                    filler.write(b"f" * 4096)
            except OSError:
                pass
        dialog.type(answers(*KEEP))
        run = dialog.end()
        self.assertTrue(run.stdout.endswith(WORKING + WRITE_FAILURE), run.stdout)
        self.assertEqual(self.output(self.disk), b"")


@skip_unless_posix_program("/proc")
class FileSystemErrors(FolderTestCase):
    """Files that open as ordinary files but fail on reading or writing:
    /proc/self/mem has nothing at offset 0."""

    def setUp(self):
        super().setUp()
        if not os.path.isfile("/proc/self/mem"):
            self.skipTest("no /proc/self/mem here")

    def test_source_read_error(self):
        os.symlink("/proc/self/mem", self.path("MYCAT.VNX"))
        self.write("NEW.VNX", STALE)
        run = self.run_program(answers(b"mycat", *KEEP))
        self.assertTrue(run.stdout.endswith(WORKING + "ERROR READING mycat.VNX\n"), run.stdout)
        self.assertEqual(self.output(), b"")

    def test_output_write_error(self):
        self.write("MYCAT.VNX", b"AB\r\n")
        os.symlink("/proc/self/mem", self.path("NEW.VNX"))
        run = self.run_program(answers(b"mycat", *KEEP))
        self.assertTrue(run.stdout.endswith(WRITE_FAILURE), run.stdout)
        self.assertNotIn(COMPLETE, run.stdout)


class ScreenGone(FolderTestCase):
    """Standard output closed, full or a broken pipe: the program neither
    hangs nor dies of a signal; the run's message goes to standard error
    instead; NEW.VNX holds what the run got to."""

    def test_screen_unusable_from_the_start(self):
        def broken_pipe():
            read_end, write_end = os.pipe()
            os.close(read_end)
            self.addCleanup(os.close, write_end)
            return {"stdout": write_end}

        cases = {
            "closed": lambda: {"preexec_fn": close_fd(1), "stdout": None},
            "/dev/full": lambda: {"stdout": self.open_for_test("/dev/full")},
            "a broken pipe": broken_pipe,
        }
        for what, streams in cases.items():
            with self.subTest(what):
                if what == "closed":
                    self.skip_under_node("node puts /dev/null in place of a closed standard output")
                self.write("MYCAT.VNX", b"AB\r\n")
                self.write("NEW.VNX", STALE)
                # The banner could not be shown: the run ended before the
                # catalog was opened, with the generic failure line.
                self.run_program(answers(b"mycat", *KEEP), errors="Error 26\n", **streams())
                self.assertEqual(self.output(), STALE)

    def test_screen_on_a_full_non_blocking_pipe(self):
        # An output pipe left non-blocking and full for a moment is waited
        # for, as a blocking one would be: the run goes on when it drains.
        self.write("MYCAT.VNX", b"AB\r\n")
        read_end, write_end = os.pipe()
        fcntl.fcntl(write_end, F_SETPIPE_SZ, 4096)
        os.set_blocking(write_end, False)
        os.write(write_end, b"#" * 4096)  # full before the program starts
        process = start_program(cwd=self.folder, stdin=subprocess.PIPE, stdout=write_end, stderr=subprocess.PIPE)
        os.close(write_end)
        process.stdin.write(answers(b"mycat", *KEEP))
        process.stdin.close()
        time.sleep(0.3)
        with open(read_end, "rb") as screen:
            shown = screen.read().decode("latin-1")
        self.assertEqual(process.wait(timeout=60), 0)
        self.assertEqual(process.stderr.read(), b"")
        process.stderr.close()
        self.assertTrue(shown.endswith(WORKING + COMPLETE), shown[-200:])
        self.assertEqual(self.output(), b"AB\r\n")

    def open_for_test(self, path):
        opened = open(path, "wb")
        self.addCleanup(opened.close)
        return opened

    def test_pipe_breaks_during_the_run(self):
        lines = [b"Line %05d " % i + b"y" * (i % 150) for i in range(3000)]
        self.write("MYCAT.VNX", b"\r\n".join(lines) + b"\r\n")
        # Where the screen goes away, what is typed after it, the message
        # that comes on standard error (that of the phase the run is in when
        # it next prints), what NEW.VNX holds.
        cases = [
            ("at the catalog name", NAME_PROMPT, answers(b"mycat", *KEEP), "Error 26\n", STALE),
            ("in the dialog", FIELD_PROMPT, answers(*KEEP), WRITE_FAILURE, b""),
            ("in the loop", WORKING, b"", "ERROR READING mycat.VNX\n", copied(lines)),
        ]
        for what, point, typed_after, errors, output in cases:
            with self.subTest(what):
                self.write("NEW.VNX", STALE)
                dialog = Dialog(self)
                dialog.wait_for(NAME_PROMPT)
                if point != NAME_PROMPT:
                    dialog.type(answers(b"mycat"))
                    dialog.wait_for(FIELD_PROMPT)
                if point == WORKING:
                    dialog.type(answers(*KEEP))
                    dialog.wait_for(WORKING)
                dialog.break_screen()
                dialog.type(typed_after)
                dialog.end(errors=errors)
                self.assertEqual(self.output(), output)


class EndOfInput(FolderTestCase):
    """The answers stop in some phase of the run."""

    PATHS = {
        "overwrite all": (b"mycat", b"1", b"F", b"Y"),
        "beginning with": (b"mycat", b"2", b"3", b"N", b"Y", b"M"),
        "blank only, name": (b"mycat", b"3", b"F", b"N", b"N"),
        "abbreviation at the end": (b"mycat", b"4", b"3", b"N", b"N", b"Y", b"NGC"),
        "field asked again": (b"mycat", b"0", b"5", b"F", b"Y"),
    }

    def test_input_ends_in_each_question(self):
        self.write("MYCAT.VNX", b"AB\r\n")
        for path, whole in self.PATHS.items():
            for given in range(1, len(whole)):
                for last_line_ended in (True, False):
                    with self.subTest(path=path, answers=given, last_line_ended=last_line_ended):
                        self.write("NEW.VNX", STALE)
                        typed = answers(*whole[:given])
                        run = self.run_program(typed if last_line_ended else typed[:-1])
                        self.assertTrue(run.stdout.endswith("> \n" + WRITE_FAILURE), run.stdout)
                        self.assertNotIn(WORKING, run.stdout)
                        self.assertEqual(self.output(), b"")
            with self.subTest(path=path, answers="all"):
                run = self.run_program(answers(*whole))
                self.assertTrue(run.stdout.endswith(WORKING + COMPLETE), run.stdout)

    def test_answers_that_come_late_on_a_non_blocking_pipe(self):
        # A pipe with no answer in it yet is not the end of the input: the
        # program waits, even when the pipe was left in non-blocking mode.
        self.write("MYCAT.VNX", b"AB\r\n")
        read_end, write_end = os.pipe()
        os.set_blocking(read_end, False)
        dialog = Dialog(self, stdin=read_end)
        os.close(read_end)
        with open(write_end, "wb", buffering=0) as typing:
            for line in ("mycat",) + KEEP:
                dialog.wait_for("> ")
                time.sleep(0.05)
                try:
                    typing.write(answers(line))
                except BrokenPipeError:
                    self.fail(f"the program stopped waiting for answers: {dialog.screen!r}")
        run = dialog.end()
        self.assertTrue(run.stdout.endswith(WORKING + COMPLETE), run.stdout)
        self.assertEqual(self.output(), b"AB\r\n")

    def test_input_ends_before_the_catalog_name(self):
        # `Error N` instead of a message, and NEW.VNX neither made nor touched.
        self.write("MYCAT.VNX", b"AB\r\n")
        cases = {
            "empty input": ({}, "Error 24\n"),
            "/dev/null": ({"stdin": subprocess.DEVNULL}, "Error 24\n"),
            "closed": ({"stdin": None, "preexec_fn": close_fd(0)}, "Error 25\n"),
            "a folder": ({"stdin": "folder"}, "Error 25\n"),
        }
        for what, (streams, line) in cases.items():
            for before in (STALE, None):
                with self.subTest(what, stale_output=before is not None):
                    if what == "closed":
                        self.skip_under_node("node puts /dev/null in place of a closed standard input")
                    if before is None:
                        os.remove(self.path("NEW.VNX"))
                    else:
                        self.write("NEW.VNX", before)
                    if streams.get("stdin") == "folder":
                        folder = os.open(self.folder, os.O_RDONLY | os.O_DIRECTORY)
                        self.addCleanup(os.close, folder)
                        streams = {"stdin": folder}
                    run = self.run_program(b"", **streams)
                    self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "\n" + line)
                    self.assertEqual(self.output(), before)


def random_catalog(rng, size):
    """Random bytes (NUL, CR, LF, high bytes and all), a Ctrl-Z near the end
    with more bytes after it that must never be read, and now and then a
    blank field or a readable position so that some lines are written."""
    parts = []
    total = 0
    while total < size:
        kind = rng.random()
        if kind < 0.1:
            part = b"\r\n" + b"".join(rng.choice([b" " * 12, b"\xe1\x00A", b"\x00" * 12, rng.randbytes(12)])
                                      for _ in range(5))
        elif kind < 0.15:
            part = b"%9.4f %9.4f" % (rng.uniform(0, 24), rng.uniform(-90, 90))
        elif kind < 0.2:
            part = rng.choice([b"\r", b"\r\n", b"\n", b"\r\r\n\n", b"\x00" * 20, b"\xff\x84\x1b\t"])
        else:
            part = rng.randbytes(rng.randrange(1, 400))
        parts.append(part)
        total += len(part)
    data = b"".join(parts).replace(b"\x1a", b"\x1b")
    end = len(data) - rng.randrange(1, 2 + len(data) // 20)
    return data[:end] + b"\x1a" + data[end:]


# Answers after the catalog name; field column; width; the overwrite prefix
# (None: every field is written).
RANDOM_POLICIES = [
    ((b"1", b"F", b"Y"), 1, 12, None),
    ((b"2", b"3", b"N", b"Y", b"\xe1\x00A"), 13, 3, b"\xe1\x00A"),
    ((b"5", b"F", b"N", b"N"), 49, 12, b" " * 12),
    ((b"3", b"3", b"N", b"N", b"N"), 25, 3, b" " * 12),
]


def prefixes(texts):
    """Every text of `texts` and every beginning of one."""
    return {text[:n] for text in texts for n in range(len(text) + 1)}


NAMES = prefixes({match[4:16].encode("latin-1") for *_, match in reference.ROWS})
ABBREVIATIONS = prefixes({match[0:3].encode("latin-1") for *_, match in reference.ROWS})


class RandomBytes(FolderTestCase):
    """Catalogs of random bytes: line for line the same structure in NEW.VNX,
    each line its first 100 characters, only the chosen field changed, and
    changed only to a constellation's abbreviation or name."""

    def test_random_catalogs(self):
        for seed, size in [(1, 1000), (2, 40_000), (3, 700_000), (4, 3_000_000)]:
            answers_after, column, width, prefix = RANDOM_POLICIES[seed % len(RANDOM_POLICIES)]
            with self.subTest(seed=seed, size=size):
                source = random_catalog(random.Random(seed), size)
                self.write("RANDOM.VNX", source)
                run = self.run_program(answers(b"random", *answers_after))
                self.assertTrue(run.stdout.endswith(WORKING + COMPLETE), run.stdout[-300:])
                self.check_conversion(catalog_lines(source), self.output(), column, width, prefix)

    def test_random_catalogs_with_lf_line_ends_and_a_mark(self):
        # Without a CR in its first 65,536 bytes a random catalog's LFs end
        # lines (and its CRs further on too); a byte-order mark in front
        # comes first in NEW.VNX, and is in no line.
        for seed, size, lf, mark in [(5, 200_000, True, False), (6, 150_000, True, True), (7, 150_000, False, True)]:
            answers_after, column, width, prefix = RANDOM_POLICIES[seed % len(RANDOM_POLICIES)]
            with self.subTest(seed=seed, lf=lf, mark=mark):
                # A first line whose every field is blank: it is written.
                source = catalog_line("", "", "6.6917", "-16.5461") + random_catalog(random.Random(seed), size)
                if lf:
                    source = source[:65536].replace(b"\r", b"\n") + source[65536:]
                if mark:
                    source = b"\xef\xbb\xbf" + source
                self.write("RANDOM.VNX", source)
                run = self.run_program(answers(b"random", *answers_after))
                self.assertTrue(run.stdout.endswith(WORKING + COMPLETE), run.stdout[-300:])
                output = self.output()
                self.assertEqual(output.startswith(b"\xef\xbb\xbf"), mark)
                lines = catalog_lines(source)
                self.assertGreater(len(lines), size // 1000)
                self.check_conversion(lines, output[3:] if mark else output, column, width, prefix)

    def check_conversion(self, lines, output, column, width, prefix):
        written = output.split(b"\r\n")
        self.assertEqual(written.pop(), b"")
        # No line of a random catalog holds a CR LF, so the split is exact.
        self.assertEqual(len(written), len(lines))
        first, last = column - 1, column + 11
        for number, (line, out) in enumerate(zip(lines, written), 1):
            where = f"line {number}: {line[:120]!r}"
            self.assertEqual(len(out), min(len(line), 100), where)
            self.assertEqual(out[:first], line[:first], where)
            self.assertEqual(out[last:], line[last:100], where)
            field = line[first:last]
            chosen = prefix is None or field == b" " * 12 or line[first:first + len(prefix)] == prefix
            if not chosen:
                self.assertEqual(out, line[:100], where)
            elif width == 3:
                # A field cut short by the line's end holds the beginning.
                self.assertIn(out[first:first + 3], ABBREVIATIONS, where)
                self.assertEqual(out[first + 3:last], b" " * len(out[first + 3:last]), where)
            else:
                self.assertIn(out[first:last], NAMES, where)


class LengthLimit(FolderTestCase):
    """Lines at the 32,750-character limit, wherever they stand."""

    def test_lines_at_the_limit(self):
        y = b"y" * 32750
        # Source; what the screen ends with; NEW.VNX.
        cases = {
            "32,750 as the last line, unterminated": (b"A\r\n" + y, COMPLETE, b"A\r\n" + y[:100] + b"\r\n"),
            "32,750 run by Ctrl-Z": (b"A\r\n" + y + b"\x1a" + b"z" * 10, COMPLETE, b"A\r\n" + y[:100] + b"\r\n"),
            "32,750 twice": (y + b"\r" + y + b"\r\n", COMPLETE, (y[:100] + b"\r\n") * 2),
            "32,751 as the last line, unterminated": (b"A\r\nB\r\n" + y + b"y", "ERROR READING mycat.VNX\n",
                                                       b"A\r\nB\r\n"),
            "32,751 before a Ctrl-Z": (b"A\r\n" + y + b"y\x1a", "ERROR READING mycat.VNX\n", b"A\r\n"),
            "32,751 first": (y + b"y\r\nA\r\n", "ERROR READING mycat.VNX\n", b""),
        }
        for what, (source, end, output) in cases.items():
            with self.subTest(what):
                self.write("MYCAT.VNX", source)
                run = self.run_program(answers(b"mycat", *KEEP))
                self.assertTrue(run.stdout.endswith(WORKING + end), run.stdout[-200:])
                self.assertEqual(self.output(), output)


@skip_unless_posix_program("strace")
class CompletionAfterTheClose(FolderTestCase):
    """The completion message comes only once NEW.VNX has been closed, as the
    system calls show: a close that fails (a write the file system deferred)
    must never follow a message of success."""

    def setUp(self):
        super().setUp()
        cannot = why_strace_cannot_trace()
        if cannot:
            self.skipTest(cannot)

    def test_new_vnx_is_closed_before_the_message_is_written(self):
        self.write("MYCAT.VNX", catalog_line("Sirius", "HD 48915", "6.6917", "-16.5461"))
        log = self.path("calls.log")
        command = ["strace", "-o", log, "-e", "trace=openat,open,close,write,writev", *program_command()]
        process = subprocess.run(command, input=answers("mycat", *WRITE_ALL), cwd=self.folder, capture_output=True,
                                 timeout=60, env=skymarks_run.traceable_environment())
        self.assertEqual(process.returncode, 0, process.stderr)
        self.assertTrue(process.stdout.decode("latin-1").endswith(WORKING + COMPLETE))
        with open(log) as f:
            calls = f.read().splitlines()
        # (A sanitizer's runtime opens and closes descriptors of its own: the
        # close that counts is the first of NEW.VNX's descriptor after it was
        # opened.)
        opened = [(i, int(m.group(1))) for i, m in enumerate(re.search(r'"NEW\.VNX".*= (\d+)$', c) for c in calls) if m]
        self.assertEqual(len(opened), 1, calls)
        at, fd = opened[0]
        closing = [i for i, c in enumerate(calls) if i > at and c.startswith(f"close({fd})")]
        message = [i for i, c in enumerate(calls) if c.startswith('write(1, "CONVERSION COMPLETE')]
        self.assertTrue(closing, calls)
        self.assertEqual(len(message), 1, calls)
        self.assertLess(closing[0], message[0], "\n".join(calls[at:]))


def built_with_address_sanitizer():
    with open(PROGRAM, "rb") as f:
        return b"__asan_init" in f.read()


@skip_unless_posix_program("address-space limits (prlimit)")
@skip_under_node("node itself cannot start within address-space limits of a few MiB")
class OutOfMemory(FolderTestCase):
    """Runs on a 200,000-line catalog with the address space limited to
    5.2-9 MiB: wherever the memory runs out after the dialog, the message is
    the phase's (never "Error 7"), and NEW.VNX holds whole lines."""

    LIMITS_KIB = range(5324, 9217, 16)

    def setUp(self):
        super().setUp()
        if built_with_address_sanitizer():
            self.skipTest("the address sanitizer needs far more address space than the limits")
        if not shutil.which("prlimit"):
            self.skipTest("no prlimit here (util-linux)")
        rng = random.Random(18)
        lines = [b"%-59s%9.4f %9.4f mag" % (b"" if i % 3 else b"N%06d" % i, rng.uniform(0, 24), rng.uniform(-90, 90))
                 for i in range(200_000)]
        self.write("BIG.VNX", b"\r\n".join(lines) + b"\r\n")
        self.answers = answers("big", *WRITE_ALL)
        full = self.run_program(self.answers)
        self.assertTrue(full.stdout.endswith(WORKING + COMPLETE))
        self.full = full.output
        self.line_length = self.full.index(b"\n") + 1

    def run_limited(self, kib):
        with tempfile.TemporaryDirectory(prefix="skymarks-memory-") as folder:
            os.symlink(self.path("BIG.VNX"), os.path.join(folder, "BIG.VNX"))
            done = subprocess.run(["prlimit", f"--as={kib * 1024}", *program_command()], input=self.answers,
                                  cwd=folder, capture_output=True, timeout=120)
            path = os.path.join(folder, "NEW.VNX")
            output = open(path, "rb").read() if os.path.exists(path) else None
        return kib, done, output

    def test_the_message_is_the_phases_and_the_lines_are_whole(self):
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            runs = list(pool.map(self.run_limited, self.LIMITS_KIB))
        endings = {"completion": COMPLETE, "write failure": WRITE_FAILURE, "read failure": "ERROR READING big.VNX\n"}
        seen = set()
        for kib, done, output in runs:
            with self.subTest(limit_kib=kib):
                out = done.stdout.decode("latin-1")
                if not out:
                    # The loader ran out before the program started, or the
                    # program found no memory at all (EveryMemoryLimit has
                    # those endings): nothing was touched.
                    self.assertIsNone(output)
                    continue
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stderr, b"")
                if WORKING not in out:
                    continue  # the memory ran out in the dialog: test_endings has those messages
                ending = [name for name, text in endings.items() if out.endswith(WORKING + text)]
                self.assertEqual(len(ending), 1, out[-200:])
                seen.add(ending[0])
                self.assertEqual(len(output) % self.line_length, 0, len(output))
                self.assertEqual(output, self.full[:len(output)])
                if ending[0] == "completion":
                    self.assertEqual(output, self.full)
        self.assertIn("completion", seen)


@skip_unless_posix_program("address-space limits (prlimit)")
@skip_under_node("node itself cannot start within address-space limits of a few MiB")
class EveryMemoryLimit(FolderTestCase):
    """The address space limited to every size from 4 to 8 MiB, a page apart:
    from the smallest at which the loader lets the program start, every run
    ends with a message and a status, never by a signal."""

    LIMITS_KIB = range(4096, 8193, 4)
    # What the dynamic loader says when it runs out, before the program starts.
    LOADER = re.compile(r"error while loading shared libraries|cannot allocate TLS data structures")
    # The message of a failure that there was no memory left to report in the
    # run's own way.
    NO_MEMORY_AT_ALL = "Error 7\n"

    def setUp(self):
        super().setUp()
        if built_with_address_sanitizer():
            self.skipTest("the address sanitizer needs far more address space than the limits")
        if not shutil.which("prlimit"):
            self.skipTest("no prlimit here (util-linux)")
        self.write("MYCAT.VNX", catalog_line("Sirius", "HD 48915", "6.6917", "-16.5461"))

    def run_limited(self, kib, arguments, typed):
        with tempfile.TemporaryDirectory(prefix="skymarks-memory-") as folder:
            shutil.copy(self.path("MYCAT.VNX"), folder)
            return subprocess.run(["prlimit", f"--as={kib * 1024}", *program_command(*arguments)], input=typed,
                                  cwd=folder, capture_output=True, timeout=60)

    def test_every_ending_has_a_message(self):
        version = f"skymarks {skymarks_run.project_version()}\n"
        dialog_endings = (COMPLETE, WRITE_FAILURE, "UNABLE TO OPEN mycat.VNX\n", "ERROR READING mycat.VNX\n",
                          "Error 7\n")
        cases = {
            "--version": (["--version"], b"", lambda out: out == version),
            "the dialog": ([], answers("mycat", *WRITE_ALL), lambda out: out.endswith(dialog_endings)),
        }
        for what, (arguments, typed, ends_well) in cases.items():
            with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
                runs = list(pool.map(lambda kib: self.run_limited(kib, arguments, typed), self.LIMITS_KIB))
            started = False
            for kib, done in zip(self.LIMITS_KIB, runs):
                out, err = done.stdout.decode("latin-1"), done.stderr.decode("latin-1")
                with self.subTest(what, limit_kib=kib):
                    if not started and done.returncode == 127 and self.LOADER.search(err):
                        continue
                    started = True
                    if done.returncode == 1:
                        self.assertEqual((out, err), ("", self.NO_MEMORY_AT_ALL))
                    else:
                        self.assertEqual(done.returncode, 0, err)
                        self.assertEqual(err, "")
                        self.assertTrue(ends_well(out), out[-200:])
            with self.subTest(what):
                self.assertTrue(started, "the program never started")
                self.assertTrue(ends_well(runs[-1].stdout.decode("latin-1")), "the largest limit is too small")
                self.assertIn(COMPLETE if what == "the dialog" else version, runs[-1].stdout.decode("latin-1"))


@skip_unless_posix_program("signals")
class IgnoredBreak(FolderTestCase):
    """A SIGINT found ignored (`trap "" INT`, as a shell without job control
    starts a background job) stays ignored: the run goes on to its end."""

    @skip_under_node("node sets SIGINT's handling of its own, so a SIGINT found ignored does not stay so")
    def test_a_sigint_from_outside_is_ignored(self):
        self.write("MYCAT.VNX", catalog_line("Sirius", "HD 48915", "6.6917", "-16.5461"))
        # What `sh -c 'trap "" INT; exec skymarks'` does before the program starts.
        dialog = Dialog(self, preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_IGN))
        dialog.wait_for(NAME_PROMPT)
        dialog.type(answers("mycat"))
        dialog.wait_for(FIELD_PROMPT)
        dialog.process.send_signal(signal.SIGINT)
        time.sleep(0.1)
        dialog.type(answers("1"))
        dialog.wait_for(WIDTH_PROMPT)
        dialog.process.send_signal(signal.SIGINT)
        dialog.type(answers("F", "Y"))
        run = dialog.end()
        self.assertTrue(run.stdout.endswith(WORKING + COMPLETE), run.stdout)
        self.assertEqual(run.output, catalog_line("CanisMajor", "HD 48915", "6.6917", "-16.5461"))


@skip_unless_posix_program("signals")
@skip_under_node("node ends itself on SIGINT")
class BreakWithPipedAnswers(FolderTestCase):
    """SIGINT while the answers come from a pipe: the run ends silently with
    status 0, the files closed. Only a break typed at a terminal ends the
    program as the terminal's interrupt key does."""

    def test_sigint_in_the_dialog(self):
        self.write("MYCAT.VNX", catalog_line("Sirius", "HD 48915", "6.6917", "-16.5461"))
        dialog = Dialog(self)
        dialog.wait_for(NAME_PROMPT)
        dialog.type(answers("mycat"))
        dialog.wait_for(FIELD_PROMPT)
        dialog.process.send_signal(signal.SIGINT)
        run = dialog.end()
        self.assertTrue(run.stdout.endswith(FIELD_PROMPT + "\n"), run.stdout)
        self.assertEqual(run.output, b"")


if __name__ == "__main__":
    unittest.main()
