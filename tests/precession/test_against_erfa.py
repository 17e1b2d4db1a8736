# SPDX-License-Identifier: MIT
"""The precession checked against ERFA (Debian's python3-erfa):

- the angles and the matrix of the IAU 1976 precession between the epochs of
  a table, and the rotation of 10^5 random positions from J2000.0 to B1875.0,
  agree with erfa.prec76 / erfa.pmat76 to 1e-12 rad;
- each rotated position lies within 2e-15 rad of the one ERFA's erfa.rxp
  makes with the same matrix (the positions turned into vectors and back in
  long double, so that the double conversions, which alone lose up to 1e-15
  near 24 h, do not hide the rotation's own error);
- the built program's constellation, with --equinox=J2000, is that of the
  ERFA-precessed position on more than 40,000 positions, half of them within
  2" of a boundary. Where the answer changes within one 32-bit step of the
  ERFA position either way (a tie), the position is left out and counted.

PRECESSION_PROBE (or PRECESSION_PROBE_COMMAND, a whole command line) is the
test program that prints what the core computes; SKYMARKS the program."""
import math
import os
import shlex
import subprocess
import unittest

import erfa
import numpy as np

import reference
from skymarks_run import FolderTestCase, answers, catalog_line, catalog_lines

PROBE = shlex.split(os.environ.get("PRECESSION_PROBE_COMMAND", "")) or [os.environ["PRECESSION_PROBE"]]
TOLERANCE = 1e-12  # radians
ROTATION_TOLERANCE = 2e-15  # radians: the rotation by a given matrix
PI = np.longdouble("3.141592653589793238462643383279502884")
ARCSEC = math.pi / (180 * 3600)

# Pairs of epochs (from, to), as --equinox takes them.
EPOCH_PAIRS = [
    ("J2000", "B1875"), ("B1950", "B1875"), ("J2050", "B1875"), ("J2025.5", "B1875"), ("B1875", "J2000"),
    ("J1000", "J3000"), ("B3000", "B1000"), ("B1000", "B1875"), ("J3000", "B1875"), ("1983.9", "1984"),
    ("J2000", "J2000"), ("B1875", "B1875"), ("J1875", "B1875"), ("J2000", "B1950"),
]


def julian_date(epoch):
    """ERFA's two-part Julian date of an epoch as --equinox names it."""
    text = epoch.upper()
    if text[0] in "BJ":
        kind, year = text[0], float(text[1:])
    else:
        year = float(text)
        kind = "B" if year < 1984.0 else "J"
    return erfa.epb2jd(year) if kind == "B" else erfa.epj2jd(year)


def probe(*arguments, typed=None):
    done = subprocess.run(PROBE + list(arguments), input=typed, capture_output=True, text=True, check=True,
                          timeout=300)
    return done.stdout.replace("\r\n", "\n")


def matrix_of_angles(zeta, z, theta):
    """R3(-z) R2(theta) R3(-zeta), built by ERFA."""
    r = erfa.ir()
    r = erfa.rz(-zeta, r)
    r = erfa.ry(theta, r)
    return erfa.rz(-z, r)


def random_positions(rng, count):
    """32-bit positions uniform on the sphere: hours in [0, 24), degrees."""
    ra = rng.uniform(0, 24, count).astype(np.float32)
    ra[ra >= np.float32(24)] = 0
    dec = np.degrees(np.arcsin(rng.uniform(-1, 1, count))).astype(np.float32)
    return ra, dec


def erfa_rotate(matrix, ra_hours, dec_degrees):
    """Positions rotated by ERFA, in double: hours in [0, 24), degrees."""
    vectors = erfa.s2c(np.asarray(ra_hours, np.float64) * (math.pi / 12), np.radians(np.asarray(dec_degrees, np.float64)))
    theta, phi = erfa.c2s(erfa.rxp(matrix, vectors))
    return erfa.anp(theta) * (12 / math.pi), np.degrees(phi)


def long_unit_vectors(hours, degrees):
    """Unit vectors of positions, in long double."""
    ra = np.asarray(hours, np.float64).astype(np.longdouble) * (PI / 12)
    dec = np.asarray(degrees, np.float64).astype(np.longdouble) * (PI / 180)
    return np.stack([np.cos(dec) * np.cos(ra), np.cos(dec) * np.sin(ra), np.sin(dec)], axis=-1)


