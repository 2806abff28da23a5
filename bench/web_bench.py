"""The page's size and its open, in headless Chromium, each figure beside its
baseline from the same run:
- every byte the page loads, against the 400 KB it may take;
- an open of a 1 MiB ROM, from the file input's change to the first trade
  in the page (status line and name box filled), against the page reading
  the same file's bytes (File.arrayBuffer), the fastest of interleaved
  repetitions of each.
Ends in "ratio <name> <value>" lines, as scripts/bench.sh does."""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
from kelvane_page import Page, Server  # noqa: E402

LIMIT_BYTES = 400 * 1024

# Notes the moment the input's change reaches the page and the moment the
# page shows the trade; keeps the chosen File for the baseline's read.
WATCH_OPEN = '''
const status = document.querySelector('footer'); // the status bar's two panels
window.benchOpen = { started: null, shown: null, file: null };
document.addEventListener('change', (event) => {
  if (event.target.type !== 'file') return;
  window.benchOpen.file = event.target.files[0];
  window.benchOpen.started = performance.now();
  window.benchOpen.shown = null;
}, true);
new MutationObserver(() => {
  const open = window.benchOpen;
  if (open.started !== null && open.shown === null && status.textContent.includes('Trade Data Offset')
      && document.getElementById('nickname').value !== '') {
    open.shown = performance.now();
  }
}).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
'''

READ_BYTES = '''
const done = arguments[arguments.length - 1];
const started = performance.now();
window.benchOpen.file.arrayBuffer().then((buffer) => done([performance.now() - started, buffer.byteLength]));
'''


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--make-rom', required=True)
    parser.add_argument('--repetitions', type=int, default=20)
    args = parser.parse_args()

    server = Server(args.site)
    page = Page(server.url)
    folder = tempfile.TemporaryDirectory(prefix='kelvane-bench-')
    try:
        page.load()
        loaded = page.driver.execute_script(
            'return [performance.getEntriesByType("navigation")[0], ...performance.getEntriesByType("resource")]'
            '.map((entry) => [entry.name, entry.decodedBodySize]);')
        total = sum(size for _, size in loaded)
        for name, size in loaded:
            print('loaded %-40s %8d bytes' % (name.removeprefix(server.url) or '(page)', size))
        print('loaded total %d bytes (%.1f KB), limit %d KB' % (total, total / 1024, LIMIT_BYTES // 1024))

        rom = os.path.join(folder.name, 'red.gb')
        subprocess.run(['node', args.make_rom, rom, 'en red 1.0'], check=True)
        assert os.path.getsize(rom) == 1 << 20
        page.driver.execute_script(WATCH_OPEN)
        opens, reads = [], []
        for _ in range(args.repetitions):
            page.control('ROM file').send_keys(rom)
            page.wait(lambda: page.driver.execute_script('return window.benchOpen.shown !== null'),
                      'the trade was never shown')
            opens.append(page.driver.execute_script('return window.benchOpen.shown - window.benchOpen.started'))
            took, size = page.driver.execute_async_script(READ_BYTES)
            assert size == 1 << 20
            reads.append(took)
        best_open, best_read = min(opens), min(reads)
        print('open_1MiB  %.2f ms (fastest of %d; median %.2f)' % (best_open, len(opens), sorted(opens)[len(opens) // 2]))
        print('read_1MiB  %.2f ms (fastest of %d; median %.2f)' % (best_read, len(reads), sorted(reads)[len(reads) // 2]))
        print()
        print('ratio page_bytes_vs_limit %.2f' % (total / LIMIT_BYTES))
        print('ratio open_1MiB_vs_read %.2f' % (best_open / best_read))
    finally:
        page.close()
        server.close()
        folder.cleanup()


if __name__ == '__main__':
    main()
