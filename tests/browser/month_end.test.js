// The month bar's month-end tools in a real browser: last month's lines
// copied into the picker's month with one item unticked in the copy panel,
// and the checks before pay day leading to a person of the register.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useDemoApp, byName, signInAsPayroll1 } from './harness.js';

const demo = useDemoApp();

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
    'คัดลอกรายการรับจ่าย จาก 08/2022 ไปยัง 09/2022');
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
    'คัดลอกรายการรับจ่าย จาก 08/2022 ไปยัง 09/2022 เรียบร้อยแล้ว\nคัดลอก 41 รายการ ข้าม 0 รายการที่มีอยู่แล้วในเดือน 09/2022');
  await panel.waitFor({ state: 'hidden' });
  // The person's lists show September now.
  await byName(page, 'UniDBGrid3').locator('tr[data-row] td:text-is("202209")').first().waitFor();

  // Every person of the group has lines in September, in order.
  await byName(page, 'PayDayChecksButton').click();
  assert.equal(await boxText(page), 'ไม่พบข้อผิดพลาดของเดือน 09/2022');
});
