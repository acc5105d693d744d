// The data-bound grid, the record navigator and the data-aware boxes.

function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

function applyFont(e, font) {
  if (!font) return;
  if (font.color) e.style.color = font.color;
  if (font.size) e.style.fontSize = `${font.size}pt`;
  if (font.bold) e.style.fontWeight = 'bold';
}

// ---- grid ------------------------------------------------------------------

// The column of row numbers and the row indicator.
const CORNER_WIDTH = 40;
// The narrowest a stretching column, and any other column, is made.
const FLEX_FLOOR = 96;
const FLOOR = 40;

// The widths of the columns in `room` pixels. Columns have their declared
// widths; stretching columns share what is left over. When the room is too
// small, the stretching columns give first, then every column that may
// narrow in proportion to what it can give; columns that keep their width
// (amounts, codes) never do. Only when even that is not enough does the grid
// scroll sideways.
export function fitWidths(cols, room) {
  const widths = cols.map(c => c.width);
  const sum = () => widths.reduce((a, b) => a + b, 0);
  const flex = cols.map((c, i) => (c.flex ? i : -1)).filter(i => i >= 0);
  let spare = room - sum();
  if (spare >= 0) {
    flex.forEach((i, k) => { widths[i] += Math.floor(spare / flex.length) + (k < spare % flex.length ? 1 : 0); });
    return widths;
  }
  const give = (indices, floorOf) => {
    const can = indices.map(i => Math.max(0, widths[i] - floorOf(i)));
    const total = can.reduce((a, b) => a + b, 0);
    if (total <= 0) return;
    const wanted = Math.min(-spare, total);
    let given = 0;
    indices.forEach((i, k) => {
      const part = k === indices.length - 1 ? wanted - given : Math.round(wanted * can[k] / total);
      const share = Math.min(can[k], part);
      widths[i] -= share;
      given += share;
    });
    spare = room - sum();
  };
  give(flex, i => Math.min(cols[i].width, FLEX_FLOOR));
  if (spare < 0) {
    const narrowable = cols.map((c, i) => (!c.flex && !c.keep ? i : -1)).filter(i => i >= 0);
    give(narrowable, i => Math.min(cols[i].width, FLOOR));
  }
  return widths;
}

