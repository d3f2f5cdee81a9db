#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The page in a real browser: Debian's chromium, headless, driven through
# the DevTools protocol by selenium and chromedriver, against frgcat --serve
# --web on frgcat-sim. Usage: page_test.py BUILD_DIR [DOCS_DIR]
# (screenshots go to DOCS_DIR when given). Exit 0 passed or skipped (the
# reason printed), 1 failed.
import http.client
import ssl
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build"
DOCS = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
FRGCAT = os.path.join(BUILD, "frgcat")
SIM = os.path.join(BUILD, "frgcat-sim")
WAIT_S = 10

try:
    from selenium import webdriver
    from selenium.common.exceptions import WebDriverException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError as e:  # pragma: no cover
    webdriver = None
    IMPORT_PROBLEM = str(e)


def read_file(path):
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return f.read()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, check, seconds=WAIT_S):
    deadline = time.monotonic() + seconds
    last = None
    while time.monotonic() < deadline:
        try:
            last = check()
            if last:
                return last
        except Exception as e:  # the page may be reloading
            last = e
        time.sleep(0.05)
    raise AssertionError("timed out waiting for %s (last: %r)" % (what, last))


PLAN = "channel,frequency_khz,mode,filter,name\n3,9410.00,AM,narrow,evening\n12,7050.00,LSB,wide,\n"


