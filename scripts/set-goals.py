#!/usr/bin/env python3
"""Sets every milestone's goals from the solver and stores its plan and solution.

For each milestone of assets/catalogue.json (the entries' and the Map of the Moment calendar's):
  1. the naive plan (`quillmark-solve --naive`) is played: its total is what thoughtless play makes;
  2. the solver searches without the money goal (`--no-goal`) for the highest total at the end of
     the last day: the best total;
  3. the goals follow the rule of assets/README.md ("Setting the goals");
  4. the best plan is written to assets/plans/NAME.json (with --fewest-days the solver first searches
     again with the new goal for the plan that reaches it in the fewest days, then the highest total),
     checked to win with quillmark-sim, and made into the milestone's stored solution
     (`quillmark-sim --soluce`).
The catalogue is rewritten in its usual layout, and a table of the figures is printed (Markdown).

usage: scripts/set-goals.py [--bin DIR] [--assets DIR] [--threads N] [--budget N] [--fewest-days] [--only NAME ...]
NAME is ENTRY_Mn for an entry's milestone and MAPID_Mn for a calendar map (TUTO01_M0, MOTM_WINTER_M0).
"""

import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

# The goal is a share of the best total, rounded down: gentle on the first map, tighter along the
# unlocking order; the calendar's maps sit in the middle.
FIRST_MAP_FRACTION = 0.50
FRACTION_STEP = 0.035
CALENDAR_FRACTION = 0.70
NAIVE_MARGIN = 1.2   # and at least this much above the naive total
AUTHORED = {"TUTO01_M0"}  # the tutorial keeps the goal it teaches with


def step_for(value):
    return 10 if value < 1000 else (50 if value < 10000 else 100)


def round_down(value):
    step = step_for(value)
    return int(math.floor(value / step) * step)


