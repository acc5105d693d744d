// Entering one item for a person of the group in a real browser: choose the
// item in the catalogue, add a line for a person picked from the list, and
// see the total change.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useDemoApp, byName, signInAsPayroll1 } from './harness.js';

const demo = useDemoApp();

test('choose an item, add a line for a person picked from the list, and the total follows', async () => {
  const { page } = demo.browser;
  await signInAsPayroll1(page, demo.app.url);

  // The item data tab brings the entry-by-item page to the front.
  await page.locator('.q-tabbtn[data-name="UniTabSheet5"]').click();
  await page.locator('.q-tabbtn[data-name="UniTabSheet7"][aria-selected="true"]').waitFor();
  const catalogue = byName(page, 'UniDBGrid2');
  await catalogue.locator('tbody tr td:text-is("204")').click();

  const grid = byName(page, 'UniDBGrid5');
  const total = grid.locator('tfoot td').nth(3);
  await grid.locator('tfoot td:text-is("฿ 1,500.00 ")').waitFor();
  assert.equal(await grid.locator('tfoot td').nth(2).textContent(), 'รวมจำนวนเงิน: ');

  await byName(page, 'UniDBNavigator3').locator('[data-button="insert"]').click();
  const editor = grid.locator('.q-roweditor');
  await editor.waitFor();
  const person = editor.locator('.q-dblookup input');
  await person.fill('ทองมา');
  assert.deepEqual(await editor.locator('.q-dblookup-list li').allTextContents(), ['650003 - นายวีระพงษ์ ทองมา']);
  await person.press('Enter');
  assert.equal(await person.inputValue(), '650003 - นายวีระพงษ์ ทองมา');
  const amount = editor.locator('td > input');
  await amount.fill('250');
  await amount.press('Enter');
  await editor.waitFor({ state: 'detached' });

  await grid.locator('tbody tr td:text-is("นายวีระพงษ์ ทองมา")').waitFor();
  await grid.locator('tfoot td:text-is("฿ 1,750.00 ")').waitFor();
  assert.equal(await total.textContent(), '฿ 1,750.00 ');
  // The re-read line shows its person's department.
  await grid.locator('tbody tr td:text-is("กองช่าง")').waitFor();
});
