# SPDX-License-Identifier: MIT
"""The options' run, as scripts and pipelines use it: the dialog's answers as
options, nothing printed on success, the exit statuses 0, 1 and 2, standard
input and output, GNU parallel, --summary, and a lone catalog argument."""
import os
import pty
import shutil
import signal
import subprocess
import time
import unittest

from skymarks_run import (BANNER, COMPLETE, NAME_PROMPT, UNDER_WINE, WORKING, FolderTestCase, answers, catalog_line,
                          catalog_lines, dialog_screen, program_command, skip_unless_posix_program, start_program)

# Field 1 blank, beginning with UNK, and something else; positions in three
# constellations, one with no digit and one off the sphere.
CATALOG = b"".join([
    catalog_line("", "HD 48915", "6.6917", "-16.5461"),
    catalog_line("UNK 1", "alp Lyr", "18.5824", "38.7369"),
    catalog_line("Polaris", "alp UMi", "1.9564", "89.0158"),
    catalog_line("UNKNOWN", "no position", "", ""),
    catalog_line("", "off", "25.0", "10.0"),
    catalog_line("?Per", "bet Per", "3.00068", "40.47231"),
])

# The dialog's answers for each rule, and the options that say the same.
RULES = [
    (("1", "3", "Y"), ["--write=abbreviation", "--overwrite=all"]),
    (("1", "F", "Y"), ["--write=name", "--overwrite=all"]),
    (("1", "3", "N", "N", "N"), ["--write=abbreviation"]),
    (("1", "F", "N", "N"), ["--write=name", "--overwrite=blank"]),
    (("1", "3", "N", "Y", "UNK"), ["--write=abbreviation", "--overwrite=prefix", "--prefix=UNK"]),
    (("1", "F", "N", "Y", "UNK "), ["--write=name", "--overwrite=prefix", "--prefix=UNK "]),
    (("1", "3", "N", "N", "Y", "UNK"), ["--write=abbreviation", "--overwrite=suffix", "--prefix=UNK"]),
    (("1", "3", "N", "N", "Y", "?P"), ["--write=abbreviation", "--overwrite=suffix", "--prefix=?P"]),
]


