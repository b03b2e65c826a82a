#!/usr/bin/python3
"""Turns the measurements of bench/run.sh into one markdown table: the median of every figure over
the repetitions, and how the program's own pipeline (1) compares with each of the others.

Input lines (tab-separated): size, rows, pipeline, status, wall s, CPU s, peak RSS kB, server CPU s.
"""
import statistics
import sys

NAMES = {
    "zandolin": "1. zandolin, saved TableToTable session",
    "zandolin_one_thread": "1b. zandolin without the fetch thread (ZANDOLIN_FETCH_THREAD=0)",
    "freebcp": "2. freebcp out + sqlite3 .import",
    "python": "3. python3 pyodbc + sqlite3 script",
    "reader": "4a. our reader alone",
    "writer": "4b. our writer alone",
    "import": "4c. sqlite3 .import alone (freebcp's text file, exported beforehand)",
}
UNAVAILABLE = "not available yet"


def read_runs(path):
    runs = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            size, rows, pipeline, status, wall, cpu, rss, server = line.rstrip("\n").split("\t")
            run = runs.setdefault((size, pipeline), {"rows": int(rows), "status": [], "figures": []})
            run["status"].append(status)
            if status == "ok":
                run["figures"].append((float(wall), float(cpu), int(rss), float(server)))
    return runs


def medians(run):
    if not run["figures"]:
        return None
    wall, cpu, rss, server = (statistics.median(column) for column in zip(*run["figures"]))
    return {"rate": run["rows"] / wall if wall > 0 else float("inf"), "wall": wall, "cpu": cpu,
            "rss": rss / 1024, "server": server}


def ratio(numerator, denominator):
    return f"{numerator / denominator:.2f}" if numerator and denominator else "–"


def goals(runs):
    """The speed goals on each size: against the writer alone, the peers, and memory."""
    lines = []
    for size in dict.fromkeys(size for size, _ in runs):
        figures = {name: medians(runs[(size, name)]) for name in NAMES if (size, name) in runs}
        ours = figures.get("zandolin")
        if not ours:
            continue
        parts = [f"{size}:"]
        if figures.get("writer"):
            parts.append(f"{ours['rate'] / figures['writer']['rate']:.2f} of the writer alone (goal 0.8)")
        if figures.get("python"):
            parts.append(f"{ours['rate'] / figures['python']['rate']:.2f}x the python script (goal 4)")
        if figures.get("freebcp"):
            parts.append(f"{ours['rate'] / figures['freebcp']['rate']:.2f}x freebcp + .import (goal 2)")
        if figures.get("zandolin_one_thread"):
            parts.append(f"{ours['rate'] / figures['zandolin_one_thread']['rate']:.2f}x without the fetch thread")
        if figures.get("writer") and figures.get("import"):
            parts.append(f"writer alone {figures['writer']['rate'] / figures['import']['rate']:.2f}x "
                         ".import alone")
        parts.append(f"peak RSS {ours['rss']:.1f} MB (goal 64, flat)")
        lines.append(f"- {parts[0]} " + ", ".join(parts[1:]))
    return lines


def main():
    runs = read_runs(sys.argv[1])
    print("| rows | pipeline | rows/s | wall s | CPU s (user+sys) | peak RSS MB | test server CPU s "
          "| (1) rows/s ÷ this | this CPU ÷ (1) CPU |")
    print("|---|---|--:|--:|--:|--:|--:|--:|--:|")
    for (size, pipeline), run in runs.items():
        figures = medians(run)
        if figures is None:
            why = UNAVAILABLE if "n/a" in run["status"] else "failed"
            print(f"| {size} | {NAMES[pipeline]} | {why} | | | | | | |")
            continue
        ours = medians(runs[(size, "zandolin")]) if (size, "zandolin") in runs else None
        speed = cpu = "–"
        if ours and pipeline != "zandolin":
            speed = ratio(ours["rate"], figures["rate"])
            cpu = ratio(figures["cpu"], ours["cpu"])
        failed = len(run["status"]) - len(run["figures"])
        note = f" ({failed} of {len(run['status'])} runs failed)" if failed else ""
        print(f"| {size} | {NAMES[pipeline]}{note} | {figures['rate']:,.0f} | {figures['wall']:.2f} "
              f"| {figures['cpu']:.2f} | {figures['rss']:.1f} | {figures['server']:.2f} | {speed} | {cpu} |")
    print()
    for line in goals(runs):
        print(line)


if __name__ == "__main__":
    main()
