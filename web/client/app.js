// The browser side of the application: renders the forms the server declares,
// sends the user's gestures as events and applies only what each answer
// changed. One request is in flight at a time; a failed request is repeated
// with the same sequence number, so the server never runs it twice.
import { layoutChildren } from './layout.js';
import { widgets, iconText } from './widgets.js';

const boot = JSON.parse(document.getElementById('boot').textContent);
const desktop = document.getElementById('desktop');
const statusBar = document.getElementById('status');

const nodes = new Map();      // id -> { id, kind, name, props, el, children: [], parent }
const forms = [];             // ids, front form last
let seq = 0;
let pending = [];             // events waiting for the next request
const MAX_EVENTS = 64;        // most events one request may carry
let inFlight = false;
let blocking = false;         // the request in flight carries a user's gesture
let ended = false;
let invalidMessage = boot.invalidSessionMessage;
const flushers = new Set();   // edit boxes with typed text not yet reported
const settled = new Set();    // run once every event raised so far is answered

// ---- talking to the server ------------------------------------------------

export function raise(id, event, args = {}, { flush = true } = {}) {
  if (ended) return;
  // A gesture made while a gesture's request runs is dropped, not replayed
  // later against rows that may have changed meanwhile; a box's reported
  // value (flush off) is kept, so typed text is never lost, and reporting it
  // keeps nobody from typing on.
  if (blocking && flush) return;
  if (flush) for (const f of [...flushers]) f();
  pending.push({ event: { c: id, e: event, a: args }, gesture: flush });
  pump();
}

export function registerFlusher(f, on) { on ? flushers.add(f) : flushers.delete(f); }

// Runs f once no event is waiting or in flight any more (answered or failed).
export function whenSettled(f) { settled.add(f); }

async function pump(init = false) {
  if (inFlight || ended || (!init && pending.length === 0)) return;
  inFlight = true;
  // The server takes at most 64 events a request; the rest go in the next.
  const batch = pending.splice(0, MAX_EVENTS);
  const body = JSON.stringify({ seq: ++seq, init, events: batch.map((queued) => queued.event) });
  busy(init || batch.some((queued) => queued.gesture));
  try {
    const answer = await sendWithRetry(body);
    if (answer) apply(answer);
  } finally {
    inFlight = false;
    if (!pending.length || ended) busy(false);
  }
  if (pending.length && !ended) {
    pump();
  } else {
    for (const f of [...settled]) f();
    settled.clear();
  }
}

async function sendWithRetry(body) {
  for (let attempt = 0; ; ++attempt) {
    try {
      const res = await fetch('/api/event', {
        method: 'POST',
        credentials: 'same-origin',
        headers: { 'Content-Type': 'application/json', 'X-Session': boot.key, 'X-Token': boot.token },
        body,
        signal: AbortSignal.timeout(boot.requestTimeout),
      });
      if (res.status === 410 || res.status === 403) {
        const info = await res.json().catch(() => ({}));
        endSession(info.message || invalidMessage);
        return null;
      }
      if (!res.ok) throw new Error(`HTTP ${res.status}`);
      showStatus(null);
      return await res.json();
    } catch (e) {
      if (attempt >= boot.retries) {
        showStatus(boot.connectionError);
        endSession(boot.connectionError);
        return null;
      }
      // The error stays in view a moment, then the wait before the repeat.
      showStatus(boot.connectionError);
      await new Promise(r => setTimeout(r, 800));
      showStatus(boot.retrying);
      await new Promise(r => setTimeout(r, 700 * (attempt + 1)));
    }
  }
}

// ---- the busy layer ---------------------------------------------------------
// While a request runs the page takes no clicks or keys: a cover blocks them
// at once and, should the answer be slow, shows itself with a note.

const BUSY_SHOW_AFTER = 150;
const busyCover = document.createElement('div');
busyCover.className = 'q-busy-cover';
busyCover.hidden = true;
const busyNote = document.createElement('div');
busyNote.className = 'q-busy-note';
busyNote.textContent = 'กำลังทำงาน...';
busyCover.appendChild(busyNote);
document.body.appendChild(busyCover);
let busyTimer = null;

function busy(on) {
  if (on && blocking) return;  // covered still, from the batch before
  blocking = on;
  document.body.classList.toggle('q-busy', on);
  clearTimeout(busyTimer);
  busyCover.classList.remove('q-busy-shown');
  busyCover.hidden = !on;
  if (on) busyTimer = setTimeout(() => busyCover.classList.add('q-busy-shown'), BUSY_SHOW_AFTER);
}

