// The month bar's month-end tools in a real browser: last month's lines
// copied into the picker's month with one item unticked in the copy panel,
// the checks before pay day, and a closed month refusing a change of its lines.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useDemoApp, byName, signInAsPayroll1 } from './harness.js';

const demo = useDemoApp();
const kClosedJuly = 'เดือน 07/2565 ปิดแล้ว ไม่สามารถเพิ่ม แก้ไข หรือลบรายการของเดือนนี้ได้ (ต้องเปิดเดือนก่อน)';

const boxText = async (page) => {
  const box = page.locator('.q-box');
  await box.waitFor();
  const text = await box.locator('.q-box-text').textContent();
  await box.locator('button').first().click();
  await box.waitFor({ state: 'detached' });
  return text;
};

test('copy August into September without one item, then check September before pay day', async () => {
  const { page } = demo.browser;
  await signInAsPayroll1(page, demo.app.url);
  const picker = byName(page, 'UniDateTimePicker1').locator('input').first();
  await picker.fill('09/2022');
  await picker.press('Enter');

  await byName(page, 'MonthCopyButton').click();
  const panel = byName(page, 'MonthCopyPanel');
  await panel.waitFor();
  assert.equal(await byName(page, 'MonthCopyTitle').textContent(),
    'คัดลอกรายการรับจ่าย จาก 08/2565 ไปยัง 09/2565');
  const grid = byName(page, 'MonthCopyGrid');
  const row = grid.locator('tr[data-row]', { has: page.locator('td:text-is("208")') });
  await row.click();
  await grid.locator('tr[data-row].q-current', { has: page.locator('td:text-is("208")') }).waitFor();
  assert.equal(await row.locator('td').first().textContent(), '✓');
  await byName(page, 'MonthCopyToggle').click();
  await grid.locator('tr[data-row].q-current td:text-is("")').first().waitFor();
  assert.equal(await row.locator('td').first().textContent(), '');

  await byName(page, 'MonthCopyRun').click();
  assert.equal(await boxText(page),
    'คัดลอกรายการรับจ่าย จาก 08/2565 ไปยัง 09/2565 เรียบร้อยแล้ว\nคัดลอก 41 รายการ ข้าม 0 รายการที่มีอยู่แล้วในเดือน 09/2565');
  await panel.waitFor({ state: 'hidden' });
  // The person's lists show September now.
  await byName(page, 'UniDBGrid3').locator('tr[data-row] td:text-is("202209")').first().waitFor();

  // Every person of the group has lines in September, in order.
  await byName(page, 'PayDayChecksButton').click();
  assert.equal(await boxText(page), 'ไม่พบข้อผิดพลาดของเดือน 09/2565');
});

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
