#!/usr/bin/env python3
"""The guest's page as a guest uses it: headless Chromium at a phone's size sends photos to a real
guest server with the real desk (guest_page_server) and follows them through moderation to the wall.

Without chromium, chromedriver or selenium it fails when CI is set (CI installs them through
scripts/setup) and is skipped otherwise (exit 77)."""

import argparse
import importlib.util
import os
import queue
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
WAIT = 120  # seconds for anything the page or the desk does; the machine may be busy
PHONE = {'width': 390, 'height': 844, 'pixelRatio': 3.0}
PHONE_AGENT = ('Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) '
               'Chrome/124.0 Mobile Safari/537.36')


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def in_ci():
    return os.environ.get('CI', '').lower() not in ('', '0', 'false', 'no')


def tools():
    """chromium, chromedriver and the selenium module, or a list of what is missing."""
    chromium = shutil.which('chromium') or shutil.which('chromium-browser')
    driver = shutil.which('chromedriver') or ('/usr/bin/chromedriver'
                                              if os.access('/usr/bin/chromedriver', os.X_OK) else None)
    missing = [] if chromium else ['chromium']
    if not driver:
        missing.append('chromium-driver (chromedriver)')
    if importlib.util.find_spec('selenium') is None:
        missing.append(f'python3-selenium (for {sys.executable})')
    return chromium, driver, missing


def page_texts(languages, name):
    """The guest page's texts from a language file's [Messages]."""
    texts, section = {}, ''
    with open(os.path.join(languages, name + '.lan'), encoding='utf-8') as f:
        for line in f:
            line = line.strip()
            if line.startswith('['):
                section = line
            elif section == '[Messages]' and line.startswith('GuestPage') and '=' in line:
                key, value = line.split('=', 1)
                texts[key[len('GuestPage'):]] = value.strip()
    return texts


class Server:
    """guest_page_server on a DATA folder of its own; its lines read on a thread of their own."""

    def __init__(self, program, data, languages, moderate):
        self.data = data
        self.seen = []
        self.process = subprocess.Popen(
            [program, '--data', data, '--languages', languages, '--moderate', '1' if moderate else '0'],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, encoding='utf-8', bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.url = self.expect('url ').split()[1]

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip('\n'))
        self.lines.put(None)

    def expect(self, *prefixes, timeout=WAIT):
        """The first line starting with one of prefixes."""
        prefix = '" or "'.join(prefixes)
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.1, deadline - time.monotonic()))
            except queue.Empty:
                raise Failure(f'the server did not say "{prefix}..." within {timeout} s')
            if line is None:
                raise Failure(f'the server ended before saying "{prefix}..."')
            self.seen.append(line)
            if line.startswith(prefixes):
                return line

    def ask(self, command, answer):
        self.process.stdin.write(command + '\n')
        self.process.stdin.flush()
        return self.expect(answer)

    def state(self, photo):
        """(state, booth file name) from the desk once its worker is idle."""
        words = self.ask(f'state {photo}', f'state {photo} ').split(' ')
        return words[2], (words[3] if len(words) > 3 else '')

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(60)
            except subprocess.TimeoutExpired:
                self.process.kill()
                raise Failure('the server did not end when its input closed')
        check(self.process.returncode == 0, f'the server ended with {self.process.returncode}')

    def files(self, folder):
        path = os.path.join(self.data, folder)
        return sorted(os.listdir(path)) if os.path.isdir(path) else []


