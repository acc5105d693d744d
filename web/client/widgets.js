// How each kind of component looks in the page and which gestures it turns
// into events. create() builds the element, update() applies changed
// properties; the server's values always win.
import { grid, dbnavigator, dbedit, dblookup, actions } from './grid.js';

export const ICONS = {
  search: '', delete: '✕', refresh: '↻', cancel: '↶', insert: '+', edit: '✎', post: '✓',
  print: '', first: '⏮', prior: '◀', next: '▶', last: '⏭', ok: '✓',
};
export function iconText(name) { return ICONS[name] || ''; }

function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

function captionOf(n) { return n.props.caption ?? ''; }

const form = {
  create(n) {
    const win = el('section', 'q-window');
    win.setAttribute('role', 'dialog');
    const title = el('header', 'q-title');
    const body = el('div', 'q-body');
    win.append(title, body);
    n.title = title;
    return win;
  },
  update(n, p) {
    if ('caption' in p) n.title.textContent = p.caption;
  },
  // Sizes the window: centred with its client size, or filling the page.
  place(n) {
    const p = n.props;
    const s = n.el.style;
    if (p.position === 'maximized' || !p.clientWidth) {
      Object.assign(s, { left: '0', top: '0', width: '100%', height: '100%' });
      n.el.classList.add('q-maximized');
    } else {
      const w = p.clientWidth + 2;
      const h = p.clientHeight + 30;
      Object.assign(s, {
        width: `${w}px`, height: `${h}px`,
        left: `${Math.max(0, (window.innerWidth - w) / 2)}px`,
        top: `${Math.max(0, (window.innerHeight - h) / 2)}px`,
      });
    }
  },
  built(n) {
    // Focus the first box the user can type into.
    setTimeout(() => n.el.querySelector('input:not([readonly]):not(:disabled)')?.focus(), 0);
  },
};

const panel = {
  create() { return el('div'); },
  update(n, p) {
    if ('border' in p) n.el.classList.toggle('q-bordered', !!p.border);
  },
};

// A tab order counts from 0, but the browser's tabindex 0 means "after every
// positive one, in page order": shift by one so that the first stop is first.
const tabIndexOf = (order) => (order >= 0 ? order + 1 : -1);

const label = {
  create() { return el('span'); },
  update(n, p) { if ('caption' in p) n.el.textContent = p.caption; },
};

const edit = {
  create(n, ctx) {
    const box = el('span', 'q-editbox');
    const input = el('input');
    input.type = 'text';
    input.autocomplete = 'off';
    box.appendChild(input);
    n.input = input;
    let timer = null;
    const report = () => {
      clearTimeout(timer);
      timer = null;
      ctx.registerFlusher(report, false);
      if (input.value !== n.props.text) {
        n.props.text = input.value;
        ctx.raise(n.id, 'change', { text: input.value }, { flush: false });
      }
    };
    input.addEventListener('input', () => {
      clearTimeout(timer);
      ctx.registerFlusher(report, true);
      timer = setTimeout(report, n.props.changeDelay ?? 0);
    });
    input.addEventListener('change', report);
    const clear = el('button', 'q-clear', '×');
    clear.type = 'button';
    clear.tabIndex = -1;
    clear.title = 'ล้าง';
    clear.addEventListener('click', () => { input.value = ''; report(); input.focus(); });
    box.appendChild(clear);
    n.clear = clear;
    return box;
  },
  update(n, p) {
    if ('text' in p && n.input.value !== p.text) n.input.value = p.text ?? '';
    if ('passwordChar' in p) n.input.type = p.passwordChar ? 'password' : 'text';
    if ('readOnly' in p) n.input.readOnly = !!p.readOnly;
    if ('emptyText' in p) n.input.placeholder = p.emptyText || '';
    if ('clearButton' in p) n.clear.hidden = !p.clearButton;
    if ('enabled' in p) n.input.disabled = p.enabled === false;
    if ('tabOrder' in p) n.input.tabIndex = tabIndexOf(p.tabOrder);
    n.clear.hidden = !n.props.clearButton;
  },
};

const button = {
  create(n, ctx) {
    const b = el('button', 'q-button');
    b.type = 'button';
    b.addEventListener('click', () => ctx.raise(n.id, 'click'));
    return b;
  },
  update(n, p) {
    if ('caption' in p || 'icon' in p) {
      n.el.textContent = '';
      if (n.props.icon) n.el.appendChild(el('span', `q-icon q-icon-${n.props.icon}`, iconText(n.props.icon)));
      if (n.props.caption) n.el.appendChild(el('span', 'q-caption', n.props.caption));
      n.el.setAttribute('aria-label', n.props.caption || n.props.icon || n.name);
    }
    if ('default' in p) n.el.classList.toggle('q-default', !!p.default);
    if ('enabled' in p) n.el.disabled = p.enabled === false;
    if ('tabOrder' in p) n.el.tabIndex = tabIndexOf(p.tabOrder);
  },
};

