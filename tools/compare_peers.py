#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Skymarks --equinox=J2000 beside the libraries people compare it with:
astropy's get_constellation, Skyfield's constellation map and PyEphem's
constellation(), on random J2000.0 positions (uniform on the sphere). Not a
test: peers may change their routes from one release to the next.

Every disagreement with Skymarks is classified by how far Skymarks' B1875.0
position lies from a boundary (the first radius of 0.1", 0.3", 1", 3", 10",
30", 100", 300" at which a probe in one of eight directions finds another
constellation) and by which route, computed here with ERFA from the same
J2000.0 position, gives the peer's answer:
  FK4+E    FK5 J2000.0 to FK4 B1950.0 (erfa.fk54z, E-terms of aberration
           kept, as FK4 catalog places hold them), then IAU 1976 to B1875.0
  FK4      the same with the E-terms taken out
  nutation IAU 1976 precession and IAU 1980 nutation: the true equator and
           equinox of B1875.0
  IAU 2006 the IAU 2006 precession with the frame bias (erfa.pmat06)
  aberr    annual aberration at J2000.0 (the Earth's velocity, erfa.epv00),
           then IAU 1976 precession
A disagreement that several routes explain counts for each of them; "none"
counts those that no route explains.

    tools/compare_peers.py [BUILD_DIR] [COUNT]    (default: build, 1000000)

Needs Debian's python3-astropy, python3-skyfield, python3-ephem and
python3-erfa (for /usr/bin/python3).
"""
import math
import os
import subprocess
import sys
import tempfile
import time

import erfa
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
import reference  # noqa: E402  the program's own limits of the 358 rows

ROUTES = ["FK4+E", "FK4", "nutation", "IAU 2006", "aberr"]
RADII = [0.1, 0.3, 1, 3, 10, 30, 100, 300]  # arcseconds
JD_B1875 = erfa.epb2jd(1875.0)
JD_B1950 = erfa.epb2jd(1950.0)
E_TERMS = np.array([-1.62557e-6, -0.31919e-6, -0.13843e-6])  # B1950.0, radians


class Lookup:
    """The top-down search of the rows, over arrays (32-bit positions)."""

    def __init__(self):
        rows = reference.ROWS
        self.low = np.array([r[0] for r in rows])
        self.high = np.array([r[1] for r in rows])
        self.bottom = np.array([r[2] for r in rows])
        self.names = np.array([r[3][0:3] for r in rows])

    def __call__(self, ra_hours, dec_degrees):
        ra = np.asarray(ra_hours, np.float64).astype(np.float32).astype(np.float64)
        ra[ra >= 24] = 0
        dec = np.asarray(dec_degrees, np.float64).astype(np.float32).astype(np.float64)
        found = np.empty(len(ra), self.names.dtype)
        for at in range(0, len(ra), 4096):
            r, d = ra[at:at + 4096, None], dec[at:at + 4096, None]
            claims = (self.low <= r) & (self.high > r) & (self.bottom <= d)
            first = np.argmax(claims, axis=1)
            first[~claims.any(axis=1)] = 0
            found[at:at + 4096] = self.names[first]
        return found


def hours_degrees(vectors):
    theta, phi = erfa.c2s(vectors)
    return erfa.anp(theta) * (12 / math.pi), np.degrees(phi)


def rotated(matrix, ra_hours, dec_degrees):
    return hours_degrees(erfa.rxp(matrix, erfa.s2c(ra_hours * (math.pi / 12), np.radians(dec_degrees))))


def routes(ra_hours, dec_degrees):
    """Each route's B1875.0 position of the J2000.0 positions."""
    ra_rad, dec_rad = ra_hours * (math.pi / 12), np.radians(dec_degrees)
    b1950_to_b1875 = erfa.rxr(erfa.pmat76(*JD_B1875), erfa.tr(erfa.pmat76(*JD_B1950)))
    fk4_ra, fk4_dec, _, _ = erfa.fk54z(ra_rad, dec_rad, 2000.0)
    with_e = erfa.s2c(fk4_ra, fk4_dec)
    # Taking the E-terms out: p + A - (p . A) p.
    without_e = with_e + E_TERMS - (with_e @ E_TERMS)[:, None] * with_e
    without_e /= np.linalg.norm(without_e, axis=1)[:, None]
    pv, _ = erfa.epv00(2451545.0, 0.0)
    velocity = pv["v"] * (erfa.DAU / erfa.DAYSEC) / erfa.CMPS  # in units of c
    speed = np.linalg.norm(velocity)
    apparent = erfa.ab(erfa.s2c(ra_rad, dec_rad), velocity, 1.0, math.sqrt(1 - speed * speed))
    return {
        "FK4+E": hours_degrees(erfa.rxp(b1950_to_b1875, with_e)),
        "FK4": hours_degrees(erfa.rxp(b1950_to_b1875, without_e)),
        "nutation": rotated(erfa.pnm80(*JD_B1875), ra_hours, dec_degrees),
        "IAU 2006": rotated(erfa.pmat06(*JD_B1875), ra_hours, dec_degrees),
        "aberr": hours_degrees(erfa.rxp(erfa.pmat76(*JD_B1875), apparent)),
    }


def margin_bins(lookup, ra_hours, dec_degrees):
    """The index into RADII of the first radius at which another answer is
    found (len(RADII) when none is)."""
    home = lookup(ra_hours, dec_degrees)
    result = np.full(len(ra_hours), len(RADII))
    for index in reversed(range(len(RADII))):
        step = RADII[index] / 3600
        found = np.zeros(len(ra_hours), bool)
        for angle in range(0, 360, 45):
            d_dec = step * math.cos(math.radians(angle))
            d_ra = step * math.sin(math.radians(angle)) / 15 / np.maximum(np.cos(np.radians(dec_degrees)), 1e-9)
            dec = dec_degrees + d_dec
            ra = ra_hours + d_ra
            over = dec > 90  # across the pole
            dec = np.where(over, 180 - dec, dec)
            ra = np.where(over, ra + 12, ra)
            under = dec < -90
            dec = np.where(under, -180 - dec, dec)
            ra = np.where(under, ra + 12, ra)
            found |= lookup(np.mod(ra, 24), dec) != home
        result[found] = index
    return result


def skymarks(build, ra_texts, dec_texts):
    folder = tempfile.mkdtemp(prefix="skymarks-peers-")
    with open(os.path.join(folder, "GEN.VNX"), "w", newline="") as f:
        for ra, dec in zip(ra_texts, dec_texts):
            f.write(f"{'':59}{ra:>9} {dec:>9}\r\n")
    started = time.perf_counter()
    subprocess.run([os.path.join(build, "skymarks"), "--equinox=J2000"], cwd=folder, input=b"GEN\n1\n3\nY\n",
                   stdout=subprocess.DEVNULL, check=True)
    seconds = time.perf_counter() - started
    with open(os.path.join(folder, "NEW.VNX"), "rb") as f:
        names = np.array([line[0:3].decode() for line in f.read().split(b"\r\n")[:-1]])
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    os.rmdir(folder)
    return names, seconds


def astropy_peer(ra_hours, dec_degrees):
    from astropy.coordinates import SkyCoord, get_constellation
    return get_constellation(SkyCoord(ra_hours * 15, dec_degrees, unit="deg"), short_name=True)


def skyfield_peer(ra_hours, dec_degrees):
    from skyfield.api import load_constellation_map, position_of_radec
    return load_constellation_map()(position_of_radec(ra_hours, dec_degrees))


def pyephem_peer(ra_hours, dec_degrees):
    import ephem
    # PyEphem names the two parts of Serpens Se1 (Caput) and Se2 (Cauda).
    names = [ephem.constellation((math.radians(a * 15), math.radians(d)))[0]
             for a, d in zip(ra_hours.tolist(), dec_degrees.tolist())]
    return np.array(["Ser" if n in ("Se1", "Se2") else n for n in names])


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    rng = np.random.default_rng(2000)
    ra = rng.uniform(0, 24, count)
    dec = np.degrees(np.arcsin(rng.uniform(-1, 1, count)))
    ra_texts = [f"{a:9.6f}" for a in ra]
    ra_texts = [" 0.000000" if t == "24.000000" else t for t in ra_texts]
    dec_texts = [f"{d:+9.5f}" for d in dec]
    # Every peer gets the positions the catalog's texts hold.
    ra = np.array([float(t) for t in ra_texts])
    dec = np.array([float(t) for t in dec_texts])
    ours, our_seconds = skymarks(build, ra_texts, dec_texts)
    lookup = Lookup()
    print(f"{count:,} random J2000.0 positions; Skymarks --equinox=J2000 took {our_seconds:.2f} s")
    # Skymarks' own position at B1875.0, as ERFA gives it, for the margins.
    b_ra, b_dec = rotated(erfa.pmat76(*JD_B1875), ra, dec)
    header = ("| peer | seconds | disagreements | " + " | ".join(f"< {r}\"" for r in RADII) + " | farther | " +
              " | ".join(ROUTES) + " | none |")
    rows = []
    for name, peer in (("astropy", astropy_peer), ("Skyfield", skyfield_peer), ("PyEphem", pyephem_peer)):
        started = time.perf_counter()
        theirs = np.asarray(peer(ra, dec)).astype(str)
        seconds = time.perf_counter() - started
        differ = np.flatnonzero(theirs != ours)
        bins = np.bincount(margin_bins(lookup, b_ra[differ], b_dec[differ]), minlength=len(RADII) + 1)
        explained = {route: np.zeros(len(differ), bool) for route in ROUTES}
        for route, (r_ra, r_dec) in routes(ra[differ], dec[differ]).items():
            explained[route] = lookup(r_ra, r_dec) == theirs[differ]
        none = ~np.any([explained[r] for r in ROUTES], axis=0) if len(differ) else np.zeros(0, bool)
        rows.append(f"| {name} | {seconds:.1f} | {len(differ):,} | " + " | ".join(str(b) for b in bins) + " | " +
                    " | ".join(str(int(explained[r].sum())) for r in ROUTES) + f" | {int(none.sum())} |")
        print(f"{name}: {len(differ):,} disagreements in {seconds:.1f} s", flush=True)
    print()
    print(header)
    print("|" + "---|" * (header.count("|") - 1))
    for row in rows:
        print(row)


if __name__ == "__main__":
    main()