class SlowRelay:
    """Passes the browser's connections on to the server, what the browser sends slowed to a
    phone's pace, so a tab can close in the middle of its upload; it closes both ends when either
    does."""

    def __init__(self, port, rate=512 << 10):
        self.port, self.rate, self.forwarded = port, rate, 0
        self.listener = socket.create_server(('127.0.0.1', 0))
        self.url_port = self.listener.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                browser_side, _ = self.listener.accept()
            except OSError:
                return
            server_side = socket.create_connection(('127.0.0.1', self.port))
            for source, sink, slow in ((browser_side, server_side, True), (server_side, browser_side, False)):
                threading.Thread(target=self._pipe, args=(source, sink, slow), daemon=True).start()

    def _pipe(self, source, sink, slow):
        chunk = 16384
        try:
            while data := source.recv(chunk):
                sink.sendall(data)
                if slow:
                    self.forwarded += len(data)
                    time.sleep(chunk / self.rate)
        except OSError:
            pass
        for end in (source, sink):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def close(self):
        self.listener.close()


def browser(chromium, chromedriver, language):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    # As root (CI containers) Chromium starts only without its sandbox; /dev/shm there is small.
    for argument in ('--headless=new', '--no-sandbox', '--disable-dev-shm-usage', '--disable-gpu',
                     f'--lang={language}'):
        options.add_argument(argument)
    options.add_experimental_option('mobileEmulation', {'deviceMetrics': PHONE, 'userAgent': PHONE_AGENT})
    options.add_experimental_option('prefs', {'intl.accept_languages': language})
    driver = webdriver.Chrome(service=Service(executable_path=chromedriver), options=options)
    driver.set_page_load_timeout(WAIT)
    return driver


def wait_for(driver, condition, what):
    from selenium.common.exceptions import TimeoutException
    from selenium.webdriver.support.ui import WebDriverWait
    try:
        return WebDriverWait(driver, WAIT, poll_frequency=0.25).until(lambda d: condition(d))
    except TimeoutException:
        raise Failure(f'the page never showed {what}')


def text(driver, element_id):
    from selenium.webdriver.common.by import By
    return driver.find_element(By.ID, element_id).text


def fits_the_phone(driver):
    """Nothing wider than the screen: a guest never scrolls sideways."""
    widths = driver.execute_script(
        'return [document.documentElement.scrollWidth, window.innerWidth,'
        ' Math.max(...[...document.querySelectorAll("main *")].map(e => e.getBoundingClientRect().right))];')
    check(widths[0] <= widths[1] and widths[2] <= widths[1] + 0.5, f'the page is wider than the phone: {widths}')


def send(driver, server, photo, name, texts, screen=None):
    """Chooses photo, types name, sends; the id the desk gave it once the queue message shows.
    screen: the phone's size in place of the usual one, as Emulation.setDeviceMetricsOverride takes it."""
    from selenium.webdriver.common.by import By
    driver.get(server.url)
    if screen:
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', screen)
    wait_for(driver, lambda d: d.find_element(By.TAG_NAME, 'h1').text == texts['Title'], 'its title')
    fits_the_phone(driver)
    driver.find_element(By.ID, 'choose').send_keys(photo)
    wait_for(driver, lambda d: text(d, 'chosen') == os.path.basename(photo), 'the chosen file')
    driver.find_element(By.ID, 'name').send_keys(name)
    check(driver.find_element(By.ID, 'send').is_enabled(), 'Send stays disabled with a photo chosen')
    driver.find_element(By.ID, 'send').click()
    wait_for(driver, lambda d: text(d, 'msg') == texts['Queued'], f'"{texts["Queued"]}"')
    return server.expect('accepted ').split(' ')[1]


def fill(template, *values):
    for i, value in enumerate(values, 1):
        template = template.replace(f'%{i}', str(value))
    return template


