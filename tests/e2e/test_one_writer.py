# SPDX-License-Identifier: MIT
"""NEW.VNX has one writer at a time, and a typed name is never cut into the
name of another file."""
import os
import subprocess
import time
import unittest

from skymarks_run import COMPLETE, WRITE_FAILURE, FolderTestCase, answers, skip_under_node, start_program


def catalog_line(field1, ra, dec):
    return f"{field1:<12}{'':47}{ra:>9} {dec:>9}\r\n"


class OneWriter(FolderTestCase):
    @skip_under_node("node has no file locks, so a second run cannot tell that NEW.VNX is taken")
    def test_a_second_run_leaves_the_first_ones_output_alone(self):
        self.write("A.VNX", catalog_line("Sirius", "6.6917", "-16.5461") * 3000)
        self.write("B.VNX", catalog_line("Vega", "18.5961", "38.7311") * 3000)
        # Run A opens NEW.VNX, then waits at the field question.
        first = start_program(cwd=self.folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        first.stdin.write(b"A\n")
        first.stdin.flush()
        deadline = time.monotonic() + 10
        while not os.path.exists(os.path.join(self.folder, "NEW.VNX")):
            self.assertLess(time.monotonic(), deadline, "run A never opened NEW.VNX")
            time.sleep(0.01)
        time.sleep(0.1)
        # Run B in the same folder finds it taken.
        second = self.run_program(answers("B", "1", "3", "Y"))
        self.assertTrue(second.stdout.endswith("> B\n" + WRITE_FAILURE), second.stdout)
        # Run A goes on and writes the whole of its own catalog.
        out, err = first.communicate(b"1\nF\nY\n", timeout=60)
        self.assertEqual(first.returncode, 0)
        self.assertEqual(err, b"")
        self.assertTrue(out.decode().endswith(COMPLETE), out)
        with open(os.path.join(self.folder, "NEW.VNX"), "rb") as f:
            self.assertEqual(f.read(), catalog_line("CanisMajor", "6.6917", "-16.5461").encode() * 3000)

    def test_runs_one_after_another_each_write_it(self):
        self.write("A.VNX", catalog_line("Sirius", "6.6917", "-16.5461"))
        for width, name in (("3", "CMa"), ("F", "CanisMajor")):
            run = self.run_program(answers("A", "1", width, "Y"))
            self.assertTrue(run.stdout.endswith(COMPLETE), run.stdout)
            self.assertTrue(run.output.startswith(name.encode()), run.output)


class LongNames(FolderTestCase):
    def test_a_name_too_long_for_its_extension_opens_nothing(self):
        os.mkdir(os.path.join(self.folder, "D"))
        # Names that cutting to 255 characters would make: D/X...X.VN, .V, . and no extension.
        for typed_length in (250, 251, 252, 253):
            letters = "X" * typed_length
            cut = ("D/" + letters + ".VNX")[:255]
            self.write(os.path.join("D", cut[2:]), catalog_line("Sirius", "6.6917", "-16.5461"))
            run = self.run_program(answers("D/" + letters, "1", "3", "Y"))
            self.assertEqual(run.stdout.splitlines()[-1], f"UNABLE TO OPEN D/{letters}.VNX", typed_length)
            self.assertIsNone(run.output, typed_length)

    def test_the_longest_name_that_fits_is_opened(self):
        os.mkdir(os.path.join(self.folder, "D"))
        letters = "X" * 249  # D/ + 249 + .VNX = 255
        self.write(os.path.join("D", letters + ".VNX"), catalog_line("Sirius", "6.6917", "-16.5461"))
        run = self.run_program(answers("D/" + letters, "1", "3", "Y"))
        self.assertTrue(run.stdout.endswith(COMPLETE), run.stdout)


if __name__ == "__main__":
    unittest.main()
