// How the browser learns that its session or its server has gone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startTestServer, launchBrowser } from './harness.js';

const byName = (page, name) => page.locator(`[data-name="${name}"]`);

test('an expired session shows the invalid-session message and starts again', async () => {
  const server = await startTestServer({ sessionTimeoutMs: 800 });
  const browser = await launchBrowser();
  try {
    const { page } = browser;
    // The page's own timers stand still, as on a computer that slept: it
    // never goes back to the sign-in by itself and learns of the end from
    // the server.
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 60000);
    await page.goto(server.url);
    await byName(page, 'NameEdit').locator('input').fill('A');
    await byName(page, 'OkButton').click();
    await byName(page, 'TwoBoxes').waitFor();
    await page.waitForTimeout(2000);
    await byName(page, 'TwoBoxes').click();
    const ended = page.locator('.q-ended');
    await ended.waitFor();
    assert.equal(await ended.locator('.q-box-text').textContent(), 'session Timeout. กรุณาเข้าใช้งานใหม่');
    await ended.getByRole('button').click();
    await byName(page, 'TestLogin').waitFor();
  } finally {
    await browser.close();
    await server.stop();
  }
});

test('a server that cannot be reached shows the connection error and the retries', async () => {
  const server = await startTestServer();
  const browser = await launchBrowser();
  try {
    const { page } = browser;
    await page.goto(server.url);
    await byName(page, 'NameEdit').locator('input').fill('A');
    await server.stop();
    await byName(page, 'OkButton').click();
    const status = page.locator('#status');
    await page.locator('#status:text-is("Connection Error")').waitFor();
    await page.locator('#status:text-is("Retrying...")').waitFor();
    await page.locator('.q-ended .q-box-text:text-is("Connection Error")').waitFor({ timeout: 15000 });
    assert.equal(await status.isVisible(), true);
  } finally {
    await browser.close();
  }
});