export const grid = {
  create(n, ctx) {
    const root = el('div');
    root.tabIndex = 0;
    const scroller = el('div', 'q-grid-scroll');
    const table = el('table', 'q-grid-table');
    const head = el('thead');
    const body = el('tbody');
    const foot = el('tfoot');
    table.append(head, body, foot);
    scroller.appendChild(table);
    const mask = el('div', 'q-grid-mask');
    mask.hidden = true;
    const hidden = el('div', 'q-grid-hosted');
    root.append(scroller, mask, hidden);
    Object.assign(n, { head, body, foot, mask, hidden, scroller, data: { rows: [], current: -1, state: 'inactive' } });
    // The columns follow the grid's width: a window made larger or smaller,
    // a splitter dragged, a page brought to the front.
    new ResizeObserver(() => grid.fitColumns(n)).observe(scroller);
    // Events that fetch or reorder the rows show the load mask text over the
    // grid when the answer is slow to come.
    n.raiseLoading = (event, args) => {
      const text = n.props.loadMask;
      const timer = text ? setTimeout(() => { mask.textContent = text; mask.hidden = false; }, 200) : null;
      ctx.whenSettled(() => { clearTimeout(timer); mask.hidden = true; });
      ctx.raise(n.id, event, args);
    };
    // An event that acts on a row names the row shown (its mark): the server
    // refuses it when another row is there by the time it runs.
    const select = (row) => ctx.raise(n.id, 'select', { row, mark: grid.markOf(n, row) });
    body.addEventListener('click', (e) => {
      const tr = e.target.closest('tr[data-row]');
      if (tr && !e.target.closest('.q-roweditor')) select(Number(tr.dataset.row));
    });
    body.addEventListener('dblclick', (e) => {
      if (e.target.closest('tr[data-row]') && n.props.editing) ctx.raise(n.id, 'edit', { mark: grid.markOf(n, n.data.current) });
    });
    root.addEventListener('keydown', (e) => {
      if (e.target.closest('.q-roweditor')) return;
      const cur = n.data.current;
      if (e.key === 'ArrowDown' && cur + 1 < n.data.rows.length) select(cur + 1);
      else if (e.key === 'ArrowUp' && cur > 0) select(cur - 1);
      else if (e.key === 'Insert' && !e.target.closest('input')) pressInsert(navigatorOf(n, ctx));
      else return;
      e.preventDefault();
    });
    return root;
  },
  childHost(n) { return n.hidden; },
  update(n, p, ctx) {
    if ('columns' in p || 'clearFilters' in p || 'rowNumbers' in p) grid.drawHead(n, ctx);
    if ('rowLines' in p) n.el.classList.toggle('q-rowLines', !!p.rowLines);
    if ('columnLines' in p) n.el.classList.toggle('q-columnLines', !!p.columnLines);
    if ('rowSelect' in p) n.el.classList.toggle('q-rowSelect', !!p.rowSelect);
  },
  built(n, ctx) { grid.drawHead(n, ctx); grid.drawBody(n, ctx); },
  data(n, d, ctx) {
    const before = { current: n.data.current, state: n.data.state };
    // Where the clerk was working when the answer came: in the grid (its
    // row editor) or on its navigator.
    const nav = navigatorOf(n, ctx);
    const working = n.el.contains(document.activeElement) || !!nav?.el.contains(document.activeElement) ||
      document.activeElement === document.body;
    Object.assign(n.data, d);
    delete n.data.row;
    if (d.row && n.data.rows[d.row.index]) n.data.rows[d.row.index] = d.row.cells;
    if (!n.head.childElementCount) return;
    if ('sort' in d) grid.drawHead(n, ctx);
    const redraw = 'rows' in d || 'row' in d || 'editValues' in d || 'summary' in d ||
      (n.data.state !== before.state && (grid.editing(n, before.state) || grid.editing(n, n.data.state)));
    // A new edit starts with a fresh row editor.
    if (!grid.editing(n, n.data.state)) n.rowEd = null;
    const inPlace = redraw && grid.editing(n, n.data.state) && grid.updateInPlace(n, d, before);
    if (redraw && !inPlace) {
      grid.drawBody(n, ctx);
    } else if (!redraw && n.data.current !== before.current) {
      // Only the current row moved: two rows change their look, not thousands.
      grid.markCurrent(n, before.current, false);
      grid.markCurrent(n, n.data.current, true);
    }
    n.body.querySelector('tr.q-current')?.scrollIntoView({ block: 'nearest' });
    // A line saved (or dropped) from the row editor: the next line starts at
    // the navigator's insert button, once the rest of the answer has set
    // which buttons may be pressed.
    if (working && grid.editing(n, before.state) && !grid.editing(n, n.data.state)) {
      setTimeout(() => {
        const insert = navigatorOf(n, ctx)?.buttons.insert;
        if (insert && !insert.disabled && insert.isConnected) insert.focus();
        else if (n.el.isConnected) n.el.focus();
      }, 0);
    }
  },
  markOf(n, row) { return (n.data.marks || [])[row]; },
  editing(n, state) { return !!n.props.rowEditor && (state === 'edit' || state === 'insert'); },
  markCurrent(n, index, on) {
    const tr = n.body.querySelector(`tr[data-row="${index}"]`);
    if (!tr) return;
    tr.classList.toggle('q-current', on);
    const th = tr.querySelector('th');
    if (th && n.props.indicator) {
      if (on) th.dataset.indicator = '▶'; else delete th.dataset.indicator;
    }
  },
  drawHead(n, ctx) {
    const cols = n.props.columns || [];
    n.head.textContent = '';
    const tr = el('tr');
    if (n.props.indicator || n.props.rowNumbers) {
      const corner = el('th', 'q-grid-corner');
      corner.style.width = `${CORNER_WIDTH}px`;
      if (n.props.clearFilters) {
        const b = el('button', 'q-grid-clearfilters', '⨯');
        b.type = 'button';
        b.title = 'ล้างตัวกรอง';
        b.setAttribute('aria-label', 'clear filters');
        b.addEventListener('click', () => n.raiseLoading('clearFilters'));
        corner.appendChild(b);
      }
      tr.appendChild(corner);
    }
    const sort = n.data.sort || [];
    n.userWidths = [];
    cols.forEach((c, i) => {
      const th = el('th');
      th.dataset.col = i;
      const title = el('div', 'q-grid-title', c.title);
      if (c.titleColor) title.style.color = c.titleColor;
      const s = sort.find(k => k.field.toLowerCase() === c.field.toLowerCase());
      if (s) title.dataset.sort = s.desc ? '▼' : '▲';
      if (c.sortable) {
        title.classList.add('q-sortable');
        title.addEventListener('click', (e) => n.raiseLoading('sort', { field: c.field, desc: !!(s && !s.desc), add: !!n.props.multiSort && (e.shiftKey || e.ctrlKey) }));
      }
      th.appendChild(title);
      if (c.filter) {
        const f = ctx.nodes.get(c.filter);
        if (f) th.appendChild(f.el);
      }
      if (n.props.columnResize) {
        const grip = el('span', 'q-grid-grip');
        grip.addEventListener('pointerdown', (e) => {
          const start = e.clientX;
          const w = th.offsetWidth;
          grip.setPointerCapture(e.pointerId);
          const move = (ev) => { n.userWidths[i] = Math.max(30, w + ev.clientX - start); grid.fitColumns(n); };
          grip.addEventListener('pointermove', move);
          grip.addEventListener('pointerup', () => grip.removeEventListener('pointermove', move), { once: true });
        });
        th.appendChild(grip);
      }
      tr.appendChild(th);
    });
    n.head.appendChild(tr);
    grid.fitColumns(n);
  },
  // Sets the column widths for the room the grid has now (see fitWidths).
  fitColumns(n) {
    const ths = n.head.querySelectorAll('th[data-col]');
    const cols = n.props.columns || [];
    if (!ths.length || ths.length !== cols.length) return;
    const numbered = n.props.indicator || n.props.rowNumbers;
    const corner = numbered ? CORNER_WIDTH : 0;
    // Collapsed cell borders reach a pixel past the columns' widths.
    const room = n.scroller.clientWidth - corner - 1;
    // A grid on a page not in front has no room: it keeps its last widths.
    if (room <= 0 && n.head.parentNode.style.width) return;
    const declared = cols.map((c, i) => ({ ...c, width: n.userWidths[i] ?? c.width }));
    const widths = room > 0 ? fitWidths(declared, room) : declared.map(c => c.width);
    ths.forEach((th, i) => { th.style.width = `${widths[i]}px`; });
    n.head.parentNode.style.width = `${widths.reduce((a, b) => a + b, corner)}px`;
  },
  drawBody(n, ctx) {
    const cols = n.props.columns || [];
    const d = n.data;
    n.body.textContent = '';
    const editing = n.props.rowEditor && (d.state === 'edit' || d.state === 'insert');
    const rows = d.rows || [];
    const count = Math.max(rows.length, editing && d.state === 'insert' && d.current >= rows.length ? d.current + 1 : 0);
    for (let r = 0; r < count; ++r) {
      const tr = el('tr');
      tr.dataset.row = r;
      if (r === d.current) tr.classList.add('q-current');
      if (n.props.indicator || n.props.rowNumbers) {
        const th = el('th', 'q-grid-rownum', n.props.rowNumbers ? String(r + 1) : '');
        if (n.props.indicator && r === d.current) th.dataset.indicator = editing ? '✎' : '▶';
        tr.appendChild(th);
      }
      const cells = rows[r] || [];
      cols.forEach((c, i) => {
        const td = el('td', null, cells[i] ?? '');
        // A cell too narrow for its text still tells it on hover.
        if (cells[i]) td.title = cells[i];
        if (c.cellColor) td.style.backgroundColor = c.cellColor;
        tr.appendChild(td);
      });
      n.body.appendChild(tr);
      if (editing && r === d.current) n.body.appendChild(grid.rowEditor(n, ctx, cols));
    }
    grid.drawFoot(n, cols);
    n.mask.hidden = true;
  },
  drawFoot(n, cols) {
    const d = n.data;
    n.foot.textContent = '';
    if (n.props.summary && d.summary) {
      const tr = el('tr', 'q-grid-summary');
      if (n.props.indicator || n.props.rowNumbers) tr.appendChild(el('th'));
      cols.forEach((c, i) => {
        const s = d.summary[i];
        const td = el('td', null, s ? s.text : '');
        if (s) { applyFont(td, s.font); if (s.color) td.style.backgroundColor = s.color; }
        tr.appendChild(td);
      });
      n.foot.appendChild(tr);
    }
  },
  // An answer to a value typed in the row editor touches only the edited
  // row, its editor and the totals: they change in place, so the box being
  // typed in never leaves the page and no keystroke is lost meanwhile.
  updateInPlace(n, d, before) {
    const ed = n.rowEd;
    if (!ed || !ed.tr.isConnected || 'rows' in d || n.data.state !== before.state) return false;
    const mark = grid.markOf(n, n.data.current);
    if (ed.key !== `${n.data.state}|${n.data.current}|${mark ?? ''}`) return false;
    const cols = n.props.columns || [];
    if (ed.cols !== cols) return false;
    if ('row' in d) {
      const tr = n.body.querySelector(`tr[data-row="${d.row.index}"]`);
      if (!tr) return false;
      const cells = tr.querySelectorAll('td');
      cols.forEach((c, i) => { if (cells[i]) cells[i].textContent = d.row.cells[i] ?? ''; });
    }
    if ('editValues' in d) ed.refresh(n.data.editValues || {});
    if ('summary' in d) grid.drawFoot(n, cols);
    return true;
  },
  // A row of inputs under the current row, with save and cancel; Enter saves
  // and Escape cancels. The record being edited is the server's: each value
  // goes there as it changes (never waiting for the save), so the page's
  // boxes and this editor edit one buffer. A redraw keeps the editor and
  // what is typed in it; only values not being typed take the server's.
  rowEditor(n, ctx, cols) {
    const d = n.data;
    const values = d.editValues || {};
    const mark = grid.markOf(n, d.current);
    const key = `${d.state}|${d.current}|${mark ?? ''}`;
    const kept = n.rowEd;
    if (kept && kept.key === key && kept.cols === cols) {
      kept.refresh(values);
      return kept.tr;
    }
    const tr = el('tr', 'q-roweditor');
    if (n.props.indicator || n.props.rowNumbers) tr.appendChild(el('th'));
    const fields = {};  // field -> { read, write, sent, cell }
    let first = null;
    const report = (field) => {
      const f = fields[field];
      const now = JSON.stringify(f.read());
      if (now === f.sent) return;
      f.sent = now;
      ctx.raise(n.id, 'field', { field, value: f.read(), mark: grid.markOf(n, n.data.current) }, { flush: false });
    };
    cols.forEach((c) => {
      const td = el('td');
      let read = null;
      let write = null;
      if (c.editor && ctx.nodes.get(c.editor)) {
        const ed = ctx.nodes.get(c.editor);
        td.appendChild(ed.el);
        // The typed text goes too: a column may look a typed name up itself.
        read = () => ({ key: ed.choiceKey(), text: ed.input ? ed.input.value : '' });
        write = (v) => ed.setChoice?.((v || {}).key ?? '', (v || {}).text ?? '');
        first = first || ed.el.querySelector('input');
      } else if (c.readOnly) {
        td.textContent = values[c.field] ?? '';
        write = (v) => { td.textContent = v ?? ''; };
      } else if (c.check) {
        // A yes/no field is ticked or not; unticked is "no", never empty.
        const box = el('input');
        box.type = 'checkbox';
        box.setAttribute('aria-label', c.title);
        td.classList.add('q-grid-check');
        td.appendChild(box);
        read = () => box.checked;
        write = (v) => { box.checked = !!v; };
        box.addEventListener('change', () => report(c.field));
        first = first || box;
      } else {
        const input = el('input');
        input.setAttribute('aria-label', c.title);
        td.appendChild(input);
        read = () => input.value;
        write = (v) => { input.value = v ?? ''; };
        input.addEventListener('change', () => report(c.field));
        first = first || input;
      }
      if (read) {
        write(values[c.field]);
        fields[c.field] = { read, write, sent: JSON.stringify(read()), cell: td };
        td.addEventListener('focusout', () => report(c.field));
      }
      tr.appendChild(td);
    });
    const actions = el('td', 'q-roweditor-actions');
    const save = el('button', 'q-button', 'บันทึก');
    const cancel = el('button', 'q-button', 'ยกเลิก');
    save.type = cancel.type = 'button';
    // The post carries no values: every one has reached the server first
    // (the raise flushes what is still being typed).
    const post = () => ctx.raise(n.id, 'post', { values: {}, mark: grid.markOf(n, n.data.current) });
    const drop = () => ctx.raise(n.id, 'cancel', { mark: grid.markOf(n, n.data.current) });
    save.addEventListener('click', post);
    cancel.addEventListener('click', drop);
    tr.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' && !e.target.closest('.q-dblookup-open')) { e.preventDefault(); post(); }
      if (e.key === 'Escape') { e.preventDefault(); drop(); }
    });
    actions.append(save, cancel);
    tr.appendChild(actions);
    // Any gesture elsewhere (another person, a tab, the person page) first
    // reports what is typed here.
    const flusher = () => {
      if (!tr.isConnected || n.rowEd?.tr !== tr) { ctx.registerFlusher(flusher, false); return; }
      for (const field of Object.keys(fields)) report(field);
    };
    ctx.registerFlusher(flusher, true);
    let focused = null;
    tr.addEventListener('focusin', (e) => { focused = e.target; });
    const refresh = (fresh) => {
      for (const [field, f] of Object.entries(fields)) {
        // A value typed and not yet reported is the user's, not the server's.
        if (JSON.stringify(f.read()) !== f.sent) continue;
        f.write(fresh[field]);
        f.sent = JSON.stringify(f.read());
      }
      // The redraw took the row out of the page a moment: the box typed in
      // keeps the focus and the caret.
      const box = focused;
      if (!box) return;
      let caret = null;
      try { caret = [box.selectionStart, box.selectionEnd]; } catch { caret = null; }
      setTimeout(() => {
        const idle = !document.activeElement || document.activeElement === document.body;
        if (!idle || !box.isConnected || !box.getClientRects().length) return;
        box.focus();
        try { if (caret && caret[0] !== null) box.setSelectionRange(caret[0], caret[1]); } catch { /* not a text box */ }
      }, 0);
    };
    n.rowEd = { key, cols, tr, refresh };
    setTimeout(() => first?.focus(), 0);
    return tr;
  },
};

