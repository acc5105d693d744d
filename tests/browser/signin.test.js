// Signing in to the real program with a demo account.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, launchBrowser } from './harness.js';

let app;
let browser;

before(async () => {
  // The demo server settings: the stored connection names the demo database
  // too, so a session starts without waiting on a database server.
  app = await startApp({ settings: { connection: { provider: 'SQLite', database: 'db/QuendarDB.db' } } });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

const byName = (page, name) => page.locator(`[data-name="${name}"]`);

test('a demo account signs in and the main form shows its name', async () => {
  const { page } = browser;
  await page.goto(app.url);
  await byName(page, 'UniLoginForm1').waitFor();
  assert.equal(await page.title(), 'E-service Quendar');

  // A wrong password keeps the login form and says so.
  await byName(page, 'UniEdit1').locator('input').fill('payroll1');
  await byName(page, 'UniEdit2').locator('input').fill('wrong');
  await byName(page, 'UniButton1').click();
  const box = page.locator('.q-box');
  await box.waitFor();
  assert.equal(await box.locator('.q-box-text').textContent(), 'ไม่พบผู้ใช้งานหรือรหัสผ่านไม่ถูกต้อง');
  await box.getByRole('button', { name: 'ตกลง' }).click();

  await byName(page, 'UniEdit2').locator('input').fill('1234');
  await byName(page, 'UniEdit2').locator('input').press('Enter');
  await page.locator('[data-name="UniLabel7"]:text-is("User : นางสาวจิราพร วงศ์ใหญ่")').waitFor();
  assert.equal(await byName(page, 'UniLoginForm1').count(), 0);
});

test('the reveal key opens the settings page without the stored password', async () => {
  const { page } = browser;
  await page.goto(app.url);
  await byName(page, 'UniLoginForm1').waitFor();
  assert.equal(await page.locator('.q-tabbtn[data-name="UniTabSheet3"]').isVisible(), false);
  await page.keyboard.press('F9');
  await page.locator('.q-tabbtn[data-name="UniTabSheet3"][aria-selected="true"]').waitFor();
  assert.equal(await byName(page, 'UniEdit4').locator('input').inputValue(), 'db/QuendarDB.db');
  assert.equal(await byName(page, 'UniEdit6').locator('input').inputValue(), '********');

  // Enter in a settings field does not press the sign-in page's OK button: the
  // first box is the connection test's, not the sign-in's.
  await byName(page, 'UniEdit4').locator('input').press('Enter');
  await byName(page, 'UniButton3').click();
  const box = page.locator('.q-box');
  await box.first().waitFor();
  assert.equal(await box.first().locator('.q-box-text').textContent(), 'เชื่อมต่อข้อมูลสำเร็จ');
});

test('the keyboard alone signs in: Tab moves from name to password to OK', async () => {
  const { page } = browser;
  await page.goto(app.url);
  await byName(page, 'UniLoginForm1').waitFor();
  await byName(page, 'UniEdit1').locator('input').focus();
  await page.keyboard.type('payroll2');
  await page.keyboard.press('Tab');
  await page.keyboard.type('5678');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'UniButton1');
  await page.keyboard.press('Enter');
  await page.locator('[data-name="UniLabel7"]:text-matches("^User : ")').waitFor();
});

test('the emblem sits centred in its box and lets the page show through', async () => {
  const { page } = browser;
  await page.goto(app.url);
  const emblem = byName(page, 'UniImage1');
  await emblem.waitFor();
  const style = await emblem.evaluate((e) => {
    const s = getComputedStyle(e);
    return { position: s.objectPosition, background: s.backgroundColor };
  });
  assert.equal(style.position, '50% 50%');
  assert.equal(style.background, 'rgba(0, 0, 0, 0)');
});
