// Typed work in a real browser: leaving a half-typed line asks what to do
// with it, and the register's row editor and the person page edit one
// record without wiping each other.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useDemoApp, byName, signInAsPayroll1, startIncomeLine } from './harness.js';

const demo = useDemoApp();
const summaryIs = (page, grid, text) =>
  page.locator(`[data-name="${grid}"] tr.q-grid-summary td:text-is("${text}")`);
const registerRow = (page, row) => byName(page, 'UniDBGrid1').locator(`tr[data-row="${row}"]`);

// 650001 has ฿ 38,050.00 of income in 07/2022, 650002 ฿ 25,515.50. Saving
// changes the data, so it comes last.
const answers = [
  { answer: 'กลับไปแก้ไข', currentPerson: 0, editorStays: true, firstPersonTotal: '฿ 38,050.00 ' },
  { answer: 'ไม่บันทึก', currentPerson: 1, editorStays: false, firstPersonTotal: '฿ 38,050.00 ' },
  { answer: 'บันทึก', currentPerson: 1, editorStays: false, firstPersonTotal: '฿ 38,350.00 ' },
];

for (const c of answers) {
  test(`leaving a half-typed line asks first; "${c.answer}"`, async () => {
    const { page } = demo.browser;
    await signInAsPayroll1(page, demo.app.url);
    await summaryIs(page, 'UniDBGrid3', '฿ 38,050.00 ').waitFor();

    const editor = await startIncomeLine(page);
    // Typed, still in the box: nothing has left the editor yet.
    await editor.locator('input[aria-label=" จำนวนเงิน"]').fill('300');

    await registerRow(page, 1).locator('td').first().click();
    const box = page.locator('[role="alertdialog"]');
    await box.waitFor();
    assert.match(await box.locator('.q-box-text').textContent(), /ยังไม่ได้บันทึก/);
    assert.deepEqual(await box.locator('button').allTextContents(), ['บันทึก', 'ไม่บันทึก', 'กลับไปแก้ไข']);
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'กลับไปแก้ไข');
    // The question holds the move: the first person is still the current one.
    assert.equal(await registerRow(page, 0).getAttribute('class'), 'q-current');

    await box.getByRole('button', { name: c.answer, exact: true }).click();
    await box.waitFor({ state: 'detached' });
    await registerRow(page, c.currentPerson).and(page.locator('.q-current')).waitFor();
    if (c.editorStays) {
      await editor.waitFor();
      // The amount as the server holds it for editing.
      assert.equal(await editor.locator('input[aria-label=" จำนวนเงิน"]').inputValue(), '300.00');
      assert.match(await byName(page, 'UniDBLookupComboBox3').locator('input').inputValue(), /ค่าเช่าบ้าน/);
      await byName(page, 'UniDBNavigator2').locator('button[data-button="cancel"]').click();
      await editor.waitFor({ state: 'detached' });
    } else {
      await summaryIs(page, 'UniDBGrid3', '฿ 25,515.50 ').waitFor();
      await editor.waitFor({ state: 'detached' });
      await registerRow(page, 0).locator('td').first().click();
    }
    await summaryIs(page, 'UniDBGrid3', c.firstPersonTotal).waitFor();
  });
}

test('the register row editor and the person page keep each other\'s edits', async () => {
  const { page } = demo.browser;
  await signInAsPayroll1(page, demo.app.url);
  await registerRow(page, 7).waitFor();
  await byName(page, 'UniBitBtn4').click();
  const editor = byName(page, 'UniDBGrid1').locator('tr.q-roweditor');
  await editor.waitFor();
  await editor.locator('input[aria-label="รหัส"]').fill('650300');
  await editor.locator('input[aria-label="ชื่อ-สกุล"]').fill('นายสองทาง ทดสอบ');

  // The person page shows what the grid's editor holds, and its own choice
  // does not wipe it.
  await page.locator('.q-tabbtn[data-name="UniTabSheet1"]').click();
  await byName(page, 'UniDBEdit1').waitFor();
  assert.equal(await byName(page, 'UniDBEdit1').inputValue(), '650300');
  assert.equal(await byName(page, 'UniDBEdit5').inputValue(), 'นายสองทาง ทดสอบ');
  const status = byName(page, 'UniDBLookupComboBox2');
  await status.locator('input').fill('');
  // The list opens on an arrow key (the focus alone leaves it shut).
  await status.locator('input').press('ArrowDown');
  await status.locator('li').first().click();
  const chosen = await status.locator('input').inputValue();
  assert.ok(chosen, 'a status was chosen');

  await page.locator('.q-tabbtn[data-name="UniTabSheet4"]').click();
  await editor.waitFor();
  assert.equal(await editor.locator('input[aria-label="รหัส"]').inputValue(), '650300');
  assert.equal(await editor.locator('input[aria-label="ชื่อ-สกุล"]').inputValue(), 'นายสองทาง ทดสอบ');
  await editor.getByRole('button', { name: 'บันทึก' }).click();
  await editor.waitFor({ state: 'detached' });
  assert.equal(await page.locator('[role="alertdialog"]').count(), 0);
  const saved = byName(page, 'UniDBGrid1').locator('tr[data-row]', { hasText: '650300' });
  await saved.waitFor();
  assert.equal((await saved.locator('td').allTextContents())[1], 'นายสองทาง ทดสอบ');
  await page.locator('.q-tabbtn[data-name="UniTabSheet1"]').click();
  await byName(page, 'UniDBEdit1').waitFor();
  assert.equal(await byName(page, 'UniDBEdit1').inputValue(), '650300');
  assert.equal(await status.locator('input').inputValue(), chosen);
});
