"""The page in headless Chromium against the facts of every release
(tests/data): what it shows, what it refuses, what its saves write, and that
nothing leaves the machine."""
import argparse
import base64
import csv
import json
import os
import subprocess
import sys
import tempfile
import unittest

from selenium.webdriver.common.keys import Keys

from kelvane_page import Page, Server

ARGS = None

LANGUAGES = {'en': None, 'fr': 'French', 'de': 'German', 'es': 'Spanish', 'it': 'Italian', 'jp': 'Japanese'}
# Slot 2 is used by no release, slots 4 and 6 not by Yellow (releases.tsv).
LISTED_SLOTS = {'yellow': {0, 1, 3, 5, 7, 8, 9}, 'other': {0, 1, 3, 4, 5, 6, 7, 8, 9}}


def rows(name):
    with open(os.path.join(ARGS.facts, name), encoding='utf-8') as file:
        return list(csv.DictReader((line for line in file if not line.startswith('#')), delimiter='\t'))


def species_codes():
    """National Pokédex number -> the code the ROM stores."""
    return {int(row['dex']): int(row['code'], 16) for row in rows('species.tsv')}


def facts():
    """Each release with records: its label, name as the status bar shows
    it, and its records by offset."""
    dex = {row['constant']: int(row['dex']) for row in rows('species.tsv')}
    releases = {}
    for row in rows('records.tsv'):
        label = '%s %s %s' % (row['lang'], row['game'], row['rev'])
        language = LANGUAGES[row['lang']]
        name = 'Pokémon ' + row['game'].capitalize() + (' (%s)' % language if language else '')
        release = releases.setdefault(label, {'label': label, 'game': row['game'], 'name': name, 'records': {}})
        # "0x71BBB?" marks an offset not read from a build: the value stands.
        release['records'][int(row['offset'].rstrip('?'), 16)] = {
            'slot': int(row['slot']), 'given': dex[row['give']], 'offered': dex[row['get']], 'name': row['name'],
            'bytes': bytes.fromhex(row['record_hex']),
        }
    return list(releases.values())


