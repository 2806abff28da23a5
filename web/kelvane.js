'use strict';
// The page: it shows what the core reads from the ROM and hands the core
// what the user changed; the core (core/, compiled to WebAssembly) decides
// every byte. The ROM never leaves the browser.
(() => {
  const texts = {
    noRom: 'No ROM Loaded',
    invalidRom: 'Invalid ROM',
    invalidRomWarning: 'Invalid ROM.\nPlease select a Pokémon Red, Blue or Yellow ROM.',
    unwritableNickname: 'The nickname holds a character this game cannot write.\nPlease change it and save again.',
    saved: 'Trade Data saved successfully!',
    offset: 'Trade Data Offset: ',
  };

  const $ = (id) => document.getElementById(id);
  const controls = {
    open: $('open'), save: $('save'), patch: $('patch'), file: $('file'),
    groups: [$('where'), $('yours'), $('theirs')],
    location: $('location'), given: $('given'), offered: $('offered'), nickname: $('nickname'),
    panels: [$('panel0'), $('panel1')],
    message: $('message'), messageCaption: $('message-caption'), messageText: $('message-text'),
    answers: { ok: $('message-ok'), yes: $('message-yes'), no: $('message-no') },
  };
  const creditText = controls.panels[0].textContent;

  // Everything the page is editing, in one place. `image` is the core's
  // image (a WebAssembly object, freed when replaced); `opened` the bytes
  // as the file held them, for the patch.
  const state = {
    core: null,
    file: null,      // { name, handle, lastModified, size }: handle only where the browser can write back
    opened: null,
    image: null,
    release: -1,
    view: null,      // the release as shown: name, nameChars, locations
    trade: null,     // the trade as shown: offset, offsetText, given, offered, name
    nickname: '',    // the last text the name box accepted
    busy: false,
  };

  const characters = (text) => Array.from(text);
  // What went wrong, in words: the browser's errors carry a message; memory
  // the core could not get does not.
  const reason = (error) => (error instanceof Error ? error.message : 'There is not enough memory for it');

  function setPanels(panel0, panel1) {
    controls.panels[0].textContent = panel0;
    controls.panels[1].textContent = panel1;
  }

  // A modal box, as the window shows one, with the given answers; resolves
  // with the one chosen ("no" when it is dismissed with Escape).
  function showBox(caption, text, answers) {
    controls.messageCaption.textContent = caption;
    controls.messageText.textContent = text;
    for (const [answer, button] of Object.entries(controls.answers)) button.hidden = !answers.includes(answer);
    controls.message.returnValue = 'no';
    controls.message.showModal();
    return new Promise((resolve) => {
      controls.message.addEventListener('close', () => resolve(controls.message.returnValue), { once: true });
    });
  }

  const showMessage = (caption, text) => showBox(caption, text, ['ok']);
  const askQuestion = async (caption, text) => (await showBox(caption, text, ['yes', 'no'])) === 'yes';

  function enableEditing(enabled) {
    for (const group of controls.groups) group.disabled = !enabled;
    controls.save.disabled = !enabled;
    controls.patch.disabled = !enabled;
  }

  function forgetImage() {
    if (state.image) state.image.delete();
    Object.assign(state, { file: null, opened: null, image: null, release: -1, view: null, trade: null, nickname: '' });
  }

  // No trade to show: at start ("No ROM Loaded") and after a file that is
  // no ROM the page can edit ("Invalid ROM").
  function showNoTrade(releaseText) {
    enableEditing(false);
    controls.location.replaceChildren();
    controls.given.selectedIndex = -1;
    controls.offered.selectedIndex = -1;
    controls.nickname.value = '';
    setPanels(creditText, releaseText);
  }

  // Shows the trade of the selected location as stored, dropping edits.
  function showTrade() {
    const row = controls.location.selectedIndex;
    if (row < 0 || !state.image) return;
    const trade = state.core.tradeView(state.image, state.release, row);
    controls.given.selectedIndex = trade.given ?? -1;
    controls.offered.selectedIndex = trade.offered ?? -1;
    controls.nickname.value = trade.name;
    state.trade = trade;
    state.nickname = trade.name;
    setPanels(texts.offset + trade.offsetText, state.view.name);
  }

  function openBytes(bytes, file) {
    const image = state.core.imageOf(bytes);
    const release = state.core.editableRelease(image);
    forgetImage();
    if (release < 0) {
      image.delete();
      document.title = 'Kelvane';
      showNoTrade(texts.invalidRom);
      return showMessage('Warning', texts.invalidRomWarning);
    }
    Object.assign(state, { file, opened: bytes, image, release, view: state.core.releaseView(release) });
    document.title = `${file.name} - Kelvane`;
    controls.location.replaceChildren(...state.view.locations.map((name) => new Option(name)));
    controls.location.size = state.view.locations.length;
    enableEditing(true);
    controls.location.selectedIndex = 0;
    showTrade();
    return Promise.resolve();
  }

  // Reads the file, then hands its bytes to the core. One open at a time.
  async function openFile(file, handle) {
    if (state.busy || !state.core) return;
    state.busy = true;
    try {
      const largest = state.core.largestRomSize;
      if (file.size > largest) {
        await showMessage('Error', `Cannot read file ${file.name}:\nIt is larger than ${largest / 2 ** 20} MiB, `
                                   + 'the largest Game Boy cartridge.');
        return;
      }
      const bytes = new Uint8Array(await file.arrayBuffer());
      await openBytes(bytes, { name: file.name, handle: handle ?? null, lastModified: file.lastModified, size: file.size });
    } catch (error) {
      await showMessage('Error', `Cannot read file ${file.name}:\n${reason(error)}.`);
    } finally {
      state.busy = false;
    }
  }

  const romTypes = [{ description: 'Gameboy ROMs (*.gb,*.gbc)', accept: { 'application/octet-stream': ['.gb', '.gbc'] } }];

  // Where the browser can write back to the chosen file, it is chosen so;
  // elsewhere through the file input.
  async function chooseFile() {
    if (!state.core || state.busy) return;
    if (!window.showOpenFilePicker) {
      controls.file.click();
      return;
    }
    let handle;
    try {
      [handle] = await window.showOpenFilePicker({ types: romTypes, excludeAcceptAllOption: false });
    } catch (error) {
      if (error.name === 'AbortError') return;
      controls.file.click();
      return;
    }
    await openFile(await handle.getFile(), handle);
  }

  // The name box's rules while typing or pasting, as the window's: no more
  // characters than the game shows (what goes over is dropped just before
  // the cursor), and an edit that brings in a character the game cannot
  // write is refused whole. Characters of the stored name that the game
  // cannot write (shown as "#") may stay.
  function unwritableCount(text) {
    return characters(text).filter((character) => !state.core.canWrite(state.release, character)).length;
  }

  function keepNicknameRules() {
    const box = controls.nickname;
    if (!state.view) return;
    if (unwritableCount(box.value) > unwritableCount(state.trade.name)) {
      const back = box.selectionStart - (box.value.length - state.nickname.length);
      box.value = state.nickname;
      box.setSelectionRange(back, back);
      return;
    }
    const excess = characters(box.value).length - state.view.nameChars;
    if (excess > 0) {
      const before = characters(box.value.slice(0, box.selectionStart));
      const after = box.value.slice(box.selectionStart);
      const kept = before.slice(0, Math.max(0, before.length - excess)).join('');
      const rest = characters(after).slice(0, state.view.nameChars - characters(kept).length).join('');
      box.value = kept + rest;
      box.setSelectionRange(kept.length, kept.length);
    }
    state.nickname = box.value;
  }

  // The trade as the controls now hold it.
  function tradeNow() {
    const row = (list) => (list.selectedIndex < 0 ? null : list.selectedIndex);
    return { given: row(controls.given), offered: row(controls.offered), name: controls.nickname.value };
  }

  // Hands the core the trade as shown and as the user now has it: the core
  // decides what the image gets. False when the name cannot be written.
  async function commitEdit() {
    const edit = state.core.editTrade(state.image, state.release, state.trade, tradeNow());
    if (edit.boxText !== null) {
      controls.nickname.value = edit.boxText;
      state.nickname = edit.boxText;
    }
    if (edit.refused) {
      await showMessage('Warning', texts.unwritableNickname);
      return false;
    }
    return true;
  }

  function download(bytes, name) {
    const url = window.URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
    // The download has taken the bytes by the time the next file is chosen.
    window.setTimeout(() => window.URL.revokeObjectURL(url), 60000);
  }

  // Writes over the opened file where the browser lets the page, once the
  // user allows it; asks first when another program changed the file since
  // it was opened or last saved. "written"; "not allowed" (the page offers a
  // download instead); or "kept" when the user chose to keep that file.
  async function writeBack(file, bytes) {
    if ((await file.handle.requestPermission({ mode: 'readwrite' })) !== 'granted') return 'not allowed';
    const onDisk = await file.handle.getFile();
    if ((onDisk.lastModified !== file.lastModified || onDisk.size !== file.size)
        && !(await askQuestion('File changed on disk', `${file.name}\nwas changed by another program since it was `
                                                       + 'opened.\nOverwrite it with the edited ROM?'))) {
      return 'kept';
    }
    const writable = await file.handle.createWritable();
    await writable.write(bytes);
    await writable.close();
    const written = await file.handle.getFile();
    Object.assign(file, { lastModified: written.lastModified, size: written.size });
    return 'written';
  }

  // Runs a save command: the edit goes into the image first, as the
  // window's save does; afterwards the page shows the trade as now stored.
  async function saving(write) {
    if (!state.image || state.busy) return;
    state.busy = true;
    try {
      if (!(await commitEdit())) return;
      await write();
      showTrade();
    } catch (error) {
      await showMessage('Error', `Cannot save ${state.file.name}:\n${reason(error)}.`);
    } finally {
      state.busy = false;
    }
  }

  function saveRom() {
    return saving(async () => {
      const bytes = state.core.bytesOf(state.image).slice();
      const outcome = state.file.handle ? await writeBack(state.file, bytes) : 'not allowed';
      if (outcome === 'written') await showMessage('Information', texts.saved);
      if (outcome === 'not allowed') download(bytes, state.file.name);
    });
  }

  function savePatch() {
    return saving(async () => {
      const name = state.file.name.replace(/\.[^.]*$/, '') + '.bps';
      download(state.core.patchOf(state.opened, state.image), name);
    });
  }

  function fillSpeciesLists() {
    const names = state.core.speciesNames();
    for (const list of [controls.given, controls.offered]) {
      list.replaceChildren(...names.map((name) => new Option(name)));
      list.selectedIndex = -1;
    }
  }

  function connectHandlers() {
    controls.open.addEventListener('click', chooseFile);
    controls.save.addEventListener('click', saveRom);
    controls.patch.addEventListener('click', savePatch);
    controls.file.addEventListener('change', () => {
      const [file] = controls.file.files;
      controls.file.value = '';
      if (file) openFile(file, null);
    });
    controls.location.addEventListener('change', showTrade);
    // A click on the location already selected shows its stored trade again.
    controls.location.addEventListener('click', (event) => {
      if (event.target instanceof HTMLOptionElement) showTrade();
    });
    controls.nickname.addEventListener('input', keepNicknameRules);

    document.addEventListener('keydown', (event) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return;
      const key = event.key.toLowerCase();
      if (key === 'o') {
        event.preventDefault();
        chooseFile();
      } else if (key === 's') {
        event.preventDefault();
        if (!controls.save.disabled) controls.save.click();
      }
    });

    // One file dropped anywhere on the page opens it.
    document.addEventListener('dragover', (event) => {
      if (event.dataTransfer.types.includes('Files')) event.preventDefault();
    });
    document.addEventListener('drop', async (event) => {
      if (!event.dataTransfer.types.includes('Files')) return;
      event.preventDefault();
      const items = [...event.dataTransfer.items].filter((item) => item.kind === 'file');
      if (items.length !== 1) return;
      const handlePromise = items[0].getAsFileSystemHandle ? items[0].getAsFileSystemHandle() : null;
      const file = items[0].getAsFile();
      const handle = handlePromise ? await handlePromise.catch(() => null) : null;
      openFile(file, handle && handle.kind === 'file' ? handle : null);
    });
  }

  connectHandlers();
  loadKelvaneCore().then((core) => {
    state.core = core;
    fillSpeciesLists();
    showNoTrade(texts.noRom);
    controls.open.disabled = false;
    document.body.dataset.ready = 'true';
  }, (error) => {
    setPanels(creditText, 'Kelvane could not start');
    showMessage('Error', `Kelvane could not start in this browser:\n${error.message}`);
  });
})();