class OptionsRun(FolderTestCase):
    def run_options(self, arguments, stdin=None, cwd=None):
        """Runs the program with `arguments`; its status, standard output and error."""
        process = start_program(arguments, cwd=cwd or self.folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        out, err = process.communicate(stdin or b"", timeout=120)
        return process.returncode, out, err.decode("utf-8").replace("\r\n", "\n")

    def dialog_output(self, typed, equinox=()):
        self.write("CAT.VNX", CATALOG)
        run = self.run_program(answers("CAT", *typed), arguments=list(equinox))
        self.assertTrue(run.stdout.endswith(COMPLETE), run.stdout)
        return run.output

    def test_every_rule_writes_the_dialogs_bytes(self):
        for typed, options in RULES:
            for equinox in ([], ["--equinox=J2000"]):
                with self.subTest(options=options, equinox=equinox):
                    self.empty_folder()
                    expected = self.dialog_output(typed, equinox)
                    os.remove(self.path("NEW.VNX"))
                    status, out, err = self.run_options([*equinox, "--field=1", *options, "CAT.VNX"])
                    self.assertEqual((status, out, err), (0, b"", ""))
                    self.assertEqual(self.output(), expected)
                    # As a filter: standard input to standard output, NEW.VNX untouched.
                    os.remove(self.path("NEW.VNX"))
                    status, out, err = self.run_options([*equinox, "--field=1", *options, "-"], stdin=CATALOG)
                    self.assertEqual((status, err), (0, ""))
                    self.assertEqual(out, expected)
                    self.assertIsNone(self.output())

    def test_the_output_goes_beside_the_catalog_or_where_it_is_told(self):
        os.mkdir(self.path("in"))
        self.write(os.path.join("in", "Cat.vnx"), CATALOG)
        expected = self.dialog_output(("1", "F", "Y"))
        os.remove(self.path("NEW.VNX"))
        status, _, err = self.run_options(["--field=1", "--write=name", "--overwrite=all", os.path.join("in", "Cat.vnx")])
        self.assertEqual((status, err), (0, ""))
        self.assertIsNone(self.output())  # not in the folder the run started in
        with open(self.path(os.path.join("in", "NEW.VNX")), "rb") as f:
            self.assertEqual(f.read(), expected)
        for output in ("OUT.VNX", os.path.join("in", "other.vnx")):
            with self.subTest(output=output):
                status, out, err = self.run_options(
                    ["--field=1", "--write=name", "--overwrite=all", f"--output={output}", "in/Cat.vnx"])
                self.assertEqual((status, out, err), (0, b"", ""))
                with open(self.path(output), "rb") as f:
                    self.assertEqual(f.read(), expected)
        # Standard input goes to standard output unless told otherwise.
        status, out, err = self.run_options(["--field=1", "--write=name", "--overwrite=all", "--output=FROM-INPUT.VNX",
                                             "-"], stdin=CATALOG)
        self.assertEqual((status, out, err), (0, b"", ""))
        with open(self.path("FROM-INPUT.VNX"), "rb") as f:
            self.assertEqual(f.read(), expected)

    def test_a_failure_names_the_file_and_the_line_and_keeps_the_lines_before(self):
        good = catalog_line("", "HD 48915", "6.6917", "-16.5461")
        huge = catalog_line("", "too large", "1E39", "10.0")
        self.write("BAD.VNX", good + good + huge + good)
        status, out, err = self.run_options(["--field=1", "--write=abbreviation", "BAD.VNX"])
        self.assertEqual((status, out), (1, b""))
        self.assertEqual(err, "skymarks: BAD.VNX: line 3: a position too large for a 32-bit number\n")
        self.assertEqual(catalog_lines(self.output()), [b"CMa" + b" " * 9 + good[12:-2]] * 2)

        self.write("LONG.VNX", good + b"x" * 40000 + b"\r\n" + good)
        status, _, err = self.run_options(["--field=1", "--write=name", "--output=L.VNX", "LONG.VNX"])
        self.assertEqual(status, 1)
        self.assertEqual(err, "skymarks: LONG.VNX: line 2: longer than 32,750 characters\n")

        self.write("CAT.VNX", CATALOG)
        cases = [
            (["NOPE.VNX"], "skymarks: NOPE.VNX: no such file or folder\n", None),
            (["--output=CAT.VNX", "CAT.VNX"], "skymarks: CAT.VNX: cannot be written: no permission, not an ordinary "
                                              "file, the catalog itself, or another run writes it\n", CATALOG),
            (["--output=missing/NEW.VNX", "CAT.VNX"], "skymarks: missing/NEW.VNX: no such file or folder\n", CATALOG),
        ]
        for arguments, said, catalog_after in cases:
            with self.subTest(arguments=arguments):
                status, out, err = self.run_options(["--field=1", "--write=name", *arguments])
                self.assertEqual((status, out, err), (1, b"", said))
                with open(self.path("CAT.VNX"), "rb") as f:
                    self.assertEqual(f.read(), CATALOG)

    @skip_unless_posix_program("wine tells no file of a standard stream inherited from Linux "
                               "(GetFileInformationByHandle fails on it), so no run can tell it is the output")
    def test_a_catalog_on_standard_input_is_never_its_own_output(self):
        # Standard input the file named as the output, or standard output that
        # file too: the catalog would be emptied, or grow as it is read.
        cannot = "cannot be written: no permission, not an ordinary file, the catalog itself, or another run writes it"
        cases = [
            (["--output=CAT.VNX", "-"], False, f"skymarks: CAT.VNX: {cannot}\n"),
            (["-"], True, f"skymarks: standard output: {cannot}\n"),
        ]
        for arguments, onto_output, said in cases:
            with self.subTest(arguments=arguments):
                self.write("CAT.VNX", CATALOG)
                with open(self.path("CAT.VNX"), "rb") as source, \
                        open(self.path("CAT.VNX") if onto_output else os.devnull, "ab") as output:
                    process = start_program(["--field=1", "--write=name", *arguments], cwd=self.folder, stdin=source,
                                            stdout=output, stderr=subprocess.PIPE)
                    _, err = process.communicate(timeout=120)
                self.assertEqual((process.returncode, err.decode("utf-8").replace("\r\n", "\n")), (1, said))
                with open(self.path("CAT.VNX"), "rb") as f:
                    self.assertEqual(f.read(), CATALOG)

    def test_the_dialogs_refusals_of_an_output_hold(self):
        self.write("CAT.VNX", CATALOG)
        cannot = "cannot be written: no permission, not an ordinary file, the catalog itself, or another run writes it"
        # A device is no catalog to write.
        if not UNDER_WINE:
            for device in ("/dev/null", "/dev/full"):
                with self.subTest(output=device):
                    status, out, err = self.run_options(["--field=1", "--write=name", f"--output={device}", "CAT.VNX"])
                    self.assertEqual((status, out, err), (1, b"", f"skymarks: {device}: {cannot}\n"))
        # One writer at a time: a run that holds OUT.VNX (waiting on its
        # input) keeps a second one out of it.
        self.skip_under_node("node's file calls take no lock")
        first = start_program(["--field=1", "--write=name", "--output=OUT.VNX", "-"], cwd=self.folder,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            first.stdin.write(CATALOG)
            first.stdin.flush()
            deadline = time.monotonic() + 30
            while not os.path.exists(self.path("OUT.VNX")) and time.monotonic() < deadline:
                time.sleep(0.05)
            status, out, err = self.run_options(["--field=1", "--write=abbreviation", "--output=OUT.VNX", "CAT.VNX"])
            self.assertEqual((status, out, err), (1, b"", f"skymarks: OUT.VNX: {cannot}\n"))
        finally:
            first.stdin.close()
            self.assertEqual(first.wait(timeout=60), 0)
            first.stdout.close()
            first.stderr.close()
        with open(self.path("OUT.VNX"), "rb") as f:
            self.assertEqual(f.read(), self.dialog_output(("1", "F", "N", "N")))

    def test_a_usage_error_reads_and_writes_nothing(self):
        self.write("CAT.VNX", CATALOG)
        self.write("NEW.VNX", b"older\r\n")
        cases = [
            (["--field=1", "CAT.VNX"], "--write is needed: abbreviation or name"),
            (["--write=name", "CAT.VNX"], "--field is needed: which name field, 1 to 5"),
            (["--field=6", "--write=name", "CAT.VNX"], "--field takes a field from 1 to 5, not \"6\""),
            (["--field=1", "--write=name", "--overwrite=any", "CAT.VNX"],
             "--overwrite takes all, blank, prefix or suffix, not \"any\""),
            (["--field=1", "--write=name", "--overwrite=suffix", "--prefix=UNK", "CAT.VNX"],
             "--overwrite suffix places the abbreviation at a field's end: it needs abbreviation"),
            (["--field=1", "--write=name", "--overwrite=prefix", "--prefix=", "CAT.VNX"],
             "--prefix is empty and would match every field: to overwrite every field, use all"),
            (["--field=1", "--write=name", "--prefix=UNK", "CAT.VNX"], "--prefix is only for overwrite prefix or suffix"),
            (["--field=1", "--write=name"], "no catalog: give its path, or - for standard input"),
            (["--field=1", "--write=name", "CAT.VNX", "CAT.VNX"],
             "one catalog at a time, not \"CAT.VNX\" and \"CAT.VNX\""),
            (["--field=1", "--write=name", "--fields=2", "CAT.VNX"], "unknown option \"--fields=2\""),
        ]
        for arguments, said in cases:
            with self.subTest(arguments=arguments):
                status, out, err = self.run_options(arguments, stdin=CATALOG)
                self.assertEqual((status, out, err), (2, b"", f"skymarks: {said} (see skymarks --help)\n"))
                self.assertEqual(self.output(), b"older\r\n")

    def test_the_summary(self):
        self.write("CAT.VNX", CATALOG)
        status, out, err = self.run_options(["--field=1", "--write=abbreviation", "--overwrite=prefix",
                                             "--prefix=UNK", "--summary", "CAT.VNX"])
        self.assertEqual((status, out), (0, b""))
        rows = {" ".join(line.split()[:-1]): line.split()[-1] for line in err.splitlines()[1:] if line.strip()}
        self.assertEqual(err.splitlines()[0], "skymarks: summary")
        self.assertEqual(rows["lines read"], "6")
        self.assertEqual(rows["lines written"], "6")
        self.assertEqual(rows["fields written"], "4")  # blank, UNK 1, UNKNOWN, blank off the sphere
        self.assertEqual(rows["fields kept"], "2")  # Polaris, ?Per
        self.assertEqual(rows["without a constellation (off the sphere)"], "1")
        self.assertEqual(rows["position unreadable (looked up as 0)"], "1")
        self.assertEqual(rows["CMa CanisMajor"], "1")
        self.assertEqual(rows["Lyr Lyra"], "1")
        self.assertEqual(rows["Psc Pisces"], "1")  # the line without a position
        self.assertNotIn("UMi UrsaMinor", rows)  # Polaris was kept
        self.assertNotIn("LF alone", err)
        # How the lines ended is said too.
        self.write("LF.VNX", CATALOG.replace(b"\r\n", b"\n"))
        status, _, err = self.run_options(["--field=1", "--write=name", "--summary", "LF.VNX"])
        self.assertEqual(status, 0)
        self.assertIn("\n  the lines ended in LF alone\n", err)
        self.assertIn("\n  lines read" + " " * 39 + "6\n", err)

    def test_a_lone_catalog_starts_the_dialog_with_it(self):
        os.mkdir(self.path("cats"))
        self.write(os.path.join("cats", "M31.vnx"), CATALOG)
        expected = self.dialog_output(("1", "F", "Y"))
        os.remove(self.path("NEW.VNX"))
        given = os.path.join("cats", "M31.vnx")
        run = self.run_program(answers("1", "F", "Y"), arguments=[given])
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + given + "\n" + dialog_screen("1", "F") + WORKING + COMPLETE)
        self.assertIsNone(self.output())
        with open(self.path(os.path.join("cats", "NEW.VNX")), "rb") as f:
            self.assertEqual(f.read(), expected)
        # The message names the path as given: no .VNX added.
        run = self.run_program(answers("1", "F", "Y"), arguments=["cats/none.vnx"])
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "cats/none.vnx\nUNABLE TO OPEN cats/none.vnx\n")


