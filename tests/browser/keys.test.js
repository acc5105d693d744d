// A clerk's lines entered with the keyboard alone: look-up boxes that follow
// the arrows, Enter and Tab, the focus that comes back to the insert button
// after each line, and message boxes that keep the keys to themselves.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useDemoApp, byName, signInAsPayroll1 } from './harness.js';

const demo = useDemoApp();

// The focused element: its navigator button name, or its text.
const focused = (page) => page.evaluate(() => {
  const a = document.activeElement;
  const nav = a.closest('.q-dbnavigator');
  if (nav && a.dataset.button) return `${nav.dataset.name}:${a.dataset.button}`;
  if (a.closest('.q-roweditor')) return 'row editor';
  return a.textContent;
});

// Waits until no request runs and a moment has passed for anything late
// (a second box, a focus moved by a timer) to show itself.
// (The page's content policy forbids waitForFunction's evaluated strings.)
async function settle(page) {
  await page.locator('body:not(.q-busy)').waitFor({ state: 'attached' });
  await page.waitForTimeout(400);
  await page.locator('body:not(.q-busy)').waitFor({ state: 'attached' });
}

const rowsOf = (grid) => grid.locator('tr[data-row]').evaluateAll(
  trs => trs.map(tr => [...tr.querySelectorAll('td')].map(td => td.textContent).join('|')));

test('the item box follows the keys, and each saved line leads to the next by the insert button', async () => {
  const { page } = demo.browser;
  await signInAsPayroll1(page, demo.app.url);
  const grid = byName(page, 'UniDBGrid3');
  await grid.locator('tr.q-grid-summary').waitFor();
  const item = byName(page, 'UniDBLookupComboBox3').locator('input');
  const editor = grid.locator('tr.q-roweditor');

  const cases = [
    // Typing lights the first entry that matches; each ↓ lights the next.
    { what: '↓↓ then Enter', typed: 'เงิน', keys: ['ArrowDown', 'ArrowDown'], take: 'Enter',
      lit: '102 - เงินประจำตำแหน่ง', stored: 'เงินประจำตำแหน่ง' },
    { what: '↓↓↑ then Tab', typed: 'เงิน', keys: ['ArrowDown', 'ArrowDown', 'ArrowUp'], take: 'Tab',
      lit: '101 - เงินเดือน', stored: 'เงินเดือน' },
    { what: 'a code typed whole then Tab', typed: '105', keys: [], take: 'Tab',
      lit: '105 - เงินช่วยเหลือการศึกษาบุตร', stored: 'เงินช่วยเหลือการศึกษาบุตร' },
    { what: 'part of a name then Enter', typed: 'ค่าเช่า', keys: [], take: 'Enter',
      list: ['106 - เงินค่าเช่าบ้าน'], lit: '106 - เงินค่าเช่าบ้าน', stored: 'เงินค่าเช่าบ้าน' },
  ];
  await byName(page, 'UniDBNavigator2').locator('[data-button="insert"]').click();
  for (const c of cases) {
    await editor.waitFor();
    const line = `202207|${c.stored}|10.00`;
    const before = (await rowsOf(grid)).filter(r => r === line).length;
    await item.fill(c.typed);
    const list = await byName(page, 'UniDBLookupComboBox3').locator('li').allTextContents();
    assert.ok(list.length > 0 && list.every(t => t.includes(c.typed)), `${c.what}: ${list}`);
    if (c.list) assert.deepEqual(list, c.list, c.what);
    for (const key of c.keys) await page.keyboard.press(key);
    assert.equal(await byName(page, 'UniDBLookupComboBox3').locator('li.q-lit').textContent(), c.lit, c.what);
    await page.keyboard.press(c.take);
    assert.equal(await item.inputValue(), c.lit, c.what);

    const amount = editor.locator('input[aria-label=" จำนวนเงิน"]');
    await amount.fill('10');
    await amount.press('Enter');
    await editor.waitFor({ state: 'detached' });
    await settle(page);
    assert.equal((await rowsOf(grid)).filter(r => r === line).length, before + 1, c.what);
    // The next line starts where the focus now is: Insert opens it.
    assert.equal(await focused(page), 'UniDBNavigator2:insert', c.what);
    await page.keyboard.press('Insert');
  }
  await editor.waitFor();
  // Escape in an untouched box drops the new line.
  await page.keyboard.press('Escape');
  await editor.waitFor({ state: 'detached' });

  // Insert in the grid that has the focus opens a line there.
  await byName(page, 'UniDBGrid4').locator('tr[data-row="0"] td').first().click();
  // Keys pressed while the click is still being answered are dropped on purpose.
  await settle(page);
  await page.keyboard.press('Insert');
  await byName(page, 'UniDBGrid4').locator('tr.q-roweditor').waitFor();
  assert.equal(await editor.count(), 0);
});

