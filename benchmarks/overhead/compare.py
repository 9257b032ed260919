#!/usr/bin/env python3
"""The browser's own cost over the bare web engine, measured side by side.

Runs the bare reference program (overhead_bare) and tarnel-browser one after
the other, A B A B ..., against a loopback HTTP server, and prints each figure
for both with the ratio browser / bare (min, median, max over the pairs).
Every program has a home folder of its own, kept across its runs (one warm-up
run each is not counted). Pages tell the server when they have loaded, so the
times are taken from outside, the same way for both.

    benchmarks/overhead/compare.py [--build build] [--pairs 5] [--only chain,idle]

Runs under Xvfb (started here when there is no display). Figures:
  startup        start to the first page loaded and shown (browser: --splash-ms=0)
  startup-splash the same with the browser's usual 2 s splash
  chain          200 pages, each page's onload going to the next, one tab
  idle-cpu       CPU seconds of all the program's processes over 10 s, 1 tab
  pss-1, pss-10  memory (PSS of all processes, MB) with 1 and with 10 tabs
  download       seconds to save a 200 MB download; peak PSS alongside
"""
import argparse
import http.server
import os
import shutil
import signal
import socketserver
import statistics
import subprocess
import sys
import tempfile
import threading
import time

CHAIN_LENGTH = 200
DOWNLOAD_BYTES = 200 * 1024 * 1024


class Marks:
    """What the pages reported, by name, with the time it arrived."""

    def __init__(self):
        self.lock = threading.Condition()
        self.seen = {}

    def mark(self, name):
        with self.lock:
            self.seen.setdefault(name, []).append(time.monotonic())
            self.lock.notify_all()

    def reset(self):
        with self.lock:
            self.seen.clear()

    def wait(self, name, count=1, timeout=120):
        end = time.monotonic() + timeout
        with self.lock:
            while len(self.seen.get(name, [])) < count:
                left = end - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"no '{name}' (x{count}) within {timeout} s")
                self.lock.wait(left)
            return self.seen[name][count - 1]


MARKS = Marks()

PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>{title}</title>
<style>body {{ font-family: sans-serif; margin: 2em; }}</style></head>
<body><h1>{title}</h1><p>{text}</p><script>{script}</script></body></html>"""
TEXT = "A quiet page with a little text on it, as most pages have. " * 20


def page(title, script):
    return PAGE.format(title=title, text=TEXT, script=script).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, body, content_type="text/html; charset=utf-8"):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path, _, query = self.path.partition("?")
        if path == "/mark":
            MARKS.mark(query)
            self.send_response(204)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path == "/quiet":
            # Loaded and on screen: a window still hidden behind a splash
            # screen has not shown its page yet.
            self.send_body(page("Quiet", """onload = () => {
  fetch('/mark?ready');
  const shown = () => fetch('/mark?loaded');
  if (document.visibilityState === 'visible') shown();
  else document.addEventListener('visibilitychange', shown, {once: true});
};"""))
        elif path.startswith("/chain/"):
            step = int(path[len("/chain/"):])
            if step == 0:
                script = "onload = () => fetch('/mark?chain-start').then(() => location.href = '/chain/1');"
            elif step < CHAIN_LENGTH:
                script = f"onload = () => location.href = '/chain/{step + 1}';"
            else:
                script = "onload = () => fetch('/mark?chain-done');"
            self.send_body(page(f"Step {step}", script))
        elif path == "/big":
            MARKS.mark("download-start")
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Disposition", 'attachment; filename="big.bin"')
            self.send_header("Content-Length", str(DOWNLOAD_BYTES))
            self.end_headers()
            chunk = bytes(range(256)) * 4096
            try:
                for _ in range(DOWNLOAD_BYTES // len(chunk)):
                    self.wfile.write(chunk)
            except OSError:
                pass
        elif path == "/favicon.ico":
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            self.send_body(b"not here", "text/plain")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A program stopped mid-request drops its connections: not a fault.
        if not isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            super().handle_error(request, client_address)


def process_tree(root):
    """The pid `root` and all its descendants."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                parents.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                pass
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(parents.get(pid, []))
    return tree


