"""The browser build end to end, in Debian's headless Chromium over the DevTools protocol: the page
loads and shows the title; stage 1 is played once with touch swipes and once with the arrow keys,
each time to the clear panel; after a reload the saved state (SQLite on IndexedDB) has stage 2
current. Screenshots of the title and of a stage at a phone's and a desktop's viewport are written
to the output folder.

    python3 tests/web/test_page.py BUILD-WEB-FOLDER OUTPUT-FOLDER [TEST...]
"""
import glob
import os
import shutil
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
from cdp import Browser  # noqa: E402
import hosts  # noqa: E402
import serve  # noqa: E402

PAGE = os.environ.get("QUORVALE_WEB_PAGE", "")
OUT = os.environ.get("QUORVALE_WEB_OUT", "")

# Stage 1's one solution (quorvale-stages solve 1): right, up, left.
SOLUTION = "RUL"
KEYS = {"R": ("ArrowRight", 39), "L": ("ArrowLeft", 37), "U": ("ArrowUp", 38), "D": ("ArrowDown", 40)}
# A swipe's direction on the screen (y grows downwards in the page); "up" is world +z.
SWIPES = {"R": (1, 0), "L": (-1, 0), "U": (0, -1), "D": (0, 1)}
CLEAR_PANEL = "ClearPanel"


def state(browser):
    return browser.evaluate("typeof Module !== 'undefined' && Module._quorvale_state ? Module.quorvaleState() : null")


def wait_state(browser, test, what, timeout=60.0):
    deadline = time.time() + timeout
    last = None
    while time.time() < deadline:
        last = state(browser)
        if last and test(last):
            return last
        time.sleep(0.1)
    raise AssertionError(f"waited {timeout:.0f} s for {what}; last state {last}; console {browser.console[-10:]}")


def wait_title(browser):
    return wait_state(browser, lambda s: "TitlePanel" in s["panels"] and s.get("frames", 0) > 10, "the title")


def wait_board(browser):
    """In play, with the board at rest and ready for the first move."""
    result = wait_state(browser, lambda s: "GamePanel" in s["panels"] and "TitlePanel" not in s["panels"], "the stage")
    time.sleep(2.0)
    return result


def play(browser, send):
    """Plays the solution, each move once the piece is at rest, and waits for it to land elsewhere."""
    for move in SOLUTION:
        ready = wait_state(browser, lambda s: s.get("piece") and s["piece"]["playing"] and not s["piece"]["moving"],
                           f"the piece to take move {move}")
        send(move)
        # The last move ends in the clear, where the piece stays as it arrived.
        wait_state(browser, lambda s: s.get("piece") and s["piece"]["cell"] != ready["piece"]["cell"]
                   and (not s["piece"]["moving"] or CLEAR_PANEL in s["panels"]), f"move {move} to end", timeout=20)


def wait_clear(browser):
    return wait_state(browser, lambda s: CLEAR_PANEL in s["panels"], "the clear panel", timeout=30)


def at(x, y, width=390, height=844):
    """A point of the game's 750 x 1334 canvas (y up), in the page's CSS pixels: the canvas is
    scaled to fit the viewport and centred."""
    scale = min(width / 750, height / 1334)
    return (width - 750 * scale) / 2 + x * scale, height - ((height - 1334 * scale) / 2 + y * scale)


def play_stage_1_by_keys(browser):
    browser.key("Enter", "Enter", 13)
    wait_board(browser)
    play(browser, lambda move: browser.key(KEYS[move][0], KEYS[move][0], KEYS[move][1]))
    return wait_clear(browser)


def fetched(browser, ending, outcome=None, timeout=30.0):
    """The page's record of its request for an address ending so, once it ended (as `outcome`)."""
    test = (f"Module.quorvaleFetchLog && Module.quorvaleFetchLog.filter(f => f.url.endsWith({ending!r})"
            + (f" && f.outcome === {outcome!r}" if outcome else "") + ")[0]")
    return browser.wait_for(test, timeout, f"the request for {ending} ({outcome or 'any end'})")