// ---- navigator ---------------------------------------------------------------

// The navigator that serves the grid: the one whose grid property names it.
function navigatorOf(n, ctx) {
  for (const m of ctx.nodes.values()) if (m.kind === 'dbnavigator' && m.props.grid === n.id) return m;
  return undefined;
}

function pressInsert(nav) {
  const insert = nav?.buttons.insert;
  if (insert && !insert.disabled) insert.click();
}

// Cancel is the undo arrow, as on the register's tool bar: a cross there
// means delete, and one picture never means both.
const NAV = [
  ['first', '|◀', 'รายการแรก'], ['prior', '◀', 'ก่อนหน้า'], ['next', '▶', 'ถัดไป'], ['last', '▶|', 'รายการสุดท้าย'],
  ['insert', '+', 'เพิ่ม'], ['delete', '−', 'ลบ'], ['edit', '✎', 'แก้ไข'], ['post', '✓', 'บันทึก'],
  ['cancel', '↶', 'ยกเลิก'], ['refresh', '↻', 'โหลดใหม่'],
];

export const dbnavigator = {
  create(n, ctx) {
    const bar = el('div');
    n.buttons = {};
    for (const [name, glyph, hint] of NAV) {
      const b = el('button', 'q-nav-button', glyph);
      b.type = 'button';
      b.title = hint;
      b.dataset.button = name;
      b.setAttribute('aria-label', name);
      b.addEventListener('click', () => ctx.raise(n.id, 'press', { button: name }));
      n.buttons[name] = b;
      bar.appendChild(b);
    }
    // Insert on the navigator starts a line as in its grid.
    bar.addEventListener('keydown', (e) => {
      if (e.key !== 'Insert') return;
      e.preventDefault();
      pressInsert(n);
    });
    return bar;
  },
  update(n, p) {
    if ('buttons' in p) for (const [name, on] of Object.entries(p.buttons || {})) n.buttons[name].disabled = !on;
  },
};

