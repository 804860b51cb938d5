#!/usr/bin/env python3
"""Ratios of our codecs against their anchors, from Google Benchmark JSON output.

Usage: ratios.py msgpack.json json.json memory.json
Each time is the minimum over the repetitions of a run; a ratio below 1 means ours is faster.
"""
import collections
import json
import sys

PAIRS = [
    ("MessagePack read", "BM_ReadOurs", "BM_ReadMsgpackCxxZone"),
    ("MessagePack write", "BM_WriteOurs", "BM_WriteMsgpackCxx"),
    ("own JSON read", "BM_JsonReadOurs", "BM_JsonReadNlohmann"),
    ("own JSON write", "BM_JsonWriteOurs", "BM_JsonWriteNlohmann"),
]
CASES = ["small envelope", "1000 small maps", "1 MB binary"]
COUNTERS = ["peak_heap_per_input_byte", "allocations_per_message"]


def load(paths):
    times = collections.defaultdict(list)
    counters = {}
    for path in paths:
        for b in json.load(open(path))["benchmarks"]:
            if b.get("run_type") != "iteration":
                continue
            times[b["run_name"]].append(b["real_time"])
            for c in COUNTERS:
                if c in b:
                    counters[b["run_name"].split("/")[0]] = (c, b[c])
    return {k: min(v) for k, v in times.items()}, counters


def main():
    times, counters = load(sys.argv[1:])
    print("| Codec | " + " | ".join(CASES) + " |")
    print("|---|" + "---|" * len(CASES))
    for label, ours, anchor in PAIRS:
        cells = []
        for i in range(len(CASES)):
            a, b = times.get(f"{ours}/{i}"), times.get(f"{anchor}/{i}")
            cells.append(f"{a / b:.2f}x" if a and b else "-")
        print(f"| {label} | " + " | ".join(cells) + " |")
    for name, (counter, value) in sorted(counters.items()):
        print(f"{name}: {counter} = {value:.2f}")


if __name__ == "__main__":
    main()
