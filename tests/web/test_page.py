"""The browser build end to end, in Debian's headless Chromium over the DevTools protocol: the page
loads and shows the title; stage 1 is played once with touch swipes and once with the arrow keys,
each time to the clear panel; after a reload the saved state (SQLite on IndexedDB) has stage 2
current. Screenshots of the title and of a stage at a phone's and a desktop's viewport are written
to the output folder.

    python3 tests/web/test_page.py BUILD-WEB-FOLDER OUTPUT-FOLDER [TEST...]
"""
import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
from cdp import Browser  # noqa: E402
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

    def open(self, width, height, scale, mobile):
        browser = Browser(width, height, scale, mobile)
        self.addCleanup(browser.close)
        browser.navigate(self.url)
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
