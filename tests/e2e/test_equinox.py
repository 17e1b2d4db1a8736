# SPDX-License-Identifier: MIT
"""--equinox: the built program precesses the positions of a catalog of
another equinox to B1875.0 before the lookup, says so right after the banner,
and takes a bad value as a usage error that touches no file."""
import os
import runpy
import shutil
import subprocess
import unittest

from skymarks_run import (BANNER, COMPLETE, NAME_PROMPT, SAMPLE_ANSWERS, SOURCE, WORKING, WRITE_ALL, WRITE_FAILURE,
                          FolderTestCase, answers, catalog_line, catalog_lines, dialog_screen, start_program)

EXAMPLES = os.path.join(SOURCE, "examples")
EQUINOX_PAGE = os.path.join(SOURCE, "docs", "equinox.md")
NOTICE_J2000 = "POSITIONS FOR EQUINOX J2000.0 ARE PRECESSED TO B1875.0\n"
SAMPLE_J2000_COMMAND = "$ printf 'SAMPLE-J2000\\n3\\n3\\nN\\nY\\nUNK\\n' | ../build/skymarks --equinox=J2000"
HELP_POINTER = " (see skymarks --help)\n"
FORMS = "skymarks: --equinox takes J2000, B1950, B1875, Jyyyy.y, Byyyy.y or a year from 1000 to 3000, "
# The five objects of the sample whose J2000.0 positions, taken as B1875.0,
# fall in the neighbouring constellation.
TAKEN_AS_B1875 = {"alp Cen": "Cir", "M 104": "Crv", "M 3": "Boo", "M 7": "Sgr", "M 16": "Sct"}


def sample_objects():
    """The objects of examples/make_sample.py, each with its constellation."""
    return runpy.run_path(os.path.join(EXAMPLES, "make_sample.py"))["OBJECTS"]


def example(name):
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read()


class SampleAtJ2000(FolderTestCase):
    def run_j2000(self, typed, arguments=("--equinox=J2000",)):
        shutil.copy(os.path.join(EXAMPLES, "SAMPLE-J2000.VNX"), self.folder)
        return self.run_program(typed, arguments=arguments)

    def test_the_sample_answers_give_the_expected_fields(self):
        # NEW.VNX holds the J2000.0 catalog with field 3 (columns 25-36) as in
        # SAMPLE-expected.VNX: the same constellations, the same kept fields.
        run = self.run_j2000(answers("SAMPLE-J2000", *SAMPLE_ANSWERS[1:]))
        self.assertTrue(run.stdout.startswith(BANNER + NOTICE_J2000 + NAME_PROMPT), run.stdout)
        self.assertTrue(run.stdout.endswith(COMPLETE), run.stdout)
        source = catalog_lines(example("SAMPLE-J2000.VNX"))
        expected = catalog_lines(example("SAMPLE-expected.VNX"))
        self.assertEqual(len(source), 51)
        wanted = [line[:24] + done[24:36] + line[36:] for line, done in zip(source, expected)]
        self.assertEqual(catalog_lines(run.output), wanted)

    def test_every_object_gets_its_own_constellation(self):
        objects = sample_objects()
        typed = answers("SAMPLE-J2000", "3", "3", "Y")
        for arguments, wrong in ((["--equinox=J2000"], {}), (["--equinox", "j2000.0"], {}), ([], TAKEN_AS_B1875)):
            with self.subTest(arguments=arguments):
                self.empty_folder()
                run = self.run_j2000(typed, arguments)
                got = [line[24:27].decode() for line in catalog_lines(run.output)]
                want = [wrong.get(obj[1], obj[-1]) for obj in objects]
                self.assertEqual(got, want)
                self.assertEqual(NOTICE_J2000 in run.stdout, bool(arguments))

    def test_the_equinox_page_shows_the_j2000_run(self):
        with open(EQUINOX_PAGE) as f:
            lines = f.read().splitlines()
        start = lines.index(SAMPLE_J2000_COMMAND) + 1
        end = lines.index("```", start)
        run = self.run_j2000(answers("SAMPLE-J2000", *SAMPLE_ANSWERS[1:]))
        self.assertEqual([l.rstrip(" ") for l in lines[start:end]], [l.rstrip(" ") for l in run.stdout.splitlines()])


