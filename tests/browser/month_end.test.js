// Closing a month in a real browser: close July on the month bar, try to
// change one of its lines and read the refusal; the line stays as it was.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useDemoApp, byName, signInAsPayroll1 } from './harness.js';

const demo = useDemoApp();
const kClosedJuly = 'เดือน 07/2565 ปิดแล้ว ไม่สามารถเพิ่ม แก้ไข หรือลบรายการของเดือนนี้ได้ (ต้องเปิดเดือนก่อน)';

async function readBoxAndClose(page, text) {
  const box = page.locator('.q-box .q-box-text', { hasText: text });
  await box.waitFor();
  await page.locator('.q-box .q-box-buttons button').first().click();
  await box.waitFor({ state: 'detached' });
}

test('close July, then editing one of its lines is refused with the month named', async () => {
  const { page } = demo.browser;
  await signInAsPayroll1(page, demo.app.url);
  await page.locator('[data-name="MonthStateLabel"]:text-is("07/2565 เปิดอยู่")').waitFor();

  await byName(page, 'MonthCloseButton').click();
  await readBoxAndClose(page, 'ปิดเดือน 07/2565 แล้ว');
  await page.locator('[data-name="MonthStateLabel"]:text-is("07/2565 ปิดแล้ว")').waitFor();

  const rowsBefore = await byName(page, 'UniDBGrid3').locator('tr[data-row]').allTextContents();
  await byName(page, 'UniDBGrid3').locator('tr[data-row="0"] td').first().click();
  await byName(page, 'UniDBNavigator2').locator('button[data-button="edit"]').click();
  await readBoxAndClose(page, kClosedJuly);
  assert.equal(await byName(page, 'UniDBGrid3').locator('tr.q-roweditor').count(), 0);
  assert.deepEqual(await byName(page, 'UniDBGrid3').locator('tr[data-row]').allTextContents(), rowsBefore);
});
