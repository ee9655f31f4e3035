// SPDX-License-Identifier: GPL-3.0-or-later
// The notebook beside the bench: the exercise's measurement sheet as an HTML form next to the
// bench's screen, for a screen reader, the browser's zoom and a phone's keyboard alike. The
// sheet's tables, the reading of a number, the check, the CSV and the PDF report all come from the
// bench's program (notebook_exports.cpp: the C++ of vetrel-lab); this script only lays the form
// out, keeps what the student typed, as typed, in the browser's storage, and shows what the
// program says. It starts once the page's loader reports the program running (the event
// "vetrel-running" with the program's module).
'use strict';

(function () {
  const STORAGE_KEY = 'vetrel-notebook-v1';
  const OPEN_KEY = 'vetrel-notebook-open';
  // A sheet's CSV is some tens of kilobytes; a far larger file is no sheet.
  const MAX_FILE_BYTES = 1 << 20;
  // Wide enough for the bench's window (776 CSS pixels) and the notebook (30rem) side by side:
  // as notebook.css says.
  const BESIDE = '(min-width: 75rem)';
  const TITLE_FIELDS = [
    ['student', 'Студент', 'Фамилия И. О.'],
    ['group', 'Группа', ''],
    ['date', 'Дата', 'дд.мм.гггг'],
    ['threshold', 'Порог регуляторов, дБ', '0'],
  ];

  let program = null;           // the program's module
  let values = {};              // field or cell key -> text as typed
  let previous = null;          // the values before the last file opened or clearing, for undo
  let layout = null;            // the sheet's tables, from the program
  const inputs = new Map();     // key -> input element
  let storageWorks = true;

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // ---- Calls into the program ----

  function withString(text, use) {
    const bytes = encoder.encode(text);
    const at = program._malloc(bytes.length + 1);
    try {
      program.HEAPU8.set(bytes, at);
      program.HEAPU8[at + bytes.length] = 0;
      return use(at);
    } finally {
      program._free(at);
    }
  }

  function stringAt(at) {
    const heap = program.HEAPU8;
    const end = heap.indexOf(0, at);
    return decoder.decode(heap.subarray(at, end < 0 ? heap.length : end));
  }

  function jsonAt(at) {
    const result = JSON.parse(stringAt(at));
    if (result.error) {
      throw new Error(result.error);
    }
    return result;
  }

  // 0 taken, 1 not a number, 2 no such cell, 3 threshold out of range.
  function setValue(key, text) {
    return withString(key, (k) => withString(text, (t) => program._vetrel_notebook_set(k, t)));
  }

  function pushAll() {
    program._vetrel_notebook_clear();
    const bad = [];
    for (const [key, text] of Object.entries(values)) {
      if (setValue(key, text) !== 0) {
        bad.push(key);
      }
    }
    return bad;
  }

  // ---- Storage ----

  function load() {
    try {
      const stored = JSON.parse(localStorage.getItem(STORAGE_KEY) || '{}');
      return stored && typeof stored.values === 'object' && stored.values ? stored.values : {};
    } catch (e) {
      return {};
    }
  }

  function save() {
    try {
      localStorage.setItem(STORAGE_KEY, JSON.stringify({version: 1, values}));
      if (!storageWorks) {
        storageWorks = true;
        status('');
      }
    } catch (e) {
      storageWorks = false;
      status('Браузер не даёт сохранить значения тетради (режим инкогнито или нет места): ' +
             'после перезагрузки страницы они пропадут. Скачайте CSV, чтобы их сохранить.', true);
    }
  }

  // ---- The form ----

  function element(tag, props = {}, children = []) {
    const e = document.createElement(tag);
    for (const [name, value] of Object.entries(props)) {
      if (name === 'text') {
        e.textContent = value;
      } else if (name in e && typeof e[name] !== 'function' && !name.startsWith('aria')) {
        e[name] = value;
      } else {
        e.setAttribute(name, value);
      }
    }
    for (const child of children) {
      e.append(child);
    }
    return e;
  }

  let panel;
  let statusLine;
  let summaryBox;
  let undoButton;
  let toggle;

  function status(text, alert = false) {
    statusLine.textContent = text;
    statusLine.classList.toggle('notebook-alert', alert);
  }

  // The verdict shown by a value: cleared when the value changes.
  function mark(key, state, message) {
    const input = inputs.get(key);
    if (!input) {
      return;
    }
    const note = document.getElementById(input.getAttribute('aria-describedby'));
    input.dataset.mark = state;
    input.setAttribute('aria-invalid', state === 'off' || state === 'nan' ? 'true' : 'false');
    const symbol = {right: '✓', off: '✗', nan: '✗'}[state] || '';
    note.querySelector('.notebook-symbol').textContent = symbol;
    note.querySelector('.notebook-message').textContent = message || '';
    note.dataset.mark = state;
  }

  function onInput(event) {
    const input = event.target;
    const key = input.name;
    values[key] = input.value;
    if (input.value === '') {
      delete values[key];
    }
    const code = setValue(key, input.value);
    if (code === 1) {
      mark(key, 'nan', key === 'threshold' ? 'порог — целое число дБ' : 'не число');
    } else if (code === 3) {
      mark(key, 'nan', 'порог — от −40 до +40 дБ');
    } else {
      mark(key, '', '');
    }
    if (key === 'threshold' && code === 0) {
      refreshSettings();
    }
    counts();
    save();
  }

  // Enter moves down to the same column of the next row, as in a spreadsheet.
  function onKey(event) {
    if (event.key !== 'Enter') {
      return;
    }
    event.preventDefault();
    const all = [...panel.querySelectorAll(`input[data-column="${event.target.dataset.column}"]`)];
    const next = all[all.indexOf(event.target) + 1];
    if (next) {
      next.focus();
    }
  }

  let uid = 0;
  function valueInput(key, label, field) {
    const id = `nb-${++uid}`;
    const input = element('input', {
      type: 'text', id, name: key, autocomplete: 'off', spellcheck: false,
      'aria-label': label, 'aria-describedby': `${id}-verdict`,
      // A phone's number pad: the voltages and screen readings are never negative; levels
      // and computed quantities may be ("-20", "-inf"), which the pad cannot type everywhere.
      inputmode: field === 'voltage' || field === 'time-base' || field === 'reading' ? 'decimal'
                                                                                    : 'text',
    });
    input.dataset.column = field;
    input.value = values[key] || '';
    input.addEventListener('input', onInput);
    input.addEventListener('keydown', onKey);
    inputs.set(key, input);
    const note = element('span', {id: `${id}-verdict`, class: 'notebook-verdict'}, [
      element('span', {class: 'notebook-symbol', 'aria-hidden': 'true'}),
      element('span', {class: 'notebook-message'}),
    ]);
    return element('span', {class: 'notebook-cell'}, [input, note]);
  }

  function sectionTable(section, index) {
    const headRow = element('tr', {}, section.header.map((h) => element('th', {scope: 'col', text: h})));
    const body = element('tbody');
    for (const row of section.rows) {
      const rowLabel = section.characteristic ? `Lвх = ${row.label} дБ` : row.label;
      const cells = row.cells.map((c) => element('td', {}, [
        valueInput(c.key, `${section.title}, ${rowLabel}: ${section.characteristic ? c.shown : section.header[row.cells.indexOf(c) + 1]}`, c.field)]));
      body.append(element('tr', {}, [element('th', {scope: 'row', text: row.label}), ...cells]));
    }
    const details = element('details', {class: 'notebook-section'});
    details.dataset.index = index;
    const count = element('span', {class: 'notebook-count'});
    details.append(
      element('summary', {}, [element('span', {text: `${section.item} ${section.title}`}), count]),
      element('p', {class: 'notebook-settings'}),
      ...(section.note ? [element('p', {class: 'notebook-note', text: section.note})] : []),
      element('table', {class: section.characteristic ? 'notebook-curve' : 'notebook-list'}, [
        element('thead', {}, [headRow]), body]));
    return details;
  }

  function refreshSettings() {
    const current = jsonAt(program._vetrel_notebook_layout(program._vetrel_notebook_threshold()));
    panel.querySelectorAll('.notebook-section').forEach((d) => {
      d.querySelector('.notebook-settings').textContent =
          'На стенде: ' + current.sections[Number(d.dataset.index)].settings;
    });
  }

  function build() {
    layout = jsonAt(program._vetrel_notebook_layout(0));
    const title = element('fieldset', {class: 'notebook-title'}, [element('legend', {text: 'Титул'})]);
    for (const [key, label, placeholder] of TITLE_FIELDS) {
      const id = `nb-title-${key}`;
      const input = element('input', {
        type: 'text', id, name: key, placeholder, autocomplete: key === 'student' ? 'name' : 'off',
        'aria-describedby': `${id}-verdict`,
        inputmode: key === 'threshold' ? 'numeric' : 'text',
      });
      input.value = values[key] || '';
      input.addEventListener('input', onInput);
      inputs.set(key, input);
      const note = element('span', {id: `${id}-verdict`, class: 'notebook-verdict'}, [
        element('span', {class: 'notebook-symbol', 'aria-hidden': 'true'}),
        element('span', {class: 'notebook-message'}),
      ]);
      title.append(element('label', {for: id, text: label}), element('span', {class: 'notebook-cell'}, [input, note]));
    }

    const fileInput = element('input', {type: 'file', accept: '.csv,text/csv,text/plain', hidden: true,
                                        id: 'notebook-file'});
    fileInput.addEventListener('change', () => {
      if (fileInput.files.length > 0) {
        openFile(fileInput.files[0]);
      }
      fileInput.value = '';
    });
    const button = (text, action, id) => {
      const b = element('button', {type: 'button', text, id});
      b.addEventListener('click', action);
      return b;
    };
    undoButton = button('Вернуть прежние значения', undo, 'notebook-undo');
    undoButton.hidden = true;
    statusLine = element('p', {class: 'notebook-status', role: 'status', 'aria-live': 'polite'});
    summaryBox = element('div', {class: 'notebook-summary', hidden: true});

    panel.replaceChildren(
      element('div', {class: 'notebook-head'}, [
        element('h2', {id: 'notebook-title', text: 'Тетрадь измерений'}),
        button('Закрыть', () => setOpen(false), 'notebook-close'),
      ]),
      element('p', {class: 'notebook-intro', text:
          'Записывайте сюда отсчёты со стенда: дробные числа — с запятой или точкой, пустая ' +
          'ячейка — «не измерено». Значения хранятся в этом браузере и не пропадут при ' +
          'перезагрузке страницы.'}),
      title,
      element('div', {class: 'notebook-actions'}, [
        button('Проверить', check, 'notebook-check'),
        button('Скачать отчёт (PDF)', downloadReport, 'notebook-report'),
        button('Скачать CSV', downloadCsv, 'notebook-csv'),
        button('Открыть CSV…', () => fileInput.click(), 'notebook-open'),
        button('Очистить', clearAll, 'notebook-clear'),
        fileInput,
      ]),
      statusLine, undoButton, summaryBox,
      ...layout.sections.map(sectionTable));
    pushAllAndMark();
    refreshSettings();
    counts();
  }

  // Every value into the program; those that are no number are marked at once.
  function pushAllAndMark() {
    for (const key of inputs.keys()) {
      mark(key, '', '');
    }
    for (const key of pushAll()) {
      mark(key, 'nan', key === 'threshold' ? 'порог — целое число дБ от −40 до +40' : 'не число');
    }
  }

  function counts() {
    panel.querySelectorAll('.notebook-section').forEach((d) => {
      const section = layout.sections[Number(d.dataset.index)];
      let filled = 0;
      let all = 0;
      for (const row of section.rows) {
        for (const c of row.cells) {
          ++all;
          filled += values[c.key] !== undefined && values[c.key].trim() !== '';
        }
      }
      d.querySelector('.notebook-count').textContent = ` — заполнено ${filled} из ${all}`;
    });
  }

  function notNumbers() {
    return [...inputs.entries()].filter(([, input]) => input.dataset.mark === 'nan')
        .map(([, input]) => input);
  }

  function refuseNotNumbers(what) {
    const bad = notNumbers();
    if (bad.length === 0) {
      return false;
    }
    const first = bad[0].getAttribute('aria-label') ||
                  panel.querySelector(`label[for="${bad[0].id}"]`).textContent;
    status(`${what}: ${bad.length === 1 ? 'одна ячейка — не число' : `ячеек не чисел: ${bad.length}`} ` +
           `(первая — «${first}»). Исправьте их.`, true);
    bad[0].closest('details')?.setAttribute('open', '');
    bad[0].focus();
    return true;
  }

  // ---- Check ----

  function check() {
    if (refuseNotNumbers('Проверка невозможна')) {
      return;
    }
    status('Проверка: стенд измеряет ответы…');
    panel.dataset.busy = 'true';
    // The measurement takes a moment and holds the page: the message is drawn first.
    requestAnimationFrame(() => setTimeout(() => {
      try {
        pushAll();
        showVerdict(jsonAt(program._vetrel_notebook_check()));
      } catch (e) {
        status('Проверка не удалась: ' + e.message, true);
      } finally {
        delete panel.dataset.busy;
      }
    }, 0));
  }

  function showVerdict(verdict) {
    for (const [key, cell] of Object.entries(verdict.cells)) {
      if (cell.mark === 'none') {
        mark(key, '', '');
      } else {
        mark(key, cell.mark, cell.message);
      }
    }
    // The tables with something measured; the others are all "not measured".
    const lines = verdict.sections.filter((s) => s.right + s.off > 0).map((s) =>
      element('li', {text: `${s.item} ${s.title}: верно ${s.right}, неверно ${s.off}, не измерено ${s.notMeasured}`}));
    summaryBox.replaceChildren(
      element('p', {class: 'notebook-result', text: 'Итог: ' + verdict.summary}),
      element('ul', {}, lines),
      element('details', {}, [element('summary', {text: 'Полный отчёт проверки'}),
                              element('pre', {text: verdict.text})]));
    summaryBox.hidden = false;
    summaryBox.dataset.status = verdict.status;
    status(verdict.status === 0 ? 'Проверено: всё измеренное верно.'
                                : 'Проверено: ' + verdict.summary + '.', verdict.status !== 0);
    // The first table with a value off is opened, to be seen.
    const first = [...inputs.values()].find((i) => i.dataset.mark === 'off');
    first?.closest('details')?.setAttribute('open', '');
  }

  // ---- Files ----

  // "лист-измерений-Иванов_И_И.csv": the student's name in it, where given, as a file name
  // of letters, digits and underscores on every system.
  function fileName(stem, extension) {
    const who = (values.student || '').trim().replace(/[^\p{L}\p{N}]+/gu, '_').replace(/^_|_$/g, '');
    return `${stem}${who ? '-' + who : ''}.${extension}`;
  }

  function offer(blob, name) {
    const a = element('a', {href: URL.createObjectURL(blob), download: name});
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  }

  function downloadCsv() {
    if (refuseNotNumbers('CSV не записан')) {
      return;
    }
    pushAll();
    const csv = stringAt(program._vetrel_notebook_csv());
    offer(new Blob([csv], {type: 'text/csv;charset=utf-8'}), fileName('лист-измерений', 'csv'));
    status('CSV записан: ' + fileName('лист-измерений', 'csv') + ' (его читает vetrel-lab check).');
  }

  // The report of `vetrel-lab report --measured` for the CSV "Скачать CSV" gives.
  function downloadReport() {
    if (refuseNotNumbers('Отчёт не составлен')) {
      return;
    }
    status('Отчёт составляется…');
    panel.dataset.busy = 'true';
    requestAnimationFrame(() => setTimeout(() => {
      try {
        pushAll();
        const size = program._vetrel_notebook_report();
        if (size < 0) {
          throw new Error(stringAt(program._vetrel_notebook_error()));
        }
        const at = program._vetrel_notebook_bytes();
        const pdf = program.HEAPU8.slice(at, at + size);
        offer(new Blob([pdf], {type: 'application/pdf'}), fileName('отчёт', 'pdf'));
        status('Отчёт записан: ' + fileName('отчёт', 'pdf') + '.');
      } catch (e) {
        status('Отчёт не составлен: ' + e.message, true);
      } finally {
        delete panel.dataset.busy;
      }
    }, 0));
  }

  function replaceValues(next, message) {
    previous = values;
    values = next;
    for (const [key, input] of inputs) {
      input.value = values[key] || '';
    }
    pushAllAndMark();
    refreshSettings();
    counts();
    summaryBox.hidden = true;
    save();
    status(message);
    undoButton.hidden = false;
  }

  function undo() {
    if (previous === null) {
      return;
    }
    const restored = previous;
    replaceValues(restored, 'Прежние значения возвращены.');
    previous = null;
    undoButton.hidden = true;
  }

  function clearAll() {
    replaceValues({}, 'Тетрадь очищена.');
  }

  async function openFile(file) {
    if (file.size > MAX_FILE_BYTES) {
      status(`«${file.name}» — не лист измерений: файл больше 1 МБ.`, true);
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const at = program._vetrel_notebook_input(bytes.length);
    program.HEAPU8.set(bytes, at);
    const reading = jsonAt(program._vetrel_notebook_read(bytes.length));
    if (reading.problems.length > 0) {
      summaryBox.replaceChildren(
        element('p', {class: 'notebook-result', text: `«${file.name}» — не лист измерений, тетрадь не изменена:`}),
        element('ul', {}, reading.problems.map((p) => element('li', {
          text: (p.line ? `строка ${p.line}${p.column ? ', столбец ' + p.column : ''}: ` : '') +
                p.message}))));
      summaryBox.hidden = false;
      summaryBox.dataset.status = 2;
      status(`«${file.name}» не прочитан: это не лист измерений.`, true);
      return;
    }
    const next = {...reading.cells};
    for (const key of ['student', 'group', 'date']) {
      if (reading[key]) {
        next[key] = reading[key];
      }
    }
    if (reading.threshold !== 0) {
      next.threshold = String(reading.threshold);
    }
    const n = Object.keys(reading.cells).length;
    replaceValues(next, `Тетрадь заполнена из «${file.name}»: значений ${n}.`);
  }

  // ---- The panel beside the bench ----

  // Qt follows the browser window's size, not its screen element's: a resize tells it the
  // screen changed when the panel takes room beside it or gives it back.
  function show(open) {
    panel.hidden = !open;
    toggle.setAttribute('aria-expanded', String(open));
    document.body.dataset.notebook = open ? 'open' : 'closed';
    window.dispatchEvent(new Event('resize'));
  }

  function setOpen(open, remember = true) {
    show(open);
    if (remember) {
      try {
        localStorage.setItem(OPEN_KEY, open ? '1' : '0');
      } catch (e) {
        // Not remembered: the panel opens as on a first visit next time.
      }
    }
    if (open) {
      panel.querySelector('h2')?.focus({preventScroll: true});
    } else {
      toggle.focus({preventScroll: true});
    }
  }

  // The panel and its button come with the page, so that the bench's screen has its final
  // size when the program starts and centres its window on it; the form itself comes once the
  // program runs, as it is made from the program's sheet.
  function place() {
    values = load();
    toggle = element('button', {type: 'button', id: 'notebook-toggle', text: 'Тетрадь измерений',
                                'aria-controls': 'notebook', 'aria-expanded': 'false'});
    toggle.addEventListener('click', () => setOpen(panel.hidden));
    panel = element('aside', {id: 'notebook', 'aria-labelledby': 'notebook-title', hidden: true}, [
      element('h2', {id: 'notebook-title', text: 'Тетрадь измерений', tabindex: '-1'}),
      element('p', {text: 'Тетрадь откроется, когда загрузится программа стенда.'}),
    ]);
    document.body.append(toggle, panel);
    let stored = null;
    try {
      stored = localStorage.getItem(OPEN_KEY);
    } catch (e) {
      stored = null;
    }
    show(stored === null ? window.matchMedia(BESIDE).matches : stored === '1');
  }

  // After the browser has shown its next frame (the bench's first picture comes first), or in
  // at most 200 ms where no frame comes (a page in a hidden tab draws none).
  function afterNextFrame(f) {
    let done = false;
    const once = () => {
      if (!done) {
        done = true;
        f();
      }
    };
    window.requestAnimationFrame(() => setTimeout(once, 0));
    setTimeout(once, 200);
  }

  function start(module) {
    program = module;
    try {
      build();
    } catch (e) {
      panel.replaceChildren(element('p', {class: 'notebook-alert', role: 'alert',
        text: 'Тетрадь не открылась: ' + e.message}));
      return;
    }
    panel.querySelector('h2').setAttribute('tabindex', '-1');
    // Another tab of the same page wrote the notebook: this one shows the same values, so that
    // neither overwrites the other's.
    window.addEventListener('storage', (event) => {
      if (event.key === STORAGE_KEY) {
        values = load();
        for (const [key, input] of inputs) {
          if (input !== document.activeElement) {
            input.value = values[key] || '';
          }
        }
        pushAllAndMark();
        counts();
      }
    });
    document.body.dataset.notebookReady = 'true';
  }

  place();
  window.addEventListener('vetrel-running', (event) => afterNextFrame(() => start(event.detail.module)),
                          {once: true});
})();