// Keys and clicks that reach the page while busy (a focused box, a key held
// down) go nowhere.
for (const type of ['keydown', 'keypress', 'keyup', 'click', 'dblclick', 'mousedown', 'pointerdown', 'contextmenu', 'paste', 'drop']) {
  window.addEventListener(type, (e) => {
    if (!blocking || ended) return;
    e.preventDefault();
    e.stopImmediatePropagation();
  }, true);
}

function showStatus(text) {
  statusBar.hidden = !text;
  statusBar.textContent = text || '';
}

// ---- applying the server's answer -----------------------------------------

function apply(answer) {
  if (answer.title) document.title = answer.title;
  noteServerTouched(answer.idleMs);
  if (answer.invalidSessionMessage) invalidMessage = answer.invalidSessionMessage;
  for (const op of answer.ops) {
    if (op.op === 'reset') {
      for (const id of [...forms]) destroy(id);
      forms.length = 0;
    } else if (op.op === 'form') {
      forms.push(op.node.id);
      build(op.node, null, desktop);
    } else if (op.op === 'close') {
      destroy(op.id);
      forms.splice(forms.indexOf(op.id), 1);
    } else if (op.op === 'replace') {
      const old = nodes.get(op.id);
      if (!old) continue;
      const parent = old.parent;
      const host = old.el.parentNode;
      const marker = old.el.nextSibling;
      destroy(op.id, true);
      const fresh = build(op.node, parent, host, marker);
      if (parent) {
        const list = nodes.get(parent).children;
        list[list.indexOf(op.id)] = fresh.id;
      }
    } else if (op.op === 'set') {
      const n = nodes.get(op.id);
      if (!n) continue;
      Object.assign(n.props, op.p);
      update(n, op.p);
    } else if (op.op === 'data') {
      const n = nodes.get(op.id);
      if (n && widgets[n.kind]?.data) widgets[n.kind].data(n, op.d, ctx);
    }
  }
  for (let i = 0; i < forms.length; ++i) {
    nodes.get(forms[i]).el.classList.toggle('q-covered', i < forms.length - 1);
  }
  relayout();
  for (const box of answer.boxes) enqueueBox(box);
  if (answer.ended) endSession(answer.ended.message);
}

const ctx = { raise, registerFlusher, whenSettled, nodes, relayout: () => relayout() };

function build(node, parentId, hostEl, before = null) {
  const w = widgets[node.kind] || widgets.panel;
  const n = { id: node.id, kind: node.kind, name: node.name, props: { ...node.p }, children: [], parent: parentId };
  n.el = w.create(n, ctx);
  n.el.dataset.name = node.name;
  n.el.classList.add('q-' + node.kind);
  nodes.set(n.id, n);
  hostEl.insertBefore(n.el, before);
  const childHost = n.el.querySelector(':scope > .q-body') || n.el;
  for (const child of node.ch) {
    const c = build(child, n.id, w.childHost ? w.childHost(n, child) : childHost);
    n.children.push(c.id);
  }
  update(n, n.props);
  if (w.data && node.d) w.data(n, node.d, ctx);
  if (w.built) w.built(n, ctx);
  return n;
}

function destroy(id, keepInParent = false) {
  const n = nodes.get(id);
  if (!n) return;
  for (const c of n.children) destroy(c, true);
  nodes.delete(id);
  n.el.remove();
  if (!keepInParent && n.parent && nodes.has(n.parent)) {
    const list = nodes.get(n.parent).children;
    list.splice(list.indexOf(id), 1);
  }
}

function update(n, changed) {
  const s = n.el.style;
  if ('visible' in changed) n.el.classList.toggle('q-hidden', changed.visible === false);
  if ('enabled' in changed) {
    n.el.classList.toggle('q-disabled', changed.enabled === false);
    for (const el of [n.el, ...n.el.querySelectorAll(':scope > input, :scope > button')]) {
      if ('disabled' in el) el.disabled = changed.enabled === false;
    }
  }
  if ('font' in changed) {
    const f = changed.font || {};
    s.color = f.color || '';
    s.fontSize = f.size ? `${f.size}px` : '';
    s.fontWeight = f.bold ? 'bold' : '';
  }
  if ('color' in changed) s.backgroundColor = changed.color || '';
  if ('hint' in changed) n.el.title = changed.hint || '';
  const w = widgets[n.kind];
  if (w && w.update) w.update(n, changed, ctx);
}

function relayout() {
  const walk = (n) => {
    if (n.children.length) layoutChildren(n.el, n.children.map(id => nodes.get(id)));
    for (const c of n.children) walk(nodes.get(c));
  };
  for (const id of forms) {
    const f = nodes.get(id);
    widgets.form.place(f);
    walk(f);
  }
}
window.addEventListener('resize', relayout);

