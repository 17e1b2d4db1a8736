#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the sample catalog SAMPLE.VNX, the output expected from it, and the
same catalog at the objects' J2000.0 positions, SAMPLE-J2000.VNX.

The objects below are well-known stars, clusters, nebulae and galaxies with
their J2000.0 positions. Skymarks compares positions with the constellation
boundaries of the equinox B1875.0 as they stand, so the catalog holds the
positions precessed to B1875.0 (IAU 1976 precession, Lieske et al. 1977).
Proper motion is left out: the positions are those of the epoch J2000.0,
referred to the equator and equinox of B1875.0.

    examples/make_sample.py            rewrite SAMPLE.VNX, SAMPLE-expected.VNX
                                       and SAMPLE-J2000.VNX
    examples/make_sample.py --check    fail if the committed files differ
    examples/make_sample.py --margins  show how far each object lies from the
                                       nearest point of another constellation

Every object carries the constellation it is known to lie in; the script
stops if the top-down search of the published boundary rows
(data/constellation-boundaries-b1875.dat) gives another one, for SAMPLE.VNX
and for the positions of SAMPLE-J2000.VNX precessed to B1875.0 (what
`skymarks --equinox=J2000` does with them).

SAMPLE-expected.VNX is the output of these answers (documented in the README
and the manual page):
    SAMPLE / 3 / 3 / N / Y / UNK
