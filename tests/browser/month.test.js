// The month picker in a real browser: a month that does not exist is refused
// and the picker keeps its last one; Enter searches the typed month.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useDemoApp, byName, signInAsPayroll1 } from './harness.js';

const demo = useDemoApp();

// The month cell of each income line on show.
const months = (page) => byName(page, 'UniDBGrid3').locator('tr[data-row]').evaluateAll(
  trs => trs.map(tr => tr.querySelector('td').textContent));

test('a month that does not exist is refused; Enter in the picker searches the month typed', async () => {
  const { page } = demo.browser;
  await signInAsPayroll1(page, demo.app.url);
  await byName(page, 'UniDBGrid3').locator('tr[data-row]').first().waitFor();
  const picker = byName(page, 'UniDateTimePicker1').locator('input').first();
  assert.equal(await picker.inputValue(), '07/2022');

  for (const typed of ['13/2022', '08/2565']) {
    await picker.fill(typed);
    await picker.press('Enter');
    const box = page.locator('.q-box');
    await box.waitFor();
    assert.match(await box.locator('.q-box-text').textContent(), /^เดือนไม่ถูกต้อง/);
    assert.equal(await picker.inputValue(), '07/2022');
    await box.locator('button').first().click();
    await box.waitFor({ state: 'detached' });
    const shown = await months(page);
    assert.ok(shown.length > 0 && shown.every(m => m === '202207'), shown.join());
  }

  await picker.fill('8/2022');
  await picker.press('Enter');
  await byName(page, 'UniDBGrid3').locator('tr[data-row] td:text-is("202208")').first().waitFor();
  assert.equal(await picker.inputValue(), '08/2022');
  const shown = await months(page);
  assert.ok(shown.length > 0 && shown.every(m => m === '202208'), shown.join());
  assert.equal(await page.locator('.q-box').count(), 0);
});