def browser(folder):
    options = webdriver.ChromeOptions()
    options.add_experimental_option("prefs", {"download.default_directory": os.path.join(folder, "downloads"),
                                              "download.prompt_for_download": False})
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--window-size=900,1100",
                 "--user-data-dir=" + folder):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # chromium's sandbox will not run as root
    options.set_capability("acceptInsecureCerts", True)  # the TLS case's certificate is its own
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class Station:
    """frgcat-sim on a pty and frgcat --serve --web on it, in one folder."""

    def __init__(self, folder, sim_args=(), web_args=()):
        self.folder = folder
        self.port = os.path.join(folder, "port")
        self.state = os.path.join(folder, "state")
        self.control = os.path.join(folder, "control")
        self.token_file = os.path.join(folder, "token")
        self.rigctl_port = free_port()
        self.web_port = free_port()
        self.sim_args = list(sim_args)
        self.web_args = list(web_args)
        self.sim = None
        self.server = None
        self.start_sim()
        self.start_server()

    def start_sim(self):
        self.sim = subprocess.Popen([SIM, "--link", self.port, "--state", self.state, "--control", self.control]
                                    + self.sim_args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the simulator's port", lambda: os.path.exists(self.port) and os.path.exists(self.control))

    def start_server(self):
        self.log = open(os.path.join(self.folder, "server.log"), "ab")
        env = dict(os.environ, FRGCAT_PORT=self.port)
        self.server = subprocess.Popen(
            [FRGCAT, "--serve", "--listen", "127.0.0.1:%d" % self.rigctl_port, "--web", "127.0.0.1:%d" % self.web_port,
             "--web-token-file", self.token_file] + self.web_args, env=env, stdout=self.log, stderr=self.log)
        wait_for("the page's front", lambda: self.answers())
        with open(self.token_file) as f:
            self.token = f.read().strip()

    def answers(self):
        try:
            with socket.create_connection(("127.0.0.1", self.web_port), timeout=1):
                return True
        except OSError:
            return False

    def stop(self, which):
        process = getattr(self, which)
        if process and process.poll() is None:
            process.send_signal(signal.SIGTERM)
            process.wait(10)
        setattr(self, which, None)
        if which == "server":
            self.log.close()

    def close(self):
        self.stop("server")
        self.stop("sim")

    def sim_state(self):
        with open(self.state) as f:
            return dict(line.split(" ", 1) for line in f.read().splitlines() if " " in line)

    def frequency(self):
        return int(self.sim_state()["frequency"].split()[0])

    def turn_dial(self, line):
        with open(self.control, "w") as f:
            f.write(line + "\n")

    def url(self, path="/", token=True):
        query = "?token=" + self.token if token else ""
        return "http://127.0.0.1:%d%s%s" % (self.web_port, path, query)

    def request(self, path, headers, tls=False):
        if tls:
            context = ssl.create_default_context()
            context.check_hostname = False
            context.verify_mode = ssl.CERT_NONE
            connection = http.client.HTTPSConnection("127.0.0.1", self.web_port, timeout=5, context=context)
        else:
            connection = http.client.HTTPConnection("127.0.0.1", self.web_port, timeout=5)
        connection.putrequest("GET", path, skip_host=True)
        for name, value in headers.items():
            connection.putheader(name, value)
        connection.endheaders()
        response = connection.getresponse()
        body = response.read()
        self.last_headers = response.getheaders()
        connection.close()
        return response.status, body


def upgrade_headers(host, origin, cookie):
    headers = {"Host": host, "Upgrade": "websocket", "Connection": "Upgrade", "Sec-WebSocket-Version": "13",
               "Sec-WebSocket-Key": "dGhlIHNhbXBsZSBub25jZQ==", "Sec-WebSocket-Protocol": "frgcat"}
    if origin:
        headers["Origin"] = origin
    if cookie:
        headers["Cookie"] = cookie
    return headers


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="frgcat-web-")
        signals = os.path.join(cls.folder, "signals")
        with open(signals, "w") as f:
            f.write("9500.00 10 200\n")
        cls.plan = os.path.join(cls.folder, "plan.csv")
        with open(cls.plan, "w") as f:
            f.write(PLAN)
        cls.station = Station(cls.folder, sim_args=["--signals", signals, "--memory", cls.plan])
        try:
            cls.browser = browser(os.path.join(cls.folder, "chromium"))
        except WebDriverException as e:
            cls.station.close()
            raise unittest.SkipTest("chromium cannot start here: %s" % str(e).splitlines()[0])

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.station.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def element(self, id):
        return self.browser.find_element(By.ID, id)

    def text(self, id):
        return self.element(id).text

    def open_page(self):
        self.browser.get(self.station.url())
        wait_for("the page live", lambda: self.text("link").startswith("live") or self.text("link").endswith("back"))

    def shown_frequency(self):
        return self.text("frequency")

    def type_frequency(self, text):
        entry = self.element("khz")
        entry.clear()
        entry.send_keys(text + Keys.ENTER)

    def test_01_the_token_is_needed_and_then_kept_in_a_cookie(self):
        status, body = self.station.request("/", {"Host": "127.0.0.1:%d" % self.station.web_port})
        self.assertEqual((status, body), (401, b""))
        status, _ = self.station.request("/page.js", {"Host": "127.0.0.1:%d" % self.station.web_port,
                                                      "Cookie": "frgcat_token=" + "0" * 32})
        self.assertEqual(status, 401)
        self.open_page()
        self.assertEqual(self.browser.current_url, self.station.url(token=False))  # the token left the address
        self.assertEqual(self.browser.execute_script("return document.cookie"), "")  # HttpOnly
        cookie = self.browser.get_cookie("frgcat_token")
        self.assertEqual((cookie["value"], cookie["httpOnly"], cookie["sameSite"]), (self.station.token, True, "Strict"))
        self.browser.refresh()  # the cookie alone lets it in
        wait_for("the page live again", lambda: self.text("link").startswith("live"))

    def test_02_foreign_host_and_origin_are_refused(self):
        own = "127.0.0.1:%d" % self.station.web_port
        cookie = "frgcat_token=" + self.station.token
        cases = [
            ("a foreign Host", "/", {"Host": "attacker.example:%d" % self.station.web_port, "Cookie": cookie}, 421),
            ("localhost", "/", {"Host": "localhost:%d" % self.station.web_port, "Cookie": cookie}, 200),
            ("another port", "/", {"Host": "127.0.0.1:1", "Cookie": cookie}, 421),
            ("a foreign Origin", "/ws", upgrade_headers(own, "http://attacker.example", cookie), 403),
            ("its own Origin", "/ws", upgrade_headers(own, "http://" + own, cookie), 101),
            ("an upgrade without the token", "/ws", upgrade_headers(own, "http://" + own, None), 401),
        ]
        for name, path, headers, expected in cases:
            with self.subTest(name):
                status, _ = self.station.request(path, headers)
                self.assertEqual(status, expected)

    def test_12_the_33rd_page_is_told_there_is_no_room(self):
        own = "127.0.0.1:%d" % self.station.web_port
        cookie = "frgcat_token=" + self.station.token
        sockets = []
        try:
            while True:  # the browser's page may hold one slot already
                s = socket.create_connection(("127.0.0.1", self.station.web_port), timeout=5)
                sockets.append(s)
                request = "GET /ws HTTP/1.1\r\n" + "".join(
                    "%s: %s\r\n" % kv for kv in upgrade_headers(own, "http://" + own, cookie).items()) + "\r\n"
                s.sendall(request.encode())
                status = s.recv(4096).split(b" ", 2)[1]
                if status != b"101":
                    self.assertEqual(status, b"503")
                    break
                self.assertLessEqual(len(sockets), 32)
            status, body = self.station.request("/", {"Host": own, "Cookie": cookie})
            self.assertEqual(status, 503)
            self.assertIn(b"32 pages are open already", body)
        finally:
            for s in sockets:
                s.close()

    def test_16_a_page_that_stops_reading_is_dropped_and_the_others_go_on(self):
        # A receiver that answers at once, so that a scan's points come fast.
        station = Station(tempfile.mkdtemp(dir=self.folder), sim_args=["--fast"])
        try:
            own = "127.0.0.1:%d" % station.web_port
            stalled = socket.socket()
            stalled.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            stalled.connect(("127.0.0.1", station.web_port))
            request = "GET /ws HTTP/1.1\r\n" + "".join("%s: %s\r\n" % kv for kv in upgrade_headers(
                own, "http://" + own, "frgcat_token=" + station.token).items()) + "\r\n"
            stalled.sendall(request.encode())
            self.assertIn(b" 101 ", stalled.recv(200))  # and never read again
            self.browser.get(station.url())
            wait_for("the reading page live", lambda: self.text("link").startswith("live"))
            for field, value in [("scope-from", "5000"), ("scope-to", "25000"), ("scope-step", "5"),
                                 ("scope-dwell", "0")]:
                self.element(field).clear()
                self.element(field).send_keys(value)
            self.element("scope-start").click()
            wait_for("the stalled page dropped", lambda: "a page that stopped reading was dropped" in
                     read_file(os.path.join(station.folder, "server.log")), 60)
            self.element("scope-stop").click()
            wait_for("the scan stopped for the page that reads", lambda: self.text("scope-status").startswith(
                "scan stopped"), 30)
            self.assertGreater(int(self.element("scope-plot").get_attribute("data-points")), 256)
            stalled.close()
        finally:
            station.close()

    def test_03_the_frequency_follows_the_dial_and_a_rigctl_client(self):
        self.open_page()
        wait_for("14200.00 shown", lambda: self.shown_frequency() == "14200.00")
        self.station.turn_dial("7050.00")
        wait_for("the dial's 7050.00", lambda: self.shown_frequency() == "7050.00")
        subprocess.run(["rigctl", "-m", "2", "-r", "127.0.0.1:%d" % self.station.rigctl_port, "F", "6070000"],
                       check=True, timeout=20, stdout=subprocess.DEVNULL)
        wait_for("rigctl's 6070.00", lambda: self.shown_frequency() == "6070.00")

    def test_04_typed_frequency_tunes_and_an_impossible_one_is_refused(self):
        self.open_page()
        self.type_frequency("9500")
        wait_for("the receiver on 9500.00", lambda: self.station.frequency() == 950000)
        wait_for("9500.00 shown", lambda: self.shown_frequency() == "9500.00")
        for typed, reason in [("35000", "the receiver tunes 50.00 to 30000.00 kHz"),
                              ("9500.123", "type kHz, such as 14200.00 (at most two decimals)")]:
            with self.subTest(typed):
                self.type_frequency(typed)
                wait_for("the reason", lambda: self.text("entry-error") == reason)
                self.assertEqual(self.station.frequency(), 950000)

    def test_05_steps_by_key_and_mode_buttons(self):
        self.open_page()
        self.type_frequency("9000")
        wait_for("9000.00", lambda: self.station.frequency() == 900000)
        self.element("frequency").send_keys(Keys.PAGE_UP)
        wait_for("one MHz up", lambda: self.station.frequency() == 1000000)
        self.element("frequency").send_keys(Keys.ARROW_DOWN)
        wait_for("one fine step down", lambda: self.station.frequency() == 999999)
        self.browser.find_element(By.CSS_SELECTOR, '[data-mode="AM"][data-filter="narrow"]').click()
        wait_for("AM narrow shown", lambda: (self.text("mode"), self.text("filter")) == ("AM", "narrow"))
        self.assertEqual(self.station.sim_state()["mode"], "5")

    def test_06_the_meter_follows_the_signals(self):
        self.open_page()
        self.type_frequency("9500")
        wait_for("a strong signal shown", lambda: self.text("sunits").startswith("S9+"))
        if DOCS:
            time.sleep(3)  # a few seconds of the meter's strip
            self.browser.save_screenshot(os.path.join(DOCS, "web-page.png"))
        self.type_frequency("9600")
        wait_for("no signal shown", lambda: self.text("sunits") == "S0")

    def channel_row(self, channel):
        row = self.browser.find_elements(By.CSS_SELECTOR, "#memories-table tbody tr")[channel - 1]
        return [td.text for td in row.find_elements(By.TAG_NAME, "td")]

    def saved_by_the_command_line(self):
        """What frgcat --save-memory writes for the same plan, on a receiver of its own."""
        folder = tempfile.mkdtemp(dir=self.folder)
        port = os.path.join(folder, "port")
        sim = subprocess.Popen([SIM, "--link", port, "--memory", self.plan], stdout=subprocess.DEVNULL)
        try:
            wait_for("a second simulator", lambda: os.path.exists(port))
            return subprocess.run([FRGCAT, "--port", port, "--save-memory", "-"], check=True, timeout=30,
                                  capture_output=True).stdout.decode()
        finally:
            sim.terminate()
            sim.wait(10)

    def test_10_memories_download_as_saved_and_an_upload_is_shown_before_it_loads(self):
        self.open_page()
        self.type_frequency("14200")  # the VFO as the second receiver starts
        wait_for("14200.00", lambda: self.station.frequency() == 1420000)
        self.element("memories-read").click()
        wait_for("channel 3 in the table", lambda: self.channel_row(3)[:4] == ["3", "9410.00", "AM", "narrow"])
        self.assertEqual(self.channel_row(4)[1], "empty")
        downloads = os.path.join(self.folder, "chromium", "downloads")
        self.element("memories-download").click()
        downloaded = wait_for("the download", lambda: read_file(os.path.join(downloads, "frgcat-memory.csv")))
        self.assertEqual(downloaded, self.saved_by_the_command_line())

        changed = os.path.join(self.folder, "changed.csv")
        with open(changed, "w") as f:
            f.write(downloaded.replace("3,9410.00,AM,narrow,", "3,9420.00,AM,narrow,shortwave"))
        self.element("memories-upload").send_keys(changed)
        plan = wait_for("the dry run", lambda: self.element("memories-check").is_displayed() and
                        self.text("memories-plan"))
        self.assertIn("# The frames a load of the uploaded file would send; nothing is sent now.", plan)
        self.assertIn(": channel 3", plan)
        self.element("memories-read").click()  # nothing has been loaded yet
        time.sleep(1)
        wait_for("channel 3 as it was", lambda: self.channel_row(3)[1] == "9410.00")
        self.element("memories-load").click()
        wait_for("the load done", lambda: "loaded and read back as written" in self.text("memories-result"), 60)
        wait_for("channel 3 loaded", lambda: self.channel_row(3)[1:] == ["9420.00", "AM", "narrow", "shortwave"])

        bad = os.path.join(self.folder, "bad.csv")
        with open(bad, "w") as f:
            f.write("channel,frequency_khz,mode,filter,name\n3,99999.00,AM,wide,\n")
        self.element("memories-upload").send_keys(bad)
        wait_for("the bad line said", lambda: self.text("memories-error").startswith("line 2: "))

    def test_11_a_scope_scan_is_drawn_and_a_click_tunes(self):
        self.open_page()
        self.type_frequency("7000")
        wait_for("7000.00", lambda: self.station.frequency() == 700000)
        for field, value in [("scope-from", "9400"), ("scope-to", "9600"), ("scope-step", "10"), ("scope-dwell", "0")]:
            self.element(field).clear()
            self.element(field).send_keys(value)
        self.element("scope-start").click()
        wait_for("the scan done", lambda: self.text("scope-status") == "scan done; the receiver is put back", 60)
        self.assertEqual(self.element("scope-plot").get_attribute("data-points"), "21")
        self.assertEqual(self.station.frequency(), 700000)  # put back
        if DOCS:
            self.element("scope-title").location_once_scrolled_into_view
            self.browser.save_screenshot(os.path.join(DOCS, "web-scope.png"))
        plot = self.element("scope-plot")
        # 9500 kHz is half way along the plot.
        webdriver.ActionChains(self.browser).move_to_element_with_offset(plot, 0, 0).click().perform()
        wait_for("tuned by the click", lambda: self.station.frequency() == 950000)
        # By keyboard alone: Home, then ten points on (9400 + 10 x 10 kHz), Enter.
        self.type_frequency("7000")
        wait_for("7000.00 again", lambda: self.station.frequency() == 700000)
        plot.send_keys(Keys.HOME, Keys.ARROW_UP, Keys.ENTER)
        wait_for("tuned by the keys", lambda: self.station.frequency() == 950000)
        self.element("scope-stop").click()
        wait_for("no scan to stop", lambda: self.text("scope-status") == "no band scan is running")

    def test_15_while_a_page_scans_rigctl_is_refused_and_the_scan_stops(self):
        self.open_page()
        self.type_frequency("7000")
        wait_for("7000.00", lambda: self.station.frequency() == 700000)
        for field, value in [("scope-from", "9400"), ("scope-to", "9900"), ("scope-step", "5"), ("scope-dwell", "200")]:
            self.element(field).clear()
            self.element(field).send_keys(value)
        self.element("scope-start").click()
        wait_for("the scan under way", lambda: int(self.element("scope-plot").get_attribute("data-points") or 0) >= 2)
        started = time.monotonic()
        answer = subprocess.run(["rigctl", "-m", "2", "-r", "127.0.0.1:%d" % self.station.rigctl_port, "F", "6000000"],
                                timeout=20, capture_output=True, text=True)
        self.assertLess(time.monotonic() - started, 5)  # answered during the scan, not after it
        self.assertIn("rejected", (answer.stdout + answer.stderr).lower())
        self.type_frequency("6000")  # another request from a page is refused too
        wait_for("the page's refusal", lambda: self.text("entry-error") == "a band scan holds the line; stop it first")
        self.element("scope-stop").click()
        wait_for("the scan stopped", lambda: self.text("scope-status") == "scan stopped; the receiver is put back", 30)
        self.assertEqual(self.station.frequency(), 700000)

    def test_07_the_viewer_sees_and_cannot_tune(self):
        viewer_file = os.path.join(self.folder, "viewer-token")
        station = Station(tempfile.mkdtemp(dir=self.folder), web_args=["--web-viewer-token-file", viewer_file])
        try:
            with open(viewer_file) as f:
                viewer = f.read().strip()
            self.browser.get("http://127.0.0.1:%d/?token=%s" % (station.web_port, viewer))
            wait_for("view only", lambda: "view only" in self.text("link"))
            wait_for("the frequency", lambda: self.shown_frequency() == "14200.00")
            self.type_frequency("7000")
            wait_for("the refusal", lambda: "may look but not tune" in self.text("entry-error"))
            self.assertEqual(station.frequency(), 1420000)
        finally:
            station.close()

    def test_13_tls_serves_https_and_wss_with_a_secure_cookie(self):
        folder = tempfile.mkdtemp(dir=self.folder)
        cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "1", "-subj", "/CN=127.0.0.1"], check=True, capture_output=True, timeout=60)
        station = Station(folder, web_args=["--web-cert", cert, "--web-key", key])
        try:
            own = "127.0.0.1:%d" % station.web_port
            with open(os.path.join(folder, "server.log")) as f:
                self.assertIn("frgcat: page at https://%s/?token=%s\n" % (own, station.token), f.read())
            status, _ = station.request("/?token=" + station.token, {"Host": own}, tls=True)
            self.assertEqual(status, 200)
            cookie = dict((k.lower(), v) for k, v in station.last_headers)["set-cookie"]
            self.assertEqual(cookie, "frgcat_token=%s; Path=/; HttpOnly; SameSite=Strict; Secure" % station.token)
            status, _ = station.request("/", {"Host": "attacker.example:%d" % station.web_port}, tls=True)
            self.assertEqual(status, 421)
            with self.assertRaises((http.client.HTTPException, OSError)):
                station.request("/", {"Host": own})  # plain http is not served there
            self.browser.get("https://%s/?token=%s" % (own, station.token))
            wait_for("the page live over wss", lambda: self.text("link").startswith("live"))
            self.assertEqual(self.shown_frequency(), "14200.00")
        finally:
            station.close()

    def test_14_a_phones_width_needs_no_sideways_scroll(self):
        self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                     {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        try:
            self.open_page()
            self.assertLessEqual(self.browser.execute_script("return document.documentElement.scrollWidth"), 390)
            self.assertLessEqual(self.element("frequency").size["width"], 390)
        finally:
            self.browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_08_the_receiver_lost_and_back(self):
        self.open_page()
        self.station.stop("sim")
        wait_for("receiver lost", lambda: self.text("link") == "receiver lost")
        self.station.start_sim()
        wait_for("the receiver back", lambda: self.text("link") == "the receiver is back")

    def test_09_the_page_reconnects_to_a_restarted_server(self):
        self.open_page()
        self.station.stop("server")
        wait_for("reconnecting", lambda: self.text("link") == "reconnecting…")
        self.station.start_server()
        wait_for("live again", lambda: self.text("link").startswith("live"), seconds=20)
        self.station.turn_dial("5000.00")
        wait_for("the dial followed again", lambda: self.shown_frequency() == "5000.00")


if __name__ == "__main__":
    if webdriver is None:
        print("check-web: skipped: python3-selenium cannot be imported (%s)" % IMPORT_PROBLEM)
        sys.exit(0)
    for program in ("/usr/bin/chromium", "/usr/bin/chromedriver"):
        if not os.access(program, os.X_OK):
            print("check-web: skipped: %s is not installed" % program)
            sys.exit(0)
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