@unittest.skipIf(shutil.which("parallel") is None, "GNU parallel is not installed (scripts/ensure-tools test)")
@unittest.skipIf(UNDER_WINE, "under wine each of parallel's jobs starts wine: too slow for the suite")
class Parallel(FolderTestCase):
    def test_a_catalog_split_among_processes_gives_the_same_bytes(self):
        # About 2 MB in blocks of 256 KiB: eight jobs or so, each a filter.
        lines = [catalog_line(f"obj {i}", "", f"{(i * 0.37) % 24:.5f}", f"{(i * 7.1) % 180 - 90:.5f}")
                 for i in range(24000)]
        self.write("BIG.VNX", b"".join(lines))
        single = subprocess.run(program_command("--field=1", "--write=name", "--overwrite=all", "BIG.VNX"),
                                cwd=self.folder, capture_output=True, timeout=300)
        self.assertEqual(single.returncode, 0, single.stderr)
        command = " ".join(program_command("--field=1", "--write=name", "--overwrite=all", "-"))
        split = subprocess.run(["parallel", "--will-cite", "--pipepart", "-a", "BIG.VNX", "--block", "256k", "-k",
                                command], cwd=self.folder, capture_output=True, timeout=300)
        self.assertEqual(split.returncode, 0, split.stderr)
        self.assertEqual(split.stdout, self.output())


