// The workspace in a real browser: the register's filter and the print that
// shows the month's slips in the documents tab.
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

test('filter the register by name, print, and the PDF loads in the frame', async () => {
  const { page } = browser;
  await signIn(page);
  const grid = byName(page, 'UniDBGrid1');
  await grid.locator('tr[data-row="7"]').waitFor();

  await byName(page, 'UniEdit2').locator('input').fill('นางสาว');
  await grid.locator('tr[data-row="2"]').waitFor({ state: 'detached' });
  const codes = await grid.locator('tr[data-row] td:nth-child(2)').allTextContents();
  assert.deepEqual(codes, ['650002', '650006']);

  const loaded = page.waitForResponse(r => r.url().includes('/cache/') && r.request().frame() !== page.mainFrame());
  await byName(page, 'UniBitBtn7').click();
  await page.locator('.q-tabbtn[data-name="UniTabSheet3"][aria-selected="true"]').waitFor();
  await page.locator('.q-tabbtn[data-name="UniTabSheet8"]').click();
  const response = await loaded;
  assert.equal(response.status(), 200);
  assert.equal(response.headers()['content-type'], 'application/pdf');
  const url = await byName(page, 'UniURLFrame1').getAttribute('src');
  assert.match(url, /^\/cache\/[^/]+\/[^/]+\.pdf$/);

  // The document is this session's: a client without its cookie gets nothing.
  const foreign = await fetch(new URL(url, app.url));
  assert.equal(foreign.status, 404);
});
