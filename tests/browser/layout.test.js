// The workspace as a clerk's screen shows it, measured from the rendered
// boxes: every amount and total inside its grid's visible box, lists without
// a sideways scroll, and tool bar buttons that say what they do.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useDemoApp, byName, signInAsPayroll1 } from './harness.js';

const demo = useDemoApp();

const SCREENS = [
  { width: 1366, height: 768 },
  { width: 1920, height: 1080 },
];

// Where the named column's title, cells and total lie against the part of the
// grid the user sees (its scroller, within whatever clips the grid), and
// whether any of their texts is cut short.
function measureColumn(page, gridName, title) {
  return byName(page, gridName).evaluate((grid, wanted) => {
    const scroller = grid.querySelector('.q-grid-scroll');
    const box = scroller.getBoundingClientRect();
    const visible = { left: box.left + scroller.clientLeft, right: box.left + scroller.clientLeft + scroller.clientWidth };
    // A panel or page around the grid clips it too.
    for (let e = grid.parentElement; e; e = e.parentElement) {
      if (getComputedStyle(e).overflowX === 'visible') continue;
      const r = e.getBoundingClientRect();
      visible.left = Math.max(visible.left, r.left);
      visible.right = Math.min(visible.right, r.right);
    }
    visible.right = Math.min(visible.right, document.documentElement.clientWidth);
    const heads = [...grid.querySelectorAll('thead th:not(.q-grid-corner)')];
    const index = heads.findIndex(th => th.querySelector('.q-grid-title').textContent.trim() === wanted);
    if (index < 0) return { missing: wanted };
    const cellIndex = [...heads[index].parentNode.children].indexOf(heads[index]);
    const parts = [
      ['title', heads[index].querySelector('.q-grid-title')],
      ...[...grid.querySelectorAll('tbody tr[data-row]')].map(tr => ['cell', tr.children[cellIndex]]),
      ...[...grid.querySelectorAll('tfoot tr')].map(tr => ['total', tr.children[cellIndex]]),
    ];
    const outside = [];
    const cut = [];
    for (const [kind, e] of parts) {
      const r = e.getBoundingClientRect();
      if (r.left < visible.left - 0.5 || r.right > visible.right + 0.5) {
        outside.push(`${kind} "${e.textContent}" ${Math.round(r.left)}..${Math.round(r.right)} in ${Math.round(visible.left)}..${Math.round(visible.right)}`);
      }
      if (e.scrollWidth > e.clientWidth) cut.push(`${kind} "${e.textContent}" needs ${e.scrollWidth} has ${e.clientWidth}`);
    }
    return { outside, cut, width: heads[index].getBoundingClientRect().width, totals: grid.querySelectorAll('tfoot tr').length };
  }, title);
}

const sideways = (page, gridName) => byName(page, gridName).locator('.q-grid-scroll').evaluate(
  s => ({ scrollWidth: s.scrollWidth, clientWidth: s.clientWidth, scrollLeft: s.scrollLeft }));

// Column widths settle a frame after a layout: measure once they stop moving.
async function settled(page) {
  await page.evaluate(() => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))));
}

async function assertWhole(page, gridName, title) {
  const m = await measureColumn(page, gridName, title);
  assert.equal(m.missing, undefined, `${gridName}: no column "${title}"`);
  assert.deepEqual(m.outside, [], `${gridName}: parts of "${title}" outside the visible box`);
  assert.deepEqual(m.cut, [], `${gridName}: texts of "${title}" cut short`);
  assert.equal(m.totals, 1, `${gridName}: the totals row`);
  return m;
}

for (const screen of SCREENS) {
  test(`at ${screen.width}×${screen.height} every amount and total is whole and no list scrolls sideways`, async () => {
    const { page } = demo.browser;
    await page.setViewportSize(screen);
    await signInAsPayroll1(page, demo.app.url);
    await byName(page, 'UniDBGrid3').locator('tr.q-grid-summary td:text-is("฿ 38,050.00 ")').waitFor();
    await byName(page, 'UniDBGrid4').locator('tr.q-grid-summary').waitFor();
    await settled(page);

    for (const gridName of ['UniDBGrid3', 'UniDBGrid4']) await assertWhole(page, gridName, 'จำนวนเงิน');
    for (const gridName of ['UniDBGrid1', 'UniDBGrid3', 'UniDBGrid4']) {
      const s = await sideways(page, gridName);
      assert.ok(s.scrollWidth <= s.clientWidth, `${gridName} scrolls sideways: ${JSON.stringify(s)}`);
    }

    // A row being edited keeps the columns where they were; its save and
    // cancel buttons take no column.
    const before = await measureColumn(page, 'UniDBGrid3', 'จำนวนเงิน');
    await byName(page, 'UniDBNavigator2').locator('button[data-button="insert"]').click();
    const editor = byName(page, 'UniDBGrid3').locator('tr.q-roweditor');
    await editor.waitFor();
    await settled(page);
    const during = await measureColumn(page, 'UniDBGrid3', 'จำนวนเงิน');
    assert.equal(during.width, before.width);
    assert.deepEqual(during.outside, []);
    const s = await sideways(page, 'UniDBGrid3');
    assert.ok(s.scrollWidth <= s.clientWidth, `the row editor widens the grid: ${JSON.stringify(s)}`);
    assert.ok(await editor.getByRole('button', { name: 'บันทึก' }).isVisible());
    await page.keyboard.press('Escape');
    await editor.waitFor({ state: 'detached' });

    // The item pages: the catalogue and the lines of one item over the group,
    // the salary with the largest total of the month.
    await page.locator('.q-tabbtn[data-name="UniTabSheet5"]').click();
    await page.locator('.q-tabbtn[data-name="UniTabSheet7"][aria-selected="true"]').waitFor();
    await byName(page, 'UniDBGrid2').locator('tbody tr td:text-is("101")').click();
    await byName(page, 'UniDBGrid5').locator('tfoot td:text-is("฿ 188,610.00 ")').waitFor();
    await settled(page);
    await assertWhole(page, 'UniDBGrid5', 'จำนวนเงิน');
    const catalogue = await sideways(page, 'UniDBGrid2');
    assert.ok(catalogue.scrollWidth <= catalogue.clientWidth, `the catalogue scrolls sideways: ${JSON.stringify(catalogue)}`);
  });
}

