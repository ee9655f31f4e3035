// SPDX-License-Identifier: GPL-3.0-or-later
// The notebook beside the bench, in Debian's headless Chromium:
//
//   node --test tests/web/notebook.test.mjs   SITE=build-web/site
//                                             LAB=build/lab/vetrel-lab (its check and report,
//                                             against the page's)
//                                             OUT=folder for the screenshots and downloads
//
// A student types values into the sheet's tables (a decimal comma and a point), checks them, reloads
// the page, downloads the CSV and the report, which vetrel-lab's check and report --measured
// must read and write alike, and opens a spreadsheet's CSV. The expected values follow from the
// bench's rules, not from the program: below the limiter's threshold (0 dB at the start) its
// output equals its input, and a level L in dB is 0.775 · 10^(L/20) V, which the voltage
// readout shows to 0.0001 V (-10 dB: 0.24508, read 0.2451).
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {fileURLToPath} from 'node:url';
import {promisify} from 'node:util';
import puppeteer from 'puppeteer-core';

import {serve} from '../../tools/web/serve.mjs';
import {waitFor} from './screens.mjs';

const run = promisify(execFile);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.SITE || path.join(root, 'build-web/site'));
const lab = path.resolve(process.env.LAB || path.join(root, 'build/lab/vetrel-lab'));
const out = process.env.OUT ? path.resolve(process.env.OUT)
                            : fs.mkdtempSync(path.join(os.tmpdir(), 'vetrel-notebook-'));
fs.mkdirSync(out, {recursive: true});

const cell = (key) => `#notebook input[name="${key}"]`;

