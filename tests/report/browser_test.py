"""The HTML report in a real browser: headless Chromium opens the report of
data/mot-sample from file:// and works its tables, charts and views."""
import os
import shutil
import struct
import subprocess
import zlib

import pytest

webdriver = pytest.importorskip("selenium.webdriver")
from selenium.webdriver.chrome.options import Options  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402

CONSOLE = os.environ.get("ORVO_CONSOLE", "orvo-console")
DATA = os.environ.get("ORVO_DATA_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "data"))
CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = shutil.which("chromedriver")

pytestmark = pytest.mark.skipif(not (CHROMIUM and DRIVER), reason="chromium and chromium-driver are not installed")


@pytest.fixture(scope="module")
def report(tmp_path_factory):
    """The folder of the sample's report, as batch writes it."""
    root = tmp_path_factory.mktemp("report")
    sample = os.path.join(DATA, "mot-sample")
    subprocess.run([CONSOLE, "batch", "--gt-folder", os.path.join(sample, "gt", "mot_challenge"),
                    "--trackers-folder", os.path.join(sample, "trackers", "mot_challenge"),
                    "--output-folder", str(root / "results"), "--html", str(root / "html")],
                   check=True, stdout=subprocess.DEVNULL)
    return root / "html"


def png(width, height, rgb):
    """A PNG file's bytes of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    row = b"\x00" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * height, 1)) + chunk(b"IEND", b""))


@pytest.fixture(scope="module")
def report_with_images(tmp_path_factory):
    """The sample with the MOTChallenge layout's images (img1/), and its report."""
    root = tmp_path_factory.mktemp("images")
    sample = root / "mot-sample"
    shutil.copytree(os.path.join(DATA, "mot-sample"), sample)
    picture = png(1920, 1080, (90, 100, 110))
    for sequence in ("REF11-01", "REF11-02"):
        folder = sample / "gt/mot_challenge/MOT17-train" / sequence / "img1"
        folder.mkdir()
        for frame in range(1, 151):
            (folder / f"{frame:06d}.png").write_bytes(picture)
    subprocess.run([CONSOLE, "batch", "--gt-folder", str(sample / "gt/mot_challenge"),
                    "--trackers-folder", str(sample / "trackers/mot_challenge"),
                    "--output-folder", str(root / "results"), "--html", str(root / "html")],
                   check=True, stdout=subprocess.DEVNULL)
    return root / "html"


@pytest.fixture(scope="module")
def browser():
    options = Options()
    options.binary_location = CHROMIUM
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--window-size=1280,720"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    yield driver
    driver.quit()


def open_page(browser, path):
    browser.get(path.as_uri())
    return browser


def console_errors(browser):
    return [entry for entry in browser.get_log("browser") if entry["level"] == "SEVERE"]


def column(browser, name):
    """The texts of a column of the results table, top to bottom."""
    heads = [th.text for th in browser.find_elements(By.CSS_SELECTOR, "#results thead th")]
    index = heads.index(name) + 1
    return [td.text for td in browser.find_elements(By.CSS_SELECTOR, f"#results tbody tr td:nth-child({index})")]


def test_index_opens_without_errors_and_draws_every_picture(report, browser):
    open_page(browser, report / "index.html")
    assert console_errors(browser) == []
    assert browser.find_elements(By.CSS_SELECTOR, "#bar-chart svg rect")
    for svg in browser.find_elements(By.CSS_SELECTOR, "svg"):
        if svg.is_displayed():
            assert browser.execute_script("return arguments[0].getBBox().width", svg) > 0
    for image in browser.find_elements(By.TAG_NAME, "img"):
        assert browser.execute_script("return arguments[0].complete && arguments[0].naturalWidth", image) > 0
    settings = browser.find_element(By.ID, "settings").text
    for expected in ("MOT17-train", "MOT17", "0.5", "pedestrian", "orvo 1.3"):
        assert expected in settings


def test_sorting_by_a_column_orders_the_rows_both_ways(report, browser):
    open_page(browser, report / "index.html")
    hota = browser.find_element(By.CSS_SELECTOR, "#results th[data-col='0']")
    assert hota.text == "HOTA"
    hota.click()
    values = [float(v) for v in column(browser, "HOTA")]
    assert len(values) == 6
    assert values == sorted(values, reverse=True)
    hota.click()
    values = [float(v) for v in column(browser, "HOTA")]
    assert values == sorted(values)
    browser.find_element(By.CSS_SELECTOR, "#results th[data-col='-2']").click()
    assert column(browser, "tracker") == sorted(column(browser, "tracker"))
    assert console_errors(browser) == []


@pytest.mark.parametrize("field, text, trackers, sequences", [
    ("filter-tracker", "good", {"good"}, {"REF11-01", "REF11-02", "COMBINED"}),
    ("filter-sequence", "11-02", {"fair", "good"}, {"REF11-02"}),
    ("filter-sequence", "combined", {"fair", "good"}, {"COMBINED"}),
    ("filter-tracker", "nobody", set(), set()),
])
def test_filters_keep_the_matching_rows(report, browser, field, text, trackers, sequences):
    open_page(browser, report / "index.html")
    browser.find_element(By.ID, field).send_keys(text)
    assert set(column(browser, "tracker")) == trackers
    assert set(column(browser, "sequence")) == sequences
    rows = len(column(browser, "tracker"))
    assert browser.find_element(By.ID, "row-count").text.startswith(f"{rows} of 6")


def test_a_sequence_link_opens_its_page_with_timelines_and_events(report, browser):
    open_page(browser, report / "index.html")
    idsw = dict(zip(zip(column(browser, "tracker"), column(browser, "sequence")), column(browser, "IDSW")))
    browser.find_element(By.LINK_TEXT, "REF11-01").click()
    assert browser.current_url.endswith("pages/fair/REF11-01.html")
    assert console_errors(browser) == []
    tracks = browser.execute_script("return JSON.parse(document.getElementById('orvo-data').textContent).tracks.id.length")
    rows = browser.find_elements(By.CSS_SELECTOR, "#timelines g.track-row")
    assert len(rows) == min(tracks, 40) and tracks > 0
    assert browser.find_elements(By.CSS_SELECTOR, "#timelines rect")
    assert browser.find_elements(By.CSS_SELECTOR, "#strip svg path")
    assert browser.find_elements(By.CSS_SELECTOR, "#hota svg path.curve")

    # Sorted by ID switches: the rows with switches come first.
    Select(browser.find_element(By.ID, "timeline-sort")).select_by_value("idsw")
    labels = [row.find_element(By.TAG_NAME, "text").text for row in
              browser.find_elements(By.CSS_SELECTOR, "#timelines g.track-row")]
    switched = ["\u00d7" in label for label in labels]
    assert switched == sorted(switched, reverse=True) and any(switched)

    # A click on a track's row zooms the views to its life.
    whole = browser.find_element(By.ID, "zoom-info").text
    row = browser.find_element(By.CSS_SELECTOR, "#timelines g.track-row text")
    browser.execute_script("arguments[0].scrollIntoView({block: 'center'})", row)
    row.click()
    assert browser.find_element(By.ID, "zoom-info").text != whole
    browser.find_element(By.ID, "zoom-all").click()
    assert browser.find_element(By.ID, "zoom-info").text == whole

    # The ID switches of the event list are as many as the table's IDSW.
    Select(browser.find_element(By.ID, "event-kind")).select_by_visible_text("ID switch")
    expected = int(idsw[("fair", "REF11-01")])
    assert browser.find_element(By.ID, "event-count").text.startswith(f"{expected} events")
    kinds = [td.text for td in browser.find_elements(By.CSS_SELECTOR, "#event-table tbody td:first-child")]
    assert kinds == ["ID switch"] * expected
    assert console_errors(browser) == []


def test_the_event_list_pages_and_filters_by_id(report, browser):
    open_page(browser, report / "pages" / "fair" / "REF11-01.html")
    count = int(browser.find_element(By.ID, "event-count").text.split()[0])
    assert count > 50
    first_page = [tr.get_attribute("data-frame") for tr in browser.find_elements(By.CSS_SELECTOR, "#event-table tbody tr")]
    assert len(first_page) == 50
    browser.find_element(By.ID, "event-next").click()
    second_page = [tr.get_attribute("data-frame") for tr in browser.find_elements(By.CSS_SELECTOR, "#event-table tbody tr")]
    assert len(second_page) == min(50, count - 50)
    assert int(second_page[0]) >= int(first_page[-1])

    browser.find_element(By.ID, "event-id").send_keys("7")
    rows = browser.find_elements(By.CSS_SELECTOR, "#event-table tbody tr")
    assert rows
    for row in rows:
        ids = [td.text for td in row.find_elements(By.TAG_NAME, "td")[3:6]]
        assert "7" in ids
    assert browser.find_element(By.ID, "event-prev").get_attribute("disabled") is not None

    # A click on an event zooms the strip and the timelines to its frame.
    rows[0].click()
    assert browser.find_element(By.ID, "zoom-info").text != "frames 1 to 150 of 150"
    assert console_errors(browser) == []


# A console built without the plots library (Qt) writes no thumbnails: its
# plug-in is missing beside it.
HAS_FIGURES = os.path.exists(os.path.join(os.path.dirname(os.path.abspath(CONSOLE)), "orvo-console-figures.so"))


@pytest.mark.skipif(not HAS_FIGURES, reason="this orvo-console draws no thumbnails (built without Qt)")
def test_thumbnails_of_the_worst_moments_load_where_the_images_exist(report, report_with_images, browser):
    open_page(browser, report / "pages" / "fair" / "REF11-01.html")
    assert browser.find_elements(By.ID, "thumbnails") == []
    open_page(browser, report_with_images / "pages" / "fair" / "REF11-01.html")
    data = browser.execute_script("return JSON.parse(document.getElementById('orvo-data').textContent)")
    images = browser.find_elements(By.CSS_SELECTOR, "#thumbnails img")
    assert 0 < len(images) == len(data["thumbnails"]) <= 12
    for image in images:
        browser.execute_script("arguments[0].scrollIntoView()", image)
        assert browser.execute_script("return arguments[0].complete && arguments[0].naturalWidth", image) == 480
    # Every ID switch is among them, its first frame shown.
    switches = [f for f, k in zip(data["events"]["frame"], data["events"]["kind"]) if k == 0]
    shown = [t["frame"] for t in data["thumbnails"] if t["what"].startswith("frame %d: ID switch" % t["frame"])]
    assert shown == switches[:12]
    assert console_errors(browser) == []
    folder = os.environ.get("ORVO_SCREENSHOTS")
    if folder:
        browser.execute_script("document.getElementById('thumbnails').scrollIntoView()")
        with open(os.path.join(folder, "thumbnails.png"), "wb") as out:
            out.write(browser.get_screenshot_as_png())


@pytest.mark.parametrize("width, height", [(1280, 720), (1920, 1080)])
def test_screenshots(report, browser, width, height):
    """Pictures of both pages to look at, kept where ORVO_SCREENSHOTS says."""
    folder = os.environ.get("ORVO_SCREENSHOTS")
    browser.set_window_size(width, height)
    try:
        for name, path in (("index", report / "index.html"), ("sequence", report / "pages" / "fair" / "REF11-01.html")):
            open_page(browser, path)
            assert console_errors(browser) == []
            shot = browser.get_screenshot_as_png()
            assert shot[:8] == b"\x89PNG\r\n\x1a\n"
            if folder:
                with open(os.path.join(folder, f"{name}-{width}x{height}.png"), "wb") as out:
                    out.write(shot)
    finally:
        browser.set_window_size(1280, 720)
