// The web layer in a real browser, with the test forms.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startTestServer, launchBrowser } from './harness.js';

let server;
let browser;

before(async () => {
  server = await startTestServer();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

const byName = (page, name) => page.locator(`[data-name="${name}"]`);

test('a form renders and a click shows its message boxes in order', async () => {
  const { page } = browser;
  await page.goto(server.url);
  await byName(page, 'TestLogin').waitFor();
  assert.equal(await page.title(), 'Test Title');
  assert.equal(await byName(page, 'TestLogin').locator('.q-title').textContent(), 'Test Login');

  // Enter in the name box presses the default button.
  await byName(page, 'NameEdit').locator('input').fill('Somchai');
  await byName(page, 'NameEdit').locator('input').press('Enter');
  await byName(page, 'Greeting').waitFor();
  assert.equal(await byName(page, 'Greeting').textContent(), 'User : Somchai');

  await byName(page, 'TwoBoxes').click();
  const box = page.locator('.q-box');
  await box.waitFor();
  assert.equal(await box.locator('.q-box-text').textContent(), 'first');
  assert.equal(await byName(page, 'Status').textContent(), 'after boxes');
  await box.getByRole('button', { name: 'ตกลง' }).click();
  assert.equal(await page.locator('.q-box .q-box-text').textContent(), 'second');
  await page.locator('.q-box').getByRole('button', { name: 'ตกลง' }).click();
  assert.equal(await page.locator('.q-box').count(), 0);
});

test('a confirmation waits for the answer and tabs follow the server', async () => {
  const { page } = browser;
  await page.goto(server.url);
  await byName(page, 'NameEdit').locator('input').fill('A');
  await byName(page, 'OkButton').click();
  await byName(page, 'AskDelete').click();
  await page.locator('.q-box').getByRole('button', { name: 'ใช่', exact: true }).click();
  await page.locator('[data-name="Status"]:text-is("deleted")').waitFor();

  await page.locator('.q-tabbtn[data-name="PageB"]').click();
  await page.locator('.q-tabbtn[data-name="PageD"][aria-selected="true"]').waitFor();
  assert.equal(await page.locator('.q-tabbtn[data-name="Secret"]').isVisible(), false);
  await page.keyboard.press('F2');
  await page.locator('.q-tabbtn[data-name="Secret"][aria-selected="true"]').waitFor();
});

test('cancelling the login ends the session with a way to start again', async () => {
  const { page } = browser;
  await page.goto(server.url);
  await byName(page, 'CancelButton').click();
  const ended = page.locator('.q-ended');
  await ended.waitFor();
  await ended.getByRole('button').click();
  await byName(page, 'TestLogin').waitFor();
});

test('the grid shows its rows and summary and edits a new row in the row editor', async () => {
  const { page } = browser;
  await page.goto(server.url);
  await byName(page, 'NameEdit').locator('input').fill('A');
  await byName(page, 'OkButton').click();
  await page.locator('.q-tabbtn[data-name="PageD"]').click();
  const grid = byName(page, 'Grid');
  await grid.locator('tbody tr').nth(1).waitFor();
  const column = (i) => grid.locator(`tbody tr:not(.q-roweditor) td:nth-of-type(${i})`).allTextContents();
  assert.deepEqual(await column(1), ['Salary', 'Overtime']);
  assert.deepEqual(await column(2), ['alpha', 'beta']);
  assert.equal(await grid.locator('tfoot td').nth(2).textContent(), '1234.5000');

  // The filter box in the column header narrows the rows after its delay;
  // the clear-filters button empties it and shows every row again.
  const filter = grid.locator('thead [data-name="NoteFilter"] input');
  await filter.fill('ph');
  await grid.locator('tbody tr').nth(1).waitFor({ state: 'detached' });
  assert.deepEqual(await column(2), ['alpha']);
  await grid.locator('.q-grid-clearfilters').click();
  await grid.locator('tbody tr').nth(1).waitFor();
  assert.equal(await filter.inputValue(), '');

  await grid.locator('tbody tr').nth(1).click();
  await grid.locator('tbody tr.q-current[data-row="1"]').waitFor();

  const nav = byName(page, 'Navigator');
  await nav.locator('[data-button="insert"]').click();
  const editor = grid.locator('.q-roweditor');
  await editor.waitFor();
  // Escape cancels the row editor.
  await editor.locator('input').first().press('Escape');
  await editor.waitFor({ state: 'detached' });

  await nav.locator('[data-button="insert"]').click();
  await editor.waitFor();
  // The item box narrows its list by any part of an entry, whatever the case.
  const item = editor.locator('.q-dblookup input');
  await item.fill('TA');
  assert.deepEqual(await editor.locator('.q-dblookup-list li').allTextContents(), ['201 - Tax']);
  await item.press('Enter');
  assert.equal(await item.inputValue(), '201 - Tax');
  const inputs = editor.locator('td > input');
  await inputs.nth(0).fill('gamma');
  await inputs.nth(1).fill('10');
  await inputs.nth(1).press('Enter');
  await editor.waitFor({ state: 'detached' });
  await grid.locator('tbody tr td:text-is("gamma")').waitFor();
  assert.deepEqual((await column(1)).sort(), ['Overtime', 'Salary', 'Tax']);
  assert.equal(await grid.locator('tfoot td').nth(2).textContent(), '1244.5000');
  assert.equal(await nav.locator('[data-button="post"]').isDisabled(), true);
});

test('while a request runs a cover takes the clicks and they are dropped, not replayed', async () => {
  const { page } = browser;
  await page.goto(server.url);
  await byName(page, 'NameEdit').locator('input').fill('A');
  await byName(page, 'OkButton').click();
  await byName(page, 'Aborts').waitFor();
  const events = [];
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  await page.route('**/api/event', async (route) => {
    const first = events.length === 0;
    events.push(...JSON.parse(route.request().postData()).events.map((e) => e.e));
    if (first) await held;
    await route.continue();
  });
  await byName(page, 'Aborts').click();
  // The cover shows itself with its note once the answer is slow to come.
  const cover = page.locator('.q-busy-cover.q-busy-shown');
  await cover.waitFor();
  assert.equal(await cover.textContent(), 'กำลังทำงาน...');
  // A click on the button under the cover, a scripted click and a key all
  // go nowhere.
  const box = await byName(page, 'TwoBoxes').boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await page.evaluate(() => document.querySelector('[data-name="TwoBoxes"]').click());
  await page.keyboard.press('F9');
  release();
  await page.locator('.q-busy-cover').waitFor({ state: 'hidden' });
  await new Promise((r) => setTimeout(r, 300));
  await page.unroute('**/api/event');
  assert.deepEqual(events, ['click']);
  assert.equal(await page.locator('.q-box').count(), 0);
  assert.equal(await byName(page, 'Status').textContent(), 'aborted');
  // Once answered the page takes clicks again.
  await byName(page, 'TwoBoxes').click();
  await page.locator('.q-box').first().waitFor();
});

test('the month picker shows MM/yyyy and takes a typed month', async () => {
  const { page } = browser;
  await page.goto(server.url);
  await byName(page, 'NameEdit').locator('input').fill('A');
  await byName(page, 'OkButton').click();
  const month = byName(page, 'Month').locator('input').first();
  await month.waitFor();
  assert.equal(await month.inputValue(), '07/2022');
  await month.fill('1/2024');
  await month.press('Tab');
  // The server answers with its own text for the date it took.
  for (let i = 0; i < 50 && await month.inputValue() !== '01/2024'; ++i) await page.waitForTimeout(50);
  assert.equal(await month.inputValue(), '01/2024');
});

test('the client sends what it queued in batches of at most 64 events', async () => {
  const { page } = browser;
  await page.goto(server.url);
  await byName(page, 'NameEdit').locator('input').fill('A');
  await byName(page, 'OkButton').click();
  await byName(page, 'Aborts').waitFor();
  // The first request is held back while 150 reported values (which, unlike
  // clicks, are never dropped while busy) queue behind it.
  const sizes = [];
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  await page.route('**/api/event', async (route) => {
    const first = sizes.length === 0;
    sizes.push(JSON.parse(route.request().postData()).events.length);
    if (first) await held;
    await route.continue();
  });
  await page.evaluate(async () => {
    document.querySelector('[data-name="Aborts"]').click();
    const client = await import('/app/app.js');
    for (let i = 0; i < 149; ++i) client.raise('nowhere', 'change', { text: String(i) }, { flush: false });
  });
  release();
  const sent = () => sizes.reduce((a, b) => a + b, 0);
  for (let i = 0; i < 100 && sent() < 150; ++i) await new Promise((r) => setTimeout(r, 50));
  await page.unroute('**/api/event');
  assert.equal(sent(), 150);
  assert.deepEqual(sizes, [1, 64, 64, 21]);
  assert.equal(await byName(page, 'Status').textContent(), 'aborted');
});