// ---- message boxes --------------------------------------------------------
// A box takes the keyboard while it is open: Enter presses the button that
// has the focus (the box's default when the focus is elsewhere), Escape its
// cancel button, Tab and the arrows move between its buttons, and no key
// reaches the page behind it. Focus that the page moves behind the box (a row
// editor focusing its first box, say) is taken back and given to the page
// again once the last box has closed.

const boxQueue = [];
let boxOpen = false;
let openBox = null;           // { dlg, buttons, preferred, cancel, current, restore }

// Puts a box on the page: a shade over everything holding a dialog with an
// icon (when given), its text and a bar of buttons, each calling its press.
function makeBox({ shadeClass = '', type, icon = null, text, buttons }) {
  const shade = document.createElement('div');
  shade.className = `q-shade ${shadeClass}`.trim();
  const dlg = document.createElement('div');
  dlg.className = `q-box q-box-${type}`;
  dlg.setAttribute('role', 'alertdialog');
  if (icon !== null) {
    const mark = document.createElement('div');
    mark.className = 'q-box-icon';
    mark.textContent = icon;
    dlg.appendChild(mark);
  }
  const textEl = document.createElement('div');
  textEl.className = 'q-box-text';
  textEl.textContent = text;
  const bar = document.createElement('div');
  bar.className = 'q-box-buttons';
  const made = buttons.map(({ caption, press }) => {
    const btn = document.createElement('button');
    btn.type = 'button';
    btn.textContent = caption;
    btn.addEventListener('click', press);
    bar.appendChild(btn);
    return btn;
  });
  dlg.append(textEl, bar);
  shade.appendChild(dlg);
  document.body.appendChild(shade);
  return { shade, dlg, text: textEl, buttons: made };
}

function enqueueBox(box) { boxQueue.push(box); if (!boxOpen) nextBox(); }

function nextBox() {
  const box = boxQueue.shift();
  if (!box) {
    const restore = openBox?.restore;
    boxOpen = false;
    openBox = null;
    if (restore?.isConnected && !restore.disabled) restore.focus();
    return;
  }
  const restore = openBox ? openBox.restore : document.activeElement;
  boxOpen = true;
  let answered = false;
  let made = null;
  const press = (result) => {
    if (answered) return;
    answered = true;
    made.shade.remove();
    if (box.awaits) raise('box', 'answer', { box: box.id, result });
    nextBox();
  };
  made = makeBox({
    type: box.type,
    icon: { information: 'i', warning: '!', error: '×', confirmation: '?' }[box.type] || '',
    text: box.text,
    buttons: box.buttons.map((b) => ({ caption: b.caption, press: () => press(b.result) })),
  });
  const { dlg, buttons } = made;
  dlg.setAttribute('aria-modal', 'true');
  dlg.dataset.boxId = box.id;
  buttons.forEach((btn, k) => { btn.dataset.result = box.buttons[k].result; });
  // Cancel, else No, else the last button: what the clerk means by Escape.
  const resultAt = (result) => box.buttons.findIndex(b => b.result === result);
  const cancelAt = [resultAt(2), resultAt(7), buttons.length - 1].find(k => k >= 0);
  const preferred = buttons[box.focused] || buttons[0];
  openBox = { dlg, buttons, preferred, cancel: buttons[cancelAt], restore };
  preferred?.focus();
}

function boxKey(e) {
  if (!openBox || ended) return;
  const { dlg, buttons, preferred, cancel } = openBox;
  const at = buttons.indexOf(document.activeElement);
  const focusAt = (k) => buttons[(k + buttons.length) % buttons.length]?.focus();
  if (e.type === 'keydown') {
    if (e.key === 'Enter') (at >= 0 ? buttons[at] : preferred)?.click();
    else if (e.key === 'Escape') cancel?.click();
    else if (e.key === 'Tab') focusAt(at < 0 ? 0 : at + (e.shiftKey ? -1 : 1));
    else if (e.key === 'ArrowRight' || e.key === 'ArrowDown') focusAt(at + 1);
    else if (e.key === 'ArrowLeft' || e.key === 'ArrowUp') focusAt(at < 0 ? 0 : at - 1);
    else if (e.key === ' ' && at >= 0) return;  // the button's own press
  } else if (e.key === ' ' && at >= 0 && dlg.contains(e.target)) {
    return;
  }
  e.preventDefault();
  e.stopImmediatePropagation();
}
for (const type of ['keydown', 'keypress', 'keyup']) window.addEventListener(type, boxKey, true);

document.addEventListener('focusin', (e) => {
  if (!openBox || ended) return;
  if (openBox.dlg.contains(e.target)) { openBox.current = e.target; return; }
  openBox.restore = e.target;
  (openBox.current || openBox.preferred)?.focus();
});

