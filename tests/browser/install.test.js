// An installation apart from the demo: what `cmake --install` puts in a
// folder, and that such a folder without its settings file never reaches a
// SQLite database, not even a demo database lying in it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  mkdtempSync, rmSync, readdirSync, readFileSync, writeFileSync, copyFileSync, mkdirSync,
  statSync, utimesSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { buildDir, startProgram, launchBrowser } from './harness.js';

let prefix;

before(() => {
  prefix = mkdtempSync(path.join(tmpdir(), 'quendar-install-'));
  execFileSync('cmake', ['--install', buildDir, '--prefix', prefix], { stdio: 'pipe' });
});

after(() => rmSync(prefix, { recursive: true, force: true }));

function filesUnder(folder, at = '') {
  return readdirSync(path.join(folder, at), { withFileTypes: true }).flatMap((entry) => {
    const rel = path.posix.join(at, entry.name);
    return entry.isDirectory() ? filesUnder(folder, rel) : [rel];
  }).sort();
}

test('an installation holds the program, the template, the fonts set-up, the emblem and example settings', () => {
  assert.deepEqual(filesUnder(prefix), [
    'files/emblem.png',
    'files/etc/server.json',
    'files/etc/zarer.ini',
    'files/report/fonts.conf',
    'files/report/salary.fr3',
    'quendar-salary',
  ]);
  // No stored connection but the session module's own; the fallback password stays a setting,
  // beside the organisation's names and the bank file's settings, empty until the office
  // fills them in.
  const server = JSON.parse(readFileSync(path.join(prefix, 'files/etc/server.json'), 'utf8'));
  assert.deepEqual(Object.keys(server), ['databasePassword', 'organisationName', 'organisationShortName', 'bankFile']);
  assert.deepEqual(server.bankFile, { companyId: '', debitAccount: '', branch: '', senderName: '' });
  const ini = readFileSync(path.join(prefix, 'files/etc/zarer.ini'), 'utf8');
  assert.doesNotMatch(ini, /^\s*PROVIDER\s*=/im);
  assert.match(ini, /^DB_NAME=QuendarDB$/m);
  assert.match(ini, /^USERNAME=sa$/m);

  // Installing again keeps the installation's own settings.
  writeFileSync(path.join(prefix, 'files/etc/zarer.ini'), '[SECURITY]\nDB_SERVER=db01\n');
  execFileSync('cmake', ['--install', buildDir, '--prefix', prefix], { stdio: 'pipe' });
  assert.equal(readFileSync(path.join(prefix, 'files/etc/zarer.ini'), 'utf8'), '[SECURITY]\nDB_SERVER=db01\n');
});

test('without zarer.ini an installation signs nobody in against a demo database lying in it', async (t) => {
  rmSync(path.join(prefix, 'files/etc/zarer.ini'));
  const settingsFile = path.join(prefix, 'files/etc/server.json');
  const settings = JSON.parse(readFileSync(settingsFile, 'utf8'));
  writeFileSync(settingsFile, JSON.stringify({ ...settings, port: 0 }));
  // Demo databases where the demo's settings and the stored database name would look.
  mkdirSync(path.join(prefix, 'files/db'));
  const decoys = [path.join(prefix, 'files/db/QuendarDB.db'), path.join(prefix, 'files/QuendarDB')];
  const past = new Date(Date.now() - 86400000);
  for (const decoy of decoys) {
    copyFileSync(path.join(buildDir, 'app/files/db/QuendarDB.db'), decoy);
    utimesSync(decoy, past, statSync(decoy).mtime);
  }

  const server = await startProgram(path.join(prefix, 'quendar-salary'), { cwd: prefix });
  const browser = await launchBrowser();
  try {
    const { page } = browser;
    await page.goto(server.url);
    const byName = (name) => page.locator(`[data-name="${name}"]`);
    await byName('UniLoginForm1').waitFor();
    await byName('UniEdit1').locator('input').fill('payroll1');
    await byName('UniEdit2').locator('input').fill('1234');
    await byName('UniButton1').click();
    await page.locator('.q-box').first().waitFor();
    t.diagnostic(`the sign-in says: ${await page.locator('.q-box-text').allTextContents()}`);
    // Whatever the boxes say, the account of the demo database does not get in.
    await page.waitForTimeout(500);
    assert.equal(await page.locator('[data-name="UniLabel7"]:text-matches("^User : ")').count(), 0);
    assert.equal(await byName('UniLoginForm1').count(), 1);
  } finally {
    await browser.close();
    await server.stop();
  }

  const log = readFileSync(path.join(prefix, 'quendar-salary.log'), 'utf8');
  assert.match(log, /No conf file ->.*zarer\.ini/);
  // A read of a file moves its access time when that is older than its
  // modification time; check that this file system shows it before relying on it.
  const probe = path.join(prefix, 'probe');
  writeFileSync(probe, 'x');
  utimesSync(probe, past, statSync(probe).mtime);
  readFileSync(probe);
  if (Math.abs(statSync(probe).atimeMs - past.getTime()) < 1000) {
    t.diagnostic('this file system keeps no access times: the databases were not watched');
    return;
  }
  for (const decoy of decoys) {
    assert.ok(Math.abs(statSync(decoy).atimeMs - past.getTime()) < 1000, `${decoy} was read`);
  }
});