def run(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("failed: " + " ".join(cmd) + "\n" + r.stderr)
    return r.stdout


def sim_figures(bin_dir, assets, plan_path):
    """Plays a plan; returns (result, final total, day totals, day the goal was reached or None)."""
    out = run([os.path.join(bin_dir, "quillmark-sim"), "--assets", assets, plan_path])
    totals, result, total, goal_day = [], None, 0, None
    for line in out.splitlines():
        e = json.loads(line)
        if e["event"] == "dayEnd":
            totals.append(e["totalMoney"])
        elif e["event"] == "moneyGoal" and goal_day is None:
            goal_day = e["day"]
        elif e["event"] == "end":
            result, total = e["result"], e["totalMoney"]
    return result, total, totals, goal_day


def solve(bin_dir, assets, entry, milestone, out_plan, extra, threads, budget):
    report = out_plan + ".report.json"
    cmd = [os.path.join(bin_dir, "quillmark-solve"), "--assets", assets, "--out", out_plan, "--report", report]
    if threads:
        cmd += ["--threads", str(threads)]
    if budget:
        cmd += ["--budget", str(budget)]
    run(cmd + extra + [entry, milestone])
    with open(report) as f:
        return json.load(f)


# ---- the catalogue's layout -------------------------------------------------------------------

def inline(value):
    return json.dumps(value, ensure_ascii=False)


def soluce_text(soluce, pad):
    if soluce is None:
        return "null"
    hints = (",\n" + pad + "    ").join(
        '{ "id": %d, "position": %s }' % (h["id"], inline(h["position"])) for h in soluce["hintShops"])
    steps = (",\n" + pad + "    ").join(
        '{ "shopHintID": %d, "shopType": "%s", "shopUpgradeLevel": %d }'
        % (s["shopHintID"], s["shopType"], s["shopUpgradeLevel"]) for s in soluce["steps"])
    return ('{ "hintShops": [\n' + pad + "    " + hints + " ],\n" + pad + '  "steps": [\n' + pad + "    " + steps
            + " ] }")


def milestone_text(m, pad):
    lines = []
    for key, value in m.items():
        text = soluce_text(value, pad) if key == "soluce" else inline(value)
        lines.append(pad + '"%s": %s' % (key, text))
    return "{\n" + ",\n".join(lines) + "\n" + pad[:-2] + "}"


def catalogue_text(cat):
    out = ['{\n  "entries": [']
    entries = []
    for e in cat["entries"]:
        head = ["      " + '"%s": %s' % (k, inline(v)) for k, v in e.items() if k != "milestones"]
        ms = ",\n".join("        " + milestone_text(m, "          ") for m in e["milestones"])
        entries.append("    {\n" + ",\n".join(head) + ',\n      "milestones": [\n' + ms + "\n      ]\n    }")
    out.append(",\n".join(entries))
    out.append("  ],")
    motm = cat["mapOfTheMoment"]
    out.append('  "mapOfTheMoment": ' + ("null" if motm is None else motm_text(motm, "    ")) + ",")
    items = []
    for item in cat["calendar"]:
        items.append('    { "month": %d, "day": %d,\n      "mapOfTheMoment": %s }'
                     % (item["month"], item["day"], motm_text(item["mapOfTheMoment"], "        ")))
    out.append('  "calendar": [' + ("\n" + ",\n".join(items) + "\n  " if items else "") + "],")
    out.append('  "obsoleteMaps": ' + inline(cat["obsoleteMaps"]))
    return "\n".join(out) + "\n}\n"


def motm_text(motm, pad):
    head = [pad + '"%s": %s' % (k, inline(v)) for k, v in motm.items() if k != "map"]
    return ("{\n" + ",\n".join(head) + ",\n" + pad + '"map": ' + milestone_text(motm["map"], pad + "  ") + "\n"
            + pad[:-2] + "}")


# ---- the run ------------------------------------------------------------------------------------

def milestones(cat):
    """(name, what the solver is given to find it, milestone record, goal fraction) for every
    milestone: an entry's milestone by its entry id, a calendar map's by its own map id."""
    for index, e in enumerate(cat["entries"]):
        fraction = FIRST_MAP_FRACTION + FRACTION_STEP * max(0, index - 1)
        for m in e["milestones"]:
            yield e["id"] + "_" + m["mapID"]["milestone"], e["id"], m, fraction
    for item in cat["calendar"]:
        m = item["mapOfTheMoment"]["map"]
        yield m["mapID"]["id"] + "_" + m["mapID"]["milestone"], m["mapID"]["id"], m, CALENDAR_FRACTION


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default=os.path.join(root, "build", "release", "bin"))
    ap.add_argument("--assets", default=os.path.join(root, "assets"))
    ap.add_argument("--threads", type=int, default=0)
    ap.add_argument("--budget", type=int, default=0)
    ap.add_argument("--only", nargs="*", default=None)
    ap.add_argument("--fewest-days", action="store_true",
                    help="search again with the new goal for the plan that reaches it soonest")
    args = ap.parse_args()

    cat_path = os.path.join(args.assets, "catalogue.json")
    with open(cat_path) as f:
        cat = json.load(f)
    rows = []
    tmp = tempfile.mkdtemp(prefix="set-goals-")
    for name, entry, m, fraction in milestones(cat):
        if (args.only is not None and name not in args.only) or (args.only is None and name in AUTHORED):
            continue
        mid = m["mapID"]
        solve_entry = entry
        naive_plan = os.path.join(tmp, name + ".naive.json")
        solve(args.bin, args.assets, solve_entry, mid["milestone"], naive_plan, ["--naive"], args.threads, 0)
        _, naive_total, _, _ = sim_figures(args.bin, args.assets, naive_plan)

        best_plan = os.path.join(tmp, name + ".best.json")
        best_report = solve(args.bin, args.assets, solve_entry, mid["milestone"], best_plan, ["--no-goal"],
                            args.threads, args.budget)
        _, best_total, best_days, _ = sim_figures(args.bin, args.assets, best_plan)

        days = len(m["dailyGoals"])
        goal = round_down(fraction * best_total)
        if goal <= NAIVE_MARGIN * naive_total or goal >= best_total:
            sys.exit("%s: the goal rule finds no goal: naive %d, best %d (goal would be %d)"
                     % (name, naive_total, best_total, goal))
        pace = [round_down(fraction * t) for t in best_days[:days - 1]]
        for i in range(1, len(pace)):
            pace[i] = max(pace[i], pace[i - 1])
        m["dailyGoals"] = [min(p, goal) for p in pace] + [goal]
        with open(cat_path, "w") as f:
            f.write(catalogue_text(cat))

        plan_path = os.path.join(args.assets, "plans", name + ".json")
        if args.fewest_days:
            report = solve(args.bin, args.assets, solve_entry, mid["milestone"], plan_path, [], args.threads,
                           args.budget)
        else:
            shutil.copyfile(best_plan, plan_path)
            report = {}
        result, total, _, goal_day = sim_figures(args.bin, args.assets, plan_path)
        if result != "won":
            sys.exit("%s: the solver's plan does not win (%s)" % (name, result))
        soluce = run([os.path.join(args.bin, "quillmark-sim"), "--assets", args.assets, "--soluce", plan_path])
        m["soluce"] = json.loads(soluce)
        with open(cat_path, "w") as f:
            f.write(catalogue_text(cat))
        rows.append((name, days, goal, total, goal_day, best_total, naive_total, report, best_report))
        print("%s: goal %d, best %d (no goal %d), naive %d" % (name, goal, total, best_total, naive_total),
              file=sys.stderr)

    lines = ["| milestone | days | goal | solver's total | goal reached on day | naive total | solver s | plans/s |",
             "|---|---|---|---|---|---|---|---|"]
    for name, days, goal, total, goal_day, best_total, naive_total, report, best_report in rows:
        secs = report.get("seconds", 0) + best_report.get("seconds", 0)
        plans = report.get("plansTried", 0) + best_report.get("plansTried", 0)
        lines.append("| %s | %d | %d | %d | %s | %d | %.1f | %.0f |"
                     % (name, days, goal, total, goal_day, naive_total, secs, plans / secs if secs else 0))
    print("\n".join(lines))
    if args.only is None:
        # The whole catalogue's figures, kept beside it.
        with open(os.path.join(args.assets, "goals.md"), "w") as f:
            f.write("# The milestones' goals\n\nWritten by `scripts/set-goals.py` (the rule is in README.md, "
                    "\"Setting the goals\"); the solver ran with its default search on %d threads.\n\n"
                    % (args.threads or os.cpu_count()) + "\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
