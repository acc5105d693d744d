// The workspace in a real browser: the register's filter and the print that
// shows the month's slips in the documents tab.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useDemoApp, byName, signInAsPayroll1 } from './harness.js';

const demo = useDemoApp();

test('filter the register by name, print, and the PDF loads in the frame', async () => {
  const { page } = demo.browser;
  await signInAsPayroll1(page, demo.app.url);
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
  const foreign = await fetch(new URL(url, demo.app.url));
  assert.equal(foreign.status, 404);
});
