// The page: it shows what the core reads from the ROM and hands the core
// what the user changed; the core (core/, compiled to WebAssembly) decides
// every byte, every rule and the words the window shares. The ROM never
// leaves the browser.
import loadKelvaneCore from './kelvane_core.js';

const $ = (id) => document.getElementById(id);
const controls = {
  open: $('open'), save: $('save'), patch: $('patch'), file: $('file'),
  groups: [$('where'), $('yours'), $('theirs')],
  location: $('location'), given: $('given'), offered: $('offered'), nickname: $('nickname'),
  dialog: $('dialog'), pictures: { given: $('given-picture'), offered: $('offered-picture') }, words: $('words-text'),
  panels: [$('panel0'), $('panel1')],
  message: $('message'), messageCaption: $('message-caption'), messageText: $('message-text'),
  answers: { ok: $('message-ok'), yes: $('message-yes'), no: $('message-no') },
};

// Everything the page is editing, in one place. `image` is the core's
// image (a WebAssembly object, freed when replaced); `opened` the bytes
// as the file held them, for the patch.
const state = {
  core: null,
  texts: null,     // the words the core holds for every face
  file: null,      // { name, handle, lastModified, size }: handle only where the browser can write back
  opened: null,
  image: null,
  tables: null,    // where the image keeps the game's tables (the core's object, freed with the image)
  gameNames: null, // the names the game gives the species, by row; null where unreadable
  release: -1,
  view: null,      // the release as shown: name, locations
  trade: null,     // the trade as shown: offset, offsetStatus, given, offered, name, dialog
  beforeEdit: null, // the name box as it was before the edit under way: text and selection
  busy: false,
};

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
const showCoreMessage = ([caption, text]) => showMessage(caption, text);
const askQuestion = async (caption, text) => (await showBox(caption, text, ['yes', 'no'])) === 'yes';

function enableEditing(enabled) {
  for (const group of controls.groups) group.disabled = !enabled;
  controls.save.disabled = !enabled;
  controls.patch.disabled = !enabled;
  controls.dialog.disabled = !enabled;
}

function forgetImage() {
  if (state.image) state.image.delete();
  if (state.tables) state.tables.delete();
  Object.assign(state, {
    file: null, opened: null, image: null, tables: null, gameNames: null, release: -1, view: null, trade: null,
  });
}

// No trade to show: at start ("No ROM Loaded") and after a file that is
// no ROM the page can edit ("Invalid ROM").
function showNoTrade(releaseText) {
  enableEditing(false);
  controls.location.replaceChildren();
  controls.dialog.replaceChildren();
  controls.given.selectedIndex = -1;
  controls.offered.selectedIndex = -1;
  setNameBox('');
  setPanels(state.texts.credit, releaseText);
  showGameView();
}

// Shows the trade of the selected location as stored, dropping edits.
function showTrade() {
  const row = controls.location.selectedIndex;
  if (row < 0 || !state.image) return;
  const trade = state.core.tradeView(state.image, state.release, row);
  controls.given.selectedIndex = trade.given ?? -1;
  controls.offered.selectedIndex = trade.offered ?? -1;
  setNameBox(trade.name);
  state.trade = trade;
  setPanels(trade.offsetStatus, state.view.name);
  fillDialogList(false);
  showGameView();
}

// The selected dialog set when the game has words for it; null otherwise,
// so that a stored value the game has no words for is kept.
function chosenDialog() {
  if (controls.dialog.selectedIndex < 0) return null;
  const value = Number(controls.dialog.value);
  return state.core.namesDialogSet(value) ? value : null;
}

// What the trader of `set` says for the trade as the controls hold it: the
// five texts, null where one cannot be read.
function wordsOf(set) {
  const row = (list) => (list.selectedIndex < 0 ? null : list.selectedIndex);
  return state.core.tradeTextsOf(state.image, state.tables, set, row(controls.given), row(controls.offered));
}

// The three sets, each named by the trader's first sentence for this
// trade, and a stored value the game has no words for as it is. Selects
// the stored value, or keeps the selection where the species change.
function fillDialogList(keepSelection) {
  const list = controls.dialog;
  const selected = keepSelection && list.selectedIndex >= 0 ? Number(list.value) : state.trade.dialog;
  const options = [0, 1, 2].map((set) => {
    const [asks] = wordsOf(set);
    return new Option(asks === null ? `Set ${set + 1}` : state.core.firstSentence(asks), String(set));
  });
  const stored = state.trade.dialog;
  if (stored !== null && !state.core.namesDialogSet(stored)) {
    options.push(new Option(`${stored} (the game has no words for it)`, String(stored)));
  }
  list.replaceChildren(...options);
  list.value = String(selected);
}

