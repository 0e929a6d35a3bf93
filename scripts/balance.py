#!/usr/bin/env python3
"""The balance table: headless autopilot battles over levels, battle kinds and seeds.

Single battles (one battle each, from a fresh record) and campaigns (from level 1, the
workshop between battles), run in parallel; prints one table per battle kind. A tool like
the benchmarks: its figures go in notes, no test asserts them.

  scripts/balance.py                      # levels 1-15, both kinds, 20 seeds, 2-hour campaigns
  scripts/balance.py --seeds 5 --campaign-seconds 3600   # the quick variant
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor, as_completed

KINDS = {0: "defend", 1: "attack"}


def parse_levels(text):
    levels = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            levels.extend(range(int(a), int(b) + 1))
        else:
            levels.append(int(part))
    return levels


def kit_money(level):
    """What a campaign has earned by the time it reaches `level`: a won battle pays about 1,400
    times its level (the campaigns' median, the victory bonus in), so 700 L (L - 1)."""
    return 700 * level * (level - 1)


def run_one(binary, persona, args, workdir, money=0):
    data = tempfile.mkdtemp(prefix="run-", dir=workdir)
    report = os.path.join(data, "report.json")
    env = dict(os.environ, SKYRAIN_NO_DIALOGS="1", XDG_STATE_HOME=data)
    if money > 0:
        # The start menu writes the default record; the run starts with this much on it, and
        # the human persona spends it in the workshop before its first battle.
        subprocess.run([binary, "--headless", "--frames", "2", "--data-dir", data], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=env, check=True)
        path = os.path.join(data, "fileData.json")
        with open(path) as f:
            record = json.load(f)
        record["TotalMoney"] = money
        with open(path, "w") as f:
            json.dump(record, f, separators=(",", ":"))
        if persona != "human":
            # The expert never shops: the human persona's first visit kits the record out
            # for it, so that both fly the same aircraft.
            subprocess.run([binary, "--headless", "--battle", "--autopilot=human", "--frames", "3", "--data-dir", data],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, check=True)
    cmd = [binary, "--headless", "--battle", "--autopilot=" + persona, "--data-dir", data, "--report", report] + args
    proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
    try:
        with open(report) as f:
            r = json.load(f)
    except (OSError, ValueError):
        sys.exit("balance: no report from " + " ".join(cmd) + "\n" + proc.stderr)
    r["purchases"] = [line for line in proc.stderr.splitlines() if line.startswith("skyrain workshop:")]
    shutil.rmtree(data, ignore_errors=True)
    return r


def median(xs):
    return statistics.median(xs) if xs else float("nan")


def pct(n, d):
    return 100.0 * n / d if d else float("nan")


def causes(battles):
    count = {}
    for b in battles:
        if b["outcome"] == "defeat":
            c = b["cause"] or "?"
            count[c] = count.get(c, 0) + 1
    return " ".join(f"{c}:{n}" for c, n in sorted(count.items(), key=lambda kv: -kv[1])) or "-"


def won(b):
    # A defend battle has no victory: holding on until the tank is dry is its best end.
    if b["kind"] == 0:
        return b["outcome"] == "defeat" and b["cause"] == "fuel"
    return b["outcome"] == "victory"


def row(label, battles):
    n = len(battles)
    wins = [b for b in battles if won(b)]
    losses = [b for b in battles if not won(b) and b["outcome"] == "defeat"]
    early = [b for b in losses if b["gameSeconds"] < 60]
    launched = sum(b.get("missilesLaunched", 0) for b in battles)
    dodged = sum(b.get("missilesDodged", 0) for b in battles)
    return (f"{label:>6} {n:4d} {pct(len(wins), n):6.0f}% {median([b['gameSeconds'] for b in wins]):7.0f} "
            f"{pct(len(early), n):5.0f}% {median([b.get('healthLost', 0) for b in battles]):6.0f} "
            f"{median([b['moneyChange'] for b in wins]):7.0f} {median([b['moneyChange'] for b in losses]):7.0f} "
            f"{statistics.mean([b.get('flaresOffered', 0) for b in battles]) if battles else 0:5.1f} "
            f"{statistics.mean([b.get('flaresUsed', 0) for b in battles]) if battles else 0:5.1f} "
            f"{launched / n if n else 0:6.1f} {pct(dodged, launched):5.0f}%  {causes(battles)}")


# flr+ flare salvos left by targets, flr- salvos fired, msl missiles launched, dodge the share
# that missed, hp health lost, $ the money change of won and lost battles (medians).
HEADER = (f"{'level':>6} {'n':>4} {'won':>7} {'med s':>7} {'<60s':>6} {'hp':>6} {'$ won':>7} {'$ lost':>7} "
          f"{'flr+':>5} {'flr-':>5} {'msl':>6} {'dodge':>6}  causes of loss")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default="build/app/skyrain")
    ap.add_argument("--persona", default="human", choices=["human", "expert"])
    ap.add_argument("--levels", default="1-15")
    ap.add_argument("--kinds", default="0,1")
    ap.add_argument("--seeds", type=int, default=20)
    ap.add_argument("--first-seed", type=int, default=1)
    ap.add_argument("--campaign-seconds", type=float, default=7200)
    ap.add_argument("--single-seconds", type=float, default=3000, help="cap on one single battle")
    ap.add_argument("--no-singles", action="store_true")
    ap.add_argument("--kit", action="store_true",
                    help="single battles start with the money a campaign has earned by that level (700 L (L-1)), "
                         "spent in the workshop first")
    ap.add_argument("--no-campaigns", action="store_true")
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--json", help="also write every run's result to this file")
    a = ap.parse_args()
    if not os.path.exists(a.binary):
        sys.exit(f"balance: {a.binary} is not built (make build)")
    levels = parse_levels(a.levels)
    kinds = [int(k) for k in a.kinds.split(",")]
    seeds = range(a.first_seed, a.first_seed + a.seeds)
    jobs = []
    if not a.no_singles:
        for k in kinds:
            for lv in levels:
                for s in seeds:
                    jobs.append(("single", k, lv, s, ["--level", str(lv), "--playmode", str(k), "--seed", str(s),
                                                       "--battles", "1", "--seconds", str(a.single_seconds)]))
    if not a.no_campaigns and a.campaign_seconds > 0:
        for k in kinds:
            for s in seeds:
                jobs.append(("campaign", k, 1, s, ["--level", "1", "--playmode", str(k), "--seed", str(s),
                                                    "--seconds", str(a.campaign_seconds)]))
    workdir = tempfile.mkdtemp(prefix="skyrain-balance-")
    results = []
    start = time.time()
    try:
        with ThreadPoolExecutor(max_workers=a.jobs) as pool:
            futures = {pool.submit(run_one, a.binary, a.persona, j[4], workdir,
                                   kit_money(j[2]) if a.kit and j[0] == "single" else 0): j for j in jobs}
            for i, f in enumerate(as_completed(futures), 1):
                kind, k, lv, s, _ = futures[f]
                results.append({"run": kind, "kind": k, "level": lv, "seed": s, "report": f.result()})
                if sys.stderr.isatty() or i % 50 == 0 or i == len(jobs):
                    print(f"\r{i}/{len(jobs)} runs, {time.time() - start:.0f} s", end="" if sys.stderr.isatty() else "\n",
                          file=sys.stderr, flush=True)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print(file=sys.stderr)
    wall = time.time() - start
    print(f"persona {a.persona}, {a.seeds} seeds, {len(jobs)} runs on {a.jobs} jobs in {wall:.0f} s")
    if a.json:
        with open(a.json, "w") as f:
            json.dump(results, f)

    for k in kinds:
        singles = [r for r in results if r["run"] == "single" and r["kind"] == k]
        if singles:
            print(f"\n{KINDS[k]}, single battles from " +
                  ("a record with 700 L (L-1) to spend first " if a.kit else "a fresh record ") +
                  f"({'won = held until the tank ran dry' if k == 0 else 'won = every target destroyed'})")
            print(HEADER)
            for lv in levels:
                battles = [b for r in singles if r["level"] == lv for b in r["report"]["battles"][:1]]
                print(row(str(lv), battles))
        camps = [r for r in results if r["run"] == "campaign" and r["kind"] == k]
        if camps:
            print(f"\n{KINDS[k]}, campaigns from level 1 with the workshop, {a.campaign_seconds / 60:.0f} min each")
            print(HEADER)
            allb = [b for r in camps for b in r["report"]["battles"] if b["outcome"] in ("victory", "defeat")]
            for lv in sorted({b["level"] for b in allb}):
                print(row(str(lv), [b for b in allb if b["level"] == lv]))
            marks = [m for m in (1800, 3600, 5400, 7200) if m <= a.campaign_seconds] or [a.campaign_seconds]
            reached = {m: [] for m in marks}
            bought = []
            for r in camps:
                t = 0.0
                for m in marks:
                    lvl, t = 1, 0.0
                    for b in r["report"]["battles"]:
                        if t > m:
                            break
                        lvl = b["level"]
                        t += b["gameSeconds"] + 2.3
                    reached[m].append(lvl)
                n = len([b for b in r["report"]["battles"] if b["outcome"] in ("victory", "defeat")])
                bought.append((len(r["report"]["purchases"]), n))
            print("level reached: " + ", ".join(
                f"{m / 60:.0f} min median {median(reached[m]):.0f} (range {min(reached[m])}-{max(reached[m])})" for m in marks))
            visits = sum(1 for r in camps for p in r["report"]["purchases"])
            nb = sum(n for _, n in bought)
            aircraft = [p for r in camps for p in r["report"]["purchases"] if "aircraft" in p]
            print(f"workshop: {visits} purchases over {nb} battles ({nb / visits if visits else float('inf'):.1f} battles a "
                  f"purchase), {len(aircraft)} aircraft bought")
            for r in camps[:3]:
                print("  seed", r["seed"], "; ".join(p.replace("skyrain workshop: ", "") for p in r["report"]["purchases"][:12]))


if __name__ == "__main__":
    main()