class ServedPage(unittest.TestCase):
    """Serves the page for the tests of a class; each test opens a browser of its own."""

    @classmethod
    def setUpClass(cls):
        cls.server = serve.make_server(PAGE)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.url = f"http://127.0.0.1:{cls.server.server_port}/index.html"

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def open(self, width, height, scale, mobile, settings=None):
        """A browser on the page; `settings` go in the page's address (its environment)."""
        browser = Browser(width, height, scale, mobile)
        self.addCleanup(browser.close)
        browser.navigate(self.url + ("?" + urllib.parse.urlencode(settings) if settings else ""))
        return browser


class PageTest(ServedPage):
    def test_phone_plays_by_touch_and_keys_and_keeps_progress(self):
        browser = self.open(390, 844, 3.0, True)
        title = wait_title(browser)
        self.assertEqual(title["currentStage"], 1)
        # The canvas fills the viewport at the device's pixel ratio, and the page does not scroll.
        canvas = browser.evaluate("[Module.canvas.width, Module.canvas.height, innerWidth, innerHeight,"
                                  " document.scrollingElement.scrollHeight]")
        self.assertEqual(canvas, [390 * 3, 844 * 3, 390, 844, 844])
        browser.screenshot(os.path.join(OUT, "title-phone.png"))

        browser.key("Enter", "Enter", 13)
        wait_board(browser)
        browser.screenshot(os.path.join(OUT, "stage1-phone.png"))
        def swipe(move):
            dx, dy = SWIPES[move]
            browser.swipe((195, 422), (195 + dx * 120, 422 + dy * 120))

        play(browser, swipe)
        wait_clear(browser)
        browser.screenshot(os.path.join(OUT, "clear-phone.png"))

        # Retry (R on the clear panel) and the same stage with the arrow keys.
        time.sleep(2.0)
        browser.key("r", "KeyR", 82)
        wait_state(browser, lambda s: CLEAR_PANEL not in s["panels"] and "GamePanel" in s["panels"], "the retry")
        play(browser, lambda move: browser.key(KEYS[move][0], KEYS[move][0], KEYS[move][1]))
        cleared = wait_clear(browser)
        self.assertEqual(cleared["currentStage"], 2)
        # The stores' commit reached IndexedDB before the page goes.
        browser.wait_for("Module.quorvaleSyncs > 0 && !Module.quorvaleSyncing", 20, "the saved state to be written")

        browser.reload()
        after = wait_title(browser)
        self.assertEqual(after["currentStage"], 2, "the clear was not kept across the reload")

    def test_desktop_viewport_shows_title_and_stage(self):
        browser = self.open(1280, 800, 1.0, False)
        wait_title(browser)
        browser.screenshot(os.path.join(OUT, "title-desktop.png"))
        # Left alone, the page rests: frames only keep the clock, and nothing is drawn.
        time.sleep(6.0)
        before = state(browser)
        time.sleep(2.0)
        after = state(browser)
        self.assertLessEqual(after["frames"] - before["frames"], 8)
        self.assertEqual(after["presents"], before["presents"])
        browser.key("Enter", "Enter", 13)
        wait_board(browser)
        browser.screenshot(os.path.join(OUT, "stage1-desktop.png"))
        # A landscape phone: the same page turned, the layout follows the new shape.
        browser.resize(844, 390, 3.0, True)
        wait_state(browser, lambda s: s["board"]["screen"] == [844, 390], "the resized stage")
        time.sleep(1.0)
        self.assertEqual(browser.evaluate("[Module.canvas.width, Module.canvas.height]"), [844 * 3, 390 * 3])
        browser.screenshot(os.path.join(OUT, "stage1-landscape.png"))


