# SPDX-License-Identifier: MIT
"""Whole conversions of generated catalogs under every overwrite policy, each
output line checked against an independent reference of the rules."""
import math
import random
import unittest

import reference
from skymarks_run import FolderTestCase, answers

BLANKS12 = " " * 12

# (answers after the field number, width, overwrite prefix, suffix prefix)
POLICIES = {
    "overwrite all, name": (("F", "Y"), 12, "", ""),
    "overwrite all, abbreviation": (("3", "Y"), 3, "", ""),
    "beginning with NGC, name": (("F", "N", "Y", "NGC"), 12, "NGC", ""),
    "beginning with a quoted ' M', abbreviation": (("3", "N", "Y", '" M"'), 3, " M", ""),
    "beginning with nothing": (("3", "N", "Y", ""), 3, "", ""),
    "prefix longer than the field": (("F", "N", "Y", "NGC 1234    x"), 12, "NGC 1234    x", ""),
    "blank only, abbreviation": (("3", "N", "N", "N"), 3, BLANKS12, ""),
    "blank only, name": (("F", "N", "N"), 12, BLANKS12, ""),
    "abbreviation at the end of M": (("3", "N", "N", "Y", "M"), 3, BLANKS12, "M"),
    "abbreviation at the end of blanks": (("3", "N", "N", "Y", '"  "'), 3, BLANKS12, "  "),
}

FIELD_CONTENTS = [BLANKS12, BLANKS12, "NGC 1234", "NGC 1234    ", "ngc 77", "M 42", " M 31", "M",
                  "Alpha Centau", "           x", "HD 48915", "?"]


def random_position(rng):
    """Uniform on the sky, written as the catalogs write it, with some odd forms."""
    ra = rng.uniform(0, 24)
    dec = math.degrees(math.asin(rng.uniform(-1, 1)))
    kind = rng.random()
    if kind < 0.03:
        return "", ""                                   # no position at all
    if kind < 0.06:
        return f"{ra:+.4f}", f"{dec:.2f}"               # signs, fewer decimals
    if kind < 0.08:
        return rng.choice(["24.0000", "-0.0001", "9.1666666", "9.1666665"]), rng.choice(["90", "-90", "75", "-90.00001"])
    return f"{ra:.4f}", f"{dec:.4f}"


def random_line(rng):
    fields = "".join(f"{rng.choice(FIELD_CONTENTS):<12}"[:12] for _ in range(5))
    ra, dec = random_position(rng)
    line = fields[:59] + f"{ra:>9} {dec:>9}" + rng.choice(["", "  2.5 mag", " x" * 40])
    if rng.random() < 0.05:
        line = line[:rng.randrange(len(line))]          # lines ending anywhere
    return line


class Policies(FolderTestCase):
    def test_every_policy_on_every_field(self):
        rng = random.Random(1875)
        for field in range(1, 6):
            column = 12 * field - 11
            for what, (answers_after, width, overwrite_prefix, suffix_prefix) in POLICIES.items():
                with self.subTest(field=field, policy=what):
                    lines = [random_line(rng) for _ in range(600)]
                    self.write("GEN.VNX", "\r\n".join(lines) + "\r\n")
                    run = self.run_program(answers("gen", str(field), *answers_after))
                    self.assertIn("CONVERSION COMPLETE", run.stdout)
                    written = run.output.decode("latin-1").split("\r\n")
                    self.assertEqual(written.pop(), "")
                    self.assertEqual(len(written), len(lines))
                    for line, out in zip(lines, written):
                        self.assertEqual(len(out), min(len(line), 100))
                        # Only the chosen field's columns may differ.
                        self.assertEqual(out[:column - 1], line[:column - 1][:100])
                        self.assertEqual(out[column + 11:], line[column + 11:100])
                        expected = reference.update_name_field(line, column, width, overwrite_prefix, suffix_prefix)
                        self.assertEqual(out, expected[:100], f"line {line!r}")


if __name__ == "__main__":
    unittest.main()