def moderated_jpeg_in_english(driver, server, photos, out, texts):
    """Moderated: waits for the operator, then approved with its place in the show's queue, then on
    the wall with the crop of the mosaic around it."""
    from selenium.webdriver.common.by import By
    photo = send(driver, server, os.path.join(photos, 'photo.jpg'), 'Anna <b>&amp;</b>', texts)
    check(server.state(photo)[0] == 'waiting', 'a moderated photo does not wait for the operator')
    check(not server.files('Booth'), 'a moderated photo reached the booth folder before approval')
    wait_for(driver, lambda d: text(d, 'state').startswith(texts['Waiting']), f'"{texts["Waiting"]}"')
    driver.save_screenshot(os.path.join(out, 'en-waiting.png'))
    # The phone dropped the page while the guest was elsewhere: it follows the photo again.
    driver.refresh()
    wait_for(driver, lambda d: text(d, 'state').startswith(texts['Waiting']), f'"{texts["Waiting"]}" once reloaded')

    server.ask('showqueue 25 2', 'showqueue')  # two booth photos ahead, 25 s a cycle
    check(server.ask(f'approve {photo}', f'approved {photo} ').endswith(' 1'), 'approval refused')
    state, booth = server.state(photo)
    check(state == 'approved' and booth in server.files('Booth'), f'approved, yet {state}, {server.files("Booth")}')
    check(booth.startswith('Guest_') and photo in booth, f'the booth file is named {booth}')
    approved = '\n'.join([texts['Approved'], fill(texts['Place'], 3), fill(texts['Wait'], 2)])
    wait_for(driver, lambda d: text(d, 'state') == approved, f'"{approved}"')

    server.ask(f'land {photo} 2 4', f'landed {photo}')
    on_wall = fill(texts['OnWall'], 3, 5)
    wait_for(driver, lambda d: text(d, 'state') == on_wall, f'"{on_wall}"')
    where = driver.find_element(By.ID, 'where')
    wait_for(driver, lambda d: d.execute_script('return arguments[0].complete && arguments[0].naturalWidth', where),
             'the crop of the mosaic')
    driver.execute_script('arguments[0].scrollIntoView()', where)
    fits_the_phone(driver)
    driver.save_screenshot(os.path.join(out, 'en-onwall.png'))
    with open(os.path.join(server.data, 'Guests', 'uploads.csv'), encoding='utf-8') as f:
        check('Anna <b>&amp;</b>' in f.read(), 'the name typed is not in the ledger as typed')


def unmoderated_png_in_german(driver, server, photos, out, texts):
    """Unmoderated: straight into the booth folder, as a JPEG."""
    server.ask('moderate 0', 'moderate')
    # The longer German texts on the narrowest phone still in use, where the answer lies below the
    # form.
    small = {'width': 320, 'height': 568, 'deviceScaleFactor': 2, 'mobile': True}
    photo = send(driver, server, os.path.join(photos, 'clear.png'), 'Jürgen', texts, screen=small)
    state, booth = server.state(photo)
    check(state == 'approved', f'an unmoderated photo is {state}')
    with open(os.path.join(server.data, 'Booth', booth), 'rb') as f:
        check(f.read(2) == b'\xff\xd8', 'the PNG did not become a JPEG in the booth folder')
    wait_for(driver, lambda d: text(d, 'state').startswith(texts['Approved']), f'"{texts["Approved"]}"')
    wait_for(driver, lambda d: d.execute_script(
        'var r = document.getElementById("state").getBoundingClientRect();'
        'return document.getElementById("msg").getBoundingClientRect().top >= 0 && r.bottom <= innerHeight;'),
        'the answer on screen without scrolling')
    fits_the_phone(driver)
    driver.save_screenshot(os.path.join(out, 'de-approved-320.png'))
    driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})


def refused(driver, server, photos, texts):
    """What the server refuses, the guest reads in words, and may choose another photo."""
    from selenium.webdriver.common.by import By
    booth = server.files('Booth')
    for name, reason in (('large.jpg', 'TooLarge'), ('notes.jpg', 'NotAPicture')):
        driver.get(server.url)
        driver.find_element(By.ID, 'choose').send_keys(os.path.join(photos, name))
        wait_for(driver, lambda d: text(d, 'chosen') == name, 'the chosen file')
        driver.find_element(By.ID, 'send').click()
        wait_for(driver, lambda d: text(d, 'msg') == texts[reason], f'"{texts[reason]}" for {name}')
        check(driver.find_element(By.ID, 'send').is_enabled(), f'Send stays disabled after {name} was refused')
        server.expect(f'refused {reason}')
    check(server.files('Booth') == booth, 'a refused upload reached the booth folder')