const pages = {
  create(n, ctx) {
    const root = el('div');
    const strip = el('div', 'q-tabs');
    strip.setAttribute('role', 'tablist');
    const body = el('div', 'q-body q-pages-body');
    root.append(strip, body);
    n.strip = strip;
    strip.addEventListener('click', (e) => {
      const tab = e.target.closest('[data-tab]');
      if (tab && tab.dataset.tab !== activeId(n, ctx)) ctx.raise(n.id, 'activate', { tab: tab.dataset.tab });
    });
    return root;
  },
  built(n, ctx) { pages.refresh(n, ctx); },
  update(n, p, ctx) { if ('active' in p && n.strip.childElementCount) pages.refresh(n, ctx); },
  // Draws the tab strip and shows only the page in front.
  refresh(n, ctx) {
    const active = activeId(n, ctx);
    n.strip.textContent = '';
    for (const id of n.children) {
      const tab = ctx.nodes.get(id);
      const t = el('button', 'q-tabbtn', tab.props.caption ?? '');
      t.type = 'button';
      t.dataset.tab = id;
      t.dataset.name = tab.name;
      t.setAttribute('role', 'tab');
      t.setAttribute('aria-selected', String(id === active));
      t.hidden = tab.props.tabVisible === false;
      n.strip.appendChild(t);
      tab.el.classList.toggle('q-inactive', id !== active);
    }
    ctx.relayout();
  },
};

function activeId(n) { return n.props.active || n.children[0]; }

const tab = {
  create() { return el('div', 'q-page'); },
  update(n, p, ctx) {
    if (('caption' in p || 'tabVisible' in p) && n.parent) {
      const owner = ctx.nodes.get(n.parent);
      if (owner && owner.strip && owner.strip.childElementCount) pages.refresh(owner, ctx);
    }
  },
};

const splitter = {
  create(n, ctx) {
    const s = el('div');
    s.addEventListener('pointerdown', (e) => {
      const owner = ctx.nodes.get(n.parent);
      const i = owner.children.indexOf(n.id);
      const before = owner.children.slice(0, i).map(id => ctx.nodes.get(id)).reverse()
        .find(c => c.props.align === 'left');
      if (!before) return;
      const start = e.clientX;
      const width = before.liveWidth ?? before.props.width ?? before.el.offsetWidth;
      s.setPointerCapture(e.pointerId);
      const move = (ev) => { before.liveWidth = Math.max(40, width + ev.clientX - start); ctx.relayout(); };
      const up = () => { s.removeEventListener('pointermove', move); s.removeEventListener('pointerup', up); };
      s.addEventListener('pointermove', move);
      s.addEventListener('pointerup', up);
    });
    return s;
  },
};

const image = {
  create() {
    const i = el('img', 'q-opaque');
    i.alt = '';
    i.style.objectPosition = '0 0';
    return i;
  },
  update(n, p) {
    if ('src' in p) n.el.src = p.src || '';
    if ('stretch' in p) n.el.style.objectFit = p.stretch ? 'contain' : 'none';
    // A centred picture sits mid-box; otherwise at its top left corner.
    if ('center' in p) n.el.style.objectPosition = p.center ? '50% 50%' : '0 0';
    // An opaque picture hides what lies under its box; a transparent one lets
    // the parent show through its empty parts.
    if ('transparent' in p) n.el.classList.toggle('q-opaque', !p.transparent);
  },
};

const urlframe = {
  create() { const f = el('iframe'); f.title = 'document'; return f; },
  update(n, p) { if ('url' in p && p.url) n.el.src = p.url; },
};

// A date box that shows the server's text (such as "07/2022"), takes typed
// text in the same picture, and offers the browser's own calendar.
const datepicker = {
  create(n, ctx) {
    const box = el('span', 'q-datebox');
    const text = el('input');
    text.autocomplete = 'off';
    const native = el('input', 'q-date-native');
    native.tabIndex = -1;
    const open = el('button', 'q-date-open', '▦');
    open.type = 'button';
    open.tabIndex = -1;
    open.title = 'ปฏิทิน';
    box.append(text, native, open);
    const send = (iso) => ctx.raise(n.id, 'change', { date: iso });
    native.addEventListener('change', () => {
      if (native.value) send(native.type === 'month' ? `${native.value}-01` : native.value);
    });
    // Typed text goes to the server as typed: it refuses a month that does
    // not exist with a message and shows its last one again.
    const typed = () => text.value !== (n.props.text ?? '') && text.value !== n.sentText;
    text.addEventListener('change', () => {
      if (!typed()) return;
      n.sentText = text.value;
      ctx.raise(n.id, 'change', { text: text.value });
    });
    // Enter runs what the form attached to it (the month search), with the
    // typed text taken first; the form's default button does not also act.
    text.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      e.stopPropagation();
      const args = typed() ? { text: text.value } : {};
      n.sentText = text.value;
      ctx.raise(n.id, 'enter', args);
    });
    open.addEventListener('click', () => { try { native.showPicker(); } catch { native.focus(); } });
    Object.assign(n, { text, native, open });
    return box;
  },
  update(n, p) {
    if ('format' in p) n.native.type = /d/.test(p.format) ? 'date' : 'month';
    if ('date' in p || 'format' in p) {
      const d = n.props.date || '';
      n.native.value = n.native.type === 'month' ? d.slice(0, 7) : d;
    }
    if ('text' in p) { n.text.value = p.text ?? ''; n.sentText = undefined; }
    if ('enabled' in p) n.text.disabled = n.open.disabled = p.enabled === false;
  },
};

export const widgets = {
  form, panel, label, edit, button, bitbtn: button, pages, tab, splitter, image, urlframe,
  datepicker, grid, dbnavigator, dbedit, dblookup, actions, action: actions,
};