// ---- keyboard ----------------------------------------------------------

document.addEventListener('keydown', (e) => {
  if (boxOpen || ended || !forms.length) return;
  const front = nodes.get(forms[forms.length - 1]);
  if (e.keyCode >= 112 && e.keyCode <= 123 && front.props.keys) {
    e.preventDefault();
    raise(front.id, 'keydown', { key: e.keyCode, shift: e.shiftKey, ctrl: e.ctrlKey, alt: e.altKey });
    return;
  }
  if (e.key === 'Enter' && e.target.tagName === 'INPUT' && !e.target.closest('.q-grid')) {
    // Only a default button the user can see: one on a page that is not in
    // front must not act on Enter typed elsewhere.
    const def = [...front.el.querySelectorAll('.q-button.q-default:not(:disabled)')]
      .find((b) => b.getClientRects().length > 0);
    if (def) { e.preventDefault(); def.click(); }
  }
});

// ---- idle time ---------------------------------------------------------------
// The server ends a session left without a request for its idle time (each
// answer says how long that is). A while before, the page says so and offers
// a button that keeps the session; at the end it goes back to the sign-in,
// which then says why.

const IDLE_WARN_AHEAD = 60000;
const IDLE_ENDED_FLAG = 'quendar.idleEnded';
const IDLE_ENDED_TEXT = 'ระบบออกจากการใช้งานแล้ว เนื่องจากไม่มีการใช้งานเกินเวลาที่กำหนด กรุณาเข้าสู่ระบบใหม่';
let idleMs = 0;
let idleTimers = [];
let idleWarning = null;

function noteServerTouched(ms) {
  if (ms > 0) idleMs = ms;
  for (const t of idleTimers) clearTimeout(t);
  idleTimers = [];
  closeIdleWarning();
  if (!idleMs || ended) return;
  const ahead = Math.min(IDLE_WARN_AHEAD, idleMs / 2);
  const end = Date.now() + idleMs;
  idleTimers.push(setTimeout(() => showIdleWarning(end), idleMs - ahead));
  idleTimers.push(setTimeout(idleEnded, idleMs));
}

function showIdleWarning(end) {
  if (ended) return;
  const { shade, text, buttons } = makeBox({
    shadeClass: 'q-idle-warning', type: 'warning', text: '',
    // Any request keeps the session; this one asks nothing else.
    buttons: [{ caption: 'ใช้งานต่อ', press: () => raise('session', 'keepAlive') }],
  });
  const tell = () => {
    const seconds = Math.max(0, Math.ceil((end - Date.now()) / 1000));
    text.textContent = `ไม่มีการใช้งานมาระยะหนึ่งแล้ว ระบบจะออกจากการใช้งานในอีก ${seconds} วินาที ` +
      'ข้อมูลที่ยังไม่ได้บันทึกจะหายไป กดปุ่ม "ใช้งานต่อ" เพื่อใช้งานต่อ';
  };
  tell();
  idleWarning = { shade, ticker: setInterval(tell, 1000) };
  buttons[0].focus();
}

function closeIdleWarning() {
  if (!idleWarning) return;
  clearInterval(idleWarning.ticker);
  idleWarning.shade.remove();
  idleWarning = null;
}

function idleEnded() {
  if (ended) return;
  ended = true;
  closeIdleWarning();
  try { sessionStorage.setItem(IDLE_ENDED_FLAG, '1'); } catch { /* storage off: no message */ }
  window.location.href = '/';
}

function tellIfIdleEnded() {
  let flagged = false;
  try {
    flagged = sessionStorage.getItem(IDLE_ENDED_FLAG) === '1';
    sessionStorage.removeItem(IDLE_ENDED_FLAG);
  } catch { flagged = false; }
  if (flagged) {
    whenSettled(() => enqueueBox({ id: 0, type: 'information', text: IDLE_ENDED_TEXT, awaits: false,
      buttons: [{ caption: 'ตกลง', result: 1 }] }));
  }
}

// ---- the end of the session ------------------------------------------------

function endSession(message) {
  if (ended) return;
  ended = true;
  const { buttons } = makeBox({
    shadeClass: 'q-ended', type: 'warning', text: message,
    buttons: [{ caption: 'เข้าใช้งานใหม่', press: () => { window.location.href = '/'; } }],
  });
  buttons[0].focus();
}

window.addEventListener('pagehide', () => {
  if (ended) return;
  navigator.sendBeacon(`/api/close?s=${encodeURIComponent(boot.key)}`, new Blob([boot.token], { type: 'text/plain' }));
});

export { iconText };
tellIfIdleEnded();
pump(true);