test('after tabbing through the register\'s filter boxes its code and name columns are in view', async () => {
  const { page } = demo.browser;
  await page.setViewportSize(SCREENS[0]);
  await signInAsPayroll1(page, demo.app.url);
  const grid = byName(page, 'UniDBGrid1');
  await grid.locator('tr[data-row="7"]').waitFor();
  await byName(page, 'UniEdit1').locator('input').focus();
  for (const box of ['UniEdit2', 'UniEdit6', 'UniEdit4', 'UniEdit5', 'UniEdit3']) {
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.closest('[data-name]')?.dataset.name), box);
  }
  await settled(page);
  assert.equal((await sideways(page, 'UniDBGrid1')).scrollLeft, 0);
  // Code and name keep their widths, however narrow the panel: the other
  // columns give way.
  for (const [title, width] of [['รหัส', 62], ['ชื่อ-สกุล', 154]]) {
    const m = await measureColumn(page, 'UniDBGrid1', title);
    assert.deepEqual(m.outside, [], `"${title}" is out of view`);
    assert.ok(m.width >= width, `"${title}" is ${m.width} wide`);
  }
  assert.deepEqual((await measureColumn(page, 'UniDBGrid1', 'รหัส')).cut, []);
});

test('every tool bar and navigator button says in Thai what it does, and its picture is its own', async () => {
  const { page } = demo.browser;
  await page.setViewportSize(SCREENS[0]);
  await signInAsPayroll1(page, demo.app.url);
  await byName(page, 'UniDBNavigator2').waitFor();
  const buttons = await page.locator('.q-bitbtn, .q-nav-button').evaluateAll(list => list.map(b => ({
    name: b.closest('[data-name]').dataset.name + (b.dataset.button ? `/${b.dataset.button}` : ''),
    title: b.title,
    picture: b.querySelector('.q-icon') ? b.querySelector('.q-icon').textContent : b.textContent,
    drawn: b.querySelector('.q-icon') ? getComputedStyle(b.querySelector('.q-icon')).backgroundImage : 'none',
    shown: b.getClientRects().length > 0,
  })));
  const names = buttons.map(b => b.name);
  for (const wanted of ['UniBitBtn1', 'UniBitBtn7', 'UniDBNavigator2/cancel', 'UniDBNavigator4/delete', 'UniDBNavigator1/post', 'UniDBNavigator3/refresh']) {
    assert.ok(names.includes(wanted), `${wanted} not found among ${names.join(', ')}`);
  }
  for (const b of buttons) assert.match(b.title, /^[\u0E00-\u0E7F][\u0E00-\u0E7F ]*$/, `${b.name} has no Thai tooltip`);

  // The print button draws its printer rather than a glyph a font may lack.
  const print = buttons.find(b => b.name === 'UniBitBtn7');
  assert.match(print.drawn, /^url\(/);
  const printBox = await byName(page, 'UniBitBtn7').locator('.q-icon').boundingBox();
  assert.ok(printBox.width >= 12 && printBox.height >= 12, JSON.stringify(printBox));

  // One picture, one meaning: the pictures of delete and cancel, on the tool
  // bar and in every navigator, are never the same.
  const pictureOf = (kind) => new Set(buttons.filter(b => b.name === { delete: 'UniBitBtn1', cancel: 'UniBitBtn3' }[kind] ||
    b.name.endsWith(`/${kind}`)).map(b => b.picture + b.drawn));
  const deletes = pictureOf('delete');
  for (const cancel of pictureOf('cancel')) assert.ok(!deletes.has(cancel), `cancel shares the picture ${cancel} with delete`);
});
