#!/usr/bin/python3
"""The web edition end to end: the leaderboard service serves the page and
its API on one origin, headless Chromium plays a seeded game on it by touch
alone, and the story it told must be the terminal edition's for the same
seed and choices, with the result stored in the service. Also prints the
figures of the page: bytes of the first load, time to the name screen,
the cost of a mid-game frame, the page's memory; with --out it keeps
screenshots (name screen, a day, phone and desktop sizes).

  play_web.py --site DIR --leaderboard BIN --text BIN [--seed N] [--out DIR]
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Chromium  # noqa: E402
import png  # noqa: E402

NAME = "小明"
# The choices of the desktop's end-to-end test, one per half day.
CHOICES = "ASQQAWSAWQASAWSQAAWSAQSWASWQAW"
# Where to tap on the 1136 × 640 design stage: a place shows its action on
# the action button in the middle; hunting ground, wood place, food store
# (hiding), house (resting).
PLACES = {"A": (400, 450), "S": (750, 400), "Q": (300, 100), "W": (800, 100)}
NAME_INPUT, START_BUTTON, CONTINUE_BUTTON, ACTION_BUTTON = (568, 420), (568, 487), (568, 596), (568, 320)


class Service:
    """kaldora-leaderboard on a free loopback port with a fresh database."""

    def __init__(self, binary, folder, web_root=None):
        args = [binary, "--listen", "127.0.0.1:0", "--db", "sqlite:" + os.path.join(folder, "games.db")]
        if web_root:
            args += ["--web-root", web_root]
        self.log_path = os.path.join(folder, "service.log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(args, stderr=self.log, env=dict(os.environ, KALDORA_DATA_DIR=folder))
        self.host = None
        for _ in range(200):
            with open(self.log_path) as log:
                found = re.search(r"listening on (\S+)", log.read())
            if found:
                self.host = found.group(1)
                break
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        if not self.host:
            self.close()
            raise RuntimeError("the service did not start: " + open(self.log_path).read())

    def players(self):
        with urllib.request.urlopen(f"http://{self.host}/game/kaldora/v1.1/getPlayers.php") as answer:
            return json.load(answer)["result"]

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        self.log.close()


def terminal_panels(binary, host, seed, folder):
    """The terminal edition's story panels in the transcript's form (as the
    desktop's end-to-end test reads them)."""
    stdin = "".join(c + "\n\n" for c in CHOICES)
    run = subprocess.run([binary, "--name", NAME, "--server", host, "--seed", str(seed)], input=stdin,
                         capture_output=True, text=True, env=dict(os.environ, KALDORA_DATA_DIR=folder), timeout=120)
    panels, current, any_line = "", "", False

    def flush():
        nonlocal panels, current, any_line
        if any_line:
            panels += current + "\n"
        current, any_line = "", False

    for line in run.stdout.split("\n")[:-1] if run.stdout.endswith("\n") else run.stdout.split("\n"):
        if line.startswith("第") and " · " in line:
            flush()
            continue
        if line in ("不能在白天藏。", "再见"):
            continue
        if line.startswith("保存成功") or line.startswith("保存失败"):
            flush()
        current += line + "\n"
        any_line = True
        if line == "正在加载...":
            flush()
    flush()
    return panels


def open_page(browser, url, width, height, ratio, mobile):
    page = browser.page()
    page.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
              mobile=mobile)
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    page.call("Network.enable")
    page.call("Network.setCacheDisabled", cacheDisabled=True)
    page.call("Page.enable")
    browser.events.clear()
    started = time.time()
    page.call("Page.navigate", url=url)
    page.wait_for("typeof Module !== 'undefined' && !!Module.kaldoraNameScreenAt", timeout=60)
    page.load_seconds = time.time() - started
    return page


def bytes_loaded(browser):
    """Bytes on the wire of every finished request so far."""
    return sum(e["params"].get("encodedDataLength", 0) for e in browser.events
               if e.get("method") == "Network.loadingFinished")


def start_game(page):
    """From the name screen to the field by touch, the opening story closed."""
    page.tap(*NAME_INPUT)
    time.sleep(0.2)
    page.call("Input.insertText", text=NAME)  # what a phone's keyboard types into the focused field
    time.sleep(0.2)
    page.tap(*START_BUTTON)
    time.sleep(1.5)  # the screens slide; the tribe is fetched
    page.tap(*CONTINUE_BUTTON)
    time.sleep(0.3)


def played_frames(page, seconds):
    """The frames the page composites as it plays for `seconds`: mean ms,
    frames per second, mean share of the window drawn, mean ms of it spent
    putting the pixels on the canvas."""
    page.evaluate("Module._kaldora_web_played_reset()")
    time.sleep(seconds)
    ms, frames, damaged, elapsed, shown = page.evaluate("[0, 1, 2, 3, 4].map(f => Module._kaldora_web_played(f))")
    return {"ms": ms, "fps": frames * 1000 / elapsed, "damaged": damaged, "shown ms": shown}