def long_separations(a, b):
    """The angles between unit vectors, in long double: from the cross and
    the dot product, as accurate for small angles as for large ones."""
    cross = np.cross(a, b)
    return np.arctan2(np.sqrt((cross * cross).sum(-1)), (a * b).sum(-1)).astype(np.float64)


def probe_matrix(start, end):
    """The probe's Julian dates, angles and matrix."""
    lines = probe("matrix", start, end).split("\n")
    dates = [float(x) for x in lines[0].split()]
    angles = [float(x) for x in lines[1].split()]
    matrix = np.array([[float(x) for x in line.split()] for line in lines[2:5]])
    return dates, angles, matrix


def rotate_with_probe(start, end, ra, dec):
    typed = "".join(f"{a!r} {d!r}\n" for a, d in zip(ra.astype(np.float64).tolist(), dec.astype(np.float64).tolist()))
    numbers = np.array(probe("rotate", start, end, typed=typed).split(), np.float64).reshape(-1, 4)
    return numbers.T


class Rotation(unittest.TestCase):
    def test_angles_and_matrices_for_every_pair_of_epochs(self):
        for start, end in EPOCH_PAIRS:
            with self.subTest(start=start, end=end):
                dates, angles, matrix = probe_matrix(start, end)
                # The Julian dates of the epochs, to the step of a double (5e-10 days near JD 2.8e6).
                self.assertAlmostEqual(dates[0], sum(julian_date(start)), delta=1e-9)
                self.assertAlmostEqual(dates[1], sum(julian_date(end)), delta=1e-9)
                erfa_angles = erfa.prec76(*julian_date(start), *julian_date(end))
                np.testing.assert_allclose(angles, erfa_angles, rtol=0, atol=TOLERANCE)
                np.testing.assert_allclose(matrix, matrix_of_angles(*erfa_angles), rtol=0, atol=TOLERANCE)
                if start == "J2000":
                    np.testing.assert_allclose(matrix, erfa.pmat76(*julian_date(end)), rtol=0, atol=TOLERANCE)

    def check_rotation(self, start, end, ra, dec):
        got_ra, got_dec, single_ra, single_dec = rotate_with_probe(start, end, ra, dec)
        erfa_angles = erfa.prec76(*julian_date(start), *julian_date(end))
        want_ra, want_dec = erfa_rotate(matrix_of_angles(*erfa_angles), ra, dec)
        apart = erfa.seps(got_ra * (math.pi / 12), np.radians(got_dec), want_ra * (math.pi / 12), np.radians(want_dec))
        worst = int(np.argmax(apart))
        self.assertLessEqual(apart[worst], TOLERANCE, f"{ra[worst]!r} {dec[worst]!r}: {apart[worst]} rad")
        self.assertTrue(np.all((got_ra >= 0) & (got_ra <= 24)) and np.all(np.abs(got_dec) <= 90))
        # The rotation by the probe's own matrix, against ERFA's with it.
        _, _, matrix = probe_matrix(start, end)
        exact = erfa.rxp(matrix, long_unit_vectors(ra, dec).astype(np.float64)).astype(np.longdouble)
        error = long_separations(long_unit_vectors(got_ra, got_dec), exact)
        worst = int(np.argmax(error))
        self.assertLess(error[worst], ROTATION_TOLERANCE, f"{ra[worst]!r} {dec[worst]!r}: {error[worst]} rad")
        # Each coordinate rounded once to 32 bits, 24 h made 0.
        rounded_ra = got_ra.astype(np.float32)
        rounded_ra[rounded_ra == np.float32(24)] = 0
        np.testing.assert_array_equal(single_ra, rounded_ra)
        np.testing.assert_array_equal(single_dec, got_dec.astype(np.float32))
        self.assertTrue(np.all((single_ra >= 0) & (single_ra < 24)))

    def test_random_positions_from_j2000_to_b1875(self):
        ra, dec = random_positions(np.random.default_rng(2000), 100_000)
        # The poles, the equinox and both sides of 0 h as well.
        ra = np.concatenate([ra, np.array([0, 12, 0, 0, 23.999998, 0.000001, 6], np.float32)])
        dec = np.concatenate([dec, np.array([90, 90, -90, 0, 0, 0, 66.56], np.float32)])
        self.check_rotation("J2000", "B1875", ra, dec)

    def test_a_grid_of_half_steps_of_3_16_hour_and_45_16_degree(self):
        # Multiples of pi/128 in both coordinates, and the 32-bit values on
        # either side: every quadrant and every way a value falls between
        # the angles the rotation's sines and cosines start from.
        ra = (np.arange(256) * (3 / 32)).astype(np.float32)
        dec = (np.arange(-64, 65) * (45 / 32)).astype(np.float32)
        ra = np.concatenate([ra, np.nextafter(ra, np.float32(np.inf)), np.nextafter(ra[1:], np.float32(0))])
        dec = np.concatenate([dec, np.nextafter(dec[:-1], np.float32(np.inf)), np.nextafter(dec[1:], np.float32(-np.inf))])
        grid_ra, grid_dec = np.meshgrid(ra, dec)
        self.check_rotation("J2000", "B1875", grid_ra.ravel(), grid_dec.ravel())

    def test_random_positions_between_the_epochs_of_the_table(self):
        rng = np.random.default_rng(1875)
        for start, end in EPOCH_PAIRS:
            with self.subTest(start=start, end=end):
                self.check_rotation(start, end, *random_positions(rng, 5_000))


