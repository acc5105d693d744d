// The per-employee entries page in a real browser: pick a person, add an
// income line through the row editor and see the totals row follow.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useDemoApp, byName, signInAsPayroll1, startIncomeLine } from './harness.js';

const demo = useDemoApp();
const total = (page, grid) => byName(page, grid).locator('tr.q-grid-summary td').last();

test('pick a person, add an income line in the row editor and the total follows', async () => {
  const { page } = demo.browser;
  await signInAsPayroll1(page, demo.app.url);
  await byName(page, 'UniDBGrid3').waitFor();
  assert.equal(await total(page, 'UniDBGrid3').textContent(), '฿ 38,050.00 ');

  // The second person of the register: 650002, with two income lines in 07/2022.
  await byName(page, 'UniDBGrid1').locator('tr[data-row="1"] td').first().click();
  await page.locator('[data-name="UniDBGrid3"] tr.q-grid-summary td:text-is("฿ 25,515.50 ")').waitFor();
  assert.equal(await byName(page, 'UniDBGrid3').locator('tr[data-row]').count(), 2);

  const editor = await startIncomeLine(page);
  await editor.locator('input[aria-label=" จำนวนเงิน"]').fill('1500');
  await editor.getByRole('button', { name: 'บันทึก' }).click();

  await page.locator('[data-name="UniDBGrid3"] tr.q-grid-summary td:text-is("฿ 27,015.50 ")').waitFor();
  await editor.waitFor({ state: 'detached' });
  const rows = await byName(page, 'UniDBGrid3').locator('tr[data-row]').evaluateAll(
    trs => trs.map(tr => [...tr.querySelectorAll('td')].map(td => td.textContent).join('|')));
  assert.equal(rows.length, 3);
  assert.ok(rows.includes('202207|เงินค่าเช่าบ้าน|1,500.00'), rows.join('\n'));
  assert.equal(await byName(page, 'UniDBGrid3').locator('tr.q-grid-summary td').nth(1).textContent(), 'รวมรายได้: ');
});
