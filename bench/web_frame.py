#!/usr/bin/python3
"""A mid-game frame of the web edition in headless Chromium against the
desktop's (BM_GameFrame of game_bench) at 1136 x 640. Goal: the browser's
frame at most twice the desktop's.

The browser's figure is the frames the page composites while it plays on
the field after the opening story, paced by the browser's animation frames:
the whole turn of the loop (timers, the frame's event, the composite of what
changed, its conversion and putImageData), timed inside the wasm. The
desktop's is the same screen on the headless backend, frames 16.7 ms of
virtual time apart, back to back; both print the share of the window
drawn, which must match for the figures to compare. Sites, and the desktop
benchmark, are measured in turns (A, B, desktop, A, B, ...) because the
machine may be shared; medians are printed.

  web_frame.py --site DIR [--site DIR ...] --leaderboard BIN [--game-bench BIN]
               [--rounds N] [--seconds S] [--profile FILE.json]

--profile records the first site with the DevTools protocol's sampling
profiler (link the edition with --profiling-funcs for names) and prints
where the time goes.
"""

import argparse
import collections
import functools
import http.server
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from cdp import Chromium  # noqa: E402
import play_web  # noqa: E402

GOAL_RATIO = 2
BACK_TO_BACK = 600


class IsolatedSite(http.server.SimpleHTTPRequestHandler):
    """The site's files, the page isolated from other origins: only then does
    the browser's clock (performance.now) tell microseconds rather than
    tenths of a millisecond."""

    extensions_map = {".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html", "": "application/octet-stream"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def log_message(self, *args):
        pass


def browser_frame(site, seconds, profile=None):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(IsolatedSite, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    browser = Chromium()
    try:
        host = f"127.0.0.1:{server.server_address[1]}"
        page = play_web.open_page(browser, f"http://{host}/?seed=3&offline=1", 1136, 640, 1, False)
        if not page.evaluate("crossOriginIsolated"):
            raise RuntimeError("the page is not isolated: its clock is coarse")
        play_web.start_game(page)
        time.sleep(0.5)  # the panel's fade is over
        if profile:
            page.call("Profiler.enable")
            page.call("Profiler.setSamplingInterval", interval=50)
            page.call("Profiler.start")
        paced = play_web.played_frames(page, seconds)
        if profile:
            with open(profile, "w") as out:
                json.dump(page.call("Profiler.stop")["profile"], out)
        ms, damaged = page.evaluate(f"[Module._kaldora_web_frames_back_to_back_ms({BACK_TO_BACK}), "
                                    "Module._kaldora_web_played(2)]")
        return {"paced": paced, "back to back": {"ms": ms, "damaged": damaged}}
    finally:
        browser.close()
        server.shutdown()


def desktop_frame(game_bench):
    run = subprocess.run([game_bench, "--benchmark_filter=BM_GameFrame(Paced)?/1136/640", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True)
    figures = {}
    for result in json.loads(run.stdout)["benchmarks"]:
        kind = "paced" if result["name"].startswith("BM_GameFramePaced") else "back to back"
        figures[kind] = {"ms": result["real_time"] / 1000, "damaged": result["damaged_%"] / 100}
    return figures


def print_profile(path, top=30):
    """Self and inclusive time by function name, over the recorded samples."""
    with open(path) as f:
        profile = json.load(f)
    nodes = {n["id"]: n for n in profile["nodes"]}
    parent = {c: n["id"] for n in profile["nodes"] for c in n.get("children", [])}
    spent = collections.Counter()
    for sample, delta in zip(profile["samples"], profile["timeDeltas"]):
        spent[sample] += delta
    own, within = collections.Counter(), collections.Counter()
    for node, us in spent.items():
        own[nodes[node]["callFrame"]["functionName"] or "(anonymous)"] += us
        seen, at = set(), node
        while at is not None:
            name = nodes[at]["callFrame"]["functionName"] or "(anonymous)"
            if name not in seen:
                within[name] += us
                seen.add(name)
            at = parent.get(at)
    busy = sum(us for node, us in spent.items() if nodes[node]["callFrame"]["functionName"] != "(idle)")
    for title, counts in (("self", own), ("inclusive", within)):
        print(f"--- {title} time, ms of {busy / 1000:.0f} ms busy")
        for name, us in counts.most_common(top):
            print(f"{us / 1000:8.1f} {name[:140]}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", action="append", required=True, help="a built site (repeat for A/B)")
    parser.add_argument("--leaderboard", required=True)
    parser.add_argument("--game-bench", help="the desktop's game_bench (a Release build)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=3)
    parser.add_argument("--profile")
    o = parser.parse_args()
    runs = collections.defaultdict(list)
    for round_ in range(o.rounds):
        for site in o.site:
            profile = o.profile if round_ == 0 and site == o.site[0] else None
            runs[site].append(browser_frame(site, o.seconds, profile))
            print(f"round {round_ + 1}, {site}: " + ", ".join(f"{k} {v['ms']:.3f} ms" for k, v in runs[site][-1].items()),
                  file=sys.stderr)
        if o.game_bench:
            runs["desktop"].append(desktop_frame(o.game_bench))
    for kind in ("paced", "back to back"):
        desktop = statistics.median(r[kind]["ms"] for r in runs["desktop"]) if o.game_bench else None
        print(f"--- frames {kind}")
        for name, figures in runs.items():
            ms = statistics.median(r[kind]["ms"] for r in figures)
            damaged = statistics.median(r[kind]["damaged"] for r in figures)
            line = f"{name}: {ms * 1000:.0f} us a frame (median of {len(figures)}), {100 * damaged:.2f} % of the window drawn"
            if "shown ms" in figures[0][kind]:
                shown = statistics.median(r[kind]["shown ms"] for r in figures)
                line += f", {shown * 1000:.0f} us of it putting them on the canvas"
            if desktop and name != "desktop":
                ratio = ms / desktop
                line += f"; {ratio:.1f} x the desktop's: {'met' if ratio <= GOAL_RATIO else 'MISSED'} (goal {GOAL_RATIO} x)"
            print(line)
    if o.profile:
        print_profile(o.profile)
    return 0


if __name__ == "__main__":
    sys.exit(main())