class ServicesTest(ServedPage):
    """The ad server, the collector and the cross-promotion document through the browser's fetch,
    against servers of another origin on the loopback address."""

    def setUp(self):
        self.hosts = hosts.Hosts()
        self.addCleanup(self.hosts.close)

    def test_a_server_is_used_only_when_it_sends_cors_headers(self):
        # (path, creative shown): with the header the served card is the interstitial after the
        # clear; without it the browser keeps the answer from the page, which plays on as without
        # a server (and, its ad server failing, shows no ad).
        for kind, served in (("cors", True), ("plain", False)):
            with self.subTest(kind):
                base = f"{self.hosts.base}/{kind}/"
                browser = self.open(390, 844, 1.0, True, {"QUORVALE_AD_SERVER": base, "QUORVALE_AD_COOLDOWN": "0"})
                wait_title(browser)
                listed = fetched(browser, f"/{kind}/creatives.json")
                self.assertTrue(self.hosts.seen(f"/{kind}/creatives.json"), "the request never reached the server")
                self.assertEqual(listed["outcome"], "done" if served else "no answer", listed)
                cleared = play_stage_1_by_keys(browser)
                self.assertEqual(cleared["currentStage"], 2)
                if served:
                    wait_state(browser, lambda s: "interstitial" in s["overlays"], "the interstitial", timeout=20)
                    time.sleep(1.5)
                    shot = browser.screenshot(os.path.join(OUT, "served-interstitial.png"))
                    self.assertGreater(hosts.share_of(shot, hosts.SERVED_COLOUR), 0.15, "the served card is not shown")
                    self.assertEqual(fetched(browser, f"/{kind}/card.png")["outcome"], "done")
                else:
                    time.sleep(3.0)
                    shown = state(browser)
                    self.assertNotIn("interstitial", shown["overlays"])
                    self.assertLess(hosts.share_of(browser.screenshot(None), hosts.SERVED_COLOUR), 0.01)
                    self.assertFalse(self.hosts.seen(f"/{kind}/card.png"), "a picture was asked for from a refused list")
                browser.close()

    def test_a_huge_or_silent_server_is_cut_off_and_the_page_plays_on(self):
        browser = self.open(390, 844, 1.0, True, {
            "QUORVALE_AD_SERVER": f"{self.hosts.base}/huge/",
            "QUORVALE_CROSS_PROMOTION_DOCUMENT": f"{self.hosts.base}/slow/promotion"})
        wait_title(browser)
        # The list is capped at 2 MiB: the request ends as soon as more came, not at the end.
        huge = fetched(browser, "/huge/creatives.json", "too large")
        self.assertGreater(huge["bytes"], 2 * 1024 * 1024)
        self.assertLess(huge["bytes"], 8 * 1024 * 1024)
        # The page plays while the promotion's server keeps silent.
        cleared = play_stage_1_by_keys(browser)
        self.assertEqual(cleared["currentStage"], 2)
        # The document's total timeout is 10 s; the server sees the request go.
        slow = fetched(browser, "/slow/promotion", "timed out", timeout=20)
        self.assertGreaterEqual(slow["ms"], 9500)
        self.assertLess(slow["ms"], 12000)
        deadline = time.time() + 10
        while time.time() < deadline and not all(r["gone"] for r in self.hosts.requests if r["method"] == "GET"):
            time.sleep(0.2)
        for request in self.hosts.requests:
            self.assertTrue(request["gone"], f"the page did not let go of {request}")
            self.assertLess(request["sent"], 64 * 1024 * 1024, request)
        before = state(browser)["frames"]
        browser.key("r", "KeyR", 82)
        wait_state(browser, lambda s: s["frames"] > before and CLEAR_PANEL not in s["panels"], "the retry")

    def test_closing_the_tab_lets_go_of_a_silent_server_at_once(self):
        browser = self.open(390, 844, 1.0, True, {"QUORVALE_AD_SERVER": f"{self.hosts.base}/slow/"})
        wait_title(browser)
        deadline = time.time() + 10
        while time.time() < deadline and not self.hosts.seen("/slow/creatives.json"):
            time.sleep(0.1)
        request = self.hosts.seen("/slow/creatives.json")[0]
        self.assertFalse(request["gone"])
        closed = time.time()
        browser.call("Page.close")
        while time.time() < closed + 5 and not request["gone"]:
            time.sleep(0.05)
        self.assertTrue(request["gone"], "the closed tab kept its request open")
        self.assertLess(time.time() - closed, 3.0)

    def test_the_collector_gets_a_batch_through_the_preflight(self):
        # A POST of a type other than a form's is asked about first (OPTIONS): the collector must
        # answer both with the header. Each look at the ranking is an event; 20 make a batch.
        browser = self.open(390, 844, 1.0, True, {"QUORVALE_ANALYTICS_COLLECTOR": f"{self.hosts.base}/cors/collect"})
        wait_title(browser)
        time.sleep(1.0)
        deadline = time.time() + 90
        while time.time() < deadline and not self.hosts.posts:
            browser.tap(*at(375, 485))  # Ranking
            wait_state(browser, lambda s: "leaderboard" in s["overlays"], "the ranking")
            browser.key("Escape", "Escape", 27)
            wait_state(browser, lambda s: "leaderboard" not in s["overlays"], "the title again")
            time.sleep(0.8)
        self.assertTrue(self.hosts.posts, f"no batch arrived; requests {self.hosts.requests}")
        path, content_type, body = self.hosts.posts[0]
        self.assertEqual(content_type, "application/x-ndjson")
        self.assertEqual(len(body.strip().split("\n")), 20)
        self.assertTrue(self.hosts.seen("/cors/collect")[0]["method"] == "OPTIONS")