class EquinoxOption(FolderTestCase):
    def test_b1875_is_the_run_without_the_option(self):
        shutil.copy(os.path.join(EXAMPLES, "SAMPLE.VNX"), self.folder)
        plain = self.run_program(answers(*SAMPLE_ANSWERS))
        self.assertEqual(plain.output, example("SAMPLE-expected.VNX"))
        for arguments in (["--equinox=B1875"], ["--equinox", "b1875.0"], ["--equinox=1875"]):
            with self.subTest(arguments=arguments):
                os.remove(self.path("NEW.VNX"))
                run = self.run_program(answers(*SAMPLE_ANSWERS), arguments=arguments)
                self.assertEqual(run.stdout, plain.stdout)
                self.assertEqual(run.output, plain.output)

    def test_the_notice_names_the_equinox(self):
        line = catalog_line("", "HD 128620", "14.660136", "-60.83400")
        for value, shown in (("J2000", "J2000.0"), ("b1950", "B1950.0"), ("2025.5", "J2025.5"),
                             ("1983.9", "B1983.9"), ("J1000", "J1000.0"),
                             # Every digit as given, none cut or rounded.
                             ("J2000.0000000001", "J2000.0000000001"),
                             ("j2000.00000000000000000001", "J2000.00000000000000000001")):
            with self.subTest(value=value):
                self.empty_folder()
                self.write("MYCAT.VNX", line)
                run = self.run_program(answers("mycat", *WRITE_ALL), arguments=[f"--equinox={value}"])
                self.assertEqual(run.stdout, BANNER + f"POSITIONS FOR EQUINOX {shown} ARE PRECESSED TO B1875.0\n" +
                                 NAME_PROMPT + "mycat\n" + dialog_screen("1", "F") + WORKING + COMPLETE)
                self.assertEqual(len(catalog_lines(run.output)), 1)

    def test_a_position_too_large_fails_as_without_the_option(self):
        good = catalog_line("Sirius", "", "6.6917", "-16.5461")
        bad = catalog_line("Bad", "", "1E39", "0")
        for arguments in ([], ["--equinox=J2000"]):
            with self.subTest(arguments=arguments):
                self.empty_folder()
                self.write("MYCAT.VNX", good + bad + good)
                run = self.run_program(answers("mycat", *WRITE_ALL), arguments=arguments)
                self.assertTrue(run.stdout.endswith(WORKING + WRITE_FAILURE), run.stdout)
                self.assertEqual(catalog_lines(run.output), [b"CanisMajor  " + good[12:-2]])

    def test_a_bad_value_is_a_usage_error_that_touches_nothing(self):
        cases = [
            (["--equinox=X1875"], 'not "X1875"'),
            (["--equinox", "J3000.1"], 'not "J3000.1"'),
            (["--equinox=999"], 'not "999"'),
            (["--equinox=B0999.5"], 'not "B0999.5"'),
            (["--equinox="], 'not ""'),
            (["--equinox"], None),
            (["MYCAT", "--equinox=J2000", "--equinox=J2000x"], 'not "J2000x"'),
            # By its text: these only round into 1000 to 3000.
            (["--equinox=0999.9999999999999999"], 'not "0999.9999999999999999"'),
            (["--equinox=3000.00000000000000001"], 'not "3000.00000000000000001"'),
            # Every value is checked, though the last one counts.
            (["--equinox=J2000x", "--equinox=J2000"], 'not "J2000x"'),
        ]
        for stale in (None, b"an older NEW.VNX\r\n"):
            for arguments, said in cases:
                with self.subTest(arguments=arguments, stale_output=stale is not None):
                    self.empty_folder()
                    self.write("MYCAT.VNX", catalog_line("Sirius", "", "6.6917", "-16.5461"))
                    if stale:
                        self.write("NEW.VNX", stale)
                    before = {n: os.stat(self.path(n)).st_mtime_ns for n in os.listdir(self.folder)}
                    process = start_program(arguments, cwd=self.folder, stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                    out, err = process.communicate(answers("mycat", *WRITE_ALL), timeout=60)
                    self.assertEqual(process.returncode, 2)
                    self.assertEqual(out, b"")
                    expected = (FORMS + said if said else "skymarks: --equinox needs a value") + HELP_POINTER
                    self.assertEqual(err.decode().replace("\r\n", "\n"), expected)
                    self.assertEqual({n: os.stat(self.path(n)).st_mtime_ns for n in os.listdir(self.folder)}, before)
                    self.assertEqual(self.output(), stale)


if __name__ == "__main__":
    unittest.main()
