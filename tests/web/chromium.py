# SPDX-License-Identifier: GPL-3.0-or-later
"""Headless chromium through the DevTools protocol (selenium, chromium-driver),
for the page's tests. A test that cannot start it skips (exit status 77) with
the reason."""
import os
import shutil
import sys
import tempfile

SKIP = 77


def skip(reason):
    print(f"SKIPPED: {reason}")
    sys.exit(SKIP)


def start(extra_args=()):
    """A fresh headless chromium; skips when there is none to start."""
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        skip("python3-selenium is not installed")
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    if not os.path.exists(driver_path) or not os.path.exists("/usr/bin/chromium"):
        skip("chromium or chromium-driver is not installed")
    profile = tempfile.mkdtemp(prefix="frgcat-chromium.")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}", *extra_args):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    try:
        browser = webdriver.Chrome(service=Service(driver_path), options=options)
    except Exception as error:  # selenium says why in many ways
        shutil.rmtree(profile, ignore_errors=True)
        skip(f"chromium did not start: {str(error).splitlines()[0]}")
    browser.frgcat_profile = profile
    return browser


def stop(browser):
    browser.quit()
    shutil.rmtree(browser.frgcat_profile, ignore_errors=True)