def cut_short(driver, server, photos, out, texts):
    """A tab closed while its upload runs: the server hears it, keeps nothing, takes nothing."""
    from selenium.webdriver.common.by import By
    first = driver.current_window_handle
    booth = server.files('Booth')
    taken = [line for line in server.seen if line.startswith('accepted ')]
    relay = SlowRelay(int(server.url.split(':')[2].split('/')[0]))
    try:
        driver.switch_to.new_window('tab')
        driver.get(server.url.replace(f':{relay.port}/', f':{relay.url_port}/'))
        driver.find_element(By.ID, 'choose').send_keys(os.path.join(photos, 'long.jpg'))
        wait_for(driver, lambda d: text(d, 'chosen') == 'long.jpg', 'the chosen file')
        sent = relay.forwarded
        driver.find_element(By.ID, 'send').click()
        # What the browser's socket holds when the tab closes still arrives, a few megabytes on
        # loopback: the photo is larger.
        wait_for(driver, lambda d: relay.forwarded > sent + (64 << 10) and text(d, 'msg') == texts['Sending'],
                 'the upload under way')
        driver.save_screenshot(os.path.join(out, 'de-sending.png'))
        driver.close()
        driver.switch_to.window(first)
        check(server.expect('refused CutShort', 'accepted ').startswith('refused'),
              'the upload ended before its tab closed')
    finally:
        relay.close()
    check([line for line in server.seen if line.startswith('accepted ')] == taken, 'the cut-short upload was taken')
    check(server.files('Guests/Incoming') == [], f'left in Incoming: {server.files("Guests/Incoming")}')
    check(server.files('Booth') == booth, 'the booth folder changed')


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--server', required=True)
    parser.add_argument('--languages', required=True)
    parser.add_argument('--out', required=True, help='screenshots go here')
    args = parser.parse_args()

    chromium, chromedriver, missing = tools()
    if missing:
        why = 'missing: ' + ', '.join(missing) + ' (scripts/setup installs them)'
        if in_ci():
            print('FAIL: the browser test cannot run in CI, ' + why)
            return 1
        print('SKIP: ' + why + '; with CI set this fails')
        return SKIP

    os.makedirs(args.out, exist_ok=True)
    english, german = page_texts(args.languages, 'English'), page_texts(args.languages, 'Deutsch')
    with tempfile.TemporaryDirectory(prefix='guest-page-') as folder:
        photos = os.path.join(folder, 'photos')
        subprocess.run([args.server, '--photos', photos], check=True)
        server = Server(args.server, os.path.join(folder, 'data'), args.languages, moderate=True)
        drivers = []
        # Five uploads in all, as many as one address may send in a minute.
        try:
            drivers.append(browser(chromium, chromedriver, 'en-GB'))
            moderated_jpeg_in_english(drivers[-1], server, photos, args.out, english)
            print('PASS moderated JPEG, English')
            drivers.append(browser(chromium, chromedriver, 'de-DE'))
            unmoderated_png_in_german(drivers[-1], server, photos, args.out, german)
            print('PASS unmoderated PNG with transparency, German')
            refused(drivers[-1], server, photos, german)
            print('PASS too large and not a picture, German')
            cut_short(drivers[-1], server, photos, args.out, german)
            print('PASS a tab closed mid-upload')
        except Failure as failure:
            print('FAIL: ' + str(failure))
            print('the server said:\n  ' + '\n  '.join(server.seen))
            for i, driver in enumerate(drivers):
                driver.save_screenshot(os.path.join(args.out, f'failed-{i}.png'))
            return 1
        finally:
            for driver in drivers:
                driver.quit()
            server.close()
    print('screenshots in ' + args.out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
