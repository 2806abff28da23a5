"""The built page served on a free local port and driven in headless Chromium.

Controls are found by the names a screen reader reads. Every wait polls for
its condition with a bound; nothing sleeps to synchronise.
"""
import functools
import http.server
import json
import os
import shutil
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

WAIT_SECONDS = 30

# Without these, Chromium reaches out for updates, sync and field trials.
CHROMIUM_FLAGS = [
    '--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-dev-shm-usage',
]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass


class Server:
    """The site folder on 127.0.0.1, on a port the system picks."""

    def __init__(self, site):
        handler = functools.partial(QuietHandler, directory=site)
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.url = 'http://127.0.0.1:%d/' % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Page:
    """Chromium on the page, with its own profile and download folder."""

    def __init__(self, url):
        self.url = url
        self.profile = tempfile.mkdtemp(prefix='kelvane-chromium-')
        self.downloads = tempfile.mkdtemp(prefix='kelvane-downloads-')
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for flag in CHROMIUM_FLAGS:
            options.add_argument(flag)
        options.add_argument('--user-data-dir=' + self.profile)
        options.add_argument('--window-size=800,900')
        options.add_experimental_option('prefs', {
            'download.default_directory': self.downloads,
            'download.prompt_for_download': False,
        })
        options.set_capability('goog:loggingPrefs', {'performance': 'ALL'})
        self.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        self.driver.set_script_timeout(WAIT_SECONDS)

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)
        shutil.rmtree(self.downloads, ignore_errors=True)

    def wait(self, condition, message):
        return WebDriverWait(self.driver, WAIT_SECONDS, poll_frequency=0.02).until(
            lambda driver: condition(), message)

    def load(self):
        self.controls = {}
        self.status_line = None
        self.driver.get(self.url)
        self.wait(lambda: self.driver.execute_script('return document.body.dataset.ready === "true"'),
                  'the page never became ready')

    # Controls, by the names a screen reader reads; found once per load.
    def control(self, name):
        if not self.controls:
            for element in self.driver.find_elements(By.CSS_SELECTOR, 'button, select, input, textarea'):
                self.controls.setdefault(element.accessible_name, element)
        if name not in self.controls:
            raise AssertionError('no control named %r' % name)
        return self.controls[name]

    def status(self):
        """The one element a screen reader announces when it changes."""
        if self.status_line is None:
            [self.status_line] = [e for e in self.driver.find_elements(By.CSS_SELECTOR, '[role]')
                                  if e.aria_role == 'status']
        return self.status_line

    def status_texts(self):
        """The status bar's two panels: the offset (or the credit), then the
        release (or why none)."""
        return [span.text for span in self.driver.find_elements(By.CSS_SELECTOR, 'footer span')]

    def selected_row(self, name):
        return self.control(name).get_property('selectedIndex')

    def message(self):
        """The text of the open message box, or None."""
        return self.driver.execute_script(
            'const box = document.querySelector("dialog[open]");'
            'return box ? box.querySelector("p").textContent : null;')

    def dismiss_message(self, answer='OK'):
        """Closes the open message box with the button named `answer`; waits
        until that box is gone. An answer may bring the next box at once (Yes
        to "File changed on disk", then the save's message), sooner than a
        poll could see no box open: a box of another text counts as gone."""
        text = self.message()
        [button] = [button for button in self.driver.find_elements(By.CSS_SELECTOR, 'dialog[open] button')
                    if button.is_displayed() and button.accessible_name == answer]
        button.click()
        self.wait(lambda: self.message() != text, 'the message box %r stayed open' % text)

    def open(self, path):
        """Opens a ROM through the file input; waits until the page shows it
        (its name in the title) or shows a message."""
        name = os.path.basename(path)
        self.control('ROM file').send_keys(path)
        self.wait(lambda: self.driver.title == name + ' - Kelvane' or self.message() is not None,
                  'the page showed neither %s nor a message' % name)

    def downloaded(self, name):
        """The bytes of a finished download named `name`, then removes it."""
        path = os.path.join(self.downloads, name)
        self.wait(lambda: os.path.exists(path) and not os.path.exists(path + '.crdownload'),
                  'no download %s' % name)
        with open(path, 'rb') as file:
            data = file.read()
        os.remove(path)
        return data

    def network_requests(self):
        """The URLs the page asked for since the last call."""
        urls = []
        for entry in self.driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message['method'] == 'Network.requestWillBeSent':
                urls.append(message['params']['request']['url'])
        return urls