class BrowserServicesTest(ServedPage):
    """The clipboard, downloads and pages in a new tab."""

    def test_clipboard_downloads_and_store_pages(self):
        browser = self.open(390, 844, 1.0, True)
        origin = self.url.rsplit("/", 1)[0]
        downloads = tempfile.mkdtemp(prefix="quorvale-downloads-")
        self.addCleanup(shutil.rmtree, downloads, True)
        browser.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        browser.call("Browser.setPermission", permission={"name": "clipboard-write"}, setting="denied", origin=origin)
        wait_title(browser)

        # The Rate icon: the store page opens in a new tab.
        browser.call("Target.setDiscoverTargets", discover=True)
        browser.tap(*at(231, 485))
        browser.wait_for("1", 1)
        deadline = time.time() + 10
        while time.time() < deadline:
            tabs = [t["url"] for t in browser.call("Target.getTargets")["targetInfos"] if t["type"] == "page"]
            if any(u.startswith("https://morbrant.example/quorvale/apps/") for u in tabs):
                break
            time.sleep(0.2)
        self.assertTrue(any(u.startswith("https://morbrant.example/quorvale/apps/") for u in tabs), tabs)
        self.assertEqual(state(browser)["notice"], "", "the page said the store page did not open")
        for target in browser.call("Target.getTargets")["targetInfos"]:
            if target["url"].startswith("https://morbrant.example/"):
                browser.call("Target.closeTarget", targetId=target["targetId"])
        browser.call("Page.bringToFront")
        time.sleep(1.0)

        play_stage_1_by_keys(browser)
        time.sleep(2.0)
        share = at(375, 385)
        # Without the permission the game says there is no clipboard, and copies nothing.
        browser.tap(*share)
        wait_state(browser, lambda s: "no clipboard" in s["notice"], "the notice of no clipboard")
        self.assertEqual(browser.evaluate("Module.quorvaleCopies.length"), 0)
        # The share's picture is offered as a download all the same.
        wait_state(browser, lambda s: "download" in s["notice"], "the picture's notice")
        # With it, the share text reaches the clipboard.
        for permission in ("clipboard-write", "clipboard-read"):
            browser.call("Browser.setPermission", permission={"name": permission}, setting="granted", origin=origin)
        browser.wait_for("!Module.quorvaleClipboardDenied", 5)
        time.sleep(3.0)
        browser.tap(*share)
        shared = wait_state(browser, lambda s: "on the clipboard" in s["notice"], "the notice of the copy")
        copied = browser.wait_for("Module.quorvaleCopies[0]", 5, "the copy")
        self.assertEqual(copied, shared["clipboard"])
        self.assertEqual(browser.evaluate("navigator.clipboard.readText()"), copied)
        browser.screenshot(os.path.join(OUT, "shared-phone.png"))

        # F12: the screenshot is offered as a download; both pictures arrive as PNG files.
        browser.key("F12", "F12", 123)
        wait_state(browser, lambda s: "Screenshot offered as a download: Quorvale-" in s["notice"], "the F12 notice")
        deadline = time.time() + 10
        while time.time() < deadline and len(glob.glob(os.path.join(downloads, "*.png"))) < 2:
            time.sleep(0.2)
        files = sorted(os.path.basename(f) for f in glob.glob(os.path.join(downloads, "*.png")))
        self.assertEqual(len(files), 2, files)
        self.assertTrue(any(f.startswith("Quorvale-") for f in files), files)
        for name in files:
            with open(os.path.join(downloads, name), "rb") as picture:
                width, height, rows, step = hosts.read_png(picture.read())
            self.assertEqual((width, height), (390, 844))
            # The frame as shown, not a cleared buffer: the clear panel's many colours.
            colours = {rows[y][x:x + 3] for y in range(0, height, 8) for x in range(0, width * step, step * 8)}
            self.assertGreater(len(colours), 50, name)

        # "Enter a code", from the stage grid: a paste puts its text in the field; Paste puts the
        # clipboard's there.
        browser.reload()
        wait_title(browser)
        browser.tap(*at(375, 650))  # Stages
        time.sleep(2.0)
        browser.tap(*at(605, 160))  # Enter a code
        wait_state(browser, lambda s: "codeField" in s, "the code field")
        browser.evaluate("(() => { const data = new DataTransfer(); data.setData('text/plain', 'pasted-code');"
                         " document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data })); })()")
        wait_state(browser, lambda s: s.get("codeField") == "pasted-code", "the pasted code")
        browser.evaluate("navigator.clipboard.writeText('clipboard-code')")
        browser.tap(*at(650, 345))  # Paste
        wait_state(browser, lambda s: s.get("codeField") == "clipboard-code", "the clipboard's text in the field")
        browser.screenshot(os.path.join(OUT, "pasted-phone.png"))