test('the per-item person box takes a person by the code typed whole', async () => {
  const { page } = demo.browser;
  await signInAsPayroll1(page, demo.app.url);
  await page.locator('.q-tabbtn[data-name="UniTabSheet5"]').click();
  await byName(page, 'UniDBGrid2').locator('tbody tr td:text-is("204")').click();
  const grid = byName(page, 'UniDBGrid5');
  await grid.locator('tfoot td:text-is("฿ 1,500.00 ")').waitFor();

  await byName(page, 'UniDBNavigator3').locator('[data-button="insert"]').click();
  const editor = grid.locator('.q-roweditor');
  await editor.waitFor();
  const person = editor.locator('.q-dblookup input');
  await person.fill('650005');
  await person.press('Tab');
  assert.equal(await person.inputValue(), '650005 - นายประเสริฐ แก้วกล้า');
  await page.keyboard.type('10');
  await page.keyboard.press('Enter');
  await editor.waitFor({ state: 'detached' });
  await grid.locator('tbody tr td:text-is("นายประเสริฐ แก้วกล้า")').waitFor();
  await grid.locator('tfoot td:text-is("฿ 1,510.00 ")').waitFor();
  await settle(page);
  assert.equal(await focused(page), 'UniDBNavigator3:insert');
  await page.keyboard.press('Insert');
  await editor.waitFor();
});

test('a message box keeps the keys: Enter answers it once, Escape cancels, nothing behind moves', async () => {
  const { page } = demo.browser;
  await signInAsPayroll1(page, demo.app.url);
  const grid = byName(page, 'UniDBGrid3');
  await grid.locator('tr.q-grid-summary').waitFor();
  const shown = await rowsOf(grid);

  // A line with no item is refused; Enter on the box closes it and no more.
  await byName(page, 'UniDBNavigator2').locator('[data-button="insert"]').click();
  const editor = grid.locator('tr.q-roweditor');
  const amount = editor.locator('input[aria-label=" จำนวนเงิน"]');
  await amount.fill('150');
  await amount.press('Enter');
  const box = page.locator('.q-box');
  await box.waitFor();
  assert.equal(await box.locator('.q-box-text').textContent(), 'กรุณาระบุรายการ');
  await settle(page);
  assert.equal(await focused(page), 'ตกลง', 'the row editor behind must not take the focus back');
  await page.keyboard.type('99');
  await page.keyboard.press('Enter');
  await settle(page);
  assert.equal(await box.count(), 0, 'no second box');
  assert.equal(await amount.inputValue(), '150.00', 'typing went nowhere while the box was open');
  assert.equal(await focused(page), 'row editor');
  await page.keyboard.press('Escape');
  await editor.waitFor({ state: 'detached' });
  assert.deepEqual(await rowsOf(grid), shown, 'the refused line was never stored');

  // The delete question names the line and has ไม่ใช่ in focus; Enter and
  // Escape both keep the line, ใช่ deletes it.
  await grid.locator('tr[data-row="0"] td').first().click();
  const [, name, money] = shown[0].split('|');
  for (const key of ['Enter', 'Escape']) {
    await byName(page, 'UniDBNavigator2').locator('[data-button="delete"]').click();
    await box.waitFor();
    assert.equal(await box.locator('.q-box-text').textContent(), `ลบรายการนี้หรือไม่?\n${name} ${money}`);
    assert.deepEqual(await box.locator('button').allTextContents(), ['ใช่', 'ไม่ใช่']);
    assert.equal(await focused(page), 'ไม่ใช่');
    await page.keyboard.press(key);
    await settle(page);
    assert.equal(await box.count(), 0, key);
    assert.deepEqual(await rowsOf(grid), shown, key);
  }
  await byName(page, 'UniDBNavigator2').locator('[data-button="delete"]').click();
  await box.getByRole('button', { name: 'ใช่', exact: true }).click();
  await grid.locator('tr[data-row]').nth(shown.length - 1).waitFor({ state: 'detached' });
  assert.deepEqual(await rowsOf(grid), shown.slice(1));
});
