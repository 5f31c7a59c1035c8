#!/usr/bin/env python3
"""The table scripts/bench prints: every figure beside its floor, measured in the same run, and
their ratio. A benchmark named X is paired with X_Floor; a row with a goal gets a line under the
table. A filter may drop either half of a pair, or every benchmark of a program.

    bench/report.py RESULTS JSON-OUT BENCH...

RESULTS holds BENCH.json, Google Benchmark's JSON report of each benchmark executable, and
*.rows.json, rows measured otherwise (memory); JSON-OUT, when not empty, receives the rows as a
JSON list.
"""
import glob
import json
import os
import sys

results_dir, json_out, benches = sys.argv[1], sys.argv[2], sys.argv[3:]
to_ms = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
# Ratios a row is to reach: at most this many times its floor. Printed under the table.
goals = {"PoExportBesideGls": 2.0}

figures = {}  # name -> (value, unit), in the order met
for bench in benches:
    path = os.path.join(results_dir, bench + ".json")
    if not os.path.exists(path):
        continue
    with open(path) as f:
        text = f.read()
    # A --benchmark_filter that matches nothing in a program leaves its report empty.
    if not text.strip():
        continue
    report = json.loads(text)
    for b in report.get("benchmarks", []):
        if b.get("error_occurred"):
            sys.exit(f"{b['name']}: {b.get('error_message', 'failed')}")
        # Aggregates carry "run_type": "aggregate"; keep the median, or the lone run.
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"]).split("/")[0]
        figures[name] = (b["real_time"] * to_ms[b.get("time_unit", "ns")], "ms")

rows = []
for path in sorted(glob.glob(os.path.join(results_dir, "*.rows.json"))):
    with open(path) as f:
        rows.extend(json.load(f))

for name, (value, unit) in figures.items():
    if name.endswith("_Floor"):
        continue
    floor = figures.get(name + "_Floor")
    rows.append({"name": name, "value": value, "floor": floor[0] if floor else None, "unit": unit})
for name, (value, unit) in figures.items():
    if name.endswith("_Floor") and name[: -len("_Floor")] not in figures:
        rows.append({"name": name, "value": value, "floor": None, "unit": unit})

order = {name: i for i, name in enumerate(figures)}
rows.sort(key=lambda r: order.get(r["name"], len(order)))
for r in rows:
    r["ratio"] = r["value"] / r["floor"] if r.get("floor") else None
    r.setdefault("unit", "")
rows = [{k: r[k] for k in ("name", "value", "floor", "ratio", "unit")} for r in rows]

def show(v, unit):
    if v is None:
        return "-"
    return f"{v:,.0f}" if unit == "bytes" else f"{v:,.2f}"

table = [("name", "value", "floor", "ratio", "unit")]
for r in rows:
    table.append((r["name"], show(r["value"], r["unit"]), show(r["floor"], r["unit"]),
                  "-" if r["ratio"] is None else f"{r['ratio']:.2f}", r["unit"]))
widths = [max(len(row[i]) for row in table) for i in range(5)]
for row in table:
    print("  ".join(cell.ljust(w) if i in (0, 4) else cell.rjust(w)
                    for i, (cell, w) in enumerate(zip(row, widths))).rstrip())

for r in rows:
    goal = goals.get(r["name"])
    if goal is not None and r["ratio"] is not None:
        verdict = "met" if r["ratio"] <= goal else "not met"
        print(f"goal: {r['name']} at most {goal:.2f}x its floor; now {r['ratio']:.2f}x ({verdict})")

if json_out:
    with open(json_out, "w") as f:
        json.dump(rows, f, indent=2)
        f.write("\n")
