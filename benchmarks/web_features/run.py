#!/usr/bin/env python3
"""Counts the web platform features that an engine program supports.

    run.py PROGRAM [ARGUMENT...]

Serves features.html on 127.0.0.1, starts PROGRAM with its address as the
last argument (in a throw-away HOME), and prints what the page found. Run it
under a display, e.g. xvfb-run -a, with the bare engine of either build:
build-qt6/benchmarks/overhead/overhead_bare or the Qt 5 one.
"""
import http.server
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import threading

PAGE = (pathlib.Path(__file__).parent / "features.html").read_bytes()
result = {}
received = threading.Event()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.end_headers()
        self.wfile.write(PAGE)

    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        result.update(json.loads(body))
        self.send_response(204)
        self.end_headers()
        received.set()

    def log_message(self, *args):
        pass


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    address = f"http://127.0.0.1:{server.server_port}/"
    with tempfile.TemporaryDirectory() as home:
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/.config",
                           XDG_DATA_HOME=f"{home}/.local/share", XDG_CACHE_HOME=f"{home}/.cache")
        program = subprocess.Popen(sys.argv[1:] + [address], env=environment,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if not received.wait(120):
                sys.exit("the page reported nothing within two minutes")
        finally:
            program.kill()
            program.wait()
    print(result["userAgent"])
    print(f"{result['count']} of {len(result['results'])} supported")
    for entry in result["results"]:
        mark = "yes" if entry["supported"] else " no"
        print(f"{mark}  Chromium {entry['chromium']:>3}  {entry['name']}")


if __name__ == "__main__":
    main()
