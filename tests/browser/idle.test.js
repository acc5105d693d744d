// An idle session in a real browser, with a short idle time in the server's
// settings: the page warns before the end, its button keeps the session,
// and after the end the sign-in comes back and says why.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, launchBrowser, byName, signInAsPayroll1 } from './harness.js';

const IDLE_MS = 8000;
let app = null;
let browser = null;
before(async () => {
  app = await startApp({ settings: { sessionTimeoutMs: IDLE_MS,
    connection: { provider: 'SQLite', database: 'db/QuendarDB.db' } } });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await app?.stop();
});

test('a warning before the end keeps the session; after the end the sign-in says why', async () => {
  const { page } = browser;
  await signInAsPayroll1(page, app.url);
  const warning = page.locator('.q-idle-warning');
  await warning.waitFor({ timeout: IDLE_MS });
  assert.match(await warning.locator('.q-box-text').textContent(), /ระบบจะออกจากการใช้งานในอีก \d+ วินาที/);
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'ใช้งานต่อ');
  await warning.getByRole('button', { name: 'ใช้งานต่อ' }).click();
  await warning.waitFor({ state: 'detached' });

  // The next warning comes after the first end would have been: the session
  // lives on, and the workspace still answers.
  await warning.waitFor({ timeout: IDLE_MS });
  await warning.getByRole('button', { name: 'ใช้งานต่อ' }).click();
  await warning.waitFor({ state: 'detached' });
  await byName(page, 'UniDBGrid1').locator('tr[data-row="1"] td').first().click();
  await page.locator('[data-name="UniDBGrid1"] tr[data-row="1"].q-current').waitFor();
  assert.equal(await page.locator('.q-ended').count(), 0);

  // Left alone, it ends: the sign-in shows, with the reason.
  await byName(page, 'UniLoginForm1').waitFor({ timeout: IDLE_MS * 2 });
  const told = page.locator('[role="alertdialog"]', { hasText: 'ไม่มีการใช้งานเกินเวลาที่กำหนด' });
  await told.waitFor();
  await told.getByRole('button', { name: 'ตกลง' }).click();
  await told.waitFor({ state: 'detached' });
});
