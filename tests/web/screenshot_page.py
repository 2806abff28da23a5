"""Takes a picture of the page's section "The trade as the game shows it"
with a synthetic ROM that holds the game's names, pictures and words.
  screenshot_page.py --site DIR --make-rom TOOL --output PNG [--release LABEL]
"""
import argparse
import os
import subprocess
import tempfile

from selenium.webdriver.common.keys import Keys

from kelvane_page import Page, Server

# The species the image's trader's words name, by their rows (Pokédex
# numbers): Bulbasaur given, Mew received.
GIVEN_ROW, RECEIVED_ROW = 1, 151


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--make-rom', required=True)
    parser.add_argument('--output', required=True)
    parser.add_argument('--release', default='en red 1.0')
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix='kelvane-shot-') as folder:
        rom = os.path.join(folder, 'trades.gb')
        subprocess.run(['node', args.make_rom, rom, args.release, '--game-data'], check=True)
        server = Server(args.site)
        page = Page(server.url)
        try:
            page.load()
            page.open(rom)
            if page.message() is not None:
                raise SystemExit('the page refused the ROM: %s' % page.message())
            for name, row in (('Your Pokémon', GIVEN_ROW), ('Offered Pokémon', RECEIVED_ROW)):
                page.control(name).send_keys(Keys.HOME + Keys.ARROW_DOWN * row)
                page.wait(lambda: page.selected_row(name) == row, '%s row %d not reached' % (name, row))
            section = page.driver.find_element('css selector', '#game-view')
            page.driver.execute_script('arguments[0].scrollIntoView()', section)
            os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
            section.screenshot(args.output)
        finally:
            page.close()
            server.close()
    print('Wrote', args.output)


if __name__ == '__main__':
    main()