// ---- data-aware boxes -----------------------------------------------------------

export const dbedit = {
  create(n, ctx) {
    const input = el('input');
    input.autocomplete = 'off';
    input.addEventListener('change', () => ctx.raise(n.id, 'change', { text: input.value }, { flush: false }));
    n.input = input;
    return input;
  },
  update(n, p) {
    if ('text' in p) n.el.value = p.text ?? '';
    if ('passwordChar' in p) n.el.type = p.passwordChar ? 'password' : 'text';
    if ('readOnly' in p) n.el.readOnly = !!p.readOnly;
  },
};

// The one rule by which typed text picks the entries of a look-up box ("a - b"
// texts): any part of the entry, or only its start when anyMatch is off;
// letters without regard to case.
export function entryMatches(text, typed, anyMatch = true) {
  if (!typed) return true;
  const entry = text.toLocaleLowerCase();
  const wanted = typed.toLocaleLowerCase();
  return anyMatch === false ? entry.startsWith(wanted) : entry.includes(wanted);
}

// The entry a typed code names: the one whose code (the text before " - ")
// is the typed text, blanks around it dropped.
export function entryOfCode(items, typed) {
  const code = typed.trim();
  if (!code) return undefined;
  return items.find(i => i.key === code || i.text.split(' - ')[0] === code);
}