if __name__ == "__main__":
    unittest.main()


@unittest.skipIf(UNDER_WINE, "wine's console stands between the program and a pty")
class Progress(FolderTestCase):
    def test_a_terminal_on_standard_error_sees_the_progress_and_then_nothing(self):
        self.skip_under_node("skymarks.js tells no terminal on its standard error")
        lines = b"".join(catalog_line(f"obj {i}", "", "6.6917", "-16.5461") for i in range(20000))
        controller, terminal = pty.openpty()
        self.addCleanup(os.close, controller)
        process = start_program(["--field=1", "--write=name", "--overwrite=all", "--output=OUT.VNX", "-"],
                                cwd=self.folder, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=terminal)
        os.close(terminal)
        # Half the lines, then a pause longer than a second, then the rest:
        # the lines after the pause are drawn, and the line is erased at the end.
        process.stdin.write(lines[:len(lines) // 2])
        process.stdin.flush()
        time.sleep(1.3)
        process.stdin.write(lines[len(lines) // 2:])
        process.stdin.close()
        self.assertEqual(process.wait(timeout=60), 0)
        seen = b""
        while True:
            try:
                part = os.read(controller, 4096)
            except OSError:
                break
            if not part:
                break
            seen += part
        shown = b"skymarks: standard input: 16384 lines"
        self.assertTrue(seen.startswith(b"\r" + shown), seen)
        self.assertTrue(seen.endswith(b"\r" + b" " * len(shown) + b"\r"), seen)
        with open(self.path("OUT.VNX"), "rb") as f:
            self.assertEqual(len(catalog_lines(f.read())), 20000)


@unittest.skipUnless(UNDER_WINE, "Ctrl+C as Windows has it")
class WindowsBreak(FolderTestCase):
    def test_ctrl_c_ends_the_run_after_the_lines_so_far_are_written(self):
        # Wine gives the program a SIGINT as Ctrl+C (CTRL_C_EVENT). The run
        # stops where it is and the program ends as Windows ends one by
        # Ctrl+C, STATUS_CONTROL_C_EXIT (0xC000013A), of which wine keeps the
        # low byte for Unix; it never runs on to its end and status 0.
        lines = [catalog_line(f"obj {i}", "", "6.6917", "-16.5461") for i in range(2000)]
        expected = subprocess.run(program_command("--field=1", "--write=abbreviation", "--overwrite=all", "-"),
                                  input=b"".join(lines), capture_output=True, timeout=60).stdout
        process = start_program(["--field=1", "--write=abbreviation", "--overwrite=all", "--output=OUT.VNX", "-"],
                                cwd=self.folder, stdin=subprocess.PIPE, stderr=subprocess.PIPE)
        # Half the lines, then the run waits on the pipe for more.
        process.stdin.write(b"".join(lines[:1000]))
        process.stdin.flush()
        time.sleep(1)
        process.send_signal(signal.SIGINT)
        time.sleep(0.5)
        _, err = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 0xC000013A & 0xFF, err)
        self.assertEqual(err, b"")
        with open(self.path("OUT.VNX"), "rb") as f:
            self.assertEqual(f.read(), b"".join(line + b"\r\n" for line in catalog_lines(expected)[:1000]))


@unittest.skipIf(UNDER_WINE, "signals are POSIX's")
class EndingSignals(FolderTestCase):
    def test_a_signal_ends_the_run_after_the_lines_so_far_are_written(self):
        self.skip_under_node("skymarks.js leaves node's own handling of signals")
        lines = [catalog_line(f"obj {i}", "", "6.6917", "-16.5461") for i in range(2000)]
        expected = subprocess.run(program_command("--field=1", "--write=abbreviation", "--overwrite=all", "-"),
                                  input=b"".join(lines), capture_output=True, timeout=60).stdout
        for name in ("SIGINT", "SIGTERM", "SIGHUP"):
            with self.subTest(signal=name):
                number = getattr(signal, name)
                self.empty_folder()
                process = start_program(["--field=1", "--write=abbreviation", "--overwrite=all", "--output=OUT.VNX",
                                         "-"], cwd=self.folder, stdin=subprocess.PIPE, stderr=subprocess.PIPE)
                # Half the lines, then the run waits on the pipe for more.
                process.stdin.write(b"".join(lines[:1000]))
                process.stdin.flush()
                time.sleep(0.5)
                process.send_signal(number)
                _, err = process.communicate(timeout=60)
                self.assertEqual(process.returncode, -number, err)
                self.assertEqual(err, b"")
                with open(self.path("OUT.VNX"), "rb") as f:
                    self.assertEqual(f.read(), b"".join(line + b"\r\n" for line in catalog_lines(expected)[:1000]))