def apply_bps(patch, source):
    """A BPS applier written from the format alone, apart from the core's writer."""
    import zlib

    position = 4
    assert patch[:4] == b'BPS1'

    def number():
        nonlocal position
        value, shift = 0, 1
        while True:
            byte = patch[position]
            position += 1
            value += (byte & 0x7F) * shift
            if byte & 0x80:
                return value
            shift <<= 7
            value += shift

    source_size, target_size, metadata_size = number(), number(), number()
    assert source_size == len(source)
    position += metadata_size
    target = bytearray()
    source_relative = target_relative = 0
    while position < len(patch) - 12:
        data = number()
        command, length = data & 3, (data >> 2) + 1
        if command == 0:
            target += source[len(target):len(target) + length]
        elif command == 1:
            target += patch[position:position + length]
            position += length
        else:
            offset = number()
            offset = (-1 if offset & 1 else 1) * (offset >> 1)
            if command == 2:
                source_relative += offset
                target += source[source_relative:source_relative + length]
                source_relative += length
            else:
                target_relative += offset
                for _ in range(length):
                    target.append(target[target_relative])
                    target_relative += 1
    assert len(target) == target_size
    checksums = patch[-12:]
    assert int.from_bytes(checksums[0:4], 'little') == zlib.crc32(source)
    assert int.from_bytes(checksums[4:8], 'little') == zlib.crc32(target)
    assert int.from_bytes(checksums[8:12], 'little') == zlib.crc32(patch[:-4])
    return bytes(target)


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix='kelvane-web-')
        cls.server = Server(ARGS.site)
        cls.page = Page(cls.server.url)
        cls.releases = facts()
        cls.count = 0

    @classmethod
    def tearDownClass(cls):
        cls.page.close()
        cls.server.close()
        cls.folder.cleanup()

    def setUp(self):
        self.page.load()

    def rom(self, what):
        """A fresh file holding the image of `what` (a release label)."""
        PageTest.count += 1
        path = os.path.join(self.folder.name, 'rom%d.gb' % PageTest.count)
        subprocess.run(['node', ARGS.make_rom, path, what], check=True)
        return path

    def release(self, label):
        return next(release for release in self.releases if release['label'] == label)

    def shown(self):
        page = self.page
        offset_text, release_text = page.status_texts()
        return {
            'offset': offset_text, 'release': release_text,
            'given': page.selected_row('Your Pokémon'), 'offered': page.selected_row('Offered Pokémon'),
            'name': page.control('Nickname:').get_property('value'),
        }

    def test_every_release_shows_every_trade_of_the_facts(self):
        page = self.page
        for release in self.releases:
            with self.subTest(release['label']):
                page.open(self.rom(release['label']))
                self.assertIsNone(page.message())
                locations = page.control('Trade Location')
                count = len(locations.find_elements('tag name', 'option'))
                locations.send_keys(Keys.HOME)
                slots = []
                for row in range(count):
                    if row:
                        locations.send_keys(Keys.ARROW_DOWN)
                    page.wait(lambda: page.selected_row('Trade Location') == row, 'row %d not reached' % row)
                    shown = self.shown()
                    offset = int(shown['offset'].removeprefix('Trade Data Offset: $'), 16)
                    self.assertEqual(shown['offset'], 'Trade Data Offset: $%X' % offset)
                    record = release['records'][offset]
                    slots.append(record['slot'])
                    self.assertEqual(shown['release'], release['name'])
                    self.assertEqual(shown['given'], record['given'])
                    self.assertEqual(shown['offered'], record['offered'])
                    self.assertEqual(shown['name'], record['name'])
                self.assertEqual(sorted(slots), sorted(LISTED_SLOTS.get(release['game'], LISTED_SLOTS['other'])))

    def test_a_file_that_is_no_rom_brings_the_warning(self):
        page = self.page
        page.open(self.rom('fr blue 1.0'))
        path = os.path.join(self.folder.name, 'notes.gb')
        with open(path, 'wb') as file:
            file.write(b'no cartridge here\n' * 64)
        page.open(path)
        self.assertEqual(page.message(), 'Invalid ROM.\nPlease select a Pokémon Red, Blue or Yellow ROM.')
        page.dismiss_message()
        self.assertEqual(self.shown()['release'], 'Invalid ROM')
        self.assertEqual(self.shown()['name'], '')
        for name in ('Trade Location', 'Your Pokémon', 'Offered Pokémon', 'Nickname:', 'Save ROM', 'Save patch'):
            self.assertFalse(page.control(name).is_enabled(), name)
        self.assertTrue(page.control('Open ROM...').is_enabled())
        # Ctrl+S has nothing to save, and the page keeps the browser's own
        # save of the page from taking the key.
        prevented = page.driver.execute_script(
            'const key = new KeyboardEvent("keydown", { key: "s", ctrlKey: true, bubbles: true, cancelable: true });'
            'return !document.activeElement.dispatchEvent(key);')
        self.assertTrue(prevented)
        self.assertIsNone(page.message())
        self.assertEqual(os.listdir(page.downloads), [])

    def test_a_file_cut_before_the_end_of_its_last_trade_record_brings_the_warning(self):
        # Its header still names the release: the page edits an image as a
        # release only when the image holds every record of it.
        page = self.page
        for label in ('en yellow 1.0', 'it red 1.0', 'jp blue 1.0'):
            records = self.release(label)['records']
            last = max(records)
            end = last + len(records[last]['bytes'])
            for size, warned in ((end - 1, True), (last, True), (end, False)):
                with self.subTest(label=label, size='$%X' % size):
                    path = self.rom(label)
                    with open(path, 'r+b') as file:
                        file.truncate(size)
                    page.open(path)
                    if warned:
                        self.assertEqual(page.message(),
                                         'Invalid ROM.\nPlease select a Pokémon Red, Blue or Yellow ROM.')
                        page.dismiss_message()
                        self.assertEqual(self.shown()['release'], 'Invalid ROM')
                        self.assertFalse(page.control('Save ROM').is_enabled())
                    else:
                        self.assertIsNone(page.message())
                        self.assertEqual(self.shown()['release'], self.release(label)['name'])

    def test_a_file_larger_than_any_cartridge_is_refused_unread(self):
        page = self.page
        page.open(self.rom('es red 1.0'))
        before = self.shown()
        path = os.path.join(self.folder.name, 'huge.gb')
        with open(path, 'wb') as file:
            file.truncate((8 << 20) + 1)  # sparse: costs no disk space
        page.open(path)
        self.assertEqual(page.message(), 'Cannot read file huge.gb:\n'
                                         'It is larger than 8 MiB, the largest Game Boy cartridge.')
        page.dismiss_message()
        self.assertEqual(self.shown(), before)

    def test_a_dropped_file_is_opened(self):
        page = self.page
        path = self.rom('de red 1.0')
        with open(path, 'rb') as file:
            data = base64.b64encode(file.read()).decode()
        page.driver.execute_script('''
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const transfer = new DataTransfer();
            transfer.items.add(new File([bytes], arguments[1]));
            document.querySelector('main').dispatchEvent(
                new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        ''', data, 'dropped.gb')
        page.wait(lambda: page.driver.title == 'dropped.gb - Kelvane', 'the dropped file was not opened')
        self.assertEqual(self.shown()['release'], 'Pokémon Red (German)')

    def test_the_name_box_takes_only_what_the_release_can_write(self):
        cases = [
            # release, typed, what the box holds
            ('de red 1.0', 'Jürgen', 'Jürgen'),
            ('de red 1.0', 'Niño', 'Nio'),
            ('es red 1.0', 'Niño', 'Niño'),
            ('en red 1.0', 'ABCDEFGHIJKL', 'ABCDEFGHIJ'),
            ('en red 1.0', 'Straße', 'Strae'),
            ('jp green 1.0', 'ピAカ', 'ピカ'),
            ('jp red 1.0', 'ピカチュウだ', 'ピカチュウ'),
            ('jp blue 1.0', 'ピカチュウ', 'ピカチュ'),
        ]
        page = self.page
        for label, typed, held in cases:
            with self.subTest(label=label, typed=typed):
                page.open(self.rom(label))
                box = page.control('Nickname:')
                box.send_keys(Keys.CONTROL, 'a')
                box.send_keys(Keys.DELETE)
                for character in typed:
                    box.send_keys(character)
                self.assertEqual(box.get_property('value'), held)

    def original(self, path):
        with open(path, 'rb') as file:
            return file.read()

    def select_row(self, name, row):
        """Picks a row of a list with the keyboard, as a user would."""
        page = self.page
        element = page.control(name)
        element.send_keys(Keys.HOME + Keys.ARROW_DOWN * row)
        page.wait(lambda: page.selected_row(name) == row, '%s row %d not reached' % (name, row))

    def save(self, command, name):
        self.page.control(command).click()
        return self.page.downloaded(name)

    def test_a_save_without_edits_gives_the_file_back_byte_for_byte(self):
        page = self.page
        no_row = 0x1F  # a species code no list row has
        # Every location of two releases, one of them modified as hacks leave
        # it (a species no row has: shown as no selection, and kept), and one
        # location of every other set of characters.
        cases = [('en yellow 1.0', None, False), ('fr red 1.0', None, True)] + [
            (label, 1, False) for label in ('es blue 1.0', 'jp green 1.1', 'jp yellow 1.3')]
        for label, only_row, modified in cases:
            with self.subTest(label):
                path = self.rom(label)
                odd = next(offset for offset, record in self.release(label)['records'].items() if record['slot'] == 6)
                if modified:
                    with open(path, 'r+b') as file:
                        file.seek(odd)
                        file.write(bytes([no_row]))
                page.open(path)
                name = os.path.basename(path)
                count = len(page.control('Trade Location').find_elements('tag name', 'option'))
                unselected = []
                for row in range(count) if only_row is None else [only_row]:
                    self.select_row('Trade Location', row)
                    shown = self.shown()
                    if shown['given'] == -1:
                        unselected.append(shown['offset'])
                    self.assertEqual(self.save('Save ROM', name), self.original(path), 'row %d' % row)
                self.assertEqual(unselected, ['Trade Data Offset: $%X' % odd] if modified else [])
                # Ctrl+S is Save ROM.
                page.control('Trade Location').send_keys(Keys.CONTROL, 's')
                self.assertEqual(page.downloaded(name), self.original(path))

    def test_an_edited_trade_changes_only_its_record_and_its_patch_gives_the_same_file(self):
        end = 0x50
        cases = [
            # release, location row, given and offered species (dex), typed name, the name bytes a save writes
            ('en red 1.0', 2, 25, 150, 'PIKA', bytes([0x8F, 0x88, 0x8A, 0x80] + [end] * 6)),
            ('fr red 1.0', 1, 1, 151, 'Zoé', bytes([0x99, 0xAE, 0xBC] + [end] * 7)),
            ('de blue 1.0', 0, 133, 6, 'Jürgen', bytes([0x89, 0xC5, 0xB1, 0xA6, 0xA4, 0xAD] + [end] * 4)),
            ('jp red 1.1', 1, 25, 26, 'ピカ', bytes([0x41, 0x85, end, end, end])),
        ]
        codes = species_codes()
        page = self.page
        for label, row, given, offered, typed, name_bytes in cases:
            with self.subTest(label):
                path = self.rom(label)
                original = self.original(path)
                page.open(path)
                self.select_row('Trade Location', row)
                offset = int(page.status_texts()[0].removeprefix('Trade Data Offset: $'), 16)
                self.select_row('Your Pokémon', given)
                self.select_row('Offered Pokémon', offered)
                box = page.control('Nickname:')
                box.send_keys(Keys.CONTROL, 'a')
                box.send_keys(Keys.DELETE)
                for character in typed:
                    box.send_keys(character)

                stem = os.path.splitext(os.path.basename(path))[0]
                patch = self.save('Save patch', stem + '.bps')
                saved = self.save('Save ROM', os.path.basename(path))
                expected = bytearray(original)
                expected[offset] = codes[given]
                expected[offset + 1] = codes[offered]
                expected[offset + 3:offset + 3 + len(name_bytes)] = name_bytes
                self.assertEqual(saved, bytes(expected))
                self.assertEqual(apply_bps(patch, original), saved)
                # The page shows the trade as now stored.
                self.assertEqual(self.shown()['name'], typed)
                self.assertEqual(self.shown()['given'], given)

    def test_a_name_the_game_cannot_write_is_refused_on_save_and_nothing_is_written(self):
        page = self.page
        label = 'fr red 1.0'
        path = self.rom(label)
        route_2 = next(offset for offset, record in self.release(label)['records'].items()
                       if record['name'] == 'MARCEL')
        with open(path, 'r+b') as file:
            file.seek(route_2 + 3)
            file.write(bytes([0x00]))  # a code with no character: shown as "#"
        original = self.original(path)
        page.open(path)
        rows = len(page.control('Trade Location').find_elements('tag name', 'option'))
        for row in range(rows):
            self.select_row('Trade Location', row)
            if self.shown()['name'] == '#ARCEL':
                break
        box = page.control('Nickname:')
        box.send_keys(Keys.END, 'S')
        self.assertEqual(box.get_property('value'), '#ARCELS')
        page.control('Save ROM').click()
        page.wait(lambda: page.message() is not None, 'no warning')
        self.assertEqual(page.message(),
                         'The nickname holds a character this game cannot write.\nPlease change it and save again.')
        page.dismiss_message()
        self.assertEqual(box.get_property('value'), '#ARCELS')
        box.send_keys(Keys.HOME, Keys.DELETE)
        saved = self.save('Save ROM', os.path.basename(path))
        self.assertEqual(saved[route_2 + 3:route_2 + 13], bytes([0x80, 0x91, 0x82, 0x84, 0x8B, 0x92] + [0x50] * 4))
        self.assertEqual(saved[:route_2 + 3] + saved[route_2 + 13:], original[:route_2 + 3] + original[route_2 + 13:])
        # The refused save wrote nothing: the one download was the later save.
        self.assertEqual(os.listdir(page.downloads), [])

    def test_a_paste_with_a_character_the_release_cannot_write_is_refused_whole(self):
        page = self.page
        page.open(self.rom('de red 1.0'))
        box = page.control('Nickname:')
        stored = box.get_property('value')
        box.send_keys(Keys.END)
        # What a paste does to the box: the text in at the cursor, then input.
        paste = ('arguments[0].setRangeText(arguments[1], arguments[0].selectionStart, arguments[0].selectionEnd, "end");'
                 'arguments[0].dispatchEvent(new InputEvent("input", { inputType: "insertFromPaste", bubbles: true }));')
        page.driver.execute_script(paste, box, 'ña')
        self.assertEqual(box.get_property('value'), stored)
        page.driver.execute_script(paste, box, 'ä')
        self.assertEqual(box.get_property('value'), stored + 'ä')

    # A file in the browser's own private file system stands for a file of
    # the machine: the same kind of handle, written back the same way. The
    # drop hands it over as a drop from a file manager does in Chromium.
    DROP_WITH_HANDLE = '''
        const done = arguments[arguments.length - 1];
        (async () => {
          const root = await navigator.storage.getDirectory();
          const handle = await root.getFileHandle(arguments[1], { create: true });
          const writable = await handle.createWritable();
          await writable.write(Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0)));
          await writable.close();
          window.droppedHandle = handle;
          DataTransferItem.prototype.getAsFileSystemHandle = () => Promise.resolve(handle);
          const transfer = new DataTransfer();
          transfer.items.add(await handle.getFile());
          document.querySelector('main').dispatchEvent(
              new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        })().then(() => done(null), (error) => done(String(error)));
    '''
    HANDLE_BYTES = '''
        const done = arguments[arguments.length - 1];
        window.droppedHandle.getFile().then((file) => file.arrayBuffer()).then(
            (buffer) => done(btoa(Array.from(new Uint8Array(buffer), (b) => String.fromCharCode(b)).join(''))));
    '''
    OTHER_PROGRAM_WRITES = '''
        const done = arguments[arguments.length - 1];
        window.droppedHandle.createWritable({ keepExistingData: true }).then(async (writable) => {
          await writable.write({ type: 'write', position: 0, data: new Uint8Array([0xEE]) });
          await writable.close();
        }).then(() => done(null), (error) => done(String(error)));
    '''

    def test_a_file_the_browser_lets_the_page_write_is_saved_in_place_asking_when_it_changed(self):
        page = self.page
        path = self.rom('de red 1.0')
        original = self.original(path)
        with open(path, 'rb') as file:
            data = base64.b64encode(file.read()).decode()
        self.assertIsNone(page.driver.execute_async_script(self.DROP_WITH_HANDLE, data, 'in-place.gb'))
        page.wait(lambda: page.driver.title == 'in-place.gb - Kelvane', 'the dropped file was not opened')
        offset = int(page.status_texts()[0].removeprefix('Trade Data Offset: $'), 16)
        box = page.control('Nickname:')
        box.send_keys(Keys.CONTROL, 'a')
        box.send_keys(Keys.DELETE)
        box.send_keys('Jürgen')
        on_disk = lambda: base64.b64decode(page.driver.execute_async_script(self.HANDLE_BYTES))

        page.control('Save ROM').click()
        page.wait(lambda: page.message() is not None, 'no message after the save')
        self.assertEqual(page.message(), 'Trade Data saved successfully!')
        page.dismiss_message()
        expected = bytearray(original)
        expected[offset + 3:offset + 13] = bytes([0x89, 0xC5, 0xB1, 0xA6, 0xA4, 0xAD, 0x50, 0x50, 0x50, 0x50])
        self.assertEqual(on_disk(), bytes(expected))

        # The page's own save changed the file: a second save in a row
        # writes it without asking.
        box.send_keys(Keys.END, 's')
        page.control('Save ROM').click()
        page.wait(lambda: page.message() is not None, 'no message after the second save')
        self.assertEqual(page.message(), 'Trade Data saved successfully!')
        page.dismiss_message()
        expected[offset + 9] = 0xB2
        self.assertEqual(on_disk(), bytes(expected))

        # Another program writes the file: the page asks before writing over it.
        self.assertIsNone(page.driver.execute_async_script(self.OTHER_PROGRAM_WRITES))
        changed = on_disk()
        question = 'in-place.gb\nwas changed by another program since it was opened.\nOverwrite it with the edited ROM?'
        for answer, after in (('No', changed), ('Yes', bytes(expected))):
            page.control('Save ROM').click()
            page.wait(lambda: page.message() is not None, 'no question before the save')
            self.assertEqual(page.message(), question)
            page.dismiss_message(answer)
            if answer == 'Yes':
                page.wait(lambda: page.message() is not None, 'no message after the save')
                page.dismiss_message()
            self.assertEqual(on_disk(), after, answer)
        self.assertEqual(os.listdir(page.downloads), [])

    def test_controls_carry_the_names_a_screen_reader_reads(self):
        page = self.page
        for name in ('Open ROM...', 'Save ROM', 'Save patch', 'Trade Location', 'Your Pokémon', 'Offered Pokémon',
                     'Nickname:'):
            self.assertTrue(page.control(name).is_displayed() or name == 'ROM file', name)
        self.assertEqual(page.control('ROM file').get_attribute('type'), 'file')
        self.assertEqual(page.status_texts()[1], 'No ROM Loaded')
        self.assertEqual(len(page.control('Your Pokémon').find_elements('tag name', 'option')), 152)
        self.assertEqual(page.selected_row('Your Pokémon'), -1)

    def test_the_visible_label_is_the_name_and_only_the_release_panel_is_announced(self):
        page = self.page
        driver = page.driver
        label = driver.execute_script('return document.querySelector("label[for=nickname]").textContent')
        self.assertEqual(page.control(label).get_attribute('id'), 'nickname')
        self.assertIsNone(page.control(label).get_attribute('aria-label'))
        # One live region, the panel that says which release is open: the
        # credit and the offset beside it are read when reached, not announced.
        live = driver.execute_script('return [...document.querySelectorAll("[role=status], [aria-live]")].length')
        self.assertEqual(live, 1)
        self.assertEqual(page.status().text, 'No ROM Loaded')
        page.open(self.rom('en blue 1.0'))
        self.assertEqual(page.status().text, 'Pokémon Blue')
        self.assertTrue(page.status_texts()[0].startswith('Trade Data Offset: $'))
        # The file input lists the ROM files the window's dialog lists.
        self.assertEqual(page.control('ROM file').get_attribute('accept'), '.gb,.gbc')

    def test_text_follows_the_font_size_the_reader_set(self):
        page = self.page
        sizes = 'return [document.documentElement, ...document.querySelectorAll("button, select, input, legend, ' \
                'label, footer span, #drop-hint")].map((e) => parseFloat(getComputedStyle(e).fontSize))'
        usual = page.driver.execute_script(sizes)
        try:
            page.driver.execute_cdp_cmd('Page.setFontSizes', {'fontSizes': {'standard': 24, 'fixed': 13}})
            page.load()
            larger = page.driver.execute_script(sizes)
        finally:
            page.driver.execute_cdp_cmd('Page.setFontSizes', {'fontSizes': {'standard': 16, 'fixed': 13}})
        self.assertEqual(usual[0], 15)  # the window's 15 pixels at the usual 16
        for before, after in zip(usual, larger):
            self.assertAlmostEqual(after, before * 24 / 16, places=2)

    def test_the_name_box_cuts_what_goes_over_just_before_the_cursor(self):
        page = self.page
        page.open(self.rom('en red 1.0'))
        box = page.control('Nickname:')
        paste = ('arguments[0].setSelectionRange(arguments[2], arguments[3]);'
                 'arguments[0].setRangeText(arguments[1], arguments[2], arguments[3], "end");'
                 'arguments[0].dispatchEvent(new InputEvent("input", { inputType: "insertFromPaste", bubbles: true }));'
                 'return [arguments[0].value, arguments[0].selectionStart, arguments[0].selectionEnd];')
        cases = [
            # the box, the selection pasted over, the paste, what the box holds and where its cursor stands
            ('ABCDEFGHIJ', 2, 5, 'XYZW', 'ABXYZFGHIJ', 5),
            ('ABCDEFGHIJ', 0, 0, 'X', 'ABCDEFGHIJ', 0),
            ('ABC', 3, 3, 'DEFGHIJKLMNOP', 'ABCDEFGHIJ', 10),
            ('ABCDEFGHI', 9, 9, 'J\U0001F600', 'ABCDEFGHI', 9),
        ]
        for start, begin, end, pasted, held, cursor in cases:
            with self.subTest(start=start, pasted=pasted):
                box.send_keys(Keys.CONTROL, 'a')
                box.send_keys(start)
                self.assertEqual(page.driver.execute_script(paste, box, pasted, begin, end), [held, cursor, cursor])

    def game_rom(self, label):
        """A fresh file holding the image of `label` with the game's names,
        pictures, font and trader's words, and what they hold."""
        PageTest.count += 1
        path = os.path.join(self.folder.name, 'game%d.gb' % PageTest.count)
        subprocess.run(['node', ARGS.make_rom, path, label, '--game-data'], check=True)
        with open(path + '.json', encoding='utf-8') as file:
            return path, json.load(file)

    def game_view(self):
        """The section under the editor as a reader meets it: the Dialog
        list's options and selected value, the pictures by their names, and
        the texts of the element named "Trader's words"."""
        page = self.page
        dialog = page.control('Dialog')
        options = [option.text for option in dialog.find_elements('tag name', 'option')]
        section = page.driver.find_element('css selector', '#game-view')
        pictures = [element.accessible_name for element in section.find_elements('css selector', '[role]')
                    if element.aria_role in ('img', 'image') and element.is_displayed()]
        [words] = [element for element in section.find_elements('css selector', 'section, figure')
                   if element.accessible_name == "Trader's words"]
        texts = [paragraph.get_property('textContent') for paragraph in words.find_elements('tag name', 'p')]
        return {'options': options, 'dialog': dialog.get_property('value'), 'pictures': pictures, 'texts': texts}

    PICTURE_SHADES = '''
        const canvas = [...document.querySelectorAll('canvas[role=img]')]
            .find((element) => element.getAttribute('aria-label') === arguments[0]);
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const greys = [0xFF, 0xAA, 0x55, 0x00];
        return [canvas.width, Array.from({ length: data.length / 4 }, (_, i) =>
            data[4 * i] === data[4 * i + 1] && data[4 * i] === data[4 * i + 2] && data[4 * i + 3] === 0xFF
                ? greys.indexOf(data[4 * i]) : -1)];
    '''

    def test_the_game_view_shows_the_dialog_sets_pictures_and_words_from_the_rom(self):
        page = self.page
        dex = {code: number for number, code in species_codes().items()}
        joined = lambda text: ' '.join(line for line in text.split('\n') if line)
        for label in ('en red 1.0', 'fr yellow 1.0', 'jp blue 1.0'):
            with self.subTest(label):
                path, game = self.game_rom(label)
                page.open(path)
                self.assertIsNone(page.message())
                self.select_row('Trade Location', 1)
                offset = int(page.status_texts()[0].removeprefix('Trade Data Offset: $'), 16)
                stored = self.original(path)[offset + 2]
                # The image's texts name the species given and received by these codes.
                given, received = game['givenInTexts'], game['receivedInTexts']
                self.select_row('Your Pokémon', dex[given])
                self.select_row('Offered Pokémon', dex[received])
                view = self.game_view()
                self.assertEqual(view['options'], [joined(texts[0]) for texts in game['texts']])
                self.assertEqual(view['dialog'], str(stored))
                self.assertEqual(view['pictures'], [game['names'][str(given)], game['names'][str(received)]])
                self.assertEqual(view['texts'], game['texts'][stored])
                # The pictures in their 7 x 7-tile box, pixel for pixel
                # (pictures.md: 7 - h tile rows above, (8 - w) / 2 columns left).
                for code in (given, received):
                    picture = game['pictures'][str(code)]
                    top, left = 8 * (7 - picture['height'] // 8), 8 * ((8 - picture['width'] // 8) // 2)
                    expected = [0] * (56 * 56)
                    for y in range(picture['height']):
                        for x in range(picture['width']):
                            expected[(top + y) * 56 + left + x] = int(picture['shades'][y * picture['width'] + x])
                    self.assertEqual(page.driver.execute_script(self.PICTURE_SHADES, game['names'][str(code)]),
                                     [56, expected], code)
                # Another set shows its words at once.
                other = (stored + 1) % 3
                self.select_row('Dialog', other)
                self.assertEqual(self.game_view()['texts'], game['texts'][other])

    def test_a_dialog_set_chosen_is_the_one_byte_a_save_writes_and_a_value_without_words_is_kept(self):
        page = self.page
        label = 'de blue 1.0'
        path, game = self.game_rom(label)
        offset = min(self.release(label)['records'])
        with open(path, 'r+b') as file:
            file.seek(offset + 2)
            file.write(bytes([7]))  # a value the game has no words for
        original = self.original(path)
        name = os.path.basename(path)
        page.open(path)
        rows = len(page.control('Trade Location').find_elements('tag name', 'option'))
        for row in range(rows):
            self.select_row('Trade Location', row)
            if page.status_texts()[0] == 'Trade Data Offset: $%X' % offset:
                break
        view = self.game_view()
        self.assertEqual(len(view['options']), 4)
        self.assertEqual(view['dialog'], '7')
        self.assertEqual(view['texts'], ['No words to show.'])
        self.assertEqual(self.save('Save ROM', name), original)
        for chosen in (2, 1):
            with self.subTest(chosen=chosen):
                self.select_row('Dialog', chosen)
                # The set's own words: its letter opens each text.
                self.assertTrue(self.game_view()['texts'][0].startswith(game['texts'][chosen][0].split('\n')[0]))
                expected = bytearray(original)
                expected[offset + 2] = chosen
                self.assertEqual(self.save('Save ROM', name), bytes(expected))
                # The page shows the trade as now stored.
                self.assertEqual(self.game_view()['dialog'], str(chosen))
                self.assertEqual(len(self.game_view()['options']), 3)
                original = bytes(expected)

    def test_an_image_without_the_games_pictures_or_words_still_opens_and_edits(self):
        page = self.page
        label = 'it red 1.0'
        path = self.rom(label)
        # Blank but for the header and the trade records: no table to find.
        blank = bytearray(len(self.original(path)))
        blank[0x100:0x150] = self.original(path)[0x100:0x150]
        for offset, record in self.release(label)['records'].items():
            blank[offset:offset + len(record['bytes'])] = record['bytes']
        with open(path, 'wb') as file:
            file.write(blank)
        original = bytes(blank)
        page.open(path)
        self.assertIsNone(page.message())
        offset = int(page.status_texts()[0].removeprefix('Trade Data Offset: $'), 16)
        view = self.game_view()
        self.assertEqual(view['pictures'], [])
        self.assertEqual(view['options'], ['Set 1', 'Set 2', 'Set 3'])
        self.assertEqual(view['texts'], ['No words to show.'])
        other = (original[offset + 2] + 1) % 3
        self.select_row('Dialog', other)
        page.control('Nickname:').send_keys(Keys.END, Keys.BACKSPACE)
        saved = self.save('Save ROM', os.path.basename(path))
        self.assertEqual(saved[offset + 2], other)
        self.assertNotEqual(saved[offset + 3:offset + 13], original[offset + 3:offset + 13])
        self.assertEqual(saved[:offset + 2] + saved[offset + 13:], original[:offset + 2] + original[offset + 13:])

    def test_nothing_leaves_the_machine(self):
        page = self.page
        page.network_requests()
        page.load()
        for url in page.network_requests():
            self.assertTrue(url.startswith(self.server.url), url)
        path = self.rom('it blue 1.0')
        page.open(path)
        page.control('Trade Location').send_keys(Keys.ARROW_DOWN)
        page.control('Nickname:').send_keys('X')
        self.save('Save ROM', os.path.basename(path))
        self.save('Save patch', os.path.splitext(os.path.basename(path))[0] + '.bps')
        # What a download hands over stays in the browser (blob:).
        self.assertEqual([url for url in page.network_requests() if not url.startswith('blob:')], [])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--make-rom', required=True)
    parser.add_argument('--facts', required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()