def group_alive(group):
    """Whether a process of the group still runs (zombies left aside)."""
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                if int(fields[2]) == group and fields[0] != "Z":
                    return True
            except OSError:
                pass
    return False


def cpu_seconds(root):
    """CPU time of every thread of the tree, to the nanosecond (schedstat)."""
    total_ns = 0
    for pid in process_tree(root):
        try:
            threads = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for thread in threads:
            try:
                with open(f"/proc/{pid}/task/{thread}/schedstat") as stat:
                    total_ns += int(stat.read().split()[0])
            except OSError:
                pass
    return total_ns / 1e9


def pss_mb(root):
    total_kb = 0
    for pid in process_tree(root):
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total_kb += int(line.split()[1])
        except OSError:
            pass
    return total_kb / 1024


class Program:
    def __init__(self, name, command, home, extra_arguments=()):
        self.name = name
        self.command = command
        self.home = home
        self.extra = list(extra_arguments)

    def environment(self):
        env = dict(os.environ)
        env.update(HOME=self.home, XDG_CONFIG_HOME=f"{self.home}/.config",
                   XDG_DATA_HOME=f"{self.home}/.local/share", XDG_CACHE_HOME=f"{self.home}/.cache",
                   XDG_RUNTIME_DIR=f"{self.home}/runtime")
        return env

    def start(self, addresses, arguments=()):
        MARKS.reset()
        if self.name == "browser":
            # The browser's first window opens its home page; the command
            # line's addresses open in tabs beside it. The first address is
            # made the home page, so both programs load the same pages.
            write_browser_settings(self.home, addresses[0])
            addresses = addresses[1:]
        os.makedirs(f"{self.home}/runtime", mode=0o700, exist_ok=True)
        started = time.monotonic()
        process = subprocess.Popen([self.command, *self.extra, *arguments, *addresses], env=self.environment(),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        return process, started

    @staticmethod
    def stop(process):
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        except ProcessLookupError:
            pass
        # The engine's helpers go with their group; wait until they have.
        for _ in range(100):
            if not group_alive(process.pid):
                return
            time.sleep(0.05)
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def measure_startup(program, base, figure, arguments=()):
    process, started = program.start([f"{base}/quiet"], arguments)
    try:
        return {figure: MARKS.wait("loaded") - started}
    finally:
        Program.stop(process)


def measure_chain(program, base):
    process, _ = program.start([f"{base}/chain/0"])
    try:
        start = MARKS.wait("chain-start")
        return {"chain": MARKS.wait("chain-done", timeout=600) - start}
    finally:
        Program.stop(process)


def measure_idle(program, base):
    process, _ = program.start([f"{base}/quiet"])
    try:
        MARKS.wait("loaded")
        time.sleep(3)
        before = cpu_seconds(process.pid)
        time.sleep(10)
        idle = cpu_seconds(process.pid) - before
        return {"idle-cpu": idle, "pss-1": pss_mb(process.pid)}
    finally:
        Program.stop(process)


def measure_ten_tabs(program, base):
    process, _ = program.start([f"{base}/quiet?tab={i}" for i in range(10)])
    try:
        MARKS.wait("ready", count=10)  # tabs behind the first are not shown
        time.sleep(3)
        return {"pss-10": pss_mb(process.pid)}
    finally:
        Program.stop(process)


def measure_download(program, base):
    folder = os.path.join(program.home, "Downloads")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    process, _ = program.start([f"{base}/big"])
    try:
        start = MARKS.wait("download-start")
        peak = 0.0
        target = os.path.join(folder, "big.bin")
        end = time.monotonic() + 300
        while time.monotonic() < end:
            peak = max(peak, pss_mb(process.pid))
            if os.path.exists(target) and os.path.getsize(target) == DOWNLOAD_BYTES:
                return {"download": time.monotonic() - start, "download-peak-pss": peak}
            time.sleep(0.05)
        raise TimeoutError("the download did not complete")
    finally:
        Program.stop(process)


MEASURES = {
    "startup": lambda program, base: measure_startup(program, base, "startup", program.quick_start),
    "startup-splash": lambda program, base: measure_startup(program, base, "startup-splash"),
    "chain": measure_chain,
    "idle": measure_idle,
    "tabs": measure_ten_tabs,
    "download": measure_download,
}


def write_browser_settings(home, home_page):
    # No session to restore: each start loads only the pages it is given.
    with open(f"{home}/.config/TarnelBrowser/Settings.conf", "w") as settings:
        settings.write(f"[General]\nhome_page={home_page}\nrestore_session=false\n"
                       f"download_path={home}/Downloads\n")


def prepare_home(home):
    os.makedirs(f"{home}/.config/TarnelBrowser", exist_ok=True)
    os.makedirs(f"{home}/Downloads", exist_ok=True)
    with open(f"{home}/.config/user-dirs.dirs", "w") as dirs:
        dirs.write('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')


def summary(values):
    return min(values), statistics.median(values), max(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="the build folder (default: build)")
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--only", default=",".join(MEASURES), help="comma-separated: " + ",".join(MEASURES))
    options = parser.parse_args()

    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1400x1000x24", sys.executable, *sys.argv])
    if os.geteuid() == 0:
        os.environ["QTWEBENGINE_DISABLE_SANDBOX"] = "1"

    server = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}"

    scratch = tempfile.mkdtemp(prefix="tarnel-overhead-")
    bare = Program("bare", os.path.join(options.build, "benchmarks/overhead/overhead_bare"), f"{scratch}/bare")
    browser = Program("browser", os.path.join(options.build, "src/tarnel-browser"), f"{scratch}/browser")
    bare.quick_start = ()
    # Builds from before --splash-ms can only be measured with their splash.
    usage = subprocess.run([browser.command, "--help"], capture_output=True, text=True).stdout
    browser.quick_start = ("--splash-ms=0",) if "--splash-ms" in usage else ()
    prepare_home(bare.home)
    prepare_home(browser.home)

    chosen = [name for name in options.only.split(",") if name]
    results = {}
    try:
        for name in chosen:
            measure = MEASURES[name]
            try:
                for program in (bare, browser):  # warm-up, not counted
                    measure(program, base)
                for pair in range(options.pairs):
                    for program in (bare, browser):
                        for figure, value in measure(program, base).items():
                            results.setdefault(figure, {}).setdefault(program.name, []).append(value)
                    print(f"  {name}: pair {pair + 1} of {options.pairs} done", file=sys.stderr, flush=True)
            except TimeoutError as error:
                print(f"  {name}: not measured: {error}", file=sys.stderr, flush=True)
    finally:
        server.shutdown()
        shutil.rmtree(scratch, ignore_errors=True)
        report(results)


def report(results):
    units = {"startup": "s", "startup-splash": "s", "chain": "s", "idle-cpu": "cpu s", "pss-1": "MB",
             "pss-10": "MB", "download": "s", "download-peak-pss": "MB"}
    print(f"{'figure':<24} {'bare min/median/max':>24} {'browser min/median/max':>24} {'ratio min/median/max':>22}")
    for figure, by_program in results.items():
        a, b = by_program.get("bare", []), by_program.get("browser", [])
        ratios = [y / x for x, y in zip(a, b) if x > 0]
        fmt = lambda values: "/".join(f"{v:.3g}" for v in summary(values)) if values else "-"
        print(f"{figure + ' (' + units[figure] + ')':<24} {fmt(a):>24} {fmt(b):>24} {fmt(ratios):>22}", flush=True)


if __name__ == "__main__":
    main()
