#!/usr/bin/env python3
"""Writes bench/data/MAP_STRESS.json, the stress scene of the day-loop benchmarks.

The scene is laid out by rule, without randomness, so the same file comes out every time:

- 5 bands, each carrying a pair of parallel paths 2 units apart that run in opposite
  directions (10 paths, 8 segments each, about 120 units long, with bumps so that the
  segments slope and change direction);
- 80 shop locations: 40 between the two paths of a band, whose entry point both paths reach,
  and 40 on the outer side of one path, reached by that path only;
- 10 influencer locations, two per band, each circle crossed by both paths of its band;
- one emitter per path releasing 4,000 walkers, one every 0.1 s, for 400 s (40,000 walkers in
  the day), with money, debt capacity and speed varying from path to path, so that shops both
  accept and refuse (crowded, already visited, broke walkers passing by). A walker needs about
  80 to 135 s to cross the map, so from about 140 s of the day until the emission stops the
  number of walkers in use stays level, near 10,800.

The file written here has no path layout; link it with the map tool afterwards:

    python3 bench/data/make_stress_scene.py
    build/bench/bin/quillmark-maptool link bench/data/MAP_STRESS.json

or in one go:

    python3 bench/data/make_stress_scene.py --maptool build/bench/bin/quillmark-maptool
"""

import argparse
import json
import os
import subprocess
import sys

BANDS = 5
BAND_SPACING = 12.0
PAIR_GAP = 2.0  # vertical distance between the two paths of a band
XS = [-60.0, -45.0, -30.0, -15.0, 0.0, 15.0, 30.0, 45.0, 60.0]  # path corners, left to right
BUMPS = [0.0, 1.5, -1.0, 2.0, 0.0, -1.5, 1.0, -0.5, 0.0]
OUTER_ENTRY_OFFSET = 0.7  # outer entry points: this far from their path (the other one is beyond reach)
INFLUENCER_RADIUS = 2.2

WALKERS_PER_EMITTER = 4000
EMISSION_INTERVAL = 0.1
POOLED_WALKERS = 16384  # more than are ever in use at once, so the pool never grows in a day

# Per path: (walkerMoney, walkerDebtCapacity, walkerSpeed). -1: no debt limit.
WALKERS = [
    (0, 20, 1.0),     # broke, a little credit
    (20, 0, 1.2),
    (40, 10, 1.4),
    (80, -1, 0.9),    # spends without limit
    (150, 0, 1.1),
    (300, 50, 1.3),
    (10, -1, 1.0),
    (60, 0, 1.5),
    (25, 30, 1.2),
    (500, 0, 0.95),   # rich and slow
]
EMITTER_TYPES = ["A", "B", "C", "D"]
INFLUENCER_TYPES_NOTE = "opened by the benchmark as Credit, Sales, Brainwash in turn"


def r(v):
    """Rounds coordinates to a few decimals so that the file stays readable."""
    return round(v, 4)


def band_base(band):
    return -BAND_SPACING * (BANDS - 1) / 2.0 + BAND_SPACING * band


def band_bumps(band):
    # Each band has its own bump pattern (rotated), the ends stay level.
    rotated = BUMPS[band:] + BUMPS[:band]
    return [0.0] + rotated[1:-1] + [0.0]


def lower_y(band, x):
    """The lower path of a band at abscissa x (linear between the corners)."""
    bumps = band_bumps(band)
    for j in range(len(XS) - 1):
        if XS[j] <= x <= XS[j + 1]:
            t = (x - XS[j]) / (XS[j + 1] - XS[j])
            return band_base(band) + bumps[j] + t * (bumps[j + 1] - bumps[j])
    raise ValueError(x)


def build():
    shops, entries, influencers, paths, emitters = [], [], [], [], []

    def add_shop(shop_pos, entry_pos):
        shop_id = len(shops) + 1
        shops.append({"id": shop_id, "position": [r(shop_pos[0]), r(shop_pos[1])]})
        entries.append({"shopLocation": len(shops) - 1, "position": [r(entry_pos[0]), r(entry_pos[1])]})

    for band in range(BANDS):
        bumps = band_bumps(band)
        base = band_base(band)
        lower = [[r(x), r(base + b)] for x, b in zip(XS, bumps)]
        upper = [[r(x), r(base + PAIR_GAP + b)] for x, b in zip(XS, bumps)][::-1]
        paths.append({"positions": lower})  # left to right
        paths.append({"positions": upper})  # right to left

        for j in range(len(XS) - 1):
            # Between the two paths, in the middle of each segment: both paths reach it.
            x = XS[j] + 7.5
            y = lower_y(band, x) + PAIR_GAP / 2.0
            add_shop((x, y), (x, y))
            if j % 2 == 0:
                # Below the lower path.
                x = XS[j] + 3.5
                y = lower_y(band, x)
                add_shop((x, y - 2.0 * OUTER_ENTRY_OFFSET), (x, y - OUTER_ENTRY_OFFSET))
            else:
                # Above the upper path.
                x = XS[j] + 11.5
                y = lower_y(band, x) + PAIR_GAP
                add_shop((x, y + 2.0 * OUTER_ENTRY_OFFSET), (x, y + OUTER_ENTRY_OFFSET))

        # Two influencer areas per band, inside one segment (no corner within the circle),
        # centred between the paths so that both cross the circle twice.
        for j in ((band + 1) % 8, (band + 5) % 8):
            x = XS[j] + 5.0
            y = lower_y(band, x) + PAIR_GAP / 2.0
            influencers.append({"id": len(influencers) + 1, "position": [r(x), r(y)], "radius": INFLUENCER_RADIUS})

    for p in range(len(paths)):
        money, debt, speed = WALKERS[p % len(WALKERS)]
        emitters.append({
            "type": EMITTER_TYPES[p % len(EMITTER_TYPES)],
            "path": p,
            "dailyEmissions": [{
                "delay": r(0.02 * p),
                "nbWalkers": WALKERS_PER_EMITTER,
                "interval": EMISSION_INTERVAL,
                "walkerMoney": money,
                "walkerDebtCapacity": debt,
                "walkerSpeed": speed,
            }],
        })

    return {
        "scene": "MAP_STRESS",
        "editor": {
            "note": "Generated by bench/data/make_stress_scene.py, then linked by quillmark-maptool link. "
                    "For the benchmarks only; influencer locations are " + INFLUENCER_TYPES_NOTE + ".",
        },
        "walkerPool": {"pooledAmount": POOLED_WALKERS, "willGrow": True},
        "shopLocations": shops,
        "entryPoints": entries,
        "influencerLocations": influencers,
        "paths": paths,
        "emitters": emitters,
        "view": {},
        "decor": {},
        "tutorial": None,
        "weather": {},
        "specials": {},
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("-o", "--output", default=os.path.join(here, "MAP_STRESS.json"))
    parser.add_argument("--maptool", help="quillmark-maptool to link the written scene with")
    args = parser.parse_args()

    scene = build()
    with open(args.output, "w", encoding="utf-8") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    print(f"{args.output}: {len(scene['paths'])} paths, {len(scene['shopLocations'])} shop locations, "
          f"{len(scene['influencerLocations'])} influencer locations, "
          f"{len(scene['emitters']) * WALKERS_PER_EMITTER} walkers in the day")
    if args.maptool:
        subprocess.run([args.maptool, "link", args.output], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