field 3, abbreviations, blank fields and fields beginning with "UNK".
"""
import math
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
SAMPLE = HERE / "SAMPLE.VNX"
EXPECTED = HERE / "SAMPLE-expected.VNX"
SAMPLE_J2000 = HERE / "SAMPLE-J2000.VNX"
BOUNDARIES = HERE.parent / "data" / "constellation-boundaries-b1875.dat"

# The answers SAMPLE-expected.VNX is made for: field 3 (columns 25-36) gets the
# abbreviation when it is blank or begins with this prefix.
EXPECTED_FIELD_COLUMN = 25
EXPECTED_PREFIX = "UNK"

# field 1, field 2, field 3, field 4, field 5 (at most 11 characters: column 60
# stays blank), RA J2000 "h m s", Dec J2000 "d m s", magnitude, comment,
# the constellation the object lies in.
OBJECTS = [
    # Bright stars: proper name in field 1, Bayer designation in field 2.
    ("Sirius", "alp CMa", "", "", "Star", "06 45 08.92", "-16 42 58.0", "-1.46", "", "CMa"),
    ("Canopus", "alp Car", "", "", "Star", "06 23 57.11", "-52 41 44.4", "-0.74", "", "Car"),
    ("Rigil Kent", "alp Cen", "", "", "Star", "14 39 36.49", "-60 50 02.4", "-0.27", "", "Cen"),
    ("Arcturus", "alp Boo", "", "", "Star", "14 15 39.67", "+19 10 56.7", "-0.05", "", "Boo"),
    ("Vega", "alp Lyr", "", "", "Star", "18 36 56.34", "+38 47 01.3", " 0.03", "", "Lyr"),
    ("Capella", "alp Aur", "", "", "Star", "05 16 41.36", "+45 59 52.8", " 0.08", "", "Aur"),
    ("Rigel", "bet Ori", "", "", "Star", "05 14 32.27", "-08 12 05.9", " 0.13", "", "Ori"),
    ("Procyon", "alp CMi", "", "", "Star", "07 39 18.12", "+05 13 30.0", " 0.37", "", "CMi"),
    ("Betelgeuse", "alp Ori", "", "", "Star", "05 55 10.31", "+07 24 25.4", " 0.42", "variable", "Ori"),
    ("Achernar", "alp Eri", "", "", "Star", "01 37 42.85", "-57 14 12.3", " 0.46", "", "Eri"),
    ("Acrux", "alp Cru", "", "", "Star", "12 26 35.90", "-63 05 56.7", " 0.76", "", "Cru"),
    ("Altair", "alp Aql", "", "", "Star", "19 50 46.99", "+08 52 06.0", " 0.77", "", "Aql"),
    ("Aldebaran", "alp Tau", "", "", "Star", "04 35 55.24", "+16 30 33.5", " 0.86", "", "Tau"),
    ("Spica", "alp Vir", "", "", "Star", "13 25 11.58", "-11 09 40.8", " 0.97", "", "Vir"),
    ("Antares", "alp Sco", "", "", "Star", "16 29 24.46", "-26 25 55.2", " 1.06", "", "Sco"),
    ("Pollux", "bet Gem", "", "", "Star", "07 45 18.95", "+28 01 34.3", " 1.14", "", "Gem"),
    ("Fomalhaut", "alp PsA", "", "", "Star", "22 57 39.05", "-29 37 20.1", " 1.16", "", "PsA"),
    ("Deneb", "alp Cyg", "", "", "Star", "20 41 25.91", "+45 16 49.2", " 1.25", "", "Cyg"),
    ("Regulus", "alp Leo", "", "", "Star", "10 08 22.31", "+11 58 02.0", " 1.40", "", "Leo"),
    ("Castor", "alp Gem", "", "", "Star", "07 34 35.86", "+31 53 17.8", " 1.58", "", "Gem"),
    ("Dubhe", "alp UMa", "", "", "Star", "11 03 43.67", "+61 45 03.7", " 1.79", "", "UMa"),
    ("Polaris", "alp UMi", "", "", "Star", "02 31 49.09", "+89 15 50.8", " 1.98", "", "UMi"),
    # Alpheratz lies within half a degree of the Pegasus border.
    ("Alpheratz", "alp And", "", "", "Star", "00 08 23.26", "+29 05 25.6", " 2.06", "near Peg", "And"),
    ("Algol", "bet Per", "?Per", "", "Star", "03 08 10.13", "+40 57 20.3", " 2.09", "eclipsing", "Per"),
    ("Mira", "omi Cet", "UNK", "", "Star", "02 19 20.79", "-02 58 39.5", " 3.04", "variable", "Cet"),
    ("Polaris Aus", "sig Oct", "", "", "Star", "21 08 46.86", "-88 57 23.4", " 5.45", "", "Oct"),
    # Messier objects: field 1 blank, designation in field 2, field 3 blank,
    # the NGC number in field 4.
    ("", "M 31", "", "NGC 224", "Galaxy", "00 42 44.3", "+41 16 09", " 3.44", "Andromeda Gal", "And"),
    ("", "M 33", "UNK", "NGC 598", "Galaxy", "01 33 50.9", "+30 39 37", " 5.72", "Triangulum", "Tri"),
    ("", "M 45", "", "Mel 22", "Open clus", "03 47 24", "+24 07 00", " 1.6", "Pleiades", "Tau"),
    ("", "M 1", "", "NGC 1952", "SN remnant", "05 34 31.94", "+22 00 52.2", " 8.4", "Crab Nebula", "Tau"),
    ("", "M 42", "Orion Neb", "NGC 1976", "Nebula", "05 35 17.3", "-05 23 28", " 4.0", "", "Ori"),
    ("", "M 44", "", "NGC 2632", "Open clus", "08 40 24", "+19 41 00", " 3.7", "Praesepe", "Cnc"),
    ("", "M 81", "", "NGC 3031", "Galaxy", "09 55 33.17", "+69 03 55.1", " 6.94", "Bode's Galaxy", "UMa"),
    ("", "M 87", "", "NGC 4486", "Galaxy", "12 30 49.42", "+12 23 28.0", " 8.6", "Virgo A", "Vir"),
    # M 104 lies 4 arcminutes from the Corvus border: its J2000 position, taken
    # as it is, falls in Corvus.
    ("", "M 104", "", "NGC 4594", "Galaxy", "12 39 59.43", "-11 37 23.0", " 8.0", "Sombrero", "Vir"),
    ("", "M 51", "", "NGC 5194", "Galaxy", "13 29 52.7", "+47 11 43", " 8.4", "Whirlpool", "CVn"),
    ("", "M 3", "", "NGC 5272", "Glob clus", "13 42 11.62", "+28 22 38.2", " 6.2", "", "CVn"),
    ("", "M 13", "", "NGC 6205", "Glob clus", "16 41 41.24", "+36 27 35.5", " 5.8", "Hercules Clus", "Her"),
    ("", "M 7", "", "NGC 6475", "Open clus", "17 53 51.2", "-34 47 34", " 3.3", "Ptolemy Clus", "Sco"),
    ("", "M 20", "", "NGC 6514", "Nebula", "18 02 23", "-23 01 48", " 6.3", "Trifid", "Sgr"),
    ("", "M 8", "", "NGC 6523", "Nebula", "18 03 37", "-24 23 12", " 6.0", "Lagoon", "Sgr"),
    ("", "M 16", "", "NGC 6611", "Nebula", "18 18 48", "-13 49 00", " 6.0", "Eagle", "Ser"),
    ("", "M 17", "", "NGC 6618", "Nebula", "18 20 26", "-16 10 36", " 6.0", "Omega Nebula", "Sgr"),
    ("", "M 11", "", "NGC 6705", "Open clus", "18 51 05", "-06 16 12", " 5.8", "Wild Duck", "Sct"),
    ("", "M 57", "", "NGC 6720", "Planetary", "18 53 35.08", "+33 01 45.0", " 8.8", "Ring Nebula", "Lyr"),
    ("", "M 27", "", "NGC 6853", "Planetary", "19 59 36.34", "+22 43 16.1", " 7.5", "Dumbbell", "Vul"),
    # Other objects: a name in field 1, the designation in field 2.
    ("h Persei", "NGC 869", "", "", "Open clus", "02 19 00", "+57 08 00", " 5.3", "Double Clus", "Per"),
    ("Eta Car Neb", "NGC 3372", "", "", "Nebula", "10 45 08.5", "-59 52 04", " 1.0", "", "Car"),
    ("Omega Cen", "NGC 5139", "", "", "Glob clus", "13 26 47.28", "-47 28 46.1", " 3.9", "", "Cen"),
    ("47 Tuc", "NGC 104", "", "", "Glob clus", "00 24 05.67", "-72 04 52.6", " 4.1", "", "Tuc"),
    # Field 5 blank: column 60 is a blank before the right ascension.
    ("LMC", "", "", "", "", "05 23 34.5", "-69 45 22", " 0.9", "Large Mag Cl", "Dor"),
]

# B1875.0 as a Julian date (Besselian epoch 1875.0), and the Julian centuries
# from J2000.0 to it.
JD_B1875 = 2415020.31352 + (1875.0 - 1900.0) * 365.242198781
T_B1875 = (JD_B1875 - 2451545.0) / 36525.0

ARCSEC = math.pi / (180.0 * 3600.0)


def sexagesimal(text):
    """'06 45 08.92' -> 6.7524777...; a leading '-' makes the whole value negative."""
    text = text.strip()
    sign = -1.0 if text.startswith("-") else 1.0
    parts = [float(p) for p in text.lstrip("+-").split()]
    while len(parts) < 3:
        parts.append(0.0)
    return sign * (parts[0] + parts[1] / 60.0 + parts[2] / 3600.0)


def precess_from_j2000(ra_hours, dec_degrees, t=T_B1875):
    """IAU 1976 precession from the mean equator and equinox of J2000.0 to that
    of the epoch t Julian centuries from J2000.0. Returns (hours, degrees)."""
    zeta = (2306.2181 * t + 0.30188 * t * t + 0.017998 * t ** 3) * ARCSEC
    z = (2306.2181 * t + 1.09468 * t * t + 0.018203 * t ** 3) * ARCSEC
    theta = (2004.3109 * t - 0.42665 * t * t - 0.041833 * t ** 3) * ARCSEC
    ra = math.radians(ra_hours * 15.0)
    dec = math.radians(dec_degrees)
    a = math.cos(dec) * math.sin(ra + zeta)
    b = math.cos(theta) * math.cos(dec) * math.cos(ra + zeta) - math.sin(theta) * math.sin(dec)
    c = math.sin(theta) * math.cos(dec) * math.cos(ra + zeta) + math.cos(theta) * math.sin(dec)
    ra_new = (math.atan2(a, b) + z) % (2.0 * math.pi)
    dec_new = math.atan2(c, math.hypot(a, b))
    return math.degrees(ra_new) / 15.0, math.degrees(dec_new)


def load_boundaries():
    rows = []
    for line in BOUNDARIES.read_text().splitlines():
        if line.startswith("#") or not line.strip():
            continue
        low, high, dec, abbr = line.split()
        rows.append((float(low), float(high), float(dec), abbr))
    return rows


def constellation(rows, ra_hours, dec_degrees):
    """The first published row, from the top, that holds the position."""
    for low, high, dec, abbr in rows:
        if low <= ra_hours < high and dec <= dec_degrees:
            return abbr
    return None


def margin_arcmin(rows, ra_hours, dec_degrees):
    """About how far (arcminutes) the nearest point of another constellation
    lies: the smallest radius at which a ring of probes meets one."""
    home = constellation(rows, ra_hours, dec_degrees)
    ra0, dec0 = math.radians(ra_hours * 15.0), math.radians(dec_degrees)
    for tenth in range(1, 1201):
        r = math.radians(tenth / 600.0)  # 0.1' steps up to 2 degrees
        for k in range(360):
            bearing = math.radians(k)
            dec = math.asin(math.sin(dec0) * math.cos(r) + math.cos(dec0) * math.sin(r) * math.cos(bearing))
            ra = ra0 + math.atan2(math.sin(bearing) * math.sin(r) * math.cos(dec0),
                                  math.cos(r) - math.sin(dec0) * math.sin(dec))
            ra_h = math.degrees(ra % (2 * math.pi)) / 15.0
            if constellation(rows, ra_h, math.degrees(dec)) != home:
                return tenth / 10.0
    return None


def field(text):
    assert len(text) <= 12, text
    return text.ljust(12)


def catalog_line(obj, j2000=False):
    """The object's line at its position precessed to B1875.0, or with
    `j2000` at its J2000.0 position."""
    f1, f2, f3, f4, f5, ra_text, dec_text, mag, comment, _ = obj
    assert len(f5) <= 11, f5  # column 60 is the first column of the right ascension
    ra, dec = sexagesimal(ra_text), sexagesimal(dec_text)
    if not j2000:
        ra, dec = precess_from_j2000(ra, dec)
    line = field(f1) + field(f2) + field(f3) + field(f4) + f5.ljust(11)
    line += " %8.5f %+9.5f  V%5.2f" % (ra, dec, float(mag))
    if comment:
        line += " " + comment
    assert len(line) <= 100, "longer than the 100 columns written: " + line
    return line.rstrip(" ")


def expected_line(line, abbr):
    start = EXPECTED_FIELD_COLUMN - 1
    old = line[start:start + 12]
    if old == " " * 12 or old.startswith(EXPECTED_PREFIX):
        line = line[:start] + abbr + " " * 9 + line[start + 12:]
    return line


def build():
    rows = load_boundaries()
    sample, expected, sample_j2000 = [], [], []
    for obj in OBJECTS:
        line = catalog_line(obj)
        line_j2000 = catalog_line(obj, j2000=True)
        for what, ra, dec in (
                ("B1875.0", float(line[59:68]), float(line[69:78])),
                ("J2000.0, precessed", *precess_from_j2000(float(line_j2000[59:68]), float(line_j2000[69:78])))):
            found = constellation(rows, ra, dec)
            if found != obj[-1]:
                sys.exit("%s %s at %s: the boundaries give %s, not %s" % (obj[0], obj[1], what, found, obj[-1]))
        sample.append(line)
        expected.append(expected_line(line, obj[-1]))
        sample_j2000.append(line_j2000)
    as_bytes = lambda lines: "".join(l + "\r\n" for l in lines).encode("ascii")
    return as_bytes(sample), as_bytes(expected), as_bytes(sample_j2000)


def main(argv):
    sample, expected, sample_j2000 = build()
    if "--margins" in argv:
        rows = load_boundaries()
        for line, obj in zip(sample.decode().split("\r\n"), OBJECTS):
            ra, dec = float(line[59:68]), float(line[69:78])
            print("%-12s %-9s %s  %s'" % (obj[0] or obj[1], obj[1], obj[-1], margin_arcmin(rows, ra, dec)))
        return 0
    if "--check" in argv:
        stale = [p.name for p, data in ((SAMPLE, sample), (EXPECTED, expected), (SAMPLE_J2000, sample_j2000))
                 if not p.exists() or p.read_bytes() != data]
        if stale:
            print("out of date, run examples/make_sample.py: " + ", ".join(stale))
            return 1
        return 0
    SAMPLE.write_bytes(sample)
    EXPECTED.write_bytes(expected)
    SAMPLE_J2000.write_bytes(sample_j2000)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
