#!/usr/bin/env python3
"""Counts how many wrong passwords a stranger gets checked against one account of a real tavix-server,
quietly and under a flood of junk sign-ins, and whether the owner's own device gets in meanwhile.

    bench/guessing_flood.py build/tavix-server [--seconds 180] [--mode quiet|flood|both]

The stranger sends raw requests, as anyone on the machine could: each guess under a new device name, in
bursts of 12 from four connections at once. In the flood mode 10,000 sign-ins to made-up addresses, each
under a new device name, go between two bursts. Every 20 seconds the owner's device, which signed up at the
start, signs in with the right password. Checked guesses are those answered 403; 429 is a refusal.
"""

import argparse
import base64
import concurrent.futures
import hashlib
import http.client
import json
import os
import subprocess
import tempfile
import threading
import time

KEYS = {"kid": "kid", "wrapped": "w", "rwrapped": "r", "recovery": "proof"}
OWNER = "owner@example.org"


def verifier(password):
    return base64.b64encode(hashlib.sha256(password.encode()).digest()).decode()


class Server:
    def __init__(self, program, folder):
        self.process = subprocess.Popen([program, "--port", "0", "--data", folder], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        self.port = int(line.rsplit(":", 1)[1])

    def post(self, route, body, device="", key=None, timeout=40):
        connection = http.client.HTTPConnection("localhost", self.port, timeout=timeout)
        headers = {"Content-Type": "application/json", "X-Tavix-Device": device,
                   "User-Agent": "Tavix/1.0", "X-Tavix-System": "Linux"}
        if key:
            headers["X-Tavix-Key"] = key
        try:
            connection.request("POST", f"/api/{route}", json.dumps(body), headers)
            answer = connection.getresponse()
            answer.read()
            return answer.status, answer.getheader("X-Tavix-Key")
        except OSError:
            return 0, None
        finally:
            connection.close()

    def stop(self):
        self.process.terminate()
        self.process.wait()


def run(program, seconds, flood):
    with tempfile.TemporaryDirectory() as folder:
        server = Server(program, folder)
        try:
            status, owner_key = server.post("signup", {"email": OWNER, "key": verifier("right"), "keys": KEYS}, "home")
            assert status == 200, status
            counts = {"checked": 0, "refused": 0, "owner_in": 0, "owner_out": 0, "junk": 0}
            lock = threading.Lock()
            stop = time.monotonic() + seconds

            def owner():
                while time.monotonic() < stop:
                    status, _ = server.post("signin", {"email": OWNER, "key": verifier("right"), "keys": KEYS},
                                            "home", owner_key)
                    with lock:
                        counts["owner_in" if status == 200 else "owner_out"] += 1
                    time.sleep(20)

            def guess(number):
                status, _ = server.post("signin", {"email": OWNER, "key": verifier(f"guess {number}")},
                                        f"device {number} {os.urandom(4).hex()}")
                with lock:
                    counts["checked" if status == 403 else "refused"] += 1

            def junk(number):
                server.post("signin", {"email": f"{number}-{os.urandom(4).hex()}@example.org",
                                       "key": verifier("junk")}, f"junk {number}", timeout=5)

            watcher = threading.Thread(target=owner, daemon=True)
            watcher.start()
            number = 0
            with concurrent.futures.ThreadPoolExecutor(4) as pool:
                while time.monotonic() < stop:
                    if flood:
                        list(pool.map(junk, range(number, number + 10_000)))
                        counts["junk"] += 10_000
                    list(pool.map(guess, range(number, number + 12)))
                    number += 10_012
            watcher.join()
            return counts
        finally:
            server.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--seconds", type=float, default=180)
    parser.add_argument("--mode", choices=["quiet", "flood", "both"], default="both")
    options = parser.parse_args()
    for mode in ["quiet", "flood"] if options.mode == "both" else [options.mode]:
        began = time.monotonic()
        counts = run(options.program, options.seconds, mode == "flood")
        took = time.monotonic() - began
        print(f"{mode}: {counts['checked']} checked guesses in {took:.0f} s "
              f"({counts['checked'] * 60 / took:.1f} a minute), {counts['refused']} refused, "
              f"{counts['junk']} junk; owner's device in {counts['owner_in']} of "
              f"{counts['owner_in'] + counts['owner_out']}", flush=True)


if __name__ == "__main__":
    main()