def play(page, measure):
    """The game by touch; `measure(page)` runs once on the field, before the first choice."""
    start_game(page)
    measure(page)
    for choice in CHOICES:
        page.tap(*PLACES[choice])
        time.sleep(0.15)
        page.tap(*ACTION_BUTTON)
        time.sleep(0.25)
        page.tap(*CONTINUE_BUTTON)
        time.sleep(0.25)
    time.sleep(1.5)  # the result is posted and its answer shown


def compare_name_screens(binary, seed, folder, out):
    desktop = os.path.join(out, "desktop-name-screen.png")
    subprocess.run([binary, "--headless", "--offline", "--seed", str(seed), "--screenshot", desktop], check=True,
                   env=dict(os.environ, KALDORA_DATA_DIR=os.path.join(folder, "desktop-data")), timeout=60)
    differ, strongly = png.differing_pixels(png.read(desktop), png.read(os.path.join(out, "web-name-screen.png")))
    print(f"name screen, browser against desktop at 1136 x 640: {differ} pixels differ, {strongly} of them by more "
          "than 64 in a channel")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", required=True)
    parser.add_argument("--leaderboard", required=True)
    parser.add_argument("--text", required=True)
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--seed", type=int, default=3)
    parser.add_argument("--out")
    parser.add_argument("--kaldora", help="the desktop game: its name screen is compared with the browser's")
    o = parser.parse_args()
    if o.out:
        os.makedirs(o.out, exist_ok=True)
    failures = []
    with tempfile.TemporaryDirectory(prefix="kaldora-web-") as folder:
        for sub in ("terminal", "web", "text-data"):
            os.mkdir(os.path.join(folder, sub))
        terminal_service = Service(o.leaderboard, os.path.join(folder, "terminal"))
        try:
            expected = terminal_panels(o.text, terminal_service.host, o.seed, os.path.join(folder, "text-data"))
        finally:
            terminal_service.close()
        service = Service(o.leaderboard, os.path.join(folder, "web"), web_root=o.site)
        browser = Chromium(o.chromium)
        try:
            url = f"http://{service.host}/?seed={o.seed}&transcript=1"
            page = open_page(browser, url, 1136, 640, 1, False)
            first_load = bytes_loaded(browser)
            to_name = page.evaluate("Module.kaldoraNameScreenAt")
            if o.out:
                page.screenshot(os.path.join(o.out, "web-name-screen.png"))
                if o.kaldora:
                    compare_name_screens(o.kaldora, o.seed, folder, o.out)
            figures = {}

            def measure(p):
                figures["played"] = played_frames(p, 2)  # the tribe bobs, only what changed is drawn
                figures["frame_ms"] = p.evaluate("Module._kaldora_web_frame_ms(60)")
                if o.out:
                    p.screenshot(os.path.join(o.out, "web-mid-game.png"))

            play(page, measure)
            frame_ms = figures["frame_ms"]
            memory = page.evaluate("({heap: Module.HEAPU8.length, js: performance.memory ? performance.memory.usedJSHeapSize : 0})")
            transcript = "\n".join(page.evaluate("window.kaldoraTranscript")) + "\n"
            if o.out:
                with open(os.path.join(o.out, "web-transcript.txt"), "w") as out:
                    out.write(transcript)
            if transcript != expected:
                failures.append("the browser's story differs from the terminal edition's")
                with open(os.path.join(folder, "expected.txt"), "w") as e:
                    e.write(expected)
                subprocess.run(["diff", os.path.join(folder, "expected.txt"), "-"], input=transcript, text=True)
            if "--------游戏结束--------" not in transcript:
                failures.append("the game did not reach its end")
            stored = [p for p in service.players() if p.get("Username") == NAME]
            if len(stored) != 1:
                failures.append(f"the service holds {len(stored)} games of {NAME}, not 1")
            print(f"first load: {first_load} bytes on the wire")
            print(f"navigation to the name screen: {to_name:.0f} ms (the game waits 1000 ms of it)")
            p = figures["played"]
            played = (f"{p['ms']:.3f} ms as played ({p['fps']:.0f} a second, {100 * p['damaged']:.1f} % of the "
                      "window drawn)" if p["fps"] else "no frame changed in 2 s of play")
            print(f"mid-game frame at 1136 x 640: {played}; {frame_ms:.2f} ms composited and shown whole")
            print(f"page memory after a game: wasm heap {memory['heap'] / 1048576:.1f} MiB, "
                  f"JS heap {memory['js'] / 1048576:.1f} MiB")
            if o.out:
                for name, width, height, ratio, mobile in (("phone-390x844@3", 390, 844, 3, True),
                                                           ("desktop-1920x1080", 1920, 1080, 1, False)):
                    shot = open_page(browser, f"http://{service.host}/?seed={o.seed}", width, height, ratio, mobile)
                    shot.screenshot(os.path.join(o.out, f"web-{name}.png"))
        finally:
            browser.close()
            service.close()
    for failure in failures:
        print("FAILED: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