class EventLogTest(ServedPage):
    def test_the_event_log_reaches_the_browsers_storage_soon_after_a_write(self):
        browser = self.open(390, 844, 1.0, True)
        wait_title(browser)
        time.sleep(1.0)
        browser.tap(*at(375, 485))  # Ranking: an event, and no store is written
        wait_state(browser, lambda s: "leaderboard" in s["overlays"], "the ranking")
        # What IndexedDB holds of the file, read past the page's own copy.
        stored = ("new Promise(done => { const open = indexedDB.open('/data'); open.onerror = () => done('');"
                  " open.onsuccess = () => { const read = open.result.transaction('FILE_DATA').objectStore('FILE_DATA')"
                  ".get('/data/events.jsonl'); read.onerror = () => done('');"
                  " read.onsuccess = () => done(read.result ? new TextDecoder().decode(read.result.contents) : ''); }; })")
        started = time.time()
        browser.wait_for(f"{stored}.then(text => text.includes('Title_Ranking'))", 10, "the event in IndexedDB")
        self.assertLess(time.time() - started, 9.0)
        self.assertEqual(browser.evaluate("document.visibilityState"), "visible")


class SoundTest(ServedPage):
    def test_turning_the_sound_on_opens_the_browsers_audio(self):
        browser = self.open(390, 844, 1.0, True)
        wait_title(browser)
        self.assertFalse(any("ScriptProcessorNode" in line for line in browser.console), "audio opened unasked")
        browser.tap(68, 515)  # the Settings icon of the title at this viewport
        wait_state(browser, lambda s: "SettingPanel" in s["panels"], "the settings")
        time.sleep(1.5)
        browser.key("Enter", "Enter", 13)  # the focused first switch: sound
        wait_state(browser, lambda s: s["switches"]["sound"] == 1, "the sound switch")
        # Back to the title and into stage 1: the first slide is the first thing to be heard.
        browser.key("Escape", "Escape", 27)
        wait_state(browser, lambda s: "TitlePanel" in s["panels"], "the title again")
        time.sleep(1.5)
        browser.tap(195, 352)  # Play
        wait_board(browser)
        browser.swipe((195, 422), (315, 422))
        # SDL's WebAudio output is a ScriptProcessorNode, which Chromium reports as deprecated when
        # it is made: that line is the device opening.
        deadline = time.time() + 10
        while time.time() < deadline and not any("ScriptProcessorNode" in line for line in browser.console):
            browser.evaluate("1")
            time.sleep(0.2)
        self.assertTrue(any("ScriptProcessorNode" in line for line in browser.console), browser.console)
        self.assertEqual([line for line in browser.console if line.startswith("exception")], [])


class LanguageTest(ServedPage):
    def test_the_browsers_language_is_spoken(self):
        browser = Browser(390, 844, 1.0, True)
        self.addCleanup(browser.close)
        browser.call("Emulation.setLocaleOverride", locale="de-DE")
        browser.call("Network.enable")
        browser.call("Network.setUserAgentOverride", userAgent="Mozilla/5.0", acceptLanguage="de-DE")
        browser.navigate(self.url)
        drawn = wait_title(browser)["text"]["drawn"]
        self.assertIn("Spielen", drawn)
        self.assertNotIn("Play", drawn)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    PAGE, OUT = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(OUT, exist_ok=True)
    if not os.path.exists(os.path.join(PAGE, "index.wasm")):
        sys.exit(f"no page in {PAGE}: run scripts/web first")
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
