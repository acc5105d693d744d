// The pictures of the user guide (docs/user-guide.md), taken from the real
// program on the demo database at the office's screen size, so that the guide
// shows the screens as they are. Each run writes them anew into docs/images;
// the last scenario checks that the guide names exactly the pictures taken.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { useDemoApp, byName, signInAsPayroll1, startIncomeLine } from './harness.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const docs = path.resolve(here, '../../docs');
const pictures = path.join(docs, 'images');
const taken = new Set();

const demo = useDemoApp();

async function picture(page, name, locator = null) {
  mkdirSync(pictures, { recursive: true });
  // The caret blinks and the busy layer fades: neither belongs in a picture.
  await page.evaluate(() => document.activeElement?.blur?.());
  const file = path.join(pictures, `${name}.png`);
  if (locator) await locator.screenshot({ path: file, animations: 'disabled' });
  else await page.screenshot({ path: file, animations: 'disabled' });
  taken.add(`images/${name}.png`);
}

test('the guide walks through signing in, the month, both entry pages and the print', async () => {
  const { page } = demo.browser;
  await page.goto(demo.app.url);
  await byName(page, 'UniLoginForm1').waitFor();
  await byName(page, 'UniEdit1').locator('input').fill('payroll1');
  await picture(page, 'sign-in');

  await signInAsPayroll1(page, demo.app.url);
  await byName(page, 'UniDBGrid3').locator('tr.q-grid-summary').waitFor();
  await picture(page, 'workspace');
  await picture(page, 'month-bar', byName(page, 'UniPanel3'));

  // A line for the register's first person, as the clerk types it.
  const editor = await startIncomeLine(page);
  await editor.locator('input[aria-label=" จำนวนเงิน"]').fill('1,500');
  await picture(page, 'entry-by-person');
  await editor.locator('input[aria-label=" จำนวนเงิน"]').press('Enter');
  await editor.waitFor({ state: 'detached' });

  await page.locator('.q-tabbtn[data-name="UniTabSheet5"]').click();
  await page.locator('.q-tabbtn[data-name="UniTabSheet7"][aria-selected="true"]').waitFor();
  await byName(page, 'UniDBGrid2').locator('tbody tr td:text-is("204")').click();
  await byName(page, 'UniDBGrid5').locator('tfoot td:text-is("฿ 1,500.00 ")').waitFor();
  await picture(page, 'entry-by-item');

  const loaded = page.waitForResponse(r => r.url().includes('/cache/') && r.request().frame() !== page.mainFrame());
  await page.locator('.q-tabbtn[data-name="UniTabSheet4"]').click();
  await byName(page, 'UniBitBtn7').click();
  await page.locator('.q-tabbtn[data-name="UniTabSheet3"][aria-selected="true"]').waitFor();
  await page.locator('.q-tabbtn[data-name="UniTabSheet8"]').click();
  const response = await loaded;
  assert.equal(response.status(), 200);
  await picture(page, 'print');

  // A headless browser shows no PDF: the slip's first page is drawn from
  // the document itself.
  const scratch = mkdtempSync(path.join(tmpdir(), 'quendar-guide-'));
  try {
    const src = await byName(page, 'UniURLFrame1').getAttribute('src');
    const pdf = await page.request.get(new URL(src, demo.app.url).href);
    writeFileSync(path.join(scratch, 'slips.pdf'), await pdf.body());
    execFileSync('pdftoppm', ['-png', '-r', '80', '-f', '1', '-l', '1', '-singlefile',
      path.join(scratch, 'slips.pdf'), path.join(pictures, 'slip')]);
    taken.add('images/slip.png');
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});

test('the guide names exactly the pictures the walk takes', () => {
  const guide = readFileSync(path.join(docs, 'user-guide.md'), 'utf8');
  const named = new Set([...guide.matchAll(/\]\((images\/[^)]+\.png)\)/g)].map(m => m[1]));
  assert.deepEqual([...named].sort(), [...taken].sort());
});
