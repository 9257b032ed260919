#!/usr/bin/env python3
"""What sleeping tabs save, measured side by side.

Runs the browser's window (overhead_tab_sleep) with 30 tabs on 30 sites,
each page holding about 20 MB in script objects and ticking a timer, once
with the tab memory saver on and once with it off, then once with one tab,
in turn, --pairs times. The saver's sleep time is set to its least, one
minute (freezing off); every run stays idle for --idle seconds after its pages
have loaded, so the sleeping tabs are past their time. Then:

  pss-30         memory (PSS of all the program's processes, MB), 30 tabs
  idle-cpu       CPU seconds of all its processes over 10 s
  wake / fresh   ms from showing a sleeping tab to its page loaded again,
                 and from opening the same address in a new tab to loaded

    benchmarks/overhead/tab_sleep.py [--build build] [--pairs 2] [--idle 120]

Aims: pss-30 on/off <= 0.3; idle-cpu 30 tabs (on) / 1 tab <= 1.5;
wake / fresh <= 1.2. Runs under Xvfb (started here when there is no display).
"""
import argparse
import os
import queue
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402  (the overhead harness's server and /proc readings)

TABS = 30
OBJECTS = 200_000  # about 100 bytes each

HEAVY = """<!doctype html><html><head><meta charset="utf-8"><title>{host}</title></head>
<body><h1>{host}</h1><p>{text}</p><script>
const hold = [];
for (let i = 0; i < {objects}; i++) hold.push({{n: i, text: ('item ' + i).padEnd(48, '.')}});
window.hold = hold;
setInterval(() => {{ hold[(Math.random() * hold.length) | 0].n++; }}, 200);
</script></body></html>"""


class Handler(compare.Handler):
    def do_GET(self):
        if self.path.startswith("/heavy"):
            host = self.headers.get("Host", "").split(":")[0]
            self.send_body(HEAVY.format(host=host, text=compare.TEXT, objects=OBJECTS).encode())
        else:
            super().do_GET()


def write_settings(home, home_page, saver):
    minutes = 1 if saver else 0
    with open(f"{home}/.config/TarnelBrowser/Settings.conf", "w") as settings:
        settings.write(f"[General]\nhome_page={home_page}\nrestore_session=false\n"
                       f"tab_freeze_minutes=0\ntab_sleep_minutes={minutes}\n"
                       "tab_sleep_under_pressure=false\n")


def read_lines(process):
    """The window's lines as they come; a thread reads them, since lines that
    arrive together sit in one buffer where select() cannot see them."""
    lines = queue.Queue()

    def forward():
        for line in process.stdout:
            lines.put(line.split())
        lines.put(None)

    threading.Thread(target=forward, daemon=True).start()

    def next_line(timeout):
        try:
            words = lines.get(timeout=timeout)
        except queue.Empty:
            raise TimeoutError(f"no word from the window within {timeout} s") from None
        if words is None:
            raise TimeoutError("the window ended early")
        return words

    return next_line


def run(command, home, addresses, idle_seconds, saver):
    """One window's figures; with the saver on and tabs to wake, the wake times too."""
    program = compare.Program("driver", command, home)
    write_settings(home, addresses[0], saver)
    os.makedirs(f"{home}/runtime", mode=0o700, exist_ok=True)
    process = subprocess.Popen([command, f"--idle-seconds={idle_seconds}", *addresses],
                               env=program.environment(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    read_line = read_lines(process)
    try:
        if read_line(300) != ["loaded"]:
            raise TimeoutError("the pages did not load")
        words = read_line(idle_seconds + 60)
        figures = {"asleep": int(words[1]), "pss": compare.pss_mb(process.pid)}
        before = compare.cpu_seconds(process.pid)
        time.sleep(10)
        figures["idle-cpu"] = compare.cpu_seconds(process.pid) - before
        if saver and len(addresses) > 1:
            process.stdin.write("wake\n")
            process.stdin.flush()
            figures["wake"] = [int(ms) for ms in read_line(600)[1:]]
            figures["fresh"] = [int(ms) for ms in read_line(600)[1:]]
        process.stdin.write("quit\n")
        process.stdin.flush()
        return figures
    finally:
        compare.Program.stop(process)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="the build folder (default: build)")
    parser.add_argument("--pairs", type=int, default=2)
    parser.add_argument("--idle", type=int, default=120, help="idle seconds after loading (default: 120)")
    options = parser.parse_args()

    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1400x1000x24", sys.executable, *sys.argv])
    if os.geteuid() == 0:
        os.environ["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    # Thirty sites, one name each, all on this machine.
    os.environ["QTWEBENGINE_CHROMIUM_FLAGS"] = '--host-resolver-rules="MAP *.test 127.0.0.1"'

    server = compare.Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
    addresses = [f"http://site{i}.test:{port}/heavy" for i in range(TABS)]
    command = os.path.join(options.build, "benchmarks/overhead/overhead_tab_sleep")
    scratch = tempfile.mkdtemp(prefix="tarnel-tab-sleep-")
    for name in ("on", "off", "one"):
        compare.prepare_home(f"{scratch}/{name}")

    results = {"on": [], "off": [], "one": []}
    try:
        for pair in range(options.pairs):
            results["on"].append(run(command, f"{scratch}/on", addresses, options.idle, saver=True))
            results["off"].append(run(command, f"{scratch}/off", addresses, options.idle, saver=False))
            results["one"].append(run(command, f"{scratch}/one", addresses[:1], 30, saver=True))
            print(f"  pair {pair + 1} of {options.pairs} done "
                  f"({results['on'][-1]['asleep']} of {TABS} tabs asleep)", file=sys.stderr, flush=True)
    except TimeoutError as error:
        print(f"  stopped: {error}", file=sys.stderr, flush=True)
    finally:
        server.shutdown()
        shutil.rmtree(scratch, ignore_errors=True)
    report(results)


def line(figure, aim, left, right):
    ratios = [b / a for a, b in zip(right, left) if a > 0]
    fmt = lambda values: "/".join(f"{v:.3g}" for v in compare.summary(values)) if values else "-"
    print(f"{figure:<34} {fmt(left):>20} {fmt(right):>20} {fmt(ratios):>18}  aim <= {aim}", flush=True)


def report(results):
    on, off, one = results["on"], results["off"], results["one"]
    print(f"{'figure (min/median/max)':<34} {'measured':>20} {'against':>20} {'ratio':>18}")
    line("pss MB: 30 tabs, saver on / off", 0.3, [r["pss"] for r in on], [r["pss"] for r in off])
    line("idle cpu s: 30 tabs on / 1 tab", 1.5, [r["idle-cpu"] for r in on], [r["idle-cpu"] for r in one])
    line("idle cpu s: 30 tabs off / 1 tab", "-", [r["idle-cpu"] for r in off], [r["idle-cpu"] for r in one])
    woken = [statistics.median(r["wake"]) for r in on if r.get("wake") and min(r["wake"]) >= 0]
    fresh = [statistics.median(r["fresh"]) for r in on if r.get("fresh")][:len(woken)]
    line("ms: wake a sleeping tab / fresh", 1.2, woken, fresh)


if __name__ == "__main__":
    main()
