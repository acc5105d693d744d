// Entering one item for a person of the group in a real browser: choose the
// item in the catalogue, add a line for a person picked from the list, and
// see the total change.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, launchBrowser } from './harness.js';

let app;
let browser;

before(async () => {
  app = await startApp({ settings: { connection: { provider: 'SQLite', database: 'db/QuendarDB.db' } } });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

const byName = (page, name) => page.locator(`[data-name="${name}"]`);

async function signIn(page) {
  await page.goto(app.url);
  await byName(page, 'UniLoginForm1').waitFor();
  await byName(page, 'UniEdit1').locator('input').fill('payroll1');
  await byName(page, 'UniEdit2').locator('input').fill('1234');
  await byName(page, 'UniButton1').click();
  await page.locator('[data-name="UniLabel7"]:text-is("User : นางสาวจิราพร วงศ์ใหญ่")').waitFor();
}

test('choose an item, add a line for a person picked from the list, and the total follows', async () => {
  const { page } = browser;
  await signIn(page);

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
