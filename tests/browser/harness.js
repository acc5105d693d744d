// Starts server programs and a headless Chromium for the browser scenarios.
// Never downloads a browser: Debian's /usr/bin/chromium is driven through
// playwright-core.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, cpSync, symlinkSync, writeFileSync, mkdirSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { before, after } from 'node:test';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
// The build folder: QUENDAR_BUILD_DIR, or the project's build/.
export const buildDir = process.env.QUENDAR_BUILD_DIR || path.resolve(here, '../../build');

// Runs a server program and resolves once it prints the port it serves on.
export function startProgram(program, { cwd, args = [] } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { cwd, stdio: ['pipe', 'pipe', 'inherit'] });
    let out = '';
    const timer = setTimeout(() => reject(new Error(`${program} did not start`)), 15000);
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`${program} exited with ${code}`)));
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /Serving on port (\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        const port = Number(m[1]);
        resolve({
          port,
          url: `http://127.0.0.1:${port}/`,
          // Asks the program to stop and waits for it: a program that does
          // not end cleanly (a sanitizer's report, say) fails the caller.
          stop: () => new Promise((done, fail) => {
            child.removeAllListeners('exit');
            const hung = setTimeout(() => child.kill('SIGKILL'), 60000);
            child.once('exit', (code, signal) => {
              clearTimeout(hung);
              if (code === 0) done();
              else fail(new Error(`${program} ended with ${signal ?? `exit code ${code}`}`));
            });
            child.stdin.end();
            child.kill('SIGTERM');
          }),
        });
      }
    });
  });
}

// The small server with the web layer's test forms; sessionTimeoutMs
// shortens the session time-out.
export function startTestServer({ sessionTimeoutMs } = {}) {
  const args = sessionTimeoutMs ? [String(sessionTimeoutMs)] : [];
  return startProgram(path.join(buildDir, 'tests/web/quendar-web-test-server'), { args });
}

// The real program in a fresh start folder: a link to the built program and a
// copy of a files folder (the built one by default), with etc/server.json
// naming the port (0: any free port). Returns the server plus its folder.
export async function startApp({ port = 0, filesFolder = path.join(buildDir, 'app/files'), settings = {} } = {}) {
  const folder = mkdtempSync(path.join(tmpdir(), 'quendar-app-'));
  const program = path.join(folder, 'quendar-salary');
  symlinkSync(path.join(buildDir, 'app/quendar-salary'), program);
  if (existsSync(filesFolder)) cpSync(filesFolder, path.join(folder, 'files'), { recursive: true });
  mkdirSync(path.join(folder, 'files/etc'), { recursive: true });
  writeFileSync(path.join(folder, 'files/etc/server.json'), JSON.stringify({ port, ...settings }));
  const server = await startProgram(program, { cwd: folder });
  return {
    ...server,
    folder,
    stop: async () => {
      try {
        await server.stop();
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    },
  };
}

// A headless Chromium with a fresh profile; close() removes the profile.
export async function launchBrowser() {
  const profile = mkdtempSync(path.join(tmpdir(), 'quendar-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1366, height: 768 },
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  return {
    context,
    page: context.pages()[0] || await context.newPage(),
    close: async () => { await context.close(); rmSync(profile, { recursive: true, force: true }); },
  };
}

// A component of the page by its name on the server.
export const byName = (page, name) => page.locator(`[data-name="${name}"]`);

// The real program on the demo database and a browser, started before the
// calling file's scenarios and stopped after them. The stored connection
// names the demo database too, so a session starts without waiting on a
// database server. The returned object's app and browser are set once the
// file's `before` has run.
export function useDemoApp() {
  const demo = { app: null, browser: null };
  before(async () => {
    demo.app = await startApp({ settings: { connection: { provider: 'SQLite', database: 'db/QuendarDB.db' } } });
    demo.browser = await launchBrowser();
  });
  after(async () => {
    await demo.browser?.close();
    await demo.app?.stop();
  });
  return demo;
}

// Opens the application in the page and signs the demo account payroll1 in;
// returns once the workspace shows the user's name.
export async function signInAsPayroll1(page, url) {
  await page.goto(url);
  await byName(page, 'UniLoginForm1').waitFor();
  await byName(page, 'UniEdit1').locator('input').fill('payroll1');
  await byName(page, 'UniEdit2').locator('input').fill('1234');
  await byName(page, 'UniButton1').click();
  await page.locator('[data-name="UniLabel7"]:text-is("User : นางสาวจิราพร วงศ์ใหญ่")').waitFor();
}

// Starts a new income line of the register's current person on "บันทึกรายคน"
// and picks its item by typing part of the entry, as a clerk does; returns
// the row editor, whose amount box is next.
export async function startIncomeLine(page, { typed = 'ค่าเช่า', entry = '106 - เงินค่าเช่าบ้าน' } = {}) {
  await byName(page, 'UniDBNavigator2').locator('button[data-button="insert"]').click();
  const editor = byName(page, 'UniDBGrid3').locator('tr.q-roweditor');
  await editor.waitFor();
  const item = byName(page, 'UniDBLookupComboBox3');
  await item.locator('input').fill(typed);
  await item.locator('li', { hasText: entry }).click();
  return editor;
}