def ra_text(hours):
    text = f"{hours:9.6f}"
    return " 0.000000" if text == "24.000000" else text


def dec_text(degrees):
    return f"{degrees:+9.5f}"


class Lookup:
    """The top-down search of the 358 rows over arrays of 32-bit positions,
    with the limits as the program converts them (tests/support/reference.py)."""

    def __init__(self):
        rows = reference.ROWS
        self.ra_low = np.array([r[0] for r in rows])
        self.ra_high = np.array([r[1] for r in rows])
        self.dec_low = np.array([r[2] for r in rows])
        self.abbreviations = np.array([r[3][0:3] for r in rows])

    def __call__(self, ra, dec):
        ra = np.asarray(ra, np.float64)
        dec = np.asarray(dec, np.float64)
        found = np.empty(len(ra), dtype=self.abbreviations.dtype)
        for at in range(0, len(ra), 4096):
            r = ra[at:at + 4096, None]
            d = dec[at:at + 4096, None]
            claims = (self.ra_low <= r) & (self.ra_high > r) & (self.dec_low <= d)
            first = np.argmax(claims, axis=1)
            first[~claims.any(axis=1)] = 0  # no row claims it: the blanks of row 1
            found[at:at + 4096] = self.abbreviations[first]
        return found


def to_single_ra(hours):
    single = np.asarray(hours, np.float64).astype(np.float32)
    single[single == np.float32(24)] = 0
    return single


