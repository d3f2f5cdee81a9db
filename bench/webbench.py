#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page's front measured from outside: frgcat --serve --web against
frgcat-sim at line speed, the page in Debian's headless chromium (selenium).

Figures:
  - the dial turned on the simulator to the new frequency in the page's DOM
    (a MutationObserver's Date.now() against this script's wall clock; both
    the same machine's), with the page's own follow period of 500 ms;
  - the line's share (request and answer bytes at 4800 bit/s over the time)
    with 1 page open and with 32;
  - the page's weight as sent (gzip'd: the page, its script and its styles);
  - the server's RSS and CPU use while idle with 32 pages open.

Exits 1, with the reason on stderr, when something cannot be measured.
"""
import argparse
import http.client
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frgbench import BYTE_NS, BenchError, Receiver, programs, report, row, run, wait_for  # noqa: E402
from netbench import free_port  # noqa: E402
from servebench import line_bytes  # noqa: E402

PERIOD_MS = 500


def browser(folder):
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError as error:
        raise BenchError(f"python3-selenium cannot be imported: {error}")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--disable-background-timer-throttling",
                 "--disable-renderer-backgrounding", "--user-data-dir=" + folder):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    try:
        return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    except Exception as error:
        raise BenchError(f"chromium cannot start: {str(error).splitlines()[0]}")


def line_share(receiver, seconds):
    start = time.monotonic_ns()
    time.sleep(seconds)
    end = time.monotonic_ns()
    frames = [f for t, f in receiver.frames(start) if t < end]
    return sum(line_bytes(f) for f in frames) * BYTE_NS / (end - start)


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise BenchError("no VmRSS")


def weight(port, token):
    total = 0
    for path in ("/", "/page.js", "/page.css"):
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
        connection.request("GET", path, headers={"Host": f"127.0.0.1:{port}", "Accept-Encoding": "gzip",
                                                 "Cookie": "frgcat_token=" + token})
        response = connection.getresponse()
        body = response.read()
        connection.close()
        if response.status != 200:
            raise BenchError(f"{path}: status {response.status}")
        total += len(body) + sum(len(k) + len(v) + 4 for k, v in response.getheaders())
    return total


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--quick", action="store_true")
    options = parser.parse_args()
    frgcat, sim_binary = programs(options.build)
    folder = tempfile.mkdtemp(prefix="frgcat-webbench-")
    receiver = Receiver(sim_binary, folder)
    web_port = free_port()
    token_file = os.path.join(folder, "token")
    with open(os.path.join(folder, "serve.stderr"), "w") as err:
        server = subprocess.Popen([frgcat, "--serve", "--port", receiver.port, "--listen", f"127.0.0.1:{free_port()}",
                                   "--web", f"127.0.0.1:{web_port}", "--web-token-file", token_file],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
    driver = None
    try:
        wait_for(lambda: os.path.exists(token_file) and open(token_file).read().strip(), 10, "the token")
        token = open(token_file).read().strip()
        url = f"http://127.0.0.1:{web_port}/?token={token}"
        driver = browser(os.path.join(folder, "chromium"))
        driver.get(url)
        wait_for(lambda: driver.find_element("id", "link").text.startswith("live"), 10, "the page live")
        driver.execute_script("""
            window.shownAt = {};
            new MutationObserver(() => {
              window.shownAt[document.getElementById('frequency').textContent] = Date.now();
            }).observe(document.getElementById('frequency'), {childList: true, characterData: true, subtree: true});
        """)
        delays = []
        for turn in range(6 if options.quick else 20):
            khz = f"{random.randrange(6000, 7000)}.{random.randrange(100):02d}"
            time.sleep(random.uniform(0, PERIOD_MS / 1000))  # at any point of the period
            turned = time.time_ns() / 1e6
            receiver.turn(khz)
            shown = wait_for(lambda: driver.execute_script("return window.shownAt[arguments[0]]", khz), 10,
                             f"{khz} in the page")
            delays.append(shown - turned)
        seconds = 5 if options.quick else 15
        share_one = line_share(receiver, seconds)
        sent = weight(web_port, token)  # before the 32 pages: a 33rd request is told there is no room

        first = driver.current_window_handle
        for _ in range(31):
            driver.switch_to.new_window("tab")
            driver.get(f"http://127.0.0.1:{web_port}/")
        driver.switch_to.window(first)
        time.sleep(2)
        try:  # all 32 open: a 33rd is told there is no room
            weight(web_port, token)
            raise BenchError("a 33rd page was served: the 32 pages are not all open")
        except BenchError as told:
            if "status 503" not in str(told):
                raise
        share_many = line_share(receiver, seconds)
        before, start = cpu_ticks(server.pid), time.monotonic()
        time.sleep(seconds)
        cpu = (cpu_ticks(server.pid) - before) / os.sysconf("SC_CLK_TCK") / (time.monotonic() - start)
        rss = rss_kib(server.pid)
        if server.poll() is not None:
            raise BenchError("frgcat --serve ended during the run")
        rows = [
            row("Dial turned to the page's DOM", delays, lambda v: f"{v:.0f}", "500 + 200 ms", PERIOD_MS + 200,
                unit=" ms"),
            row("Line share, 1 page", [share_one * 100], lambda v: f"{v:.1f}", "(information)", 100, unit=" %"),
            row("Line share, 32 pages", [share_many * 100], lambda v: f"{v:.1f}", "as with 1 page",
                share_one * 100 + 2, unit=" %"),
            row("Page weight as sent (gzip)", [sent / 1024], lambda v: f"{v:.1f}", "under 100 KB", 100, unit=" KiB"),
            row("Server RSS, 32 pages", [rss / 1024], lambda v: f"{v:.1f}", "(information)", 1e9, unit=" MiB"),
            row("Server CPU idle, 32 pages", [cpu * 100], lambda v: f"{v:.2f}", "(information)", 100, unit=" %"),
        ]
        report(rows, "webbench")
        return 0
    finally:
        if driver is not None:
            driver.quit()
        if server.poll() is None:
            server.send_signal(signal.SIGTERM)
            server.wait(10)
        receiver.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    run(main, "webbench")