let server;
let browser;
const address = () => `http://127.0.0.1:${server.address().port}/`;

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no site in ${site} (make web)`);
  assert.ok(fs.existsSync(lab), `no vetrel-lab at ${lab} (make build)`);
  server = await serve(site, {port: 0});
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--lang=ru',
                '--accept-lang=ru', '--no-first-run', '--no-default-browser-check'];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');  // Chromium's sandbox refuses to run as root
  }
  browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                    headless: true, args});
});

after(async () => {
  await browser?.close();
  server?.close();
});

// The page with its notebook ready, in a fresh profile of its own (its own storage).
async function openPage(context, width = 1440, height = 900) {
  const page = await context.newPage();
  page.consoleLines = [];
  page.on('console', (m) => page.consoleLines.push(m.text()));
  page.on('pageerror', (e) => page.consoleLines.push(`pageerror: ${e.message}`));
  await page.setViewport({width, height, deviceScaleFactor: 1});
  await page.goto(address());
  await ready(page);
  return page;
}

async function ready(page) {
  await page.waitForFunction(() => document.body.dataset.notebookReady === 'true' ||
                                   document.body.dataset.state === 'failed', {timeout: 60000});
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'running',
               page.consoleLines.join('\n'));
}

async function openSections(page) {
  await page.evaluate(() => document.querySelectorAll('#notebook details').forEach((d) => {
    d.open = true;
  }));
}

async function typeInto(page, key, text) {
  await page.focus(cell(key));
  await page.keyboard.type(text);
}

const markOf = (page, key) => page.$eval(cell(key), (i) => i.dataset.mark || '');
const messageOf = (page, key) => page.$eval(cell(key), (i) =>
  document.getElementById(i.getAttribute('aria-describedby')).textContent);
const valueOf = (page, key) => page.$eval(cell(key), (i) => i.value);
const statusText = (page) => page.$eval('#notebook .notebook-status', (p) => p.textContent);

async function checked(page) {
  const before = await page.$eval('#notebook .notebook-summary', (s) => s.textContent);
  await page.click('#notebook-check');
  await waitFor(async () => (await statusText(page)).startsWith('Проверено') &&
                            await page.$eval('#notebook .notebook-summary',
                                             (s, b) => !s.hidden && s.textContent !== b, before),
                'the check\'s verdict');
}

describe('the notebook in a Russian browser', () => {
  let context;
  let page;
  const downloads = path.join(out, 'notebook-downloads');

  before(async () => {
    context = await browser.createBrowserContext();
    page = await openPage(context);
    fs.rmSync(downloads, {recursive: true, force: true});
    fs.mkdirSync(downloads, {recursive: true});
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads,
                                                   browserContextId: context.id});
  });
  after(() => context?.close());

  test('is an HTML form beside the bench\'s screen, open on a wide page, in Russian', async () => {
    const layout = await page.evaluate(() => {
      const panel = document.getElementById('notebook');
      const screen = document.getElementById('screen').getBoundingClientRect();
      const box = panel.getBoundingClientRect();
      return {hidden: panel.hidden, title: panel.querySelector('h2').textContent,
              screenRight: screen.right, panelLeft: box.left,
              canvas: document.querySelector('#screen canvas').width,
              tables: [...panel.querySelectorAll('details summary')].map((s) => s.textContent),
              inputs: panel.querySelectorAll('table input').length,
              unlabelled: [...panel.querySelectorAll('input:not([type=file])')].filter((i) =>
                !i.getAttribute('aria-label') && !panel.querySelector(`label[for="${i.id}"]`)).length};
    });
    assert.equal(layout.hidden, false);
    assert.equal(layout.title, 'Тетрадь измерений');
    // Beside, not over: the bench's screen (and Qt's canvas) ends where the notebook begins.
    assert.ok(layout.screenRight <= layout.panelLeft, JSON.stringify(layout));
    assert.equal(layout.canvas, Math.round(layout.screenRight));
    // The sheet's tables, from the program: the six characteristics, the screen readings, the
    // voltages and the computed quantities; 41 + 41 + 41 + 21 + 41 + 41 levels, two cells each.
    assert.equal(layout.tables.length, 9, layout.tables.join(' | '));
    assert.match(layout.tables[0], /^3\.1 Ограничитель уровня — заполнено 0 из 82$/);
    assert.equal(layout.inputs, 2 * (41 * 5 + 21) + 4 * 3 + 4 + 10);
    assert.equal(layout.unlabelled, 0, 'every input has a label for a screen reader');
    await page.screenshot({path: path.join(out, 'notebook-open.png')});
  });

  test('the bench\'s controls mirrored for the keyboard show beside it while focused', async () => {
    await page.waitForFunction(() => document.querySelectorAll('#access-windows button').length > 0);
    await page.focus('#access-windows button');
    const [access, notebook] = await page.evaluate(() => ['access', 'notebook'].map((id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return {left: r.left, right: r.right, width: r.width};
    }));
    assert.ok(access.width > 100 && access.right <= notebook.left, JSON.stringify({access, notebook}));
    await page.screenshot({path: path.join(out, 'notebook-access.png')});
    await page.$eval('#access-windows button', (b) => b.blur());
  });

  test('typed values: a comma or a point, a value that is no number marked at once', async () => {
    await openSections(page);
    await typeInto(page, 'student', 'Иванов И. И.');
    await typeInto(page, 'group', 'РТ-31');
    await typeInto(page, 'limiter/-20/output', '-20');
    await typeInto(page, 'limiter/-20/voltage', '0,0775');
    await typeInto(page, 'limiter/-10/output', '-10');
    await typeInto(page, 'limiter/-10/voltage', '0.2451');
    await typeInto(page, 'limiter/5/output', '12a');
    assert.equal(await markOf(page, 'limiter/5/output'), 'nan');
    assert.equal(await messageOf(page, 'limiter/5/output'), '✗не число');
    assert.equal(await markOf(page, 'limiter/-20/voltage'), '');
    // No check while a cell is no number: it names the cell.
    await page.click('#notebook-check');
    assert.match(await statusText(page),
                 /^Проверка невозможна: одна ячейка — не число \(первая — «Ограничитель уровня, Lвх = 5 дБ: Lвых, дБ»\)/);
    await page.focus(cell('limiter/5/output'));
    await page.keyboard.press('Backspace');
    assert.equal(await markOf(page, 'limiter/5/output'), '');
    const counted = await page.$eval('#notebook details summary', (s) => s.textContent);
    assert.match(counted, /заполнено 5 из 82$/);
  });

  test('«Проверить» gives the verdict by each value', async () => {
    await checked(page);
    for (const key of ['limiter/-20/output', 'limiter/-20/voltage', 'limiter/-10/output',
                       'limiter/-10/voltage']) {
      assert.equal(await markOf(page, key), 'right', key);
    }
    // Far above the threshold the limiter's output stays near it: 12 dB is far off.
    assert.equal(await markOf(page, 'limiter/5/output'), 'off');
    assert.match(await messageOf(page, 'limiter/5/output'), /^✗3\.1 Ограничитель уровня, Lвх = 5 дБ, Lвых: 12 дБ — неверно/);
    assert.equal(await page.$eval(cell('limiter/5/output'), (i) => i.getAttribute('aria-invalid')),
                 'true');
    assert.equal(await markOf(page, 'limiter/6/output'), '', 'an empty cell is not measured');
    const summary = await page.$eval('#notebook .notebook-summary', (s) => s.innerText);
    assert.match(summary, /Итог: верно 4, неверно 1, не измерено 473/);
    assert.match(summary, /3\.1 Ограничитель уровня: верно 4, неверно 1, не измерено 77/);
    await page.$eval(cell('limiter/5/output'), (i) => i.scrollIntoView({block: 'center'}));
    await page.screenshot({path: path.join(out, 'notebook-checked.png')});
    // A value changed after the check loses its verdict until the next check.
    await typeInto(page, 'limiter/5/output', '0');
    assert.equal(await markOf(page, 'limiter/5/output'), '');
  });

  test('a reload keeps every value as typed', async () => {
    await page.reload();
    await ready(page);
    assert.equal(await valueOf(page, 'student'), 'Иванов И. И.');
    assert.equal(await valueOf(page, 'limiter/-20/voltage'), '0,0775');
    assert.equal(await valueOf(page, 'limiter/-10/voltage'), '0.2451');
    assert.equal(await valueOf(page, 'limiter/5/output'), '120');
    assert.equal(await valueOf(page, 'limiter/6/output'), '');
  });

  test('a closed tab loses nothing: a new tab of the same browser shows the values', async () => {
    const second = await context.newPage();
    second.consoleLines = [];
    await second.setViewport({width: 1440, height: 900});
    await page.close();
    await second.goto(address());
    await ready(second);
    assert.equal(await valueOf(second, 'group'), 'РТ-31');
    assert.equal(await valueOf(second, 'limiter/-10/output'), '-10');
    page = second;
  });

  test('«Скачать CSV» gives the sheet that vetrel-lab reads', async () => {
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads,
                                                   browserContextId: context.id});
    await page.click('#notebook-csv');
    const file = await waitFor(() => fs.readdirSync(downloads).find((f) => f.endsWith('.csv')),
                               'the CSV download');
    assert.equal(file, 'лист-измерений-Иванов_И_И.csv');
    const text = fs.readFileSync(path.join(downloads, file), 'utf8');
    const lines = text.split('\r\n');
    assert.match(lines[0], /^vetrel-sheet,1,/);
    assert.ok(lines.includes('student,Студент,Иванов И. И.'), text.slice(0, 400));
    assert.ok(lines.includes('group,Группа,РТ-31'));
    assert.ok(lines.includes('limiter,-20,-20,0.0775'), 'the comma typed is a point in the CSV');
    assert.ok(lines.includes('limiter,-10,-10,0.2451'));
    assert.ok(lines.includes('limiter,5,120,'));
    assert.ok(lines.includes('limiter,6,,'), 'an empty cell stays empty');
    fs.copyFileSync(path.join(downloads, file), path.join(out, 'notebook.csv'));
    // vetrel-lab check reads it as the page checked it: one value off (1), named.
    const checkRun = await run(lab, ['check', path.join(out, 'notebook.csv')]).then(
      () => ({code: 0, stdout: ''}), (e) => e);
    assert.equal(checkRun.code, 1, checkRun.stdout + checkRun.stderr);
    assert.match(checkRun.stdout, /верно 4, неверно 1, не измерено 473/);
    assert.match(checkRun.stdout, /Lвх = 5 дБ, Lвых: 120 дБ — неверно/);
  });

  test('«Скачать отчёт (PDF)» gives the report of vetrel-lab report --measured', async () => {
    for (const f of fs.readdirSync(downloads)) {
      fs.rmSync(path.join(downloads, f));
    }
    await page.click('#notebook-report');
    const file = await waitFor(() => fs.readdirSync(downloads).find((f) => f.endsWith('.pdf')),
                               'the PDF download');
    assert.equal(file, 'отчёт-Иванов_И_И.pdf');
    assert.match(await statusText(page), /^Отчёт записан: /);
    const pdf = path.join(out, 'notebook-report.pdf');
    fs.copyFileSync(path.join(downloads, file), pdf);
    // The page is in Russian, its numbers with a decimal comma: the command's with
    // --decimal-comma. The browser has not Debian's DejaVu Sans Bold, so a line may break
    // elsewhere: the same pages with the same words, numbers and marks, every one, is what is
    // compared.
    const expected = path.join(out, 'notebook-report-lab.pdf');
    await run(lab, ['report', '--decimal-comma', '--measured', path.join(out, 'notebook.csv'),
                    '--output', expected]);
    const [web, cli] = await Promise.all([pdf, expected].map(async (f) =>
      (await run('pdftotext', [f, '-'])).stdout));
    assert.match(web, /Студент:\s+Иванов И\. И\.\s+Группа:\s+РТ-31/);
    assert.match(web, /Проверка по модели стенда: верно 4, неверно 1, не измерено 473\./);
    assert.match(web, /Lвх = 5 дБ, Lвых: 120 дБ — неверно/);
    const words = (text) => text.split(/\s+/).filter((w) => w !== '').sort();
    assert.deepEqual(words(web), words(cli),
                     'the page\'s report says what vetrel-lab\'s says for the CSV downloaded');
    const pages = async (f) => Number((await run('pdfinfo', [f])).stdout.match(/^Pages:\s+(\d+)/m)[1]);
    assert.equal(await pages(pdf), await pages(expected), 'as many pages');
    await run('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '2', pdf, path.join(out, 'notebook-report')]);
  });

  test('opening a spreadsheet\'s CSV fills the notebook, and the values before come back',
       async () => {
    // As a Russian spreadsheet saves it: a byte-order mark, semicolons, decimal commas.
    const saved = path.join(out, 'notebook-spreadsheet.csv');
    fs.writeFileSync(saved, '\ufeffvetrel-sheet;1;Лист измерений\r\n' +
                     'student;Студент;Петров П. П.\r\n' +
                     'compressor;-10;-5;0,436\r\n' +
                     'noise;Uш;0,4358\r\n');
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#notebook-open')]);
    await chooser.accept([saved]);
    await waitFor(async () => (await statusText(page)).startsWith('Тетрадь заполнена'), 'the file read');
    assert.equal(await statusText(page), 'Тетрадь заполнена из «notebook-spreadsheet.csv»: значений 3.');
    await openSections(page);
    assert.equal(await valueOf(page, 'student'), 'Петров П. П.');
    assert.equal(await valueOf(page, 'compressor/-10/output'), '-5');
    assert.equal(await valueOf(page, 'compressor/-10/voltage'), '0,436');
    assert.equal(await valueOf(page, 'noise/value'), '0,4358');
    assert.equal(await valueOf(page, 'limiter/-20/voltage'), '', 'the file replaces the notebook');
    await page.click('#notebook-undo');
    assert.equal(await valueOf(page, 'limiter/-20/voltage'), '0,0775');
    assert.equal(await valueOf(page, 'compressor/-10/output'), '');
    assert.equal(await valueOf(page, 'student'), 'Иванов И. И.');
  });

  test('a file that is no sheet changes nothing and names its faults\' lines and columns',
       async () => {
    const broken = path.join(out, 'notebook-broken.csv');
    fs.writeFileSync(broken, 'vetrel-sheet,1,Лист\r\nlimiter,-20,-2O,0.0775\r\nmystery,1,2\r\n');
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#notebook-open')]);
    await chooser.accept([broken]);
    await waitFor(async () => (await statusText(page)).includes('не прочитан'), 'the file refused');
    const problems = await page.$$eval('#notebook .notebook-summary li', (l) => l.map((i) => i.textContent));
    assert.equal(problems.length, 2, problems.join(' | '));
    assert.match(problems[0], /^строка 2, столбец 3: /);
    assert.match(problems[1], /^строка 3, столбец 1: /);
    assert.equal(await valueOf(page, 'limiter/-20/voltage'), '0,0775');
  });

  test('the check is for the notebook\'s threshold, which must be a whole dB within ±40',
       async () => {
    // Below the threshold the limiter passes its input: 4 dB in gives 4 dB out at a threshold
    // of 5 dB, and about 1 dB at 0 dB.
    await typeInto(page, 'limiter/4/output', '4');
    await checked(page);
    assert.equal(await markOf(page, 'limiter/4/output'), 'off');
    await typeInto(page, 'threshold', '5');
    assert.match(await page.$eval('#notebook .notebook-settings', (p) => p.textContent),
                 /порог 5 дБ/);
    await checked(page);
    assert.equal(await markOf(page, 'limiter/4/output'), 'right');
    for (const [text, message] of [['50', /от −40 до \+40 дБ/], ['2,5', /целое число/]]) {
      await page.$eval(cell('threshold'), (i) => { i.value = ''; });
      await typeInto(page, 'threshold', text);
      assert.equal(await markOf(page, 'threshold'), 'nan', text);
      assert.match(await messageOf(page, 'threshold'), message);
    }
  });
});

test('on a narrow page the notebook starts closed and opens over the bench by its button',
     async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context, 1024, 700);
    assert.equal(await page.$eval('#notebook', (p) => p.hidden), true);
    const canvas = await page.$eval('#screen canvas', (c) => c.width);
    assert.equal(canvas, 1024, 'the bench\'s screen has the whole page');
    await page.click('#notebook-toggle');
    assert.equal(await page.$eval('#notebook', (p) => p.hidden), false);
    assert.equal(await page.$eval('#notebook-toggle', (b) => b.getAttribute('aria-expanded')), 'true');
    await page.screenshot({path: path.join(out, 'notebook-narrow.png')});
    await page.click('#notebook-close');
    assert.equal(await page.$eval('#notebook', (p) => p.hidden), true);
    // The choice is remembered for the next visit.
    await page.reload();
    await ready(page);
    assert.equal(await page.$eval('#notebook', (p) => p.hidden), true);
  } finally {
    await context.close();
  }
});
