// The entry lists belong to the person as saved: a code typed into the person
// page but not saved neither shows nor takes another person's lines.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useDemoApp, byName, signInAsPayroll1 } from './harness.js';

const demo = useDemoApp();
const total = (page, grid) => byName(page, grid).locator('tr.q-grid-summary td').last();
const kPersonUnsaved = 'กรุณาบันทึกหรือยกเลิกการแก้ไขข้อมูลบุคลากรก่อน แล้วจึงทำรายการรับจ่าย';

test('an unsaved code on the person page keeps the lists on the saved person', async () => {
  const { page } = demo.browser;
  await signInAsPayroll1(page, demo.app.url);
  await byName(page, 'UniDBGrid3').waitFor();
  assert.equal(await total(page, 'UniDBGrid3').textContent(), '฿ 38,050.00 ');

  // Edit 650001 and type a person of another group into the code box.
  await byName(page, 'UniBitBtn5').click();
  await page.locator('.q-tabbtn[data-name="UniTabSheet1"]').click();
  await byName(page, 'UniDBEdit1').fill('660002');
  await byName(page, 'UniDBEdit1').press('Tab');
  await page.locator('.q-tabbtn[data-name="UniTabSheet2"]').click();

  // Reading the income list again is refused, and it still shows 650001's lines.
  await byName(page, 'UniDBNavigator2').locator('button[data-button="refresh"]').click();
  const box = page.locator('.q-box .q-box-text', { hasText: kPersonUnsaved });
  await box.waitFor();
  assert.equal(await total(page, 'UniDBGrid3').textContent(), '฿ 38,050.00 ');
  await page.locator('.q-box .q-box-buttons button').first().click();
  await box.waitFor({ state: 'detached' });

  // A new line is refused the same way.
  await byName(page, 'UniDBNavigator2').locator('button[data-button="insert"]').click();
  await box.waitFor();
  assert.equal(await byName(page, 'UniDBGrid3').locator('tr.q-roweditor').count(), 0);
  await page.locator('.q-box .q-box-buttons button').first().click();

  // After a cancel the lists work again, for the saved person.
  await byName(page, 'UniBitBtn3').click();
  await byName(page, 'UniDBNavigator2').locator('button[data-button="refresh"]').click();
  await page.locator('[data-name="UniDBGrid3"] tr.q-grid-summary td:text-is("฿ 38,050.00 ")').waitFor();
  assert.equal(await page.locator('.q-box').count(), 0);
});