// Draws a species' front picture in its box in the game's four shades; the
// picture is hidden when it cannot be read.
const SHADES = [[0xFF, 0xFF, 0xFF], [0xAA, 0xAA, 0xAA], [0x55, 0x55, 0x55], [0x00, 0x00, 0x00]];
function drawPicture(canvas, list) {
  const row = list.selectedIndex;
  const picture = state.image && row >= 0 ? state.core.frontPictureOf(state.image, state.tables, row) : null;
  canvas.hidden = picture === null;
  if (picture === null) {
    canvas.removeAttribute('aria-label');
    return;
  }
  // A name the game leaves empty reads as the list's.
  canvas.setAttribute('aria-label', state.gameNames[row] || list.options[row].text);
  canvas.width = picture.box;
  canvas.height = picture.box;
  const pixels = new ImageData(picture.box, picture.box);
  for (let y = 0; y < picture.box; y += 1) {
    for (let x = 0; x < picture.box; x += 1) {
      const inside = x >= picture.left && x < picture.left + picture.width
        && y >= picture.top && y < picture.top + picture.height;
      const shade = inside ? picture.shades[(y - picture.top) * picture.width + (x - picture.left)] : 0;
      pixels.data.set([...SHADES[shade], 0xFF], (y * picture.box + x) * 4);
    }
  }
  canvas.getContext('2d').putImageData(pixels, 0, 0);
}

// The section under the editor: the two pictures and the trader's words of
// the chosen set, for the trade as the controls now hold it.
function showGameView() {
  drawPicture(controls.pictures.given, controls.given);
  drawPicture(controls.pictures.offered, controls.offered);
  const set = state.image ? chosenDialog() : null;
  const texts = set === null ? [] : wordsOf(set).filter((text) => text !== null);
  const paragraphs = texts.map((text) => {
    const paragraph = document.createElement('p');
    paragraph.textContent = text;
    return paragraph;
  });
  if (state.image && paragraphs.length === 0) {
    const placeholder = document.createElement('p');
    placeholder.textContent = 'No words to show.';
    paragraphs.push(placeholder);
  }
  controls.words.replaceChildren(...paragraphs);
}

function openBytes(bytes, file) {
  const image = state.core.imageOf(bytes);
  const release = state.core.editableRelease(image);
  forgetImage();
  if (release < 0) {
    image.delete();
    document.title = 'Kelvane';
    showNoTrade(state.texts.invalidRom);
    return showCoreMessage(state.texts.invalidRomMessage);
  }
  const tables = state.core.gameTablesOf(image, release);
  Object.assign(state, {
    file, opened: bytes, image, tables, release, view: state.core.releaseView(release),
    gameNames: state.core.gameSpeciesNames(image, tables),
  });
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
    if (file.size > state.core.largestRomSize) {
      await showMessage('Error', state.core.readErrorText(file.name, state.texts.tooLargeReason));
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    await openBytes(bytes, { name: file.name, handle: handle ?? null, lastModified: file.lastModified, size: file.size });
  } catch (error) {
    await showMessage('Error', state.core.readErrorText(file.name, reason(error)));
  } finally {
    state.busy = false;
  }
}

const romTypes = () => [{
  description: state.texts.romFilesDescription,
  accept: { 'application/octet-stream': state.texts.romFileEndings },
}];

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
    [handle] = await window.showOpenFilePicker({ types: romTypes(), excludeAcceptAllOption: false });
  } catch (error) {
    if (error.name === 'AbortError') return;
    controls.file.click();
    return;
  }
  await openFile(await handle.getFile(), handle);
}

// The name box's rules while typing or pasting are the core's: the page
// hands it the box around the cursor and shows what it accepts, or takes
// the edit back whole, as the window's box does.
function setNameBox(text) {
  controls.nickname.value = text;
  rememberNameBox();
}

function rememberNameBox() {
  const box = controls.nickname;
  state.beforeEdit = { text: box.value, start: box.selectionStart, end: box.selectionEnd };
}

function keepNicknameRules() {
  const box = controls.nickname;
  if (!state.view) return;
  const cursor = box.selectionStart;
  const accepted = state.core.editNameBox(state.release, state.trade.name, box.value.slice(0, cursor),
                                          box.value.slice(cursor));
  if (!accepted) {
    const { text, start, end } = state.beforeEdit;
    box.value = text;
    box.setSelectionRange(start, end);
  } else if (accepted.join('') !== box.value) {
    const [head, tail] = accepted;
    box.value = head + tail;
    box.setSelectionRange(head.length, head.length);
  }
  rememberNameBox();
}

// The trade as the controls now hold it.
function tradeNow() {
  const row = (list) => (list.selectedIndex < 0 ? null : list.selectedIndex);
  return {
    given: row(controls.given), offered: row(controls.offered), name: controls.nickname.value, dialog: chosenDialog(),
  };
}

// Hands the core the trade as shown and as the user now has it: the core
// decides what the image gets. False when the name cannot be written.
async function commitEdit() {
  const edit = state.core.editTrade(state.image, state.release, state.trade, tradeNow());
  if (edit.boxText !== null) setNameBox(edit.boxText);
  if (edit.refused) {
    await showCoreMessage(state.texts.unwritableNameMessage);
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
    if (outcome === 'written') await showCoreMessage(state.texts.savedMessage);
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
  for (const list of [controls.given, controls.offered]) {
    list.addEventListener('change', () => {
      fillDialogList(true);
      showGameView();
    });
  }
  controls.dialog.addEventListener('change', showGameView);
  controls.nickname.addEventListener('beforeinput', rememberNameBox);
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
  state.texts = core.texts();
  controls.file.accept = state.texts.romFileEndings.join(',');
  fillSpeciesLists();
  showNoTrade(state.texts.noRom);
  controls.open.disabled = false;
  document.body.dataset.ready = 'true';
}, (error) => {
  setPanels('', 'Kelvane could not start');
  showMessage('Error', `Kelvane could not start in this browser:\n${error.message}`);
});