// A look-up box: free typing narrows the list (see entryMatches); ↑ and ↓
// move the highlight, Enter and Tab take the highlighted entry, a code typed
// whole highlights its entry, Escape closes the list and keeps the box's text.
export const dblookup = {
  create(n, ctx) {
    const box = el('span', 'q-dblookup');
    const input = el('input');
    input.autocomplete = 'off';
    input.setAttribute('role', 'combobox');
    input.setAttribute('aria-autocomplete', 'list');
    input.setAttribute('aria-expanded', 'false');
    const list = el('ul', 'q-dblookup-list');
    list.setAttribute('role', 'listbox');
    list.hidden = true;
    const clear = el('button', 'q-clear', '×');
    clear.type = 'button';
    clear.tabIndex = -1;
    box.append(input, clear, list);
    n.key = '';
    // The entries shown and the one highlighted (-1: none). A highlight is
    // set only by the clerk's typing or arrows, so that tabbing through an
    // untouched box never changes its choice.
    let shown = [];
    let lit = -1;
    const items = () => n.props.items || [];
    const textOf = (key) => (items().find(i => i.key === key) || {}).text ?? '';
    const isOpen = () => !list.hidden;
    const close = () => {
      list.hidden = true;
      box.classList.remove('q-dblookup-open');
      input.setAttribute('aria-expanded', 'false');
    };
    const choose = (key) => {
      n.key = key;
      input.value = textOf(key);
      close();
      if (!n.editorOnly) ctx.raise(n.id, 'choose', { key });
    };
    const highlight = (index) => {
      lit = index;
      [...list.children].forEach((li, k) => {
        li.classList.toggle('q-lit', k === index);
        li.setAttribute('aria-selected', String(k === index));
      });
      list.children[index]?.scrollIntoView({ block: 'nearest' });
    };
    const show = (typed) => {
      list.textContent = '';
      shown = items().filter(it => entryMatches(it.text, typed, n.props.anyMatch));
      for (const it of shown) {
        const li = el('li', null, it.text);
        li.setAttribute('role', 'option');
        li.addEventListener('mousedown', (e) => { e.preventDefault(); choose(it.key); });
        list.appendChild(li);
      }
      list.hidden = !shown.length;
      box.classList.toggle('q-dblookup-open', !list.hidden);
      input.setAttribute('aria-expanded', String(!list.hidden));
    };
    input.addEventListener('input', () => {
      // Typed text that names no entry leaves no key.
      const exact = items().find(i => i.text === input.value);
      n.key = exact ? exact.key : '';
      // The first entry lights up, or the one whose code was typed whole.
      show(input.value);
      const byCode = entryOfCode(shown, input.value);
      highlight(shown.length ? Math.max(0, shown.indexOf(byCode)) : -1);
    });
    // The list opens on a click, typing or an arrow, not on the focus alone:
    // tabbing through the row editor shows no list, and Escape there still
    // drops the line.
    input.addEventListener('click', () => {
      if (isOpen()) return;
      show('');
      highlight(-1);
      const current = shown.findIndex(i => i.key === n.key);
      if (current >= 0) list.children[current].scrollIntoView({ block: 'nearest' });
    });
    input.addEventListener('blur', close);
    input.addEventListener('keydown', (e) => {
      if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        if (!isOpen()) show(n.key ? '' : input.value);
        if (!shown.length) return;
        const start = lit >= 0 ? lit : shown.findIndex(i => i.key === n.key);
        const step = e.key === 'ArrowDown' ? 1 : -1;
        highlight(start < 0 ? (step > 0 ? 0 : shown.length - 1)
          : Math.min(shown.length - 1, Math.max(0, start + step)));
      } else if (e.key === 'Enter' && isOpen() && lit >= 0) {
        choose(shown[lit].key);
      } else if (e.key === 'Tab' && isOpen() && lit >= 0) {
        // The entry is taken and the focus moves on as Tab always does.
        choose(shown[lit].key);
        return;
      } else if (e.key === 'Escape' && isOpen()) {
        close();
      } else {
        return;
      }
      e.preventDefault();
      e.stopPropagation();
    });
    clear.addEventListener('click', () => choose(''));
    n.input = input;
    n.clear = clear;
    // A key of the list shows as the list names it; a text alone is what was typed.
    n.setChoice = (key, text) => { n.editorOnly = true; n.key = key; input.value = (key && textOf(key)) || text || ''; };
    n.choiceKey = () => n.key;
    return box;
  },
  update(n, p) {
    if ('key' in p) { n.key = p.key || ''; n.input.value = ((n.props.items || []).find(i => i.key === n.key) || {}).text ?? ''; }
    if ('readOnly' in p) n.input.readOnly = !!p.readOnly;
    if ('clearButton' in p) n.clear.hidden = !p.clearButton;
  },
};

export const actions = { create() { const d = el('div'); d.hidden = true; return d; } };