class Constellations(FolderTestCase):
    NEAR = 22_000
    FAR = 22_000

    def setUp(self):
        super().setUp()
        self.lookup = Lookup()
        self.to_b1875 = erfa.pmat76(*julian_date("B1875"))
        self.rng = np.random.default_rng(75)

    def near_candidates(self, count):
        """B1875.0 positions within 1.9" of an edge of a random row: its
        lower declination limit or one of its right-ascension limits."""
        rows = self.rng.integers(0, len(self.lookup.ra_low), count)
        low, high, bottom = self.lookup.ra_low[rows], self.lookup.ra_high[rows], self.lookup.dec_low[rows]
        offset = self.rng.uniform(-1.9, 1.9, count) / 3600
        ra = self.rng.uniform(low, high)
        dec = np.clip(bottom + offset, -90, 90)
        sides = self.rng.integers(0, 3, count)
        upright = sides > 0
        dec_up = np.clip(bottom + self.rng.uniform(0, 5, count), -89.9, 89.9)
        edge = np.where(sides == 1, low, high)
        ra = np.where(upright, edge + offset / 15 / np.cos(np.radians(dec_up)), ra)
        dec = np.where(upright, dec_up, dec)
        return np.mod(ra, 24), dec

    def catalog_of(self, ra_j2000, dec_j2000):
        """The texts of columns 60-68 and 70-78, and their 32-bit values."""
        ra_texts = [ra_text(a) for a in ra_j2000]
        dec_texts = [dec_text(d) for d in dec_j2000]
        ra = np.array([reference.single_of(t) for t in ra_texts], np.float32)
        dec = np.array([reference.single_of(t) for t in dec_texts], np.float32)
        return ra_texts, dec_texts, ra, dec

    def erfa_b1875(self, ra, dec):
        """ERFA's B1875.0 position of 32-bit J2000.0 positions: 32-bit again."""
        b_ra, b_dec = erfa_rotate(self.to_b1875, ra, dec)
        return to_single_ra(b_ra), np.asarray(b_dec, np.float64).astype(np.float32), b_dec

    def ties(self, ra, dec):
        """True where the answer changes within one 32-bit step either way."""
        answer = self.lookup(ra, dec)
        tied = np.zeros(len(ra), bool)
        up, down = np.float32(np.inf), np.float32(-np.inf)
        for step_ra in (None, up, down):
            for step_dec in (None, up, down):
                if step_ra is None and step_dec is None:
                    continue
                r = ra if step_ra is None else np.nextafter(ra, step_ra)
                d = dec if step_dec is None else np.nextafter(dec, step_dec)
                tied |= self.lookup(r, d) != answer
        return answer, tied

    def within_2_arcsec(self, ra, dec):
        """True where another answer lies 2" away along the meridian or the parallel."""
        answer = self.lookup(ra, dec)
        ra64 = ra.astype(np.float64)
        dec64 = dec.astype(np.float64)
        step_ra = 2 / 3600 / 15 / np.maximum(np.cos(np.radians(dec64)), 1e-9)
        near = np.zeros(len(ra), bool)
        for r, d in ((ra64 + step_ra, dec64), (ra64 - step_ra, dec64), (ra64, dec64 + 2 / 3600),
                     (ra64, dec64 - 2 / 3600)):
            near |= self.lookup(to_single_ra(np.mod(r, 24)), np.clip(d, -90, 90).astype(np.float32)) != answer
        return near

    def test_the_program_gives_the_constellation_of_the_erfa_position(self):
        # Near positions: made at B1875.0, taken back to J2000.0 by ERFA.
        b_ra, b_dec = self.near_candidates(3 * self.NEAR)
        j_ra, j_dec = erfa_rotate(self.to_b1875.T, b_ra, b_dec)
        near_texts = self.catalog_of(j_ra, j_dec)
        _, _, near_ra, near_dec = near_texts
        near = self.within_2_arcsec(*self.erfa_b1875(near_ra, near_dec)[:2])
        keep = np.flatnonzero(near)[:self.NEAR]
        self.assertEqual(len(keep), self.NEAR, "too few candidates lie within 2\" of a boundary")
        far_ra, far_dec = random_positions(self.rng, self.FAR)
        far_texts = self.catalog_of(far_ra.astype(np.float64), far_dec.astype(np.float64))
        ra_texts = [near_texts[0][i] for i in keep] + far_texts[0]
        dec_texts = [near_texts[1][i] for i in keep] + far_texts[1]
        ra = np.concatenate([near_ra[keep], far_texts[2]])
        dec = np.concatenate([near_dec[keep], far_texts[3]])
        is_near = np.arange(len(ra)) < self.NEAR

        erfa_ra, erfa_dec, _ = self.erfa_b1875(ra, dec)
        want, tied = self.ties(erfa_ra, erfa_dec)

        self.write("GEN.VNX", b"".join(catalog_line("", "", a, d) for a, d in zip(ra_texts, dec_texts)))
        run = self.run_program(answers("GEN", "1", "3", "Y"), arguments=["--equinox=J2000"])
        got = np.array([line[0:3].decode() for line in catalog_lines(run.output)])
        self.assertEqual(len(got), len(ra))

        counted = ~tied
        wrong = np.flatnonzero(counted & (got != want))
        print(f"\n{len(ra)} positions, {int(is_near.sum())} within 2\" of a boundary; ties left out: "
              f"{int((tied & is_near).sum())} near, {int((tied & ~is_near).sum())} elsewhere; "
              f"the program and ERFA differ on {len(wrong)}")
        self.assertGreaterEqual(int((counted & is_near).sum()), 20_000)
        self.assertGreaterEqual(int((counted & ~is_near).sum()), 20_000)
        self.assertEqual([(ra_texts[i], dec_texts[i], got[i], want[i]) for i in wrong[:10]], [])


if __name__ == "__main__":
    unittest.main()
